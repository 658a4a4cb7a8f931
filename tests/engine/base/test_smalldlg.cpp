// The small modal dialogs run headless: numbers and lengths, hundredths, the text editor, the
// print scales of an INI file and the password prompt.
#include "test_dialog_support.h"

#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/smalldlg.h"
#include "engine/base/resources/string_table.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/profile.h"
#include "platform/user/message.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>
#include <string>

using dlgtest::DialogTest;
using dlgtest::ItemText;
using platform::ui::DialogScript;
using platform::ui::EventKind;

namespace {

// Fixture shared by the tests here. A test first queues a script under the name of a dialog
// template, then calls the dialog function. The call is modal and returns only once the dialog has
// closed, so the script must be queued beforehand. What happens while the dialog is open is
// checked in Call steps; results, out parameters and logged events are checked after the return.
class SmallDlg : public DialogTest {
  protected:
    // May be null when no modal dialog was logged, so callers assert on the pointer before they
    // read its name, text or caption.
    static const platform::ui::Event* LastDialog() {
        return platform::ui::LastEvent(EventKind::ModalDialog);
    }
    // Collects pointers to entries of the event log rather than copies. Use the result before the
    // log is cleared or another dialog adds to it.
    static std::vector<const platform::ui::Event*> Boxes() {
        std::vector<const platform::ui::Event*> out;
        for (const auto& e : platform::ui::Events())
            if (e.kind == EventKind::MessageBox) out.push_back(&e);
        return out;
    }
    // A step that records the dialog's caption as the user sees it.
    static std::function<void(HWND)> CaptionInto(std::string* out) {
        // The step keeps the raw pointer and writes through it when the script runs, so the string
        // has to outlive the dialog call. The tests pass a local declared before the call.
        return [out](HWND d) { *out = dlgtest::Text(d); };
    }
    // Adds the comparison itself, which counts 1 for a beep and 0 for another kind of event.
    static int Beeps() {
        int n = 0;
        for (const auto& e : platform::ui::Events())
            n += e.kind == EventKind::Beep;
        return n;
    }
};

// ---- Numbers ------------------------------------------------------------------------------

TEST_F(SmallDlg, Long100StoresHundredthsAndRejectsOutOfRange) {
    // The odd start value is never shown, since the edit opens empty, and it makes the later 250 a
    // value the dialog must have written.
    int32_t value = -7;
    std::string caption;
    platform::ui::QueueDialogScript(
        "Dlg_Long100",
        DialogScript()
            .Call([](HWND d) { EXPECT_EQ(ItemText(d, 100), "") << "the edit starts empty"; })
            .Call(CaptionInto(&caption))
            .Type(100, "2,5")
            .PressButton(IDOK));
    // The limits are in whole units while the result is in hundredths: "2,5" becomes 250 and
    // passes under a limit of 10, whereas "10.01", or 1001 hundredths, is refused below. Both
    // comma and point work as the decimal separator.
    EXPECT_EQ(LONG100_Dlg(&value, 0, 10, 0, 215), 1);
    EXPECT_EQ(value, 250);
    EXPECT_EQ(caption, "Attention");

    // Empties the log so that the first box found afterwards belongs to the second run.
    platform::ui::ClearEvents();
    platform::ui::QueueDialogScript(
        "Dlg_Long100",
        DialogScript()
            .Type(100, "10.01")
            .PressButton(IDOK)
            .Call([](HWND d) { EXPECT_TRUE(IsWindow(d)) << "stays open after the warning"; })
            .PressButton(IDCANCEL));
    EXPECT_EQ(LONG100_Dlg(&value, 0, 10, 0, 215), 0);
    EXPECT_EQ(value, 250) << "Cancel leaves the value";
    auto boxes = Boxes();
    // Stops the test here when no warning came up, because the next lines read box 0.
    ASSERT_FALSE(boxes.empty());
    // rfind with position 0 can only match at the start, so this is a prefix test: the warning may
    // carry further text after these words.
    EXPECT_EQ(boxes[0]->text.rfind("Valeur hors limites !", 0), 0u) << boxes[0]->text;
    EXPECT_EQ(boxes[0]->caption, "10.01") << "the item warning is captioned with the item's text";
}

TEST_F(SmallDlg, IntDialogWritesTheValueAndUnitAndChecksTheRange) {
    // The start value 120 is shown in the edit, unlike in the hundredths dialog. With the range 0
    // to 200, 500 is refused and the dialog stays open, so the same script can go on to type 150
    // and press OK again.
    int value = 120;
    std::string caption;
    platform::ui::QueueDialogScript("Dlg_Int",
                                    DialogScript()
                                        .Call(CaptionInto(&caption))
                                        .Call([](HWND d) {
                                            EXPECT_EQ(ItemText(d, 100), "120");
                                            EXPECT_EQ(ItemText(d, 230), "mm");
                                            EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDCANCEL)));
                                        })
                                        .Type(100, "500")
                                        .PressButton(IDOK)
                                        .Type(100, "150")
                                        .PressButton(IDOK));
    EXPECT_EQ(INT_Dlg(&value, 0, 200, 0, 103, 0), 1);
    EXPECT_EQ(value, 150);
    EXPECT_EQ(caption, "Attention");
    // Exactly one box shows both that 500 was refused and that 150 passed without a warning.
    ASSERT_EQ(Boxes().size(), 1u) << "500 was refused once";

    // 7 lies inside the range, so if the value stays at 150 that is due to Cancel and not to a
    // range check.
    platform::ui::QueueDialogScript("Dlg_Int", DialogScript().Type(100, "7").PressButton(IDCANCEL));
    EXPECT_EQ(INT_Dlg(&value, 0, 200, 0, 103, -1), 0);
    EXPECT_EQ(value, 150);
}

TEST_F(SmallDlg, IntDialogWithLabelUsesTheLabelledTemplate) {
    // A negative start value checks that the sign reaches the edit, and the range from -10 to 10
    // holds both -3 and the new 4.
    int value = -3;
    std::string caption;
    platform::ui::QueueDialogScript("Dlg_Int2", DialogScript()
                                                    .Call(CaptionInto(&caption))
                                                    .Call([](HWND d) {
                                                        EXPECT_EQ(ItemText(d, 200), "Hauteur");
                                                        EXPECT_EQ(ItemText(d, 100), "-3");
                                                        EXPECT_EQ(ItemText(d, 230), "")
                                                            << "no unit for rank -1";
                                                    })
                                                    .Type(100, "4")
                                                    .PressButton(IDOK));
    // A label text makes the dialog use Dlg_Int2; the test below passes a null label and gets
    // Dlg_Int. The last argument decides whether Cancel shows: 1 here, 0 there.
    EXPECT_EQ(INT_DlgEx(&value, -10, 10, "Cote", "Hauteur", -1, 1), 1);
    EXPECT_EQ(value, 4);
    ASSERT_NE(LastDialog(), nullptr);
    EXPECT_EQ(LastDialog()->name, "Dlg_Int2");
    EXPECT_EQ(caption, "Cote");
}

TEST_F(SmallDlg, WithoutCancelOnlyACentredOkShows) {
    int value = 1;
    platform::ui::QueueDialogScript("Dlg_Int",
                                    DialogScript()
                                        .Call([](HWND d) {
                                            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDCANCEL)));
                                            // GetWindowRect answers in screen coordinates, so the
                                            // button's corner is converted before it is compared
                                            // with the client area, whose left edge is 0.
                                            RECT client{}, ok{};
                                            GetClientRect(d, &client);
                                            GetWindowRect(GetDlgItem(d, IDOK), &ok);
                                            POINT p{ok.left, ok.top};
                                            ScreenToClient(d, &p);
                                            int width = ok.right - ok.left;
                                            // The button is centred when its left edge plus half
                                            // its width equals half the client width. Doubling
                                            // both sides avoids fractions: a 72 wide button at 60
                                            // in a 192 wide client gives 120 + 72 - 192 = 0. One
                                            // unit of difference is allowed because an odd
                                            // remainder can't be split evenly.
                                            EXPECT_LE(std::abs(2 * p.x + width - client.right), 1);
                                        })
                                        .PressButton(IDOK));
    EXPECT_EQ(INT_DlgEx(&value, 0, 5, "Nombre", nullptr, -1, 0), 1);
    ASSERT_NE(LastDialog(), nullptr);
    // The button is still part of the dialog and is logged as hidden; it isn't removed.
    EXPECT_NE(LastDialog()->text.find("Button 2 \"Annuler\" hidden"), std::string::npos)
        << LastDialog()->text;
}

// ---- Text ---------------------------------------------------------------------------------

TEST_F(SmallDlg, EditDialogStoresTheTextAndItsNul) {
    // The test owns this list: it creates it before the dialog and destroys it at the end. The new
    // list holds no characters, which is why the edit opens empty.
    LSCHAR text{};
    text.Create(kLsCharStep, 1);
    platform::ui::QueueDialogScript("Dlg_Edit",
                                    DialogScript()
                                        .Call([](HWND d) { EXPECT_EQ(ItemText(d, 100), ""); })
                                        .Type(100, "abc")
                                        .PressButton(IDOK));
    EXPECT_EQ(ED1(&text, "Note", 0), 1);
    // The count includes the terminating NUL, so three letters give 4. Comparing four bytes on the
    // next line covers that NUL as well.
    ASSERT_EQ(text.count, 4);
    EXPECT_EQ(std::memcmp(text.UseItems(), "abc", 4), 0);

    // The second run opens with the stored "abc", so the list is input as well as output. Storing
    // the shorter "x" must bring the count from 4 down to 2, or old characters would remain behind
    // the new NUL.
    platform::ui::QueueDialogScript("Dlg_Edit",
                                    DialogScript()
                                        .Call([](HWND d) { EXPECT_EQ(ItemText(d, 100), "abc"); })
                                        .Type(100, "x")
                                        .PressButton(IDOK));
    EXPECT_EQ(ED1(&text, "Note", 0), 1);
    ASSERT_EQ(text.count, 2) << "the list shrinks to the text";
    EXPECT_STREQ(static_cast<const char*>(text.UseItems()), "x");
    text.Destroy();
}

TEST_F(SmallDlg, EditDialogStaysOpenWhenTheListCannotGrow) {
    LSCHAR text{};
    text.Create(kLsCharStep, 1);
    // This log is separate from the event log that Boxes reads, so it is emptied on its own before
    // the run.
    orvex::ClearMessageBoxLog();
    // The order of the steps matters. Allocation failures begin only after the dialog is open and
    // the text typed, so they hit the storing of the text on OK. The next step ends them before it
    // looks at the window, so that Cancel can run normally.
    platform::ui::QueueDialogScript("Dlg_Edit",
                                    DialogScript()
                                        .Type(100, "abc")
                                        .Call([](HWND) { platform::HeapInjectFailures(0, 1000); })
                                        .PressButton(IDOK)
                                        .Call([](HWND d) {
                                            platform::HeapClearFailures();
                                            EXPECT_TRUE(IsWindow(d));
                                        })
                                        .PressButton(IDCANCEL));
    EXPECT_EQ(ED1(&text, "Note", 0), 0);
    // Ends the failures a second time in case the script stopped before its own step did so;
    // otherwise they would spill into the checks below and into later tests.
    platform::HeapClearFailures();
    // A failed store leaves the list as it was, still without characters, and the dialog reports 0
    // after Cancel.
    EXPECT_EQ(text.count, 0);
    // The list reports its own failure first; the dialog's warning comes last.
    auto log = orvex::MessageBoxLog();
    ASSERT_GE(log.size(), 1u);
    EXPECT_EQ(log.back().text, "Mémoire insuffisante !");
    EXPECT_EQ(log.back().caption, "Attention");
    text.Destroy();
}

// ---- Scales -------------------------------------------------------------------------------

class Scales : public SmallDlg {
  protected:
    // The base set-up runs before dir_ is used for the path. The three entries get the keys Scale1
    // to Scale3, numbered from 1, with factors in ascending order; the selection tests rely on
    // that order.
    void SetUp() override {
        SmallDlg::SetUp();
        ini_ = dir_ + "/scales.ini";
        const double factors[] = {0.5, 1, 2};
        const char* names[] = {"Moitié", "Réel", "Double"};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(SCALE_WriteEntry(&factors[i], names[i], i + 1, "Scales", ini_.c_str()), 1);
    }
    std::string ini_;
};

TEST_F(Scales, WrittenWithAtMostTwoDecimals) {
    char value[64] = "";
    GetPrivateProfileStringA("Scales", "Scale1", "", value, sizeof value, ini_.c_str());
    // An entry is the name, a comma and the factor. Trailing zeros are dropped, so 0.5 stays "0.5"
    // and 2 is written without a decimal point.
    EXPECT_STREQ(value, "Moitié,0.5");
    GetPrivateProfileStringA("Scales", "Scale3", "", value, sizeof value, ini_.c_str());
    EXPECT_STREQ(value, "Double,2");
    double f = 1.23456;
    SCALE_WriteEntry(&f, "Un nom bien trop long pour la liste", 9, "Autres", ini_.c_str());
    GetPrivateProfileStringA("Autres", "Scale9", "", value, sizeof value, ini_.c_str());
    // The name is cut to 19 characters, which together with the NUL fills the 20 byte name buffers
    // the tests hand to SCL0. The factor 1.23456 is rounded to 1.23.
    EXPECT_STREQ(value, "Un nom bien trop lo,1.23");
    // A null factor is refused with 0, where a written entry gives 1.
    EXPECT_EQ(SCALE_WriteEntry(nullptr, "x", 1, "Scales", ini_.c_str()), 0);
}

TEST_F(Scales, SelectsTheFirstScaleNotBelowTheFactorAndStoresTheChoice) {
    // 1.5 lies between two entries: 0.5 and 1 are below it and 2 is the first that isn't, so
    // Double is selected. On OK the factor itself becomes 2, the value of the chosen scale.
    double factor = 1.5;
    char name[20] = "avant";
    platform::ui::QueueDialogScript("Dlg_Scale", DialogScript()
                                                     .Call([](HWND d) {
                                                         HWND list = GetDlgItem(d, 10);
                                                         // Three entries from the INI file plus "Ajusté",
                                                         // which sits at index 0. A failed ASSERT inside a
                                                         // step leaves only this lambda; the script still
                                                         // goes on to press OK.
                                                         ASSERT_EQ(LC26(list), 4);
                                                         char text[32];
                                                         LC30(list, 0, text, sizeof text);
                                                         EXPECT_STREQ(text, "Ajusté");
                                                         // Index -1 asks for the selected entry instead of a
                                                         // fixed one.
                                                         LC30(list, -1, text, sizeof text);
                                                         EXPECT_STREQ(text, "Double");
                                                     })
                                                     .PressButton(IDOK));
    EXPECT_EQ(SCL0(0, &factor, name, ini_.c_str()), 1);
    EXPECT_STREQ(name, "Double");
    EXPECT_EQ(factor, 2.0);
    ASSERT_NE(LastDialog(), nullptr);
    EXPECT_EQ(LastDialog()->caption, "Format d'impression");
}

TEST_F(Scales, FittedOrOutOfRangeFactors) {
    struct Case {
        double factor;
        const char* selected;
    };
    // 0.2 takes the first scale above it, and 1.0 shows that an equal factor counts as not below.
    // Zero gets "Ajusté" although 0.5 would satisfy the rule, so it is a case of its own. 7.0 is
    // larger than the three scales and falls back to "Ajusté".
    const Case cases[] = {{0.2, "Moitié"}, {1.0, "Réel"}, {0.0, "Ajusté"}, {7.0, "Ajusté"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.factor);
        // Works on a copy, since the dialog writes through the pointer and the table is constant.
        double factor = k.factor;
        char name[20] = "avant";
        std::string seen;
        platform::ui::QueueDialogScript("Dlg_Scale", DialogScript()
                                                         .Call([&seen](HWND d) {
                                                             char text[32] = "";
                                                             LC30(GetDlgItem(d, 10), -1, text,
                                                                  sizeof text);
                                                             seen = text;
                                                         })
                                                         .PressButton(IDOK));
        EXPECT_EQ(SCL0(0, &factor, name, ini_.c_str()), 1);
        EXPECT_EQ(seen, k.selected);
        if (std::string(k.selected) == "Ajusté") {
            EXPECT_STREQ(name, "") << "Ajusté empties the name";
            // "Ajusté" has no factor of its own, so the caller's number comes back untouched, 7.0
            // included; the empty name is what marks the choice.
            EXPECT_EQ(factor, k.factor);
        }
    }
}

TEST_F(Scales, UnreadableFactorsCountAsOneAndCancelKeepsTheValues) {
    // "abc" is no number, so this entry is still offered, with factor 1. Scale5 is left out on
    // purpose: reading stops at that gap and Scale6 is never listed, which gives "Ajusté" plus
    // four entries, five in all.
    WritePrivateProfileStringA("Scales", "Scale4", "Bizarre,abc", ini_.c_str());
    WritePrivateProfileStringA("Scales", "Scale6", "Perdu,3", ini_.c_str());
    // Starting from 9 makes the final 1.0 a value the dialog must have stored.
    double factor = 9;
    char name[20] = "avant";
    int entries = 0;
    platform::ui::QueueDialogScript(
        "Dlg_Scale", DialogScript()
                         .Call([&entries](HWND d) { entries = LC26(GetDlgItem(d, 10)); })
                         .Select(10, 4)
                         .PressButton(IDOK));
    EXPECT_EQ(SCL0(0, &factor, name, ini_.c_str()), 1);
    EXPECT_EQ(entries, 5) << "the list stops at the first missing key";
    // Index 4 is Scale4: "Ajusté" takes index 0 and the INI entries follow in the order of their
    // keys, not alphabetically.
    EXPECT_STREQ(name, "Bizarre");
    EXPECT_EQ(factor, 1.0);

    platform::ui::QueueDialogScript("Dlg_Scale",
                                    DialogScript().Select(10, 1).PressButton(IDCANCEL));
    // Another scale is selected before Cancel, so this shows that a mere selection changes neither
    // the name nor the factor.
    EXPECT_EQ(SCL0(0, &factor, name, ini_.c_str()), 0);
    EXPECT_STREQ(name, "Bizarre");
    EXPECT_EQ(factor, 1.0);
}

TEST_F(Scales, WithoutAnIniFileOnlyFittedIsOffered) {
    double factor = 2;
    char name[20] = "avant";
    // Starts at -1, a count no list can have, so a step that never ran would not pass for a
    // result.
    int entries = -1;
    platform::ui::QueueDialogScript(
        "Dlg_Scale", DialogScript()
                         .Call([&entries](HWND d) { entries = LC26(GetDlgItem(d, 10)); })
                         .PressButton(IDOK));
    // A null path isn't an error: the dialog opens with "Ajusté" alone, and OK empties the name
    // and keeps the factor 2.
    EXPECT_EQ(SCL0(0, &factor, name, nullptr), 1);
    EXPECT_EQ(entries, 1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(factor, 2.0);
}

// ---- Password -----------------------------------------------------------------------------

TEST_F(SmallDlg, PasswordEmptyClosesWithOkButGrantsNothing) {
    int granted = 7;
    platform::ui::QueueDialogScript("Dlg_Password", DialogScript().PressButton(IDOK));
    // The return value only tells which button closed the dialog. Access is reported through the
    // third argument alone, so a caller must test that and not IDOK.
    EXPECT_EQ(PASSWORD_Dlg("Secret", nullptr, &granted), IDOK);
    EXPECT_EQ(granted, 0);
    ASSERT_NE(LastDialog(), nullptr);
    // With a null title the dialog keeps the caption of its template.
    EXPECT_EQ(LastDialog()->caption, "Accès protégé");
}

TEST_F(SmallDlg, PasswordWrongTextBeepsAndRightTextInOtherCaseGrants) {
    int granted = 0;
    std::string caption;
    platform::ui::QueueDialogScript(
        "Dlg_Password", DialogScript()
                            .Call(CaptionInto(&caption))
                            .Type(100, "mauvais")
                            .PressButton(IDOK)
                            .Call([](HWND d) {
                                EXPECT_TRUE(IsWindow(d)) << "a wrong text keeps it open";
                                EXPECT_EQ(ItemText(d, 100), "") << "and empties the field";
                                EXPECT_EQ(GetFocus(), GetDlgItem(d, 100));
                            })
                            .Type(100, "sÉcret")
                            .PressButton(IDOK));
    // The stored "Sécret" matches the typed "sÉcret", so case is ignored for accented letters too,
    // not just for A to Z.
    EXPECT_EQ(PASSWORD_Dlg("Sécret", "Catalogue Nova", &granted), IDOK);
    EXPECT_EQ(granted, 1);
    // One beep for the one wrong text; the accepted one adds none.
    EXPECT_EQ(Beeps(), 1);
    EXPECT_EQ(caption, "Catalogue Nova");
}

TEST_F(SmallDlg, PasswordCancelAndLimits) {
    // A nonzero start value proves that the dialog clears it. The right password is typed but
    // Cancel closes the dialog, so nothing may be granted.
    int granted = 5;
    platform::ui::QueueDialogScript(
        "Dlg_Password",
        DialogScript()
            .Call([](HWND d) { EXPECT_EQ(SendDlgItemMessageA(d, 100, EM_GETLIMITTEXT, 0, 0), 15); })
            .Type(100, "Secret")
            .PressButton(IDCANCEL));
    EXPECT_EQ(PASSWORD_Dlg("Secret", "", &granted), IDCANCEL);
    EXPECT_EQ(granted, 0) << "cleared from the start, whatever the end";

    platform::ui::QueueDialogScript("Dlg_Password",
                                    DialogScript().Type(100, "x").PressButton(IDOK));
    // The refusal empties the field, as in the test of the wrong text, so the OK that finally ends
    // the dialog finds no text. It returns IDOK with nothing granted, just as an empty field does
    // when a password is stored.
    EXPECT_EQ(PASSWORD_Dlg(nullptr, nullptr, &granted), IDOK)
        << "no stored password: the typed text is refused, then the empty field closes";
    EXPECT_EQ(granted, 0);
}

TEST_F(SmallDlg, TypedPasswordNeverReachesTheEventLog) {
    int granted = 0;
    platform::ui::QueueDialogScript(
        "Dlg_Password", DialogScript()
                            .Type(100, "Mot2Passe")
                            .PressButton(IDOK)
                            .Type(100, "Ouvre")
                            .Call([](HWND d) {
                                // Describes the dialog while the field still holds the text,
                                // before OK is pressed. The five letters of "Ouvre" must appear as
                                // five asterisks.
                                std::string view = platform::ui::DescribeDialog(d);
                                EXPECT_EQ(view.find("Ouvre"), std::string::npos) << view;
                                EXPECT_NE(view.find("\"*****\""), std::string::npos) << view;
                            })
                            .PressButton(IDOK));
    EXPECT_EQ(PASSWORD_Dlg("ouvre", nullptr, &granted), IDOK);
    EXPECT_EQ(granted, 1);
    // Runs after the dialog has closed, so the search also covers what the refused and the
    // accepted attempt added to the log.
    for (const auto& e : platform::ui::Events()) {
        EXPECT_EQ(e.text.find("Mot2Passe"), std::string::npos);
        EXPECT_EQ(e.text.find("Ouvre"), std::string::npos);
        EXPECT_EQ(e.answer.find("Ouvre"), std::string::npos);
    }
}

// A template that forgot to mask the field still shows no typed character.
TEST_F(SmallDlg, PasswordFieldIsMaskedEvenWhenTheTemplateIsNot) {
    // This Dlg_Password gives its edit no ES_PASSWORD style, so the mask can't come from the
    // template. It keeps the ids 100, IDOK and IDCANCEL, by which the script finds the controls.
    AddTemplates(R"(
Dlg_Password DIALOG 0, 0, 149, 70
BEGIN
    EDITTEXT 100, 71, 10, 68, 12
    DEFPUSHBUTTON "OK", IDOK, 31, 40, 36, 24
    PUSHBUTTON "Annuler", IDCANCEL, 81, 40, 36, 24
END
)");
    int granted = 0;
    std::string view;
    platform::ui::QueueDialogScript(
        "Dlg_Password", DialogScript()
                            .Type(100, "Clef")
                            .Call([&view](HWND d) { view = platform::ui::DescribeDialog(d); })
                            .PressButton(IDOK));
    EXPECT_EQ(PASSWORD_Dlg("clef", nullptr, &granted), IDOK);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(view.find("Clef"), std::string::npos) << view;
    EXPECT_NE(view.find("\"****\""), std::string::npos) << view;
}

// ---- Templates ----------------------------------------------------------------------------

// The engine's templates of the small dialogs: their size, caption and fields, the etched
// frame around the fields and the line above the buttons. The dialogs above find their items
// by these ids; a template that lost one would show a dialog that can't be answered.
TEST_F(SmallDlg, TemplatesHaveTheirFieldsButtonsAndFrames) {
    // One expected control, with position and size in dialog units. A width or height of -1 means
    // that the size isn't checked.
    struct Item {
        int id;
        const char* className;
        short x, y, cx, cy;
        DWORD style; // bits that must be set
    };
    struct Case {
        const char* name;
        short cx, cy;
        const char* caption;
        std::vector<Item> items;
    };
    const Case cases[] = {
        {"Dlg_Int",
         96,
         64,
         "",
         {{100, "Edit", 12, 11, 45, 12, 0},
          {230, "Static", 59, 13, -1, -1, SS_CENTER},
          {IDOK, "Button", 8, 43, 36, 14, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Button", 52, 43, 36, 14, 0}}},
        {"Dlg_Int2",
         162,
         61,
         "",
         {{200, "Static", 11, 13, 65, 8, 0},
          {100, "Edit", 79, 11, 45, 12, 0},
          {230, "Static", 126, 13, -1, -1, 0},
          {IDOK, "Button", 35, 41, 43, 14, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Button", 84, 41, 43, 14, 0}}},
        {"Dlg_Long100",
         87,
         70,
         "",
         {{100, "Edit", 10, 10, 67, 12, 0},
          {IDOK, "Button", 5, 40, 36, 24, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Button", 46, 40, 36, 24, 0}}},
        {"Dlg_Edit",
         252,
         192,
         "",
         {{100, "Edit", 9, 9, 232, 136, ES_MULTILINE | ES_WANTRETURN},
          {IDOK, "Button", 84, 162, 36, 24, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Button", 133, 162, 36, 24, 0}}},
        {"Dlg_Scale",
         153,
         126,
         "Format d'impression",
         {{10, "ListBox", 10, 20, 82, 96, LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT},
          {IDOK, "Button", 110, 35, 36, 24, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Button", 110, 67, 36, 24, 0}}},
        {"Dlg_Password",
         149,
         70,
         "Acc\xE8s prot\xE9g\xE9",
         {{100, "Edit", 71, 10, 68, 12, ES_PASSWORD},
          {IDOK, "Button", 31, 40, 36, 24, BS_DEFPUSHBUTTON},
          {IDCANCEL, "Button", 81, 40, 36, 24, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 0 stands in place of a module handle. The assertion that follows ends the whole test
        // when a template is missing, so the cases after it are not looked at.
        const platform::DialogTemplate* t = platform::FindDialogTemplate(0, c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->cx, c.cx);
        EXPECT_EQ(t->cy, c.cy);
        // Captions are compared as single-byte text, which is why the password case spells è and é
        // as \xE8 and \xE9.
        EXPECT_EQ(t->caption, c.caption);
        EXPECT_EQ(t->fontName, "Helv");
        EXPECT_EQ(t->pointSize, 8);
        // Only these four styles are compared; a template may carry others without failing.
        EXPECT_EQ(t->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
                  DWORD(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
        for (const Item& want : c.items) {
            SCOPED_TRACE(want.id);
            const platform::DialogItemTemplate* found = nullptr;
            for (const auto& item : t->items)
                if (item.id == want.id) found = &item;
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->className, want.className);
            EXPECT_EQ(found->x, want.x);
            EXPECT_EQ(found->y, want.y);
            if (want.cx >= 0) {
                EXPECT_EQ(found->cx, want.cx);
            }
            if (want.cy >= 0) {
                EXPECT_EQ(found->cy, want.cy);
            }
            // className is a char pointer, so one side is made a std::string to compare the
            // letters and not the addresses.
            if (want.className == std::string("Button")) {
                // Button types are numbers in the low bits, not separate flags, so they must be
                // equal under the mask. For IDCANCEL the expected value is 0, a plain push button;
                // a test for set bits would accept any type there.
                EXPECT_EQ(found->style & BS_TYPEMASK, want.style);
            } else {
                // For the other classes the expected bits are flags that must be present. An
                // expected 0 makes this line pass for any style.
                EXPECT_EQ(found->style & want.style, want.style);
            }
        }
        int frames = 0, lines = 0;
        for (const auto& item : t->items) {
            if (item.className != "Static") continue;
            // Static types are numbers as well. SS_ETCHEDFRAME is 0x12 and SS_ETCHEDHORZ is 0x10,
            // so without the mask and the equality a frame would also count as a line.
            frames += (item.style & SS_TYPEMASK) == SS_ETCHEDFRAME;
            lines += (item.style & SS_TYPEMASK) == SS_ETCHEDHORZ;
        }
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(lines, 1);
    }
    const platform::DialogTemplate* scale = platform::FindDialogTemplate(0, "Dlg_Scale");
    ASSERT_NE(scale, nullptr);
    // The group box is searched by its type, since it isn't in the table of ids above. The flag
    // makes the test fail when no such box exists, as the checks in the loop would then never run.
    bool group = false;
    for (const auto& item : scale->items)
        if (item.className == "Button" && (item.style & BS_TYPEMASK) == BS_GROUPBOX) {
            group = true;
            EXPECT_EQ(item.text, "Echelles");
            // The box covers 6 to 96 across and 6 to 120 down, which encloses the list box at 10
            // to 92 and 20 to 116. Move or resize the two together.
            EXPECT_EQ(item.x, 6);
            EXPECT_EQ(item.y, 6);
            EXPECT_EQ(item.cx, 90);
            EXPECT_EQ(item.cy, 114);
        }
    EXPECT_TRUE(group);
}

} // namespace
