// Scene settings texts from outside (the comment of any scene file the user opens): any text
// gives only pairs of known keys, a check box's value 0 or 1 and a number wherever one is
// needed but the finish; the settings they give are written back into a text that reads
// back to the same settings.
#include "desktop/shell/scene_settings_text.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "saved.txt",
               "CO 1 CL 1 PL 1 CONSCAT C CONSPW 1.2 APPLCAT A APPLPW 3 CABCAT K CABPW 4 WTCAT W "
               "WTPW 5 WTSEC -1 WTFC  WTFIN -1 WTREF Plan%2060%25 CBT 1 CBR 0 CBB 0 CBL 1 ");
    fuzz::Seed(dir, "empty.txt", "");
    fuzz::Seed(dir, "unknown.txt", "CABCAT K XX 9 WTREF R WTSEC abc WTFIN x CO");
    fuzz::Seed(dir, "escapes.txt", "WTREF %2520%25%2 WTFC %%20 ");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto pairs = dovrelia::ParseSceneSettingsText(text);
    FUZZ_CHECK(pairs.size() <= size / 2 + 1);
    for (const dovrelia::SceneSettingPair& pair : pairs) {
        FUZZ_CHECK(pair.value.size() <= size);
        FUZZ_CHECK(pair.value.find(' ') == std::string::npos ||
                   text.find("%20") != std::string::npos);
        if (dovrelia::IsCheckSetting(pair.key))
            FUZZ_CHECK(pair.number && (*pair.number == 0 || *pair.number == 1));
        else if (pair.key == dovrelia::SceneSettingKey::WorktopSection)
            FUZZ_CHECK(pair.number.has_value());
        else if (!dovrelia::IsNumberSetting(pair.key))
            FUZZ_CHECK(!pair.number.has_value());
    }

    dovrelia::SceneSettings settings;
    dovrelia::ApplySceneSettingPairs(settings, pairs);
    const std::string written = dovrelia::SceneSettingsText(settings);
    dovrelia::SceneSettings again;
    dovrelia::ApplySceneSettingPairs(again, dovrelia::ParseSceneSettingsText(written));
    FUZZ_CHECK(again == settings);
    FUZZ_CHECK(dovrelia::ParseSceneSettingsText(written).size() == dovrelia::kSceneSettingsCount);
    return 0;
}
