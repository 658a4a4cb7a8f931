// Attribute texts of catalogue wizards (values "$i='1' c=x|...", styles "a:b;", name='value'
// pairs): read by field, line and name, and written back.
#include "engine/catalog/catalog_wizards.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>

namespace {

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "values.txt", "$i='1' c=ligne 1|$i='2' c=ligne 2");
    fuzz::Seed(dir, "style.txt", "Width:600; Depth : 720 ;");
    fuzz::Seed(dir, "attributes.txt", "Width='600' Depth=\"720 mm\" x=1\ry=2");
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first byte picks the field and line; the text follows.
    const int field = kWizardText + data[0] % 5;
    const int line = int(data[0] / 5 % 4) - 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const char* name : {"c", "$i", "Width", static_cast<const char*>(nullptr)}) {
        std::string value;
        if (WIZARD_FindAttribute(text, field, line, name, &value))
            FUZZ_CHECK(value.size() <= text.size());
        // Writing $i would move the item away from its line: only read it.
        if (!name || std::string(name) == "$i") continue;
        std::string copy = text;
        if (WIZARD_SetAttribute(&copy, field, line, name, "v 1")) {
            // What was written reads back, and every other pair reads as it did.
            std::string back;
            FUZZ_CHECK(WIZARD_FindAttribute(copy, field, line, name, &back) == 1);
            for (const char* other : {"c", "$i", "Width", "b"}) {
                if (std::string(other) == name) continue;
                std::string was, now;
                const int had = WIZARD_FindAttribute(text, field, line, other, &was);
                FUZZ_CHECK(WIZARD_FindAttribute(copy, field, line, other, &now) == had);
                FUZZ_CHECK(was == now);
            }
        } else {
            FUZZ_CHECK(copy == text);
        }
    }
    return 0;
}
