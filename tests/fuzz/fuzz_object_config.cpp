// The finish configuration of an object as outside clients give it: a position text applied
// line after line to an object of a small catalogue (a model with two finish types, a block
// with one), and an option-id text with its positions read back into choice ids. Input: the
// position text, optionally followed by "|" and an option-id text.
#include "tests/fuzz/fuzz_finish_catalog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "lines.txt", "0,1,0,1");
    fuzz::Seed(dir, "ids.txt", "0,1,1|-1,10000,10001,20000");
    fuzz::Seed(dir, "beyond.txt", "0,7,-1,99999999999,1,,,");
    fuzz::Seed(dir, "empty.txt", "");
}

const OBJECT& Object() {
    static const OBJECT object = fuzz::FinishObject("FC");
    return object;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const OBJECT& model = Object();
    // Each text exactly as long as its part of the input, so that a read past its end is
    // caught.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t bar = input.find('|');
    std::vector<char> positions(data, data + (bar == std::string::npos ? size : bar));
    positions.push_back(0);
    std::vector<char> ids(bar == std::string::npos ? data + size : data + bar + 1, data + size);
    ids.push_back(0);
    fuzz::HeapGuard guard;

    OBJECT o = model;
    FUZZ_CHECK(o.SetFinishesConfigFromText(positions.data()) == 1);
    FUZZ_CHECK(o.model >= -1 && o.model <= 0);
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        FUZZ_CHECK(o.modelChoices[i] >= -1 && o.modelChoices[i] <= 3);
        FUZZ_CHECK(o.blockChoices[i] >= -1 && o.blockChoices[i] <= 1);
    }
    // The configuration written applies back to the same finishes.
    std::vector<char> idText(OBJECT::kConfigTextSize), positionText(OBJECT::kConfigTextSize);
    FUZZ_CHECK(o.GetFinishesConfigText(idText.data(), positionText.data()) == 1);
    OBJECT again = model;
    again.SetFinishesConfigFromText(positionText.data());
    FUZZ_CHECK(again.model == o.model);
    FUZZ_CHECK(std::memcmp(again.modelChoices, o.modelChoices, sizeof o.modelChoices) == 0);
    FUZZ_CHECK(std::memcmp(again.blockChoices, o.blockChoices, sizeof o.blockChoices) == 0);

    LSSHORT idList, values;
    std::memset(&idList, 0, sizeof idList);
    std::memset(&values, 0, sizeof values);
    idList.Create(kLsShortStep, 2);
    values.Create(kLsShortStep, 2);
    FUZZ_CHECK(model.ParseConfigPositions(&idList, &values, ids.data(), positions.data()) == 1);
    char small[64];
    FUZZ_CHECK(model.ConfigToText(&idList, &values, small, positionText.data(), sizeof small) == 1);
    FUZZ_CHECK(std::strlen(small) < sizeof small);
    idList.Destroy();
    values.Destroy();
    return 0;
}
