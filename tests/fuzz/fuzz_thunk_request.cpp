// Hidden window requests: any bytes of any length, served as a keyword request (kind 1) and as
// an object-list request (kind 2) on a scene of the demo articles, answer 0 or 1 without
// reading past them, leave nothing on the heap, and an answer written holds the request's
// bytes first.
#include "engine/api/keyword_engine.h"
#include "engine/api/thunk.h"
#include "tests/fuzz/fuzz_demo_support.h"
#include "tests/fuzz/fuzz_support.h"

#include "engine/base/system.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

namespace {

SCENE* TheScene() {
    static SCENE* scene = [] {
        fuzz::ResetSpool();
        SCENE* s = fuzz::NewDemoScene();
        fuzz::PutArticles(s, "DEMO", 2, 2);
        s->keywordContext.heading = -1;
        return s;
    }();
    return scene;
}

std::string AnswerFile() {
    char temp[MAX_PATH] = {};
    SYSTEM_GetTempPath(temp);
    return platform::HostPath(temp) + "/doc1632.tmp";
}

std::string KeywordSeed(int16_t cls, const char* text, size_t size) {
    std::string bytes(size, '\0');
    std::memcpy(bytes.data(), &cls, sizeof cls);
    std::memcpy(bytes.data() + 2, text, std::strlen(text));
    return bytes;
}

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "width.bin", KeywordSeed(3504, "Width()", 184));
    fuzz::Seed(dir, "date.bin", KeywordSeed(3502, "Date()", 200));
    fuzz::Seed(dir, "short.bin", KeywordSeed(3504, "Width()", 100));
    std::string list(282 + 64, '\0');
    const int16_t heading = -1, count = 2;
    std::memcpy(list.data() + 130, &heading, sizeof heading);
    std::memcpy(list.data() + 280, &count, sizeof count);
    fuzz::Seed(dir, "list.bin", list);
    std::string claims(300, '\0');
    const int16_t many = 30000;
    std::memcpy(claims.data() + 280, &many, sizeof many);
    fuzz::Seed(dir, "claims.bin", claims);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SCENE* s = TheScene();
    SCENE_SetCurrent(s);
    // An allocation of exactly the input's size: a read past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    const std::string answer = AnswerFile();
    for (uint32_t kind : {1u, 2u}) {
        fuzz::HeapGuard heap;
        std::error_code ec;
        fuzz::fs::remove(answer, ec);
        const int served = THUNK_ServeRequest(kind, bytes.empty() ? nullptr : bytes.data(), size);
        FUZZ_CHECK(served == 0 || served == 1);
        if (served) {
            const std::string written = fuzz::ReadFile(answer);
            FUZZ_CHECK(written.size() >= size);
            FUZZ_CHECK(std::memcmp(written.data(), data, size) == 0);
        } else {
            FUZZ_CHECK(!fuzz::fs::exists(answer));
        }
    }
    SCENE_SetCurrent(nullptr);
    return 0;
}
