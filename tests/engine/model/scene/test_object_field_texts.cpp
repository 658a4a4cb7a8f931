// Every numbered field's text for a family of objects: units of each kind with and without
// a model and finishes, left-handed and turned, worktops of both ranges, linear articles, the
// second catalogue's appliances, a wall and a text, with and without finishes of their own,
// placed at and away from the plan's origin; and ids outside the table.
#include "tests/engine/model/scene/finish_fixture.h"
#include "tests/engine/model/scene/scene_build_util.h"

#include "engine/base/penbrush.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/estimate/object_prices.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <string>

namespace {

// The family: each object as the designer places it, by catalogue and reference, with its
// finishes and what is changed on it after placing.
enum class FieldTextTweak { None, LeftHandedTurnedOwnColours, LinearLength, Deleted };

struct FieldTextObject {
    // Shown in failure traces, and compared with the name in the table of expected texts so that
    // the two tables stay in step.
    const char* name;
    const char* catalogue; // null: a system object of kind `kind`
    const char* reference;
    int kind;
    // Codes separated by semicolons, the model first where there is one: "ALBA;BLANC;CBLANC;BARRE"
    // gives ALBA in field 65 and the other three in fields 99 to 101. A worktop has no model, and
    // its single code shows in field 147. Null assigns no finishes at all.
    const char* finishes;
    // Position in the plan, read back in fields 21 and 22. The height is not set here and stays as
    // the catalogue or the system object gives it.
    int32_t x, y;
    FieldTextTweak tweak;
};

// The order matters twice. Entry n is checked against entry n of the expected texts, and since all
// objects are placed in one scene, field 31 counts up with them from 100 to 111. An entry inserted
// in the middle therefore shifts that number in all the expected texts after it.
const FieldTextObject kFieldTextFamily[] = {
    {"base unit in Alba", "DEMO", "MB1P060", 0, "ALBA;BLANC;CBLANC;BARRE", 20000, 15000,
     FieldTextTweak::None},
    {"base unit left-handed, turned, own colours, no model", "DEMO", "MB1P045", 0, nullptr, -3000,
     0, FieldTextTweak::LeftHandedTurnedOwnColours},
    {"wall unit without finishes", "DEMO", "MH2P100", 0, nullptr, 0, 0, FieldTextTweak::None},
    {"tall unit in Sienne", "DEMO", "COF060", 0, "SIENNE;GRIS;CCHENE;BOUTON", 600, 0,
     FieldTextTweak::None},
    {"worktop", "DEMO", "PT240", 0, "STRAT", 0, 0, FieldTextTweak::None},
    {"thick worktop, deleted", "DEMO", "PE360", 0, "QUARTZ", 0, 0, FieldTextTweak::Deleted},
    {"plinth", "DEMO", "PLI240", 0, nullptr, 0, 0, FieldTextTweak::LinearLength},
    {"cornice", "DEMO", "CORN240", 0, nullptr, 0, 1440, FieldTextTweak::LinearLength},
    {"oven of the second catalogue", "DEMO2", "NFOUR", 0, nullptr, 20000, 15000,
     FieldTextTweak::None},
    {"dishwasher of the second catalogue", "DEMO2", "NLV", 0, nullptr, 0, 0, FieldTextTweak::None},
    {"wall", nullptr, nullptr, OBJTYPE_WALL, nullptr, 20000, 15000, FieldTextTweak::None},
    {"text with own colours", nullptr, nullptr, OBJTYPE_TEXT, nullptr, -3000, 0,
     FieldTextTweak::LeftHandedTurnedOwnColours},
};

// Each object's texts of the fields that are not empty, as "id=text|" in id order: all other
// fields of the object are empty.
struct FieldTextsOfObject {
    // Must repeat the name at the same index of the family.
    const char* name;
    // Each pair ends with a bar, the last one too, because the parser steps from bar to bar. A
    // text may contain an equals sign, since only the first one after the id separates, but it
    // cannot contain a bar.
    const char* texts;
};

// Some texts show what was changed on the object. Turning left-handed gives 10=G, 11=1 and
// 24=90.00. The linear articles have 2.75 set as their value, which divided by 1000 and rounded to
// three decimals reads 0.003 in fields 36 and 54. The deleted worktop keeps its finish texts but
// has no prices in fields 43 and 57, and its fields 59 and 180 read 0. The wall and the text have
// no sizes in fields 188 to 190.
const FieldTextsOfObject kFieldTextsOfFamily[] = {
    {"base unit in Alba",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Meubles bas|4=BAS1P|5=Meuble bas 1 porte|7=MB1P060|"
     "8=MB1P060|11=0|12=600|13=580|14=720|15=0|16=0|17=0|18=600|19=580|20=720|21=20000|"
     "22=15000|23=100|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=100|32=0|33=-1|35=1|"
     "42=1|43=295.50|46=0|48=2|54=0.000|55=0|56=0|57=295.50|58=1|59=1|60=0|61=0|62=0|"
     "64=Alba|65=ALBA|66=0|67=Coloris façade|68=Caissons|69=Poignées|83=Blanc laqué|"
     "84=Caisson blanc|85=Poignée barre|99=BLANC|100=CBLANC|101=BARRE|172=0.00|173=0.00|"
     "174=Meubles de cuisine|175=MEUBLES|176=BAS|177=0|178=sur|180=1|181=0.00|182=-1|"
     "183=-1|187=1|188=600|189=580|190=720|191=0.00|192=0|193=0|194=0.00000|195=0.00000|"
     "196=0.00000|197=0.00000|"},
    {"base unit left-handed, turned, own colours, no model",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Meubles bas|4=BAS1P|5=Meuble bas 1 porte|7=MB1P045|"
     "8=MB1P045|10=G|11=1|12=450|13=580|14=720|15=0|16=0|17=0|18=450|19=580|20=720|"
     "21=-3000|22=0|23=100|24=90.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=101|32=0|33=-1|"
     "35=1|42=1|43=0.00|46=0|48=2|54=0.000|55=0|56=0|57=0.00|58=0|59=1|60=0|61=0|62=0|"
     "163=000020030,@1;001002000,@1|165=020020030,@1;001002006,@1|"
     "166=030020030,@1;001002009,@1|167=040020030,@1;001002012,@1|"
     "168=050020030,@1;001002015,@1|169=060020030,@1;001002018,@1|"
     "170=070020030,@1;001002021,@1|172=0.00|173=0.00|174=Meubles de cuisine|175=MEUBLES|"
     "176=BAS|177=0|178=sur|180=1|181=0.00|182=-1|183=-1|187=1|188=450|189=580|190=720|"
     "191=0.00|192=0|193=0|194=0.00000|195=0.00000|196=0.00000|197=0.00000|"},
    {"wall unit without finishes",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Meubles hauts|4=HAUT2P|5=Meuble haut 2 portes|"
     "7=MH2P100|8=MH2P100|11=0|12=1000|13=330|14=720|15=0|16=0|17=0|18=1000|19=330|20=720|"
     "21=0|22=0|23=2160|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=102|32=0|33=-1|35=1|"
     "42=1|43=0.00|46=0|48=2|54=0.000|55=1|56=0|57=0.00|58=0|59=1|60=0|61=0|62=0|172=0.00|"
     "173=0.00|174=Meubles de cuisine|175=MEUBLES|176=HAUT|177=0|178=sous|180=1|181=0.00|"
     "182=-1|183=-1|187=1|188=1000|189=330|190=720|191=0.00|192=0|193=0|194=0.00000|"
     "195=0.00000|196=0.00000|197=0.00000|"},
    {"tall unit in Sienne",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Colonnes|4=COLF|5=Colonne four|7=COF060|8=COF060|"
     "11=0|12=600|13=580|14=2060|15=0|16=0|17=0|18=600|19=580|20=2060|21=600|22=0|23=100|"
     "24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=103|32=0|33=-1|35=1|42=1|43=848.00|"
     "46=0|48=2|54=0.000|55=0|56=0|57=848.00|58=1|59=1|60=0|61=0|62=0|64=Sienne|65=SIENNE|"
     "66=0|67=Coloris façade|68=Caissons|69=Poignées|83=Gris anthracite|84=Caisson chêne|"
     "85=Bouton rond|99=GRIS|100=CCHENE|101=BOUTON|172=0.00|173=0.00|"
     "174=Meubles de cuisine|175=MEUBLES|176=COL|177=0|178=sur|180=1|181=0.00|182=-1|"
     "183=-1|187=1|188=600|189=580|190=2060|191=0.00|192=0|193=0|194=0.00000|195=0.00000|"
     "196=0.00000|197=0.00000|"},
    {"worktop",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Plans de travail|4=PLANT|5=Plan de travail|7=PT240|"
     "8=PT240|11=0|12=2400|13=650|14=38|15=1|16=0|17=0|18=2400|19=650|20=38|21=0|22=0|"
     "23=820|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=104|32=5|33=-1|35=1|37=0.000|"
     "42=3|43=264.00|46=0|48=2|54=0.000|55=0|56=0|57=264.00|58=1|59=1|60=0|61=0|62=0|"
     "115=Plan de travail|131=Stratifié blanc|147=STRAT|172=0.00|173=0.00|"
     "174=Plans de travail|175=PLANS|176=PLAN|177=0|178=sur|180=1|181=0.00|182=-1|183=-1|"
     "187=1|188=2400|189=650|190=38|191=0.00|192=0|193=0|194=0.00000|195=0.00000|"
     "196=0.00000|197=0.00000|"},
    {"thick worktop, deleted",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Plans de travail épais|4=PLANTE|"
     "5=Plan de travail épais|7=PE360|8=PE360|11=0|12=3600|13=650|14=60|15=1|16=0|17=0|"
     "18=3600|19=650|20=60|21=0|22=0|23=820|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|"
     "31=105|32=5|33=-1|35=1|37=0.000|42=3|46=0|48=2|54=0.000|55=0|56=0|58=0|59=0|60=0|"
     "61=0|62=0|115=Plan de travail|131=Quartz noir|147=QUARTZ|174=Plans de travail|"
     "175=PLANS|176=PLAN|177=0|178=sur|180=0|182=-1|183=-1|187=1|188=3600|189=650|190=60|"
     "192=0|193=0|194=0.00000|195=0.00000|196=0.00000|197=0.00000|"},
    {"plinth",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Linéaires|4=PLINTHE|5=Plinthe|7=PLI240|8=PLI240|11=0|"
     "12=2400|13=16|14=100|15=1|16=0|17=0|18=2400|19=16|20=100|21=0|22=0|23=0|24=0.00|"
     "25=0.00|26=0.00|29=mm (1 mm)|30=1|31=106|32=6|33=-1|35=1|36=0.003|42=4|43=0.00|46=0|"
     "48=2|54=0.003|55=0|56=1|57=0.00|58=1|59=1|60=0|61=0|62=0|172=0.00|173=0.00|176=LIN|"
     "177=0|178=sur|180=1|181=0.00|182=-1|183=-1|187=1|188=2400|189=16|190=100|191=0.00|"
     "192=0|193=0|194=0.00000|195=0.00000|196=0.00000|197=0.00000|"},
    {"cornice",
     "0=DEMO|1=Cuisine démo|2=DEMO|3=Linéaires|4=CORN|5=Corniche|7=CORN240|8=CORN240|11=0|"
     "12=2400|13=30|14=60|15=1|16=0|17=0|18=2400|19=30|20=60|21=0|22=1440|23=0|24=0.00|"
     "25=0.00|26=0.00|29=mm (1 mm)|30=1|31=107|32=6|33=-1|35=1|36=0.003|42=4|43=0.00|46=0|"
     "48=2|54=0.003|55=0|56=1|57=0.00|58=1|59=1|60=0|61=0|62=0|172=0.00|173=0.00|176=LIN|"
     "177=0|178=sur|180=1|181=0.00|182=-1|183=-1|187=1|188=2400|189=30|190=60|191=0.00|"
     "192=0|193=0|194=0.00000|195=0.00000|196=0.00000|197=0.00000|"},
    {"oven of the second catalogue",
     "0=DEMO2|1=Électro Nova|2=NOVA|3=Appareils encastrables|4=NFOUR|5=Four multifonction|"
     "7=NFOUR|8=NFOUR|11=0|12=595|13=560|14=595|15=0|16=0|17=0|18=595|19=560|20=595|"
     "21=20000|22=15000|23=900|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=108|32=0|"
     "33=-1|35=1|42=2|43=0.00|46=0|48=2|54=0.000|55=0|56=0|57=0.00|58=1|59=1|60=0|61=0|"
     "62=0|172=0.00|173=0.00|176=APP|177=0|178=sur|180=1|181=0.00|182=-1|183=-1|187=1|"
     "188=595|189=560|190=595|191=0.00|192=0|193=0|194=0.00000|195=0.00000|196=0.00000|"
     "197=0.00000|"},
    {"dishwasher of the second catalogue",
     "0=DEMO2|1=Électro Nova|2=NOVA|3=Appareils encastrables|4=NLV|"
     "5=Lave-vaisselle intégrable|7=NLV|8=NLV|11=0|12=600|13=580|14=720|15=0|16=0|17=0|"
     "18=600|19=580|20=720|21=0|22=0|23=100|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|"
     "31=109|32=0|33=-1|35=1|42=2|43=0.00|46=0|48=2|54=0.000|55=0|56=0|57=0.00|58=1|59=1|"
     "60=0|61=0|62=0|172=0.00|173=0.00|176=APP|177=0|178=sur|180=1|181=0.00|182=-1|183=-1|"
     "187=1|188=600|189=580|190=720|191=0.00|192=0|193=0|194=0.00000|195=0.00000|"
     "196=0.00000|197=0.00000|"},
    {"wall", "0=SYSTEM|5=Mur|7=@MUR|11=0|12=3000|13=100|14=2500|15=1|16=1|17=1|18=3000|19=100|"
             "20=2500|21=20000|22=15000|23=0|24=0.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=110|"
             "32=7|33=-1|35=1|42=0|54=0.000|55=0|58=1|59=1|60=0|61=0|62=0|177=255|178=sur|180=1|"
             "182=-1|183=-1|187=0|192=0|193=0|194=0.00000|195=0.00000|196=0.00000|197=0.00000|"},
    {"text with own colours",
     "0=SYSTEM|5=Texte|10=G|11=1|12=3000|13=100|14=2500|15=0|16=0|17=0|18=3000|19=100|"
     "20=2500|21=-3000|22=0|23=0|24=90.00|25=0.00|26=0.00|29=mm (1 mm)|30=1|31=111|32=8|"
     "33=-1|35=1|42=0|54=0.000|55=0|58=1|59=1|60=0|61=0|62=0|"
     "163=000020030,@1;001002000,@2|165=020020030,@1;001002006,@2|"
     "166=030020030,@1;001002009,@2|167=040020030,@1;001002012,@2|"
     "168=050020030,@1;001002015,@2|169=060020030,@1;001002018,@2|"
     "170=070020030,@1;001002021,@2|177=255|178=sur|180=0|182=-1|183=-1|187=0|192=0|193=0|"
     "194=0.00000|195=0.00000|196=0.00000|197=0.00000|"},
};

// Splits "id=text|" pairs into a map. For "0=DEMO|" the equals sign is at 1 and the bar at 6, so
// the text is the 4 characters from 2 on, and the next pair starts at 7. An empty string gives an
// empty map, an id given twice keeps its later text, and an id that does not start with a number
// makes std::stoi throw.
std::map<int, std::string> ParseFieldTexts(const std::string& all) {
    std::map<int, std::string> out;
    size_t at = 0;
    while (at < all.size()) {
        const size_t equal = all.find('=', at), bar = all.find('|', at);
        out[std::stoi(all.substr(at, equal - at))] = all.substr(equal + 1, bar - equal - 1);
        at = bar + 1;
    }
    return out;
}

class ObjectFieldTexts : public DemoScene {
  protected:
    void SetUp() override {
        DemoScene::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it has to be
        // asked for here. Otherwise the second catalogue would be loaded into a fixture that is
        // not ready.
        if (HasFatalFailure()) return;
        // The oven and the dishwasher of the family come from this catalogue, so it must be loaded
        // before they are placed.
        ASSERT_NE(LoadWhole("DEMO2"), nullptr);
    }
    // One object of the family placed in the scene; its rank.
    int PlaceFieldTextObject(const FieldTextObject& f) {
        OBJECT o;
        if (f.catalogue) {
            // EXPECT and not ASSERT, as a fatal assertion cannot be used in a function that
            // returns a value. After a failure the placing goes on, and the trace of the calling
            // test names the object.
            EXPECT_EQ(o.InitFromReference(f.catalogue, f.reference, 0, 0), 1) << f.reference;
        } else {
            // System objects have no reference to take a size from: width 3000 and depth 100 are
            // passed here and the height is set below. They read back in fields 12 to 14.
            o = SystemTestObject(f.kind, 0, 0, 3000, 100);
            o.size.z = 2500;
        }
        // -1 means none: the object stands alone in the scene, whatever was placed before it.
        o.host = o.parent = -1;
        o.pos.x = f.x;
        o.pos.y = f.y;
        if (f.tweak == FieldTextTweak::LeftHandedTurnedOwnColours) {
            o.eltFlags |= kObjEltLeft;
            // Angles are held in radians, while field 24 gives them in degrees.
            o.angle = M_PI / 2;
            // The colours filled in below show in fields 163 to 170 only for objects with this
            // flag. The others of the family have no text there.
            o.state |= kObjOwnColours;
            for (int i = 0; i < kObjectSlotCount; ++i) {
                // Slot 1 alone gets the style 0xFFFF, and its field, 164, is empty in the expected
                // texts of both objects with own colours.
                o.brushes[i].style = i == 1 ? 0xFFFF : 0;
                // The colours depend on the slot, so a field that read the wrong slot would show.
                // Slot 2 has brush 20, 20, 30 and pen 1, 2, 6, which field 165 gives as 020020030
                // and 001002006, three digits for each part.
                o.brushes[i].color = RGB(10 * i, 20, 30);
                o.pens[i].color = RGB(1, 2, 3 * i);
            }
        }
        if (f.tweak == FieldTextTweak::LinearLength) o.value = 2.75;
        // Up to here the changes are made on the local object. From here on the scene's own record
        // is the one to change, reached by its rank.
        const int rank = AppendTestRecord(s, o, 100);
        if (f.finishes) {
            EXPECT_EQ(+orvex::SetObjectFinishesText(s, rank, f.finishes), 1) << f.finishes;
        }
        // Marked last, on the record in the scene, after the finishes have been assigned. That is
        // why the deleted worktop still has its QUARTZ texts.
        if (f.tweak == FieldTextTweak::Deleted) s->UseObject(rank)->state |= kObjDeleted;
        return rank;
    }
};

TEST_F(ObjectFieldTexts, EveryFieldOfEveryObjectOfTheFamily) {
    // The expected numbers are written with a decimal point, as in 295.50, so this object is kept
    // for the whole test.
    finishtest::DecimalPoint point;
    // Checked before the loop, which uses one index for both tables.
    ASSERT_EQ(std::size(kFieldTextFamily), std::size(kFieldTextsOfFamily));
    for (size_t n = 0; n < std::size(kFieldTextFamily); ++n) {
        const FieldTextObject& f = kFieldTextFamily[n];
        SCOPED_TRACE(f.name);
        ASSERT_STREQ(f.name, kFieldTextsOfFamily[n].name);
        // Objects placed earlier stay in the scene. The pointer is fetched anew after each placing
        // and is not used beyond the next one.
        const OBJECT* o = s->UseObject(PlaceFieldTextObject(f));
        ASSERT_NE(o, nullptr);
        const std::map<int, std::string> expected = ParseFieldTexts(kFieldTextsOfFamily[n].texts);
        // Every id up to and including the last is asked for, not only those listed, so a field
        // that starts to give a text where none is expected fails as well.
        for (int id = 0; id <= kObjectFieldLastId; ++id) {
            // Left unset on purpose of the check: GetField has to write a terminated text even for
            // an empty field, because the buffer is read right after the call.
            char text[kObjectFieldTextSize];
            o->GetField(id, text);
            const auto want = expected.find(id);
            // An id missing from the expected texts stands for an empty field.
            EXPECT_EQ(std::string(text), want == expected.end() ? "" : want->second)
                << "field " << id;
        }
        // Ids outside the table give nothing, whatever the object.
        for (const int id : {-1, -100, kObjectFieldLastId + 1, int(kObjectFieldRoomBehindWall),
                             1000, INT_MAX, INT_MIN}) {
            // The buffer starts with "x", so an answer that merely hands back the untouched buffer
            // fails, and so does a null pointer. The ids include both ends of the int range as
            // well as those just before the first and just after the last field.
            char text[kObjectFieldTextSize] = "x";
            EXPECT_STREQ(o->GetField(id, text), "") << id;
        }
    }
}

} // namespace
