// Catalogue wizards: attribute texts, control windows, run-time text copies, clone numbers and
// the engine-wide wizard list.
#include "test_catalog_support.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_wizards.h"
#include "engine/base/hooks.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/message.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace cattest;

namespace {

// Checks wizard data from its text format up to the windows made from it. The first tests call the
// attribute scanner on plain strings, where a write must change one pair or leave the text alone.
// The Wizards fixture then stores such texts in definition and control records and follows them
// through catalogue calls, run-time copies, saved files and windows. The last groups cover the
// engine-wide wizard list and the INI list of allowed libraries. Window state, the wizard list,
// the engine folder and the INI path are shared by the process, so tests put them back when they
// finish.
struct Control {
    const char* code;
    int type;
    int left = 0, top = 0, width = 0, height = 0;
    const char* text = "";
};

class Wizards : public ::testing::Test {
  protected:
    void SetUp() override { cat_ = NewCatalogue(); }
    // Windows and message boxes live outside the catalogue, so they are cleared apart from it
    // after each test.
    void TearDown() override { platform::ui::Reset(); }

    int Definition(const char* code) {
        uint8_t rec[512] = {};
        std::strncpy(reinterpret_cast<char*>(rec), code, 31);
        EXPECT_EQ(cat_->AddItemInCluster(49, rec), 1);
        // The definition is appended, so its rank is the new count less one.
        return cat_->UseList(kCatListWizards)->count - 1;
    }
    int AddControl(int def, const Control& c) {
        uint8_t rec[256] = {};
        std::strncpy(reinterpret_cast<char*>(rec), c.code, 31);
        orvex::ItemPut<int16_t>(rec, kControlTypeOffset, int16_t(c.type));
        orvex::ItemPut<int16_t>(rec, kControlLeftOffset, int16_t(c.left));
        orvex::ItemPut<int16_t>(rec, kControlTopOffset, int16_t(c.top));
        orvex::ItemPut<int16_t>(rec, kControlWidthOffset, int16_t(c.width));
        orvex::ItemPut<int16_t>(rec, kControlHeightOffset, int16_t(c.height));
        EXPECT_EQ(cat_->AddItemInCluster(53, rec, def), 1);
        // The index counts within the definition's own controls, not over the whole list, and the
        // other helpers expect it in that form.
        int index = cat_->GetClusterSize(kCatListWizardControls, def, 0) - 1;
        // The text can be set only once the control exists, because it is addressed by the
        // control's index.
        if (*c.text) SetText(def, index, kWizardText, c.text);
        return index;
    }
    // A negative control number selects the definition's own text; otherwise the text belongs to
    // that control of the definition. Text follows the same convention.
    void SetText(int def, int control, int field, const std::string& text) {
        LSCHAR chars;
        chars.Create(kLsCharStep, 1);
        chars.AddString(text.c_str());
        if (control < 0)
            EXPECT_EQ(cat_->SetItemText(&chars, kCatListWizards, def, field), 1);
        else
            EXPECT_EQ(cat_->SetItemTextAt(&chars, 53, def, control, field), 1);
        chars.Destroy();
    }
    std::string Text(int def, int control, int field) {
        const char* t = control < 0 ? cat_->UseItemText(kCatListWizards, def, field)
                                    : cat_->UseItemTextAt(53, def, control, field);
        // A missing text and an empty one read alike here.
        return t ? t : "";
    }
    std::string Get(int def, int control, int field, int line, const char* name) {
        char buffer[128];
        // A failed read gives a marker, so an absent attribute cannot be mistaken for one with an
        // empty value.
        if (!cat_->GetWizardAttribute(def, control, field, line, name, buffer, sizeof buffer))
            return "<none>";
        return buffer;
    }
    CatalogPtr cat_;
};

// The text formats on their own: reading and writing by field, line and name.
TEST(WizardAttributeText, ReadsAndWritesEachFormat) {
    struct Case {
        const char* text;
        int field;
        int line;
        const char* name;
        const char* value; // null: read
        const char* expected;
        int result;
    };
    const Case cases[] = {
        // Reading.
        {"$i='1' c=ligne 1|$i='2' c=ligne 2", kWizardValues, 2, "c", nullptr, "ligne", 1},
        {"$i='1' c=ligne 1|$i='2' c='ligne 2'", kWizardValues, 2, "C", nullptr, "ligne 2", 1},
        {"$i='1' c=ligne 1|$i='2' c=ligne 2", kWizardValues, 3, "c", nullptr, "", 0},
        {"$i='1' c=ligne 1|$i='2' c=ligne 2", kWizardValues, 1, nullptr, nullptr,
         "$i='1' c=ligne 1", 1},
        {"Width='600' Depth=\"720 mm\"", kWizardAttributes, -1, "depth", nullptr, "720 mm", 1},
        {"xWidth='1' Width='2'", kWizardAttributes, -1, "Width", nullptr, "2", 1},
        {"Width='600'", kWizardAttributes, -1, "Height", nullptr, "", 0},
        {"A=1\rB=2", kWizardVariables, -1, "A", nullptr, "1", 1},
        {"Width:600; Depth : 720 ;", kWizardStyle, -1, "depth", nullptr, "720", 1},
        {"Width:600;", kWizardStyle, -1, "Height", nullptr, "", 0},
        {"Width:600;", kWizardStyle, -1, nullptr, nullptr, "Width:600;", 1},
        {"Width='6", kWizardAttributes, -1, "Width", nullptr, "6", 1},
        // Writing.
        {"Width:600;", kWizardStyle, -1, "Depth", "720", "Width:600; Depth:720;", 1},
        {"Width:600; Depth:1;", kWizardStyle, -1, "depth", "720", "Width:600; Depth:720;", 1},
        {"Width:600", kWizardStyle, -1, "Depth", "720", "Width:600; Depth:720;", 1},
        {"Width='600'", kWizardAttributes, -1, "Depth", "720", "Width='600' Depth='720'", 1},
        {"Width='600'", kWizardAttributes, -1, "width", "5", "Width='5'", 1},
        {"Width=600 X=1", kWizardAttributes, -1, "Width", "6 0", "Width='6 0' X=1", 1},
        {"$i='1' c=a|$i='2' c=b", kWizardValues, 1, "d", "x", "$i='1' c=a d='x'|$i='2' c=b", 1},
        {"$i='1' c=a|$i='2' c=b", kWizardValues, 2, "c", "z", "$i='1' c=a|$i='2' c=z", 1},
        {"$i='1' c=a", kWizardValues, 5, "c", "z", "$i='1' c=a", 0},
        // Values that would change the text's structure are refused, the text kept.
        {"Width='600'", kWizardAttributes, -1, "Depth", "7'20", "Width='600'", 0},
        {"Width:600;", kWizardStyle, -1, "Depth", "7;20", "Width:600;", 0},
        {"$i='1' c=a", kWizardValues, 1, "d", "x|$i='9'", "$i='1' c=a", 0},
        {"Width='600'", kWizardAttributes, -1, "De pth", "1", "Width='600'", 0},
        {"Width='600'", kWizardAttributes, -1, "D=x", "1", "Width='600'", 0},
        // A value left open would swallow what is written after it.
        {"ne 1|$i='2", kWizardValues, 2, "c", "v 1", "ne 1|$i='2", 0},
        {"Width='600", kWizardAttributes, -1, "Depth", "1", "Width='600", 0},
        // A stray "='" pairs with the item's own quote: the new pair would make the line's
        // $i read "2 c=", so nothing is written.
        {"='\n$i='2", kWizardValues, 2, "c", "v 1", "='\n$i='2", 0},
        // b's own quote is left open: a new pair after it would become part of b's value.
        {"a='x b='1", kWizardAttributes, -1, "c", "2", "a='x b='1", 0},
        // b's value runs over its item's end: writing it would join two items.
        {"$i='1' a=x b='y|$i='2' a=z", kWizardValues, -1, "b", "2", "$i='1' a=x b='y|$i='2' a=z",
         0},
    };
    for (const Case& c : cases) {
        // The name may be null, and a string cannot be built from a null pointer, so a placeholder
        // is printed.
        SCOPED_TRACE(std::string(c.text) + " / " + (c.name ? c.name : "(null)"));
        std::string text = c.text;
        if (!c.value) {
            std::string value;
            EXPECT_EQ(WIZARD_FindAttribute(text, c.field, c.line, c.name, &value), c.result);
            // The value is compared only after a successful read; a failed one promises nothing
            // about the output here.
            if (c.result) {
                EXPECT_EQ(value, c.expected);
            }
        } else {
            EXPECT_EQ(WIZARD_SetAttribute(&text, c.field, c.line, c.name, c.value), c.result);
            // Compared after refused writes as well, since the expected text is then the original
            // one.
            EXPECT_EQ(text, c.expected);
        }
    }
}

// What every pair of a text reads on lines 1 and 2, and in the whole text after a write to the
// whole text, by the names a text of these tests may hold.
std::vector<std::pair<std::string, std::string>> Readings(const std::string& text, int field,
                                                          int written) {
    // The result lists eleven names for each line read, in a fixed order: 33 entries after a write
    // to the whole text and 22 after a write to one line. Callers pass the same line for the text
    // before and after, so both results have the same length and entry k means the same name and
    // line in each.
    std::vector<std::pair<std::string, std::string>> out;
    for (int line : {-1, 1, 2})
        for (const char* n : {"a", "b", "c", "ab", "abc", "i", "$i", "x", "A", "Width", "Depth"}) {
            if (line < 0 && written >= 0) continue; // a line's values are read by line
            std::string v;
            // The marker keeps a pair that vanished apart from one whose value became empty.
            out.emplace_back(n, WIZARD_FindAttribute(text, field, line, n, &v) ? v : "<absent>");
        }
    return out;
}

// A write changes the pair it names and no other: after every accepted write each other pair
// reads as it did; a write that would change another is refused and leaves the text as it was,
// byte for byte.
TEST(WizardAttributeText, AWriteNeverChangesAnotherPair) {
    // Most of the entries are hard to scan: quotes left open, pairs that sit inside another value,
    // names that begin other names. A writer that only searches for the name and an equals sign
    // would hit the wrong place in several of them.
    const std::pair<const char*, int> texts[] = {
        {"a='x b='1", kWizardAttributes},           // b's quote left open
        {"a='x b=1", kWizardAttributes},            // a's quote left open, b inside it
        {"a='x' b='1", kWizardAttributes},          // closed
        {"a=''1' b=2", kWizardAttributes},          // a doubled quote
        {"a=\"x' b='y\" c=3", kWizardAttributes},   // mixed quotes
        {"a= b='' c=", kWizardAttributes},          // empty values
        {"ab=1 a=2 abc=3", kWizardAttributes},      // names that are prefixes of others
        {"a='b=1 c=2' b=3", kWizardAttributes},     // pairs inside a quoted value
        {"A=1\rB='2\rC=3", kWizardVariables},       // an open quote across lines
        {"$i='1' a='x|$i='2' b='1", kWizardValues}, // open quotes in items
        {"$i=1 c='D|$i=2 b=1", kWizardValues},      // an open quote running into the next item
        {"$i='1' a=x b='y|$i='2' a=z", kWizardValues},
        {"Width:600; Depth", kWizardStyle}, // a pair left open
        {"a:1; b : 2 ; ab:3", kWizardStyle},
    };
    const char* names[] = {"a", "b", "c", "ab", "x"};
    // Three of the values look like pairs themselves. Written without proper quoting, "b=9" or "x
    // y=1" would add a pair that Readings can see.
    const char* values[] = {"2", "", "v 1", "b=9", "x y=1", "b:9"};
    int taken = 0, refused = 0; // the table holds both kinds
    for (const auto& [text, field] : texts) {
        for (int line : {-1, 1, 2}) {
            // Only the values field is divided into items by line, so the other fields are tried
            // on the whole text alone.
            if (line >= 0 && field != kWizardValues) continue;
            for (const char* name : names) {
                for (const char* value : values) {
                    SCOPED_TRACE(std::string(text) + " / " + name + "=" + value + " line " +
                                 std::to_string(line));
                    // Each combination starts from the original text, so accepted writes do not
                    // build on one another.
                    std::string copy = text;
                    if (!WIZARD_SetAttribute(&copy, field, line, name, value)) {
                        EXPECT_EQ(copy, text);
                        ++refused;
                        continue;
                    }
                    ++taken;
                    auto before = Readings(text, field, line);
                    auto after = Readings(copy, field, line);
                    for (size_t k = 0; k < before.size(); ++k) {
                        // Names match without regard to case, so a write to "a" also changes what
                        // "A" reads. Both entries are left out of the comparison.
                        if (platform::Cp1252EqualNoCase(before[k].first, name)) continue;
                        EXPECT_EQ(after[k].second, before[k].second)
                            << before[k].first << " changed: " << copy;
                    }
                    std::string back;
                    ASSERT_EQ(WIZARD_FindAttribute(copy, field, line, name, &back), 1) << copy;
                    // A style value can lose its outer spaces when read back, so for that field
                    // only the presence of the pair is checked.
                    if (field != kWizardStyle) {
                        EXPECT_EQ(back, value) << copy;
                    }
                }
            }
        }
    }
    // A scanner that refused every write would satisfy all the checks above, as would a table with
    // nothing to refuse. The two counters rule both out.
    EXPECT_GT(taken, 0);
    EXPECT_GT(refused, 0);
    // The writes a sound text takes are still taken.
    std::string sound = "a='x' b='1'";
    // With every quote closed, the write has to be accepted and produce exactly this text, and the
    // second one replaces b without moving c.
    EXPECT_EQ(WIZARD_SetAttribute(&sound, kWizardAttributes, -1, "c", "2"), 1);
    EXPECT_EQ(sound, "a='x' b='1' c='2'");
    EXPECT_EQ(WIZARD_SetAttribute(&sound, kWizardAttributes, -1, "b", "7 8"), 1);
    EXPECT_EQ(sound, "a='x' b='7 8' c='2'");
}

// Random texts and values never crash the scanner, and a refused write never changes a text.
TEST(WizardAttributeText, SurvivesArbitraryTexts) {
    // The fixed seed gives the same sequence on each run, so a failing text can be reproduced.
    std::mt19937 rng(30);
    // The characters are mostly separators and quotes, which makes broken structures frequent. The
    // modulus uses the array size less one to leave out the terminating zero.
    const char alphabet[] = "ab$i=':;| \r\"12";
    for (int round = 0; round < 3000; ++round) {
        std::string text, value, name = "a";
        // Texts have 0 to 23 characters and values 0 to 3, so empty ones occur too.
        for (int k = int(rng() % 24); k > 0; --k)
            text += alphabet[rng() % (sizeof alphabet - 1)];
        for (int k = int(rng() % 4); k > 0; --k)
            value += alphabet[rng() % (sizeof alphabet - 1)];
        // The loop relies on the field constants being consecutive from the text field to the
        // variables field.
        for (int field = kWizardText; field <= kWizardVariables; ++field) {
            std::string out;
            // The result is ignored on purpose: any answer will do as long as the call returns.
            WIZARD_FindAttribute(text, field, int(rng() % 3), name.c_str(), &out);
            std::string copy = text;
            const int line = int(rng() % 3) - 1;
            if (!WIZARD_SetAttribute(&copy, field, line, name.c_str(), value.c_str())) {
                EXPECT_EQ(copy, text);
            } else {
                // Without a name the whole text is asked for. The output pointer may be null when
                // only the result matters.
                EXPECT_EQ(WIZARD_FindAttribute(copy, field, -1, nullptr, nullptr), 1);
                // What was written reads back where it was written (a style value trimmed).
                std::string back;
                EXPECT_EQ(WIZARD_FindAttribute(copy, field, line, name.c_str(), &back), 1)
                    << text << " -> " << copy;
                if (field != kWizardStyle) {
                    EXPECT_EQ(back, value) << text << " -> " << copy;
                }
                // ... and nothing else reads otherwise.
                auto before = Readings(text, field, line);
                auto after = Readings(copy, field, line);
                for (size_t k = 0; k < before.size(); ++k) {
                    if (platform::Cp1252EqualNoCase(before[k].first, name)) continue;
                    EXPECT_EQ(after[k].second, before[k].second)
                        << before[k].first << ": " << text << " -> " << copy;
                }
            }
        }
    }
}

TEST_F(Wizards, AttributesOfDefinitionsAndControlsGoThroughTheirTexts) {
    const int def = Definition("W");
    const int ctl = AddControl(def, {"C", 0});
    SetText(def, -1, kWizardVariables, "V='1'");
    SetText(def, ctl, kWizardStyle, "Width:600;");
    SetText(def, ctl, kWizardValues, "$i='1' c=ligne 1|$i='2' c=ligne 2");

    // The variable was stored as V and is asked for as v, so the lookup through the catalogue
    // ignores case just as the plain scanner does.
    EXPECT_EQ(Get(def, -1, kWizardVariables, -1, "v"), "1");
    EXPECT_EQ(Get(def, ctl, kWizardValues, 2, "c"), "ligne");
    EXPECT_EQ(cat_->SetWizardAttribute(def, ctl, kWizardStyle, -1, "Depth", "720"), 1);
    EXPECT_EQ(Text(def, ctl, kWizardStyle), "Width:600; Depth:720;");
    EXPECT_EQ(cat_->SetWizardAttribute(def, -1, kWizardVariables, -1, "W", "2"), 1);
    // A definition's variables take the quoted form with a space between pairs, whereas the
    // control's style above took a colon and a semicolon.
    EXPECT_EQ(Text(def, -1, kWizardVariables), "V='1' W='2'");
    // The other texts of the control are kept.
    EXPECT_EQ(Text(def, ctl, kWizardValues), "$i='1' c=ligne 1|$i='2' c=ligne 2");

    // Out of range: nothing read or written.
    struct Bad {
        int def, ctl, field;
    };
    // The only definition and its only control both have number 0, so 1 is just past the end in
    // either place. A control number of -1 means the definition itself, which makes -2 the first
    // invalid negative one. The last two entries keep valid numbers and fail on the field alone.
    for (Bad b : {Bad{1, 0, kWizardStyle}, Bad{-1, 0, kWizardStyle}, Bad{def, 1, kWizardStyle},
                  Bad{def, -2, kWizardStyle}, Bad{def, ctl, 133}, Bad{def, ctl, 139}}) {
        // The buffer starts with "x", so finding it empty proves that a failed read clears it.
        char buffer[8] = "x";
        EXPECT_EQ(cat_->GetWizardAttribute(b.def, b.ctl, b.field, -1, "Width", buffer, 8), 0);
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(cat_->SetWizardAttribute(b.def, b.ctl, b.field, -1, "Width", "1"), 0);
    }
    // A short buffer takes what fits.
    char small[3];
    // Three bytes hold two characters and the terminator: "600" is cut to "60" and the call still
    // reports success.
    EXPECT_EQ(cat_->GetWizardAttribute(def, ctl, kWizardStyle, -1, "Width", small, 3), 1);
    EXPECT_STREQ(small, "60");
}

TEST_F(Wizards, RunTimeCopiesTakeTheEditsUntilStoredAndNeverReachTheFile) {
    const int def = Definition("W");
    const int a = AddControl(def, {"A", 0, 0, 0, 0, 0, "Texte A"});
    AddControl(def, {"B", 0});
    SetText(def, a, kWizardStyle, "Width:600;");

    // From here until the store, attribute calls on this definition work on the loaded copies,
    // while Text goes on reading the catalogue's own text.
    ASSERT_EQ(cat_->LoadControlTexts(def), 1);
    EXPECT_EQ(CATALOG_ControlTextsLoaded(cat_.get(), def, a), 1);
    EXPECT_EQ(cat_->SetWizardAttribute(def, a, kWizardStyle, -1, "Depth", "720"), 1);
    EXPECT_EQ(Get(def, a, kWizardStyle, -1, "Depth"), "720") << "read from the copy";
    EXPECT_EQ(Text(def, a, kWizardStyle), "Width:600;") << "the catalogue waits for the store";

    // Saved with the copies loaded: the run-time bytes are zeros in the file, whatever the
    // record held there.
    const std::string folder = testsupport::MakeTestFolder("wiz");
    const std::string path = Slash(folder) + "w.cat";
    VLIST* controls = cat_->UseVList(kCatListWizardControls);
    std::vector<std::string> heads;
    for (int i = 0; i < controls->items.count; ++i) {
        auto* item = static_cast<uint8_t*>(controls->items.UseItem(i));
        // Fills the run-time bytes with a recognisable pattern, so zeros in the saved file can
        // come only from the save. The store further down must still work after these bytes have
        // been overwritten.
        std::memset(item + kControlRuntimeOffset, 0xA5, kControlRuntimeSize);
        // The bytes before the run-time part serve as a search key for the record in the file. The
        // length is given explicitly because the record contains zero bytes, and the two codes
        // keep the keys different.
        heads.emplace_back(reinterpret_cast<char*>(item), kControlRuntimeOffset);
    }
    ASSERT_EQ(cat_->Save(path.c_str()), 1);
    const std::string bytes = testsupport::ReadHostFile(path);
    for (const std::string& head : heads) {
        const size_t at = bytes.find(head);
        ASSERT_NE(at, std::string::npos);
        // The run-time part follows the key directly, so its place in the file is the match plus
        // the length of the key.
        EXPECT_EQ(bytes.substr(at + kControlRuntimeOffset, kControlRuntimeSize),
                  std::string(kControlRuntimeSize, '\0'));
    }

    // The store writes the edited style back, and the text that was not edited has to survive the
    // round trip unchanged.
    ASSERT_EQ(cat_->StoreControlTexts(def), 1);
    EXPECT_EQ(Text(def, a, kWizardStyle), "Width:600; Depth:720;");
    EXPECT_EQ(Text(def, a, kWizardText), "Texte A");
    ASSERT_EQ(cat_->FreeControlTexts(def), 1);
    // Freeing ends the loaded state, so later attribute calls no longer have a copy to work on.
    EXPECT_EQ(CATALOG_ControlTextsLoaded(cat_.get(), def, a), 0);
    EXPECT_EQ(cat_->LoadControlTexts(7), 0);
}

TEST_F(Wizards, RunTimeBytesAreClearedWhenRead) {
    const int def = Definition("W");
    AddControl(def, {"A", 0});
    auto* item = static_cast<uint8_t*>(cat_->UseItemAt(kCatListWizardControls, def, 0));
    // A file from elsewhere may carry garbage there: written by hand into the file.
    const std::string folder = testsupport::MakeTestFolder("wiz");
    const std::string path = Slash(folder) + "w.cat";
    ASSERT_EQ(cat_->Save(path.c_str()), 1);
    std::string bytes = testsupport::ReadHostFile(path);
    // The first 86 bytes of the record in memory are used to find the same record in the file.
    std::string pattern(reinterpret_cast<char*>(item), 86);
    size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    // Only the run-time bytes are changed and the file keeps its length, so it still has to be
    // accepted on reading.
    for (int k = 0; k < kControlRuntimeSize; ++k)
        bytes[at + kControlRuntimeOffset + size_t(k)] = char(0xA5);
    testsupport::WriteHostFile(path, bytes);
    CatalogPtr read = Blank();
    // The file goes into a separate catalogue, so the bytes checked below come from reading and
    // not from the record still in memory.
    ASSERT_EQ(D2003(read.get(), path.c_str()), 1);
    auto* back = static_cast<uint8_t*>(read->UseItemAt(kCatListWizardControls, 0, 0));
    ASSERT_NE(back, nullptr);
    for (int k = 0; k < kControlRuntimeSize; ++k)
        EXPECT_EQ(back[kControlRuntimeOffset + k], 0);
}

// Codes are compared without regard to case, and in this order X, Y, x, X receive 0, 0, 1, 1: the
// first use of a code keeps 0 and both repeats of X get 1. The X of the second definition starts
// again at 0.
TEST_F(Wizards, ClonesAreNumberedWithinEachDefinition) {
    const int d0 = Definition("W0");
    const int d1 = Definition("W1");
    for (const char* code : {"X", "Y", "x", "X"})
        AddControl(d0, {code, 0});
    AddControl(d1, {"X", 0});
    ASSERT_EQ(cat_->NumberClones(), 1);
    // Reads the number from the record by definition and index, since the result of the numbering
    // call reports only success.
    auto clone = [&](int d, int i) {
        return orvex::ItemGet<int16_t>(
            static_cast<uint8_t*>(cat_->UseItemAt(kCatListWizardControls, d, i)),
            kControlCloneOffset);
    };
    EXPECT_EQ(clone(d0, 0), 0);
    EXPECT_EQ(clone(d0, 1), 0);
    EXPECT_EQ(clone(d0, 2), 1);
    EXPECT_EQ(clone(d0, 3), 1);
    EXPECT_EQ(clone(d1, 0), 0) << "other definitions count apart";
}

TEST_F(Wizards, ControlsMakeTheirWindows) {
    const int def = Definition("W");
    // The order matters: a control's window id is 0x8000 plus its index, so E becomes 0x8000 and
    // C_L, the sixth, becomes 0x8005. Pages and unknown types use up an index as well, which
    // leaves gaps in the ids.
    AddControl(def, {"E", 0, 1, 2, 30, 10, "Edit"});
    AddControl(def, {"C", 1, 5, 6, 70, 80, "Combo"});
    AddControl(def, {"T", 1003, 10, 20, 200, 100, "Onglets"});
    AddControl(def, {"P1", 1004, 0, 0, 0, 0, "Page 1"});
    AddControl(def, {"P2", 1004, 0, 0, 0, 0, "Page 2"});
    AddControl(def, {"C_L", 1000, 0, 0, 20, 10, "Libellé"});
    AddControl(def, {"Z", 77});
    // A popup without border or caption has its client area at the window's own corner, which
    // suits controls placed in client coordinates.
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 400, 300, 0, 0, 0, nullptr);
    ASSERT_NE(parent, 0u);
    ASSERT_EQ(cat_->CreateWizardControls(def, parent), 1);

    struct Want {
        int id;
        const char* cls;
        DWORD style;
        RECT rect;
        const char* text;
    };
    const DWORD base = WS_CHILD | WS_VISIBLE;
    // Rectangles are given as left, top, right and bottom: the edit field at 1, 2 with size 30 by
    // 10 becomes 1, 2, 31, 12. The tab control makes a second window with id -1 for its page area,
    // set in from its edges by 4 on the left, 25 at the top and 6 on the right and at the bottom,
    // so 10, 20, 210, 120 becomes 14, 45, 204, 114.
    const Want wants[] = {
        {0x8000, "edit", base | WS_BORDER | WS_TABSTOP, {1, 2, 31, 12}, "Edit"},
        {0x8001,
         "combobox",
         base | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST,
         {5, 6, 75, 86},
         ""}, // a drop-down list shows its selection, not a text
        {0x8002, WC_TABCONTROLA, base, {10, 20, 210, 120}, "Onglets"},
        {-1, "static", base, {14, 45, 204, 114}, ""},
        {0x8005, "static", base, {0, 0, 20, 10}, "Libellé"},
    };
    for (const Want& w : wants) {
        SCOPED_TRACE(w.id);
        HWND h = GetDlgItem(parent, w.id);
        ASSERT_NE(h, 0u);
        char cls[64];
        GetClassNameA(h, cls, sizeof cls);
        EXPECT_STRCASEEQ(cls, w.cls);
        // The sibling clipping bit is masked out, so the table does not have to say which controls
        // carry it.
        EXPECT_EQ(DWORD(GetWindowLongA(h, GWL_STYLE)) & ~DWORD(WS_CLIPSIBLINGS), w.style);
        RECT r;
        // The rectangle comes in screen coordinates. Only its corner needs converting to the
        // parent's coordinates, because width and height are differences.
        GetWindowRect(h, &r);
        POINT p{r.left, r.top};
        ScreenToClient(parent, &p);
        EXPECT_EQ(p.x, w.rect.left);
        EXPECT_EQ(p.y, w.rect.top);
        EXPECT_EQ(r.right - r.left, w.rect.right - w.rect.left);
        EXPECT_EQ(r.bottom - r.top, w.rect.bottom - w.rect.top);
        char text[64];
        GetWindowTextA(h, text, sizeof text);
        EXPECT_STREQ(text, w.text);
    }
    // Pages make no window; they become the tabs, in order. Unknown types make nothing.
    EXPECT_EQ(GetDlgItem(parent, 0x8003), 0u);
    EXPECT_EQ(GetDlgItem(parent, 0x8006), 0u);
    HWND tabs = GetDlgItem(parent, 0x8002);
    ASSERT_EQ(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    for (int i = 0; i < 2; ++i) {
        char text[32] = "";
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        // The tab control copies the title into the caller's buffer, so the pointer and its size
        // must be set before the message is sent.
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tabs, TCM_GETITEMA, WPARAM(i), &item);
        EXPECT_EQ(std::string(text), "Page " + std::to_string(i + 1));
    }
    // The label of C is the "_L" control.
    char label[32];
    // The label is found by name: the code "C" plus "_L" gives the control "C_L".
    EXPECT_GT(cat_->GetControlLabelText(def, 1, label, sizeof label), 0);
    EXPECT_STREQ(label, "Libellé");
    // The edit field has no such partner, so the result is 0 and the text left in the buffer by
    // the previous call is cleared.
    EXPECT_EQ(cat_->GetControlLabelText(def, 0, label, sizeof label), 0);
    EXPECT_STREQ(label, "");
    EXPECT_EQ(cat_->CreateWizardControls(9, parent), 1) << "no such definition: nothing made";
    // Destroying the parent also destroys the controls made inside it.
    DestroyWindow(parent);
}

// The engine-wide list from "orvan.cat": the blocks with elements, named and numbered by the
// first element's reference.
class WizardList : public ::testing::Test {
  protected:
    void TearDown() override {
        WIZARDS_Startup(); // back to what the engine's start made of it
    }
};

// "orvan.cat" in a folder: blocks "Cuisine" (first reference "12"), "Vide" (no element) and
// "Bain" (first reference "30x").
void WriteWizardCatalogue(const std::string& folder) {
    {
        CatalogPtr c = NewCatalogue();
        CATEGORY cat;
        cat.Init();
        std::strcpy(cat.name, "Assistants");
        EXPECT_EQ(c->InsertItemInCluster(5, &cat, 0, -1), 1);
        // The current cluster size is passed as the position, so each block goes to the end and
        // the ranks are 0 for Cuisine, 1 for Vide and 2 for Bain.
        for (const char* name : {"Cuisine", "Vide", "Bain"}) {
            BLOCK b;
            b.Init();
            char nameRec[32] = {};
            std::strncpy(nameRec, name, 31);
            EXPECT_EQ(
                D2041(c.get(), nameRec, &b, nullptr, 0, c->GetClusterSize(kCatListBlocks, 0, 0)),
                1);
        }
        // Block 1 gets no element and should therefore stay out of the wizard list. Block 2 gets a
        // second reference, "7", which must not affect its number.
        for (auto [block, ref] : {std::pair{0, "12"}, std::pair{2, "30x"}, std::pair{2, "7"}}) {
            ELEMENT e;
            e.Init();
            e.SetReference(ref);
            EXPECT_EQ(D2050(c.get(), &e, 0, block), 1);
        }
        EXPECT_EQ(c->Save((Slash(folder) + "orvan.cat").c_str()), 1);
    }
}

TEST_F(WizardList, IsReadFromTheCatalogueFolder) {
    const std::string folder = testsupport::MakeTestFolder("wiz");
    WriteWizardCatalogue(folder);
    ASSERT_EQ(WIZARDS_ReadFromFolder(folder.c_str()), 1);
    const LIST* list = WIZARDS_UseList();
    // Three blocks were written, but the empty one is left out, so Bain moves up to position 1.
    ASSERT_EQ(list->count, 2);
    WIZARDENTRY e;
    list->GetItem(&e, 0, 0);
    EXPECT_STREQ(e.name, "Cuisine");
    EXPECT_EQ(e.number, 12);
    list->GetItem(&e, 1, 0);
    EXPECT_STREQ(e.name, "Bain");
    // Only the leading digits of "30x" count.
    EXPECT_EQ(e.number, 30);
    // Looking up a number gives its position in the list, and asking for a position gives the
    // number. Both answer -1 when there is nothing to find, so 7, the reference of a second
    // element, is unknown.
    EXPECT_EQ(WIZARDS_FindNumber(30), 1);
    EXPECT_EQ(WIZARDS_FindNumber(7), -1);
    EXPECT_EQ(WIZARDS_GetNumber(0), 12);
    EXPECT_EQ(WIZARDS_GetNumber(2), -1);
    EXPECT_EQ(WIZARDS_GetNumber(-1), -1);

    // Without the folder, or with a damaged file, the list is empty.
    EXPECT_EQ(WIZARDS_ReadFromFolder(""), 0);
    // A failed read also drops the two entries of the earlier successful one, so no stale wizards
    // remain.
    EXPECT_EQ(WIZARDS_UseList()->count, 0);
    const std::string path = Slash(folder) + "orvan.cat";
    const std::string good = testsupport::ReadHostFile(path);
    testsupport::WriteHostFile(path, good.substr(0, good.size() / 2));
    // Reading a damaged file may report through a message box, so the log is emptied first and the
    // window state is reset at the end.
    orvex::ClearMessageBoxLog();
    EXPECT_EQ(WIZARDS_ReadFromFolder(folder.c_str()), 0);
    EXPECT_EQ(WIZARDS_UseList()->count, 0);
    platform::ui::Reset();
}

// A damaged "orvan.cat" gives an empty or partial list, never a crash.
TEST_F(WizardList, DamagedCataloguesNeverCrashTheReading) {
    const std::string folder = testsupport::MakeTestFolder("wiz");
    WriteWizardCatalogue(folder);
    const std::string path = Slash(folder) + "orvan.cat";
    const std::string good = testsupport::ReadHostFile(path);
    // A fixed seed keeps the damaged files the same from run to run.
    std::mt19937 rng(3030);
    std::vector<std::string> damaged;
    for (int round = 0; round < 40; ++round) {
        std::string bytes = good;
        // Each file receives 1 to 8 changes. The mask is 1 to 255 and never 0, so every single
        // change really alters the byte it hits.
        for (int k = 0; k < 1 + round % 8; ++k)
            bytes[rng() % bytes.size()] ^= char(1 + rng() % 255);
        damaged.push_back(bytes);
    }
    // The cuts cover an empty file, one that ends after ten bytes, one that stops in the middle
    // and one that lacks only its last byte.
    for (size_t cut : {size_t(0), size_t(10), good.size() / 3, good.size() - 1})
        damaged.push_back(good.substr(0, cut));
    // Here the good content is complete and followed by extra bytes, so the reader also meets data
    // after the expected end.
    damaged.push_back(good + std::string(4096, '\xFF'));
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        testsupport::WriteHostFile(path, damaged[i]);
        // Success or failure are both acceptable for a damaged file. What is checked is that the
        // call returns and that the list has no more entries than the three blocks written.
        WIZARDS_ReadFromFolder(folder.c_str());
        EXPECT_LE(WIZARDS_UseList()->count, 3);
        orvex::ClearMessageBoxLog();
        platform::ui::Reset();
    }
}

TEST_F(WizardList, StartUpReadsTheFolderOfTheEngineIni) {
    const std::string engine = testsupport::MakeTestFolder("wizini");
    // Start-up looks for space.ini in the engine's module folder, so that folder is replaced by an
    // empty one before the first call.
    orvex::SetEngineModuleFolder(engine.c_str());
    WIZARDS_Startup();
    EXPECT_EQ(WIZARDS_UseList()->count, 0) << "no space.ini: empty";
    // The section exists but lacks the key that is looked for, which must count the same as having
    // no file.
    testsupport::WriteHostFile(Slash(engine) + "space.ini", "[Catalogs]\nOther=1\n");
    WIZARDS_Startup();
    EXPECT_EQ(WIZARDS_UseList()->count, 0) << "no Dir key: empty";
    const std::string catalogues = testsupport::MakeTestFolder("wizcat");
    WriteWizardCatalogue(catalogues);
    testsupport::WriteHostFile(Slash(engine) + "space.ini", "[Catalogs]\nDir=" + catalogues + "\n");
    // Start-up can be called repeatedly and reads the INI again each time, so the new folder takes
    // effect without any other step.
    WIZARDS_Startup();
    EXPECT_EQ(WIZARDS_UseList()->count, 2);
    EXPECT_EQ(WIZARDS_FindNumber(12), 0);
    // Must happen before TearDown, which runs start-up again and would otherwise rebuild the list
    // from this test's folder.
    orvex::SetEngineModuleFolder(nullptr);
}

} // namespace

namespace {

// Definitions name only the libraries and classes the engine INI allows.
TEST(WizardLibraries, OnlyTheEngineIniAllowListIsAccepted) {
    const std::string folder = testsupport::MakeTestFolder("wizlib");
    const std::string ini = Slash(folder) + "engine.ini";
    // The INI path is shared by the whole process, so the current one is remembered and set again
    // at the end.
    const std::string keep = INIFILE_Get();
    // Entries have the form library.class. The value mixes both separators, spaces around one of
    // them and a trailing comma, none of which may produce or lose an entry.
    testsupport::WriteHostFile(ini, "[Wizards]\nAllowed=kitwiz.Wizard ; Other.Form,\n");
    INIFILE_Set(ini.c_str());
    struct Case {
        const char* dll;
        const char* cls;
        int allowed;
    };
    // The library matches with or without its extension and in any case. Library and class have to
    // come from the same entry: kitwiz and Form are both listed, but not together. A path in front
    // of the library, a dot inside the class or an empty part is refused.
    const Case cases[] = {
        {"kitwiz.dll", "Wizard", 1},
        {"KITWIZ", "wizard", 1},
        {"other.dll", "Form", 1},
        {"kitwiz.dll", "Form", 0},
        {"C:\\x\\kitwiz.dll", "Wizard", 0},
        {"../kitwiz", "Wizard", 0},
        {"kitwiz.dll", "Wizard.X", 0},
        {"", "Wizard", 0},
        {"kitwiz.dll", "", 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(WIZARD_IsLibraryAllowed(k.dll, k.cls), k.allowed) << k.dll << " " << k.cls;
    // Through a definition's record.
    CatalogPtr c = NewCatalogue();
    uint8_t rec[512] = {};
    // The record holds the library name at offset 120 and the class name at 152, and the zeroed
    // buffer terminates both.
    std::strcpy(reinterpret_cast<char*>(rec) + 120, "kitwiz.dll");
    std::strcpy(reinterpret_cast<char*>(rec) + 152, "Wizard");
    ASSERT_EQ(c->AddItemInCluster(49, rec), 1);
    EXPECT_EQ(CATALOG_IsWizardLibraryAllowed(c.get(), 0), 1);
    // There is no second definition, and an unknown rank counts as not allowed.
    EXPECT_EQ(CATALOG_IsWizardLibraryAllowed(c.get(), 1), 0);
    // Without the key nothing is allowed.
    testsupport::WriteHostFile(ini, "[Wizards]\n");
    // The path was not set again after the file was rewritten, so the list must be read from the
    // file at each question and not kept from the first one.
    EXPECT_EQ(WIZARD_IsLibraryAllowed("kitwiz.dll", "Wizard"), 0);
    INIFILE_Set(keep.c_str());
}

} // namespace
