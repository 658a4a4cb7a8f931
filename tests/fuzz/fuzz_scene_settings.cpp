// Scene settings: an INI file whose [Scene] and [Veltura] values come from the input (one
// value a line, in the order of the keys), read by a new scene, then every setting written
// back and read again.
#include "engine/model/scene/scene_settings.h"
#include "engine/model/scene/scene.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>

namespace {

// Indexed by line number less kSettingCount; IniFrom tests against a literal 3, which must follow
// this array's length.
const char* const kVeltura[] = {"Photorealism", "PixelsPerMM", "EcoPartActive"};

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "values.txt",
               "3\n4000,4000,2500\n250,2500\n1200,1200\n40,1000\n40,150\n40,150\n40,150\n150\n"
               "150\n150\n2,200,1,1,1\n1,0,0,0,500,500,0,0.0,0.0,0.0\n\n\n256\n70,30,45,-45\n"
               "0,0,0,0,0,2,3,0,0,0\n\n\n\n\n2,0,1\n\n1\n\n\n\n0,1,10,20,30,1,0,40,50,60\n"
               "3,0,0,70,20,100\n3,0,0,F,X,d\n\n1\n0\n1.055,0,1.21\n60,40,1FF\n0.75\n1\n");
}

// Line n of the input becomes the value of key n: the setting keys first, then the kVeltura names.
// Lines beyond those are dropped.
std::string IniFrom(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string ini = "[Scene]\r\n";
    size_t at = 0;
    int key = 0;
    bool veltura = false;
    // The <= lets empty input still give one empty value. For "3\n", the first pass takes "3" and
    // sets at to 2, the text's size; the second takes an empty value and breaks.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string value = text.substr(at, end - at);
        // A CR or NUL inside a value becomes a space, so that a value cannot end its INI line or
        // the text early.
        for (char& c : value)
            if (c == '\r' || c == '\0') c = ' ';
        at = end + 1;
        if (key < kSettingCount) {
            ini += std::string(SCENE_SettingKeyName(key)) + "=" + value + "\r\n";
        } else if (key - kSettingCount < 3) {
            // The section header goes in once, just before its first key, so that the setting keys
            // above stay under [Scene].
            if (!veltura) ini += "[Veltura]\r\n";
            veltura = true;
            ini += std::string(kVeltura[key - kSettingCount]) + "=" + value + "\r\n";
        }
        ++key;
        if (end == text.size()) break;
    }
    return ini;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("engine.ini"), IniFrom(data, size));
    const std::string ini = fuzz::Eng("engine.ini");
    // The guard above counts the platform heap's blocks, so what the scene holds there must be
    // released by Destroy before the record itself is freed.
    auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    s->New(ini.c_str(), nullptr);
    for (int key = 0; key < kSettingCount; ++key)
        s->SaveSetting(key);
    s->ReadSettings();
    s->SetCurrency("EUR");
    s->Destroy();
    std::free(s);
    return 0;
}
