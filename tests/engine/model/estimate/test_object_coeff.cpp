// The object coefficient dialog through scripted answers, the ask flag, the answer spread to
// the objects of the same generic, and points typed by the user.
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/object_coeff.h"
#include "tests/engine/model/scene/scene_test_util.h"
#include "tests/support/estimate_services_double.h"

#include "engine/base/vlist.h"
#include "engine/base/resources/dialogs.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/user/dialog.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using platform::ui::DialogScript;
// Scripts are queued and taken back under this template name, so the dialog under test has to open
// with the same name for a script to be played.
constexpr const char* kTemplate = "Dlg_Object_Coeff";

// A priced article with price points only, coefficients 1, in the DEMO catalogue.
OBJECT Article(int16_t generic, double points) {
    OBJECT o = PricedTestArticle(points);
    // Both selling prices start at 0, so a gross price read later can only come from a computation
    // the test asked for.
    o.grossPrice = o.refPrice = 0;
    o.generic = generic;
    return o;
}

// The object is stored from a copy and the result is the rank that UseObject takes. Read outcomes
// back through the rank, since the caller's own variable does not follow the stored record.
int AddObject(SCENE* s, OBJECT o) {
    return AppendTestRecord(s, o, 500);
}

class ObjectCoeffDialog : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        platform::ui::Reset();
        ASSERT_GE(orvex::RegisterEngineDialogs(), 1);
        // Three equal VAT coefficients make the result independent of the scene's VAT type. With
        // the sales coefficient and currency rate at 1, a gross price is simply points x point
        // value x default coefficient.
        s->vatCoefficients[0] = s->vatCoefficients[1] = s->vatCoefficients[2] = 1.196;
        s->salesCoefficient = 1.0;
        s->currencyRate = 1.0;
        GENERIC g;
        std::memset(&g, 0, sizeof g);
        // The name is copied without its terminator; the memset above supplies the closing zero.
        std::memcpy(g.name, "Cuisine chêne", std::strlen("Cuisine chêne"));
        g.model = -1;
        // This generic takes rank 0, the value that articles of generic 0 refer to. Ranks such as
        // 1, 3 or 7 in the tests have no entry here.
        ASSERT_TRUE(s->UseMember(kMemberGenerics)->AddItem(&g));
        // The ask flag is set without naming a scene, so it outlives the one under test. It is
        // turned on here and again in TearDown, because one test switches it off.
        orvex::AskCoeff_Activation(1);
    }
    void TearDown() override {
        orvex::AskCoeff_Activation(1);
        platform::ui::Reset();
        SceneTest::TearDown();
    }
    // Fills the four edits in control order: 100 point value, 101 purchase, 102 bottom and 103
    // default sales coefficient. It presses no button, so the caller has to add the step that
    // closes the dialog.
    static DialogScript Answer(const char* a, const char* b, const char* c, const char* d) {
        return DialogScript().Type(100, a).Type(101, b).Type(102, c).Type(103, d);
    }
    // Tells whether the dialog stayed shut: a script still queued was played by nobody. Taking it
    // also empties the queue, so a case that opened nothing does not leave its answers to the next
    // one.
    bool ScriptLeftUnplayed() {
        DialogScript left;
        return platform::ui::TakeDialogScript(kTemplate, &left);
    }
    EstimateServicesDouble services;
};

TEST_F(ObjectCoeffDialog, OpensWithTheCatalogueGenericLabelsAndOnes) {
    OBJECT o = Article(0, 10);
    o.blockFlags |= kObjBlockPricesWithVAT;
    std::string title, labels[4], edits[4];
    // Both start at the opposite of what is expected, so a script step that never ran would fail
    // the checks below.
    bool withVAT = false, withoutVAT = true;
    // The step runs while the dialog is open, the one moment its controls can be read. It captures
    // by reference, so the strings and flags must live until AskObjectCoefficients returns.
    platform::ui::QueueDialogScript(kTemplate, DialogScript()
                                                   .Call([&](HWND d) {
                                                       char b[128] = {};
                                                       GetWindowTextA(d, b, sizeof b);
                                                       title = b;
                                                       for (int i = 0; i < 4; ++i) {
                                                           // Labels and edits are paired by offset: label 200 +
                                                           // i describes edit 100 + i.
                                                           GetDlgItemTextA(d, 200 + i, b, sizeof b);
                                                           labels[i] = b;
                                                           GetDlgItemTextA(d, 100 + i, b, sizeof b);
                                                           edits[i] = b;
                                                       }
                                                       // Button 301 is the choice with VAT and 300 the one
                                                       // without. The article's prices-with-VAT flag
                                                       // decides which is checked at opening.
                                                       withVAT = IsDlgButtonChecked(d, 301);
                                                       withoutVAT = IsDlgButtonChecked(d, 300);
                                                   })
                                                   .PressButton(IDOK));
    EXPECT_EQ(orvex::AskObjectCoefficients(s, &o, 0), 1);
    EXPECT_EQ(title, "DEMO : Cuisine chêne");
    EXPECT_EQ(labels[0], "Valeur point:");
    EXPECT_EQ(labels[1], "Coef. achat:");
    EXPECT_EQ(labels[2], "Coef. vente plancher:");
    EXPECT_EQ(labels[3], "Coef. vente conseillé:");
    for (const std::string& e : edits)
        EXPECT_EQ(e, "1"); // one decimal, written without a trailing zero
    EXPECT_TRUE(withVAT);
    EXPECT_FALSE(withoutVAT);
    // OK stores what the edits hold, the VAT choice and the user's mark
    EXPECT_EQ(+o.pointValue, 1.0);
    EXPECT_TRUE(o.flags2 & kObj2CoefsWithVAT);
    EXPECT_TRUE(o.flags2 & kObj2CoefsByUser);

    // Generic 7 finds no name, so the title drops the separator too. Without the prices-with-VAT
    // flag the dialog opens on button 300, and OK leaves the object's VAT mark clear.
    OBJECT plain = Article(7, 10); // a generic outside the list: the catalogue name alone
    platform::ui::QueueDialogScript(kTemplate, DialogScript()
                                                   .Call([&](HWND d) {
                                                       char b[128] = {};
                                                       GetWindowTextA(d, b, sizeof b);
                                                       title = b;
                                                       withoutVAT = IsDlgButtonChecked(d, 300);
                                                   })
                                                   .PressButton(IDOK));
    EXPECT_EQ(orvex::AskObjectCoefficients(s, &plain, 0), 1);
    EXPECT_EQ(title, "DEMO");
    EXPECT_TRUE(withoutVAT);
    EXPECT_FALSE(plain.flags2 & kObj2CoefsWithVAT);
}

// Cancelling by button or by key returns 1 and stores the edits, the VAT choice and the user's
// mark. Callers cannot tell a cancelled dialog from an accepted one.
TEST_F(ObjectCoeffDialog, EscapeStoresTheValuesAsOkDoes) {
    for (int viaKey : {0, 1}) {
        OBJECT o = Article(0, 10);
        // Four different values, so that an edit stored in the wrong field would show. Button 301
        // overrides the choice without VAT that this article opens with.
        DialogScript script = Answer("2.5", "0.6", "1.4", "2").Check(301);
        if (viaKey)
            script.PressKey(VK_ESCAPE);
        else
            script.PressButton(IDCANCEL);
        platform::ui::QueueDialogScript(kTemplate, script);
        EXPECT_EQ(orvex::AskObjectCoefficients(s, &o, 0), 1) << viaKey;
        // The unary plus hands the macro a temporary value instead of a reference into the record,
        // as googletest takes its arguments by reference.
        EXPECT_EQ(+o.pointValue, 2.5);
        EXPECT_EQ(+o.purchaseCoef, 0.6);
        EXPECT_EQ(+o.bottomCoef, 1.4);
        EXPECT_EQ(+o.defaultCoef, 2.0);
        EXPECT_TRUE(o.flags2 & kObj2CoefsWithVAT);
        EXPECT_TRUE(o.flags2 & kObj2CoefsByUser);
    }
}

// The first OK meets "abc" in edit 101 and is refused; the script then types 0.5 there and presses
// OK again. The 3 typed at the start is still in its edit, so it is stored with the second OK.
TEST_F(ObjectCoeffDialog, ANonNumberKeepsTheDialogOpenWithAWarning) {
    OBJECT o = Article(0, 10);
    platform::ui::QueueDialogScript(
        kTemplate,
        Answer("3", "abc", "1", "1").PressButton(IDOK).Type(101, "0.5").PressButton(IDOK));
    EXPECT_EQ(orvex::AskObjectCoefficients(s, &o, 0), 1);
    const platform::ui::Event* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    // Stops here when no box was shown, as the next line reads through the pointer.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Valeur incorrecte !");
    EXPECT_EQ(+o.pointValue, 3.0);
    EXPECT_EQ(+o.purchaseCoef, 0.5);
}

TEST_F(ObjectCoeffDialog, AskFlagOffLeavesCoefficientsAndOpensNothing) {
    // The call returns the new state, not the previous one: the flag was 1 and the result is 0.
    // Further down, 5 is brought to 1.
    EXPECT_EQ(orvex::AskCoeff_Activation(0), 0);
    const int r = AddObject(s, Article(0, 10));
    // The nines would show in the coefficients if the dialog opened despite the flag.
    platform::ui::QueueDialogScript(kTemplate, Answer("9", "9", "9", "9").PressButton(IDOK));
    orvex::SetObjectCoeffFromUserIfNotAlreadySet(s, s->UseObject(r));
    EXPECT_TRUE(ScriptLeftUnplayed());
    EXPECT_EQ(+s->UseObject(r)->pointValue, 1.0);
    EXPECT_EQ(+s->UseObject(r)->defaultCoef, 1.0);
    EXPECT_EQ(orvex::AskCoeff_Activation(5), 1);
}

// The question is asked when one of the two point values is missing while there are points or
// supplements to price, and no like object holds the user's answer. Each row breaks one of these
// conditions.
TEST_F(ObjectCoeffDialog, NoQuestionWhenNothingIsMissing) {
    struct Case {
        const char* name;
        double points, basePoints, supplement0;
        bool likeObject;
    };
    const Case cases[] = {
        {"both points", 10, 8, 0, false},
        {"no points, no supplements", 0, 0, 0, false},
        {"a like object was answered", 10, 0, 0, true},
    };
    for (const Case& c : cases) {
        // Objects and their extra keys are emptied together, so that an answered object from an
        // earlier case cannot silence the question in the next.
        s->UseMember(kMemberObjects)->Clear();
        reinterpret_cast<VLIST*>(s->UseMember(kMemberExtraKeyClusters))->Clear();
        if (c.likeObject) {
            OBJECT done = Article(0, 10);
            done.flags2 |= kObj2CoefsByUser;
            // The like object holds 4 and the new one is still expected at 1: finding an answer
            // only stops the question here, it copies nothing.
            done.pointValue = 4;
            AddObject(s, done);
        }
        OBJECT o = Article(0, c.points);
        o.basePrice = c.basePoints;
        o.adjust[0] = c.supplement0;
        const int r = AddObject(s, o);
        platform::ui::QueueDialogScript(kTemplate, Answer("9", "9", "9", "9").PressButton(IDOK));
        orvex::SetObjectCoeffFromUserIfNotAlreadySet(s, s->UseObject(r));
        EXPECT_TRUE(ScriptLeftUnplayed()) << c.name;
        EXPECT_EQ(+s->UseObject(r)->pointValue, 1.0) << c.name;
    }
    // supplements alone are enough to ask
    OBJECT o = Article(3, 0);
    // Generic 3 matters: the answered object of generic 0 from the last case is still in the scene
    // and would otherwise count as a like object.
    o.adjust[1] = 5;
    const int r = AddObject(s, o);
    platform::ui::QueueDialogScript(kTemplate, Answer("9", "1", "1", "1").PressButton(IDOK));
    orvex::SetObjectCoeffFromUserIfNotAlreadySet(s, s->UseObject(r));
    EXPECT_FALSE(ScriptLeftUnplayed());
    EXPECT_EQ(+s->UseObject(r)->pointValue, 9.0);
}

// One answer is written to the objects with the same generic and their unit prices are computed
// again. An object of another generic, or of the same catalogue without generic, keeps its ones.
TEST_F(ObjectCoeffDialog, TheAnswerGoesToEveryObjectOfTheGeneric) {
    const int a = AddObject(s, Article(0, 10));
    const int b = AddObject(s, Article(0, 20));
    const int other = AddObject(s, Article(1, 30));
    OBJECT loose = Article(-1, 40);
    const int sameCatalogue = AddObject(s, loose);
    // Prices b with coefficients of 1 first, giving 20, so that the 120 further down proves a new
    // computation and not a first one.
    orvex::CalcObjectRefAndBrutPrices(s, s->UseObject(b));
    EXPECT_NEAR(+s->UseObject(b)->grossPrice, 20, 1e-9);
    platform::ui::QueueDialogScript(kTemplate,
                                    Answer("2", "0.5", "1.5", "3").Check(300).PressButton(IDOK));
    orvex::SetObjectCoeffFromUserIfNotAlreadySet(s, s->UseObject(a));
    for (int r : {a, b}) {
        const OBJECT* o = s->UseObject(r);
        EXPECT_EQ(+o->pointValue, 2.0) << r;
        EXPECT_EQ(+o->purchaseCoef, 0.5) << r;
        EXPECT_EQ(+o->bottomCoef, 1.5) << r;
        EXPECT_EQ(+o->defaultCoef, 3.0) << r;
        EXPECT_TRUE(o->flags2 & kObj2CoefsByUser) << r;
        EXPECT_FALSE(o->flags2 & kObj2CoefsWithVAT) << r;
    }
    // unit prices recomputed: 20 points x 2 x 3
    EXPECT_NEAR(+s->UseObject(b)->grossPrice, 120, 1e-9);
    // The second purchase price carries the purchase coefficient: 20 points x 2 x 0.5 = 20.
    EXPECT_NEAR(+s->UseObject(b)->purchasePrice[1], 20, 1e-9);
    for (int r : {other, sameCatalogue}) {
        EXPECT_EQ(+s->UseObject(r)->pointValue, 1.0) << r;
        EXPECT_FALSE(s->UseObject(r)->flags2 & kObj2CoefsByUser) << r;
    }

    // without generic: the objects of the same catalogue without generic, case ignored
    OBJECT lower = Article(-1, 5);
    // Both spellings have four letters, so the terminator already in place still closes the name.
    std::memcpy(lower.catalog, "demo", 4);
    const int c = AddObject(s, lower);
    platform::ui::QueueDialogScript(kTemplate, Answer("7", "1", "1", "1").PressButton(IDOK));
    orvex::SetObjectCoeffFromUserIfNotAlreadySet(s, s->UseObject(c));
    EXPECT_EQ(+s->UseObject(sameCatalogue)->pointValue, 7.0);
    // Object a shares the catalogue but has a generic, so the answer of 7 passes it by and it
    // keeps its 2.
    EXPECT_EQ(+s->UseObject(a)->pointValue, 2.0);
}

// The typed 42 replaces the base points when there are some, else the price points. With purchase
// coefficient first, with neither kind of points or on an unpriced object, it is refused and
// nothing changes.
TEST_F(ObjectCoeffDialog, TypedPoints) {
    struct Case {
        const char* name;
        double points, basePoints;
        bool purchaseFirst, priced;
        int result;
        double wantPoints, wantBase;
    };
    const Case cases[] = {
        {"base points first", 10, 8, false, true, 1, 10, 42},
        {"price points", 10, 0, false, true, 1, 42, 0},
        {"purchase coefficient first", 10, 0, true, true, 0, 10, 0},
        {"neither", 0, 0, false, true, 0, 0, 0},
        {"not priced", 10, 0, false, false, 0, 10, 0},
    };
    for (const Case& c : cases) {
        OBJECT o = Article(0, c.points);
        o.basePrice = c.basePoints;
        if (c.purchaseFirst) o.blockFlags |= kObjBlockPurchaseFirst;
        if (!c.priced) o.blockFlags &= ~kObjBlockPriced;
        // Objects pile up in the scene from case to case, so each case goes by the rank it was
        // given.
        const int r = AddObject(s, o);
        EXPECT_EQ(+orvex::SetObjectNbPointsFromUser(s, r, 42), c.result) << c.name;
        const OBJECT* p = s->UseObject(r);
        EXPECT_EQ(+p->price, c.wantPoints) << c.name;
        EXPECT_EQ(+p->basePrice, c.wantBase) << c.name;
        // The keep mark goes with a result of 1 and stays clear after a refusal.
        EXPECT_EQ((p->flags2 & kObj2KeepUserPoints) != 0, c.result == 1) << c.name;
    }
    // A rank below 0 or past the last object gives 0, as a refusal does.
    EXPECT_EQ(+orvex::SetObjectNbPointsFromUser(s, -1, 1), 0);
    EXPECT_EQ(+orvex::SetObjectNbPointsFromUser(s, 999, 1), 0);
}

} // namespace
