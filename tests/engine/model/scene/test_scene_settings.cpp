/*
 * Builds scenes from the text of an INI file and checks the fields they end up with, then writes
 * settings back and reads them again. NewScene puts the text into engine.ini, makes a zeroed SCENE
 * and calls New on it with that path and, in two tests, with a TMEM holding currencies, billbook
 * lines and users. Lengths sit in the scene's own unit, so they are compared through mmPerUnit or
 * a MEASUREUNIT. The scenes of one test share one INI path, so a second NewScene replaces the file
 * the first was built from. The fixture owns the scenes and releases them in TearDown.
 */
#include "engine/model/scene/scene_settings.h"

#include "engine/model/tables/tmem.h"
#include "engine/base/measureunit.h"
#include "engine/model/scene/scene.h"
#include "tests/engine/api/session_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class SceneIniSettings : public sessiontest::SessionDataTest {
  protected:
    void SetUp() override {
        SessionDataTest::SetUp();
        // Pins the country before a scene is made, because without a Unit key the scene's unit
        // follows it: the defaults test gets rank 0 for 33 and rank 3 for 1.
        SetProfile("intl", "iCountry", "33");
    }
    void TearDown() override {
        for (SCENE* s : scenes_) {
            // Destroy has to come first: the block came from calloc, and free runs no destructor.
            s->Destroy();
            std::free(s);
        }
        SessionDataTest::TearDown();
    }
    // A new scene bound to an INI file holding the text (none: no file at all).
    SCENE* NewScene(const char* iniText, TMEM* tables = nullptr) {
        ini_ = Eng("engine.ini");
        if (iniText)
            Write("engine.ini", iniText);
        else
            std::filesystem::remove(Host("engine.ini"));
        // No constructor runs here; New starts from zeroed memory. The pointer is recorded before
        // New, so TearDown releases the scene even when a failed assertion ends the test early.
        auto* s = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        scenes_.push_back(s);
        s->New(ini_.c_str(), tables);
        return s;
    }
    std::string ini_;
    std::vector<SCENE*> scenes_;
};

TEST_F(SceneIniSettings, DefaultsWithoutASceneSection) {
    SetProfile("intl", "iCountry", "1");
    SCENE* s = NewScene(nullptr);
    // The unary plus makes a temporary copy. EXPECT_EQ takes its arguments by reference, which
    // cannot bind to a field of a packed struct.
    EXPECT_EQ(+s->unitRank, 3);
    // Rounds to the nearest millimetre, because a length stored as a whole number of another unit
    // rarely converts back exactly.
    auto mm = [&](int32_t v) { return std::lround(double(v) * s->mmPerUnit); };
    EXPECT_EQ(mm(s->room.x), 4000);
    EXPECT_EQ(mm(s->room.y), 4000);
    EXPECT_EQ(mm(s->room.z), 2500);
    EXPECT_EQ(mm(s->store3D.perspective.eye.z), 1650);
    EXPECT_EQ(mm(s->store3D.perspective.eyeStep), 65);
    EXPECT_EQ(mm(s->wallThickness), 250);
    EXPECT_EQ(+s->drawFlags[0], 3u);
    EXPECT_EQ(+s->viewBytes[2], 'F');
    EXPECT_EQ(+s->viewPercentA[2], 20);
    EXPECT_EQ(+s->viewPercentB[2], 'd');
    EXPECT_EQ(+s->options2 & 0xFFu, 0x01u) << "Mark 1,200,0";
    EXPECT_EQ(+s->renderFlags, 0x303u);
    EXPECT_EQ(+s->photoValue, 50);
    EXPECT_DOUBLE_EQ(+s->photoDensity, 0.5);
    double vat[sizeof s->vatCoefficients /
               sizeof(double)]; // copied out: the packed field is not aligned
    std::memcpy(vat, reinterpret_cast<const char*>(&s->vatCoefficients), sizeof vat);
    for (double v : vat)
        EXPECT_DOUBLE_EQ(v, 1.196);

    SetProfile("intl", "iCountry", "33");
    EXPECT_EQ(+NewScene(nullptr)->unitRank, 0);
}

TEST_F(SceneIniSettings, KeysOfTheSceneSection) {
    SCENE* s = NewScene("[Scene]\r\nVATCoeff=1.055,0,1.21\r\nCoteStyle=2,0,1\r\n"
                        "Mark=2,200,1,1,1\r\nDraw2D=3,0,0,70,20,100\r\nDrawEL=3,0,0,F,X,d\r\n"
                        "Draw3D=A,FF,-2,1,2,3\r\nNumberColor=0,1,10,20,30,1,0,40,50,60\r\n"
                        "PricedDelivery=1\r\nStyle=256\r\nSymbolStyle=1\r\n"
                        "[Veltura]\r\nPhotorealism=60,40,1FF\r\nPixelsPerMM=1.25\r\n"
                        "EcoPartActive=1\r\n");
    EXPECT_DOUBLE_EQ(+s->vatCoefficients[0], 1.055);
    // The 0 given for this coefficient is not taken: the entry keeps the default 1.196.
    EXPECT_DOUBLE_EQ(+s->vatCoefficients[1], 1.196);
    EXPECT_DOUBLE_EQ(+s->vatCoefficients[2], 1.21);
    EXPECT_EQ(+s->options3, 0x100u | 0x40u | 0x10u) << "bits 6 and 4 set, 5, 0 and 7 clear";
    EXPECT_EQ(+s->options2 & 0xFFFu, 0x312u);
    EXPECT_EQ(std::lround(s->markFontHeight * s->mmPerUnit), 200);
    EXPECT_EQ(+s->options2 & (kScenePricedDelivery | kScenePricedSetup), kScenePricedDelivery);
    EXPECT_EQ(+s->options2 & kSceneEcoPartActiveFlag, kSceneEcoPartActiveFlag);
    // 70 and 100 are the character codes of 'F' and 'd', so Draw2D written in numbers and DrawEL
    // written in letters give the same kind of bytes, while 20 stays the number 20.
    EXPECT_EQ(+s->viewBytes[0], 'F');
    EXPECT_EQ(+s->viewPercentA[0], 20);
    EXPECT_EQ(+s->viewPercentB[0], 'd');
    EXPECT_EQ(+s->viewBytes[1], 'F');
    EXPECT_EQ(+s->viewPercentA[1], 'X');
    EXPECT_EQ(+s->viewPercentB[1], 'd');
    // The first two values of Draw3D are read as hexadecimal (A, FF), the third as a signed
    // decimal.
    EXPECT_EQ(+s->drawFlags[2], 0xAu);
    EXPECT_EQ(+s->viewColour[2], 0xFF);
    EXPECT_EQ(+s->viewValue[2], -2);
    EXPECT_EQ(+s->renderFlags, 0x3FFu);
    EXPECT_EQ(+s->photoLighting[0], 60);
    EXPECT_EQ(+s->photoValue, 50);
    EXPECT_DOUBLE_EQ(+s->photoDensity, 1.25);
    EXPECT_EQ(s->numberPen.color & (1u << 25), 1u << 25);
    EXPECT_EQ(s->numberBrush.color & (1u << 25), 1u << 25);
    // The RGB value fills the low 24 bits, red lowest: 10, 20, 30 gives 0x1E140A. The mask drops
    // the flag in bit 25 checked above.
    EXPECT_EQ(s->numberPen.color & 0xFFFFFFu, uint32_t(RGB(10, 20, 30)));
}

// Every size key is millimetres, converted into the scene's unit.
TEST_F(SceneIniSettings, SizesAreConvertedIntoTheSceneUnit) {
    SCENE* s = NewScene("[Scene]\r\nUnit=7\r\nWallDim=200,2500\r\nText=150\r\nCoteDim=40,150\r\n"
                        "AreaDepth=600,900\r\nArrow=100\r\nGroup=300\r\n");
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(7);
    ASSERT_NE(unit, nullptr);
    // With a factor of 1, a size stored without conversion would pass the checks below.
    ASSERT_NE(+s->mmPerUnit, 1.0) << "unit 7 is not the millimetre";
    EXPECT_EQ(+s->wallThickness, unit->ValueFromMM(200)) << "20 cm";
    EXPECT_EQ(+s->wallHeight, unit->ValueFromMM(2500)) << "250 cm";
    EXPECT_EQ(std::lround(s->wallThickness * s->mmPerUnit), 200);
    EXPECT_EQ(std::lround(s->wallHeight * s->mmPerUnit), 2500);
    EXPECT_EQ(+s->textSize, unit->ValueFromMM(150));
    EXPECT_EQ(+s->coteSymbolSize, unit->ValueFromMM(40));
    EXPECT_EQ(+s->areaDepth, unit->ValueFromMM(600));
    EXPECT_EQ(+s->arrowSize, unit->ValueFromMM(100));
    EXPECT_EQ(+s->groupSize, unit->ValueFromMM(300));
}

// Decimal values use "." whatever the process's locale.
TEST_F(SceneIniSettings, DecimalsReadTheSameInAnyLocale) {
    // Copied into a string, since a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    const bool french = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    SCENE* s = NewScene("[Scene]\r\nVATCoeff=1.055,1.1,1.21\r\nWallDim=200.6,2500\r\n"
                        "[Veltura]\r\nPixelsPerMM=0.75\r\n");
    // Restored before the checks, so a failure cannot leave the French locale to later tests.
    // Where that locale is not installed, the test runs in the current one.
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_DOUBLE_EQ(+s->vatCoefficients[0], 1.055) << (french ? "fr_FR" : "C");
    EXPECT_DOUBLE_EQ(+s->photoDensity, 0.75);
    // 200.6 rounds to 201. A parser that expects a decimal comma would stop at the point and give
    // 200.
    EXPECT_EQ(+s->wallThickness, 201);
}

TEST_F(SceneIniSettings, WriteSettingLeavesAnEqualValueAlone) {
    SCENE* s = NewScene("[Scene]\r\nWallDim=250,2500\r\n");
    const auto file = std::filesystem::path(Host("engine.ini"));
    const std::string bytes = Read("engine.ini");
    // The time is compared as well as the bytes, because rewriting the same text would leave the
    // bytes equal. The return value cannot tell the cases apart: it is 1 for both.
    const auto time = std::filesystem::last_write_time(file);
    EXPECT_EQ(s->WriteSetting(kSettingWallDim, "250,2500"), 1);
    EXPECT_EQ(Read("engine.ini"), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file), time);
    EXPECT_EQ(s->WriteSetting(kSettingWallDim, "300,2500"), 1);
    EXPECT_NE(Read("engine.ini").find("WallDim=300,2500"), std::string::npos);
    EXPECT_EQ(s->WriteSetting(kSettingCount, "x"), 0);

    // The writer's own texts read back the same.
    s->options3 = 0x40 | 0x10;
    ASSERT_EQ(s->SaveSetting(kSettingCoteStyle), 1);
    s->viewBytes[0] = 'G';
    ASSERT_EQ(s->SaveSetting(kSettingDraw2D), 1);
    ASSERT_EQ(s->SaveSetting(kSettingDim), 1);
    SCENE* t = NewScene(Read("engine.ini").c_str());
    // The mask 0x71 also covers bits 5 and 0, so the check fails if either was set on the way
    // through the file.
    EXPECT_EQ(+t->options3 & 0x71u, 0x50u);
    EXPECT_EQ(+t->viewBytes[0], 'G');
    EXPECT_EQ(+t->room.x, +s->room.x);
}

TEST_F(SceneIniSettings, CurrencySwitch) {
    TMEM tables;
    CURRENCY c{};
    std::strcpy(c.code, "USD");
    std::strcpy(c.symbol, "$");
    c.rate = 2.0;
    tables.lists[kTmemCurrencies].AddItem(&c);
    std::strcpy(c.code, "ZZZ");
    std::strcpy(c.symbol, "Z");
    c.rate = 0.0;
    tables.lists[kTmemCurrencies].AddItem(&c);
    SCENE* s = NewScene("[Scene]\r\n", &tables);
    // The code is found whatever its case, and the scene takes the symbol, not the code.
    s->SetCurrency("usd");
    EXPECT_STREQ(s->currency, "$");
    EXPECT_DOUBLE_EQ(+s->currencyRate, 2.0);
    s->SetCurrency("ZZZ");
    EXPECT_STREQ(s->currency, "$") << "a rate of 0 changes nothing";
    EXPECT_DOUBLE_EQ(+s->currencyRate, 2.0);
    // An unknown code, unlike a known one with rate 0, resets the scene: empty symbol, rate 1.
    s->SetCurrency("XXX");
    EXPECT_STREQ(s->currency, "");
    EXPECT_DOUBLE_EQ(+s->currencyRate, 1.0);
}

// A new scene bound to real tables: its billbook from the templates, its seller, the
// tables' first currency, and the seller's name through the session services.
TEST_F(SceneIniSettings, NewSceneTakesTheTables) {
    TMEM tables;
    auto* t = static_cast<BILLBOOKTEMPLATE*>(tables.lists[kTmemBillbookLines].UseItem(0));
    const char* names[] = {"Acompte", "Livraison", "Solde"};
    const int32_t percents[] = {30, 30, 40};
    for (int i = 0; i < 3; ++i) {
        std::strcpy(t[i].name, names[i]);
        t[i].percentage = percents[i];
    }
    auto* eur = static_cast<CURRENCY*>(tables.lists[kTmemCurrencies].UseItem(0));
    std::strcpy(eur->code, "CHF");
    // The user must be current before NewScene, which is where the scene takes its userCode from
    // the tables.
    ASSERT_EQ(tables.SetCurUserFromIdent("ADMIN"), 1);
    SCENE* s = NewScene("[Scene]\r\n", &tables);
    const auto* lines = reinterpret_cast<const BILLBOOK*>(s->billbook);
    EXPECT_STREQ(lines[0].name, "Acompte");
    EXPECT_EQ(+lines[2].percentage, 40);
    EXPECT_STREQ(s->userCode, "ADMIN");
    EXPECT_STREQ(s->currency2, "CHF");
    char name[32];
    EXPECT_STREQ(s->GetUserName(name, sizeof name), "ADMIN");
}

} // namespace
