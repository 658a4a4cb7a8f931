// The finishes text of an object, as the scene file keeps it: read back into an object of a
// small catalogue (a model with two finish types, a block with one), then written again.
#include "tests/fuzz/fuzz_finish_catalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "full.txt", "1700000000!M1:7!ASH!H2!!!!!!!!!!!!!!!!V!!!!!!!!!!!!!!!!");
    fuzz::Seed(dir, "older.txt", "5!M1:7!ASH!H2!!!!!!!V!!!!!!!!");
    fuzz::Seed(dir, "moved.txt", "5!M1:7!H2!ASH!!!!!!!!!!!!!!!!R!");
    fuzz::Seed(dir, "empty.txt", "");
}

const OBJECT& Object() {
    static const OBJECT object = fuzz::FinishObject("FZ");
    return object;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OBJECT& model = Object();
    // The text exactly as long as the input, so that a read past its end is caught.
    std::vector<char> text(data, data + size);
    text.push_back(0);
    fuzz::HeapGuard guard;
    OBJECT o = model;
    const int r = o.SetFinishesFromText(text.data());
    FUZZ_CHECK(r == 0 || r == 1);
    FUZZ_CHECK(o.model >= -1 && o.model <= 0);
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        FUZZ_CHECK(o.modelChoices[i] >= -1 && o.modelChoices[i] <= 3);
        FUZZ_CHECK(o.blockChoices[i] >= -1 && o.blockChoices[i] <= 1);
    }
    char out[kFinishesTextSize];
    FUZZ_CHECK(o.GetFinishesAsText(out) == 1);
    FUZZ_CHECK(std::strlen(out) < sizeof out);
    // What was written reads back to the same finishes.
    OBJECT again = model;
    again.SetFinishesFromText(out);
    FUZZ_CHECK(std::memcmp(again.modelChoices, o.modelChoices, sizeof o.modelChoices) == 0);
    FUZZ_CHECK(std::memcmp(again.blockChoices, o.blockChoices, sizeof o.blockChoices) == 0);
    return 0;
}
