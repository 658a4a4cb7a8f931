// The wizard's dialog and its call over the recording fake: the session around the modal form,
// the boxes filled at load, what leaving each box checks and reconciles, and what Ok, Cancel
// and Escape write.
#include "plugins/wizard/wizard_call.h"
#include "tests/plugins/pendix_fixture.h"

#include "platform/user/window.h"

#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace pendixtest {
namespace {

using dovreliatest::FakeOrvantis;

// Runs the wizard's call and its form against a scripted fake, then reads the fake's call log and
// the texts of the boxes. The WizardCall tests go through RunObjectWizard, while the fixture tests
// load form_ first and then type, leave boxes or press buttons. The expected figures come from a
// right triangle: H less A is one side, B the other, C the long side, and the angle lies between B
// and C. Showing the form blocks the test, so whatever acts on a shown form is handed to OnModal
// beforehand.
TEST(WizardCall, NoSessionShowsNoFormEndsNothingAndAnswersFalse) {
    FakeOrvantis fake;
    ScriptScene(fake);
    fake.Answer("Appli.StartSessionFromCallParams", int32_t(0));
    bool shown = false;
    // Were a form shown, this closes it so that the test ends and says so.
    auto* guard = new QTimer;
    // The timeout needs a running event loop, which a modal form would start; with no form shown,
    // the flag stays false.
    QObject::connect(guard, &QTimer::timeout, [&shown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    guard->start(0);
    EXPECT_FALSE(pendix::RunObjectWizard(fake, 5));
    // The lambda holds a reference to a local flag, so the timer goes before the flag is read and
    // before the test returns.
    delete guard;
    EXPECT_FALSE(shown);
    // The whole log is compared: both objects are made before the session is asked for, and a
    // session of 0 gets no EndSession.
    EXPECT_EQ(fake.Log(),
              QStringList({"CreateObject(\"Orvantis.Appli\")", "CreateObject(\"Orvantis.Scene\")",
                           "Appli.StartSessionFromCallParams(5)"}));
}

TEST(WizardCall, ObjectsThatCannotBeMadeOpenNoSession) {
    // The second round matters most: Appli can be made there, yet it must receive no call while
    // Scene is missing.
    for (const char* progId : {"Orvantis.Appli", "Orvantis.Scene"}) {
        SCOPED_TRACE(progId);
        FakeOrvantis fake;
        fake.Unregister(QString::fromLatin1(progId));
        EXPECT_FALSE(pendix::RunObjectWizard(fake, 5));
        EXPECT_TRUE(fake.Calls("Appli.").isEmpty());
    }
}

TEST(WizardCall, ASessionShowsTheFormModallyAndEndsOnceItCloses) {
    FakeOrvantis fake;
    ScriptScene(fake);
    fake.Answer("Appli.StartSessionFromCallParams", int32_t(12));
    QString title;
    bool modal = false;
    // Starting at -1 tells a callback that did not run from one that ran and counted no
    // EndSession.
    int endsWhileShown = -1;
    OnModal([&](QWidget* form) {
        title = form->windowTitle();
        modal = form->isModal() && qobject_cast<QDialog*>(form) != nullptr;
        endsWhileShown = int(fake.Calls("Appli.EndSession").size());
        // Closing the form lets the blocked RunObjectWizard call below return.
        qobject_cast<QDialog*>(form)->reject();
    });
    // The answer is true although the form was rejected: it tells that a session was had, not that
    // the user confirmed.
    EXPECT_TRUE(pendix::RunObjectWizard(fake, 5));
    EXPECT_EQ(title, QString::fromUtf8("Assistant \"sous-pente\""));
    EXPECT_TRUE(modal);
    EXPECT_EQ(endsWhileShown, 0);
    EXPECT_EQ(fake.Log().last(), "Appli.EndSession(12)");
    EXPECT_TRUE(fake.Calls("Catalog.").isEmpty());
    EXPECT_TRUE(fake.Calls("Scene.ObjectSetInfo").isEmpty());
}

TEST_F(WizardFormTest, LoadFillsTheBoxesFromTheObjectAndTheScene) {
    form_->Load();
    EXPECT_EQ(Text("AValue"), "2000");
    EXPECT_EQ(Text("HValue"), "2500");
    EXPECT_FALSE(Box("HValue")->isEnabled());
    EXPECT_EQ(Text("BValue"), "600");
    // The long side follows from the other two: the square root of 500² + 600² is 781.02, shown as
    // 781, and the angle whose tangent is 500/600 is 39.81.
    EXPECT_EQ(Text("CValue"), "781");
    EXPECT_EQ(Text("AngleValue"), "39,81");
    EXPECT_EQ(Text("WidthValue"), "1000");
    for (const char* unit : {"AUnit", "HUnit", "BUnit", "CUnit", "WidthUnit"})
        EXPECT_EQ(form_->findChild<QLabel*>(unit)->text(), "mm") << unit;
    EXPECT_EQ(form_->findChild<QLabel*>("AngleUnit")->text(), QString::fromUtf8("°"));
    // Nothing is written by a load.
    EXPECT_TRUE(fake_.Calls("Scene.ObjectSetInfo").isEmpty());
}

TEST_F(WizardFormTest, ADepthOfZeroAtLoadShowsAVerticalSlope) {
    // Info 13 is the depth shown in B. With B at 0, C is just H less A, 2500 - 2000 = 500, and the
    // angle is given as 90.
    ScriptScene(fake_, {{13, "0"}});
    form_->Load();
    EXPECT_EQ(Text("BValue"), "0");
    EXPECT_EQ(Text("CValue"), "500");
    EXPECT_EQ(Text("AngleValue"), "90");
}

TEST_F(WizardFormTest, TheAngleFollowsTheSystemsDecimalSeparator) {
    // The separator has to be in place before Load, which writes the angle as text.
    DecimalSeparator point(".");
    form_->Load();
    EXPECT_EQ(Text("AngleValue"), "39.81");
}

TEST_F(WizardFormTest, TheEngineCentresAndTranslatesAMirrorWindowThatThenGoes) {
    HWND seen = 0;
    bool alive = false;
    QString caption;
    fake_.AnswerWith("Appli.CenterWindow", [&](const std::vector<Value>& args) {
        seen = HWND(LongArg(args, 0));
        // Asked during the call, because the window is expected to be gone once Load has returned.
        alive = IsWindow(seen);
        char text[128] = {};
        GetWindowTextA(seen, text, sizeof text);
        caption = QString::fromLatin1(text);
        // What the engine does: translates the texts and moves the window.
        SetWindowTextA(seen, "Wizard \"slope\"");
        // Control 1000 stands for the Dimensions group box, whose title is checked after the load.
        SetWindowTextA(GetDlgItem(seen, 1000), "Slope");
        RECT r{};
        GetWindowRect(seen, &r);
        // The size is passed back as it was read, so that the position alone changes.
        MoveWindow(seen, 248, 120, r.right - r.left, r.bottom - r.top, FALSE);
        return Value(true);
    });
    form_->Load();
    ASSERT_NE(seen, 0u);
    EXPECT_TRUE(alive);
    EXPECT_EQ(caption, "Assistant \"sous-pente\"");
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(form_->windowTitle(), "Wizard \"slope\"");
    EXPECT_EQ(form_->findChild<QGroupBox*>("Dimensions")->title(), "Slope");
    EXPECT_EQ(form_->pos(), QPoint(248, 120));
    // The callback leaves this button's text alone, so the form must still show its own wording.
    EXPECT_EQ(form_->findChild<QPushButton*>("Cancel")->text(), "Annuler");
}

// One edit of one box after a load (A 2000, H 2500, B 600, C 781, angle 39,81), with other
// boxes set first where the case needs them.
struct BoxCase {
    const char* name;
    // Set after the load without running any check, so a case can start from boxes that do not
    // agree with each other.
    std::vector<std::pair<const char*, const char*>> before;
    const char* box;
    const char* typed;
    // Called directly rather than through a focus event, so the form need not be shown.
    void (pendix::WizardForm::*leave)();
    std::vector<std::pair<const char*, const char*>> after;
    const char* message; // null: none
};

TEST_F(WizardFormTest, LeavingABoxChecksItAndReconcilesTheOthers) {
    using F = pendix::WizardForm;
    // Expected for A and C. The same "abc" in the angle, B or H is passed over without a message,
    // and the other boxes stay as they were.
    const char* notNumber = "Valeur non numérique !";
    // Expected for A outside its range: -1 is below zero and 2600 is above the wall height of
    // 2500.
    const char* invalid = "Valeur non valide !";
    // Expected for an angle of 0, 90 or 95, a negative B, a C of 400 that is shorter than H less A
    // (500), and an H that is 0 or below A.
    const char* wrong = "Valeur erronnée !";
    // Which box gives way depends on the one left. Angle 45 keeps the height of 500: B = 500 / tan
    // 45 = 500 and C = 707. A 2200 keeps C: the height is 300, B = √(781² - 300²) = 721. If C is
    // too short for the new height, as 400 is for 500, it becomes 500 with B 0 and angle 90. H
    // 3000 keeps B and C: √(781² - 600²) is 500, so A becomes 2500; with C 500 below B 600 there
    // is no such root and A stays 2000.
    const BoxCase cases[] = {
        {"angle 45",
         {},
         "AngleValue",
         "45",
         &F::LeaveAngle,
         {{"BValue", "500"}, {"CValue", "707"}},
         nullptr},
        {"angle 0", {}, "AngleValue", "0", &F::LeaveAngle, {{"BValue", "600"}}, wrong},
        {"angle 90", {}, "AngleValue", "90", &F::LeaveAngle, {{"BValue", "600"}}, wrong},
        {"angle 95", {}, "AngleValue", "95", &F::LeaveAngle, {{"CValue", "781"}}, wrong},
        {"angle abc", {}, "AngleValue", "abc", &F::LeaveAngle, {{"BValue", "600"}}, nullptr},
        {"A abc", {}, "AValue", "abc", &F::LeaveA, {{"BValue", "600"}}, notNumber},
        {"A -1", {}, "AValue", "-1", &F::LeaveA, {{"BValue", "600"}}, invalid},
        {"A 2600", {}, "AValue", "2600", &F::LeaveA, {{"BValue", "600"}}, invalid},
        {"A with C short",
         {{"CValue", "400"}},
         "AValue",
         "2000",
         &F::LeaveA,
         {{"BValue", "0"}, {"CValue", "500"}, {"AngleValue", "90"}},
         nullptr},
        {"A with C long",
         {},
         "AValue",
         "2200",
         &F::LeaveA,
         {{"BValue", "721"}, {"CValue", "781"}, {"AngleValue", "22,59"}},
         nullptr},
        {"B 0", {}, "BValue", "0", &F::LeaveB, {{"CValue", "500"}, {"AngleValue", "90"}}, nullptr},
        {"B -5", {}, "BValue", "-5", &F::LeaveB, {{"CValue", "781"}}, wrong},
        {"B 1000",
         {},
         "BValue",
         "1000",
         &F::LeaveB,
         {{"CValue", "1118"}, {"AngleValue", "26,57"}},
         nullptr},
        {"B abc", {}, "BValue", "abc", &F::LeaveB, {{"CValue", "781"}}, nullptr},
        {"C 500",
         {},
         "CValue",
         "500",
         &F::LeaveC,
         {{"BValue", "0"}, {"AngleValue", "90"}},
         nullptr},
        {"C 400", {}, "CValue", "400", &F::LeaveC, {{"BValue", "600"}}, wrong},
        {"C 1118",
         {},
         "CValue",
         "1118",
         &F::LeaveC,
         {{"BValue", "1000"}, {"AngleValue", "26,57"}},
         nullptr},
        {"C abc", {}, "CValue", "abc", &F::LeaveC, {{"BValue", "600"}}, notNumber},
        {"H 0", {}, "HValue", "0", &F::LeaveH, {{"AValue", "2000"}}, wrong},
        {"H below A", {}, "HValue", "1500", &F::LeaveH, {{"AValue", "2000"}}, wrong},
        {"H 3000", {}, "HValue", "3000", &F::LeaveH, {{"AValue", "2500"}}, nullptr},
        {"H with C below B",
         {{"CValue", "500"}},
         "HValue",
         "3000",
         &F::LeaveH,
         {{"AValue", "2000"}},
         nullptr},
        {"H abc", {}, "HValue", "abc", &F::LeaveH, {{"AValue", "2000"}}, nullptr},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again puts every box back to the scripted values, so that no case sees the edits
        // of the one before.
        form_->Load();
        for (const auto& [box, text] : c.before)
            Box(box)->setText(QString::fromUtf8(text));
        // The focus is parked on a box that no case edits, which shows whether a refusal moved it.
        Box("WidthValue")->setFocus();
        messages_.clear();
        Box(c.box)->setText(QString::fromUtf8(c.typed));
        (form_.get()->*c.leave)();
        for (const auto& [box, text] : c.after)
            EXPECT_EQ(Text(box), QString::fromUtf8(text)) << box;
        if (c.message) {
            EXPECT_EQ(messages_, QStringList{QString::fromUtf8(c.message)});
            // The wall height's box is disabled: it cannot take the focus back.
            if (Box(c.box)->isEnabled()) {
                // On a form that is not shown, focusWidget gives the child that last asked for the
                // focus, so this works without an active window.
                EXPECT_EQ(form_->focusWidget(), Box(c.box));
            }
        } else {
            EXPECT_TRUE(messages_.isEmpty()) << messages_.join(", ").toStdString();
            EXPECT_EQ(form_->focusWidget(), Box("WidthValue"));
        }
        EXPECT_TRUE(fake_.Calls("Scene.ObjectSetInfo").isEmpty());
    }
}

TEST_F(WizardFormTest, OkWritesTheFourTextsAsTheyStandInOrder) {
    const struct {
        const char* name;
        const char* depth; // typed into B and not reconciled; null: as loaded
        const char* written;
    } cases[] = {{"as loaded", nullptr, "600"}, {"unreconciled B", "800", "800"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_->Load();
        // Setting the text sends no focus event, so C and the angle still belong to a depth of 600
        // when Ok is pressed.
        if (c.depth) Box("BValue")->setText(c.depth);
        // Without this the second case would also find the four writes of the first.
        fake_.ClearLog();
        form_->findChild<QPushButton*>("Ok")->click();
        EXPECT_EQ(form_->result(), QDialog::Accepted);
        // Width, depth, height and wall height go out under 12, 13, 14 and 23. The 500 under 14
        // matches H less A, 2500 - 2000.
        EXPECT_EQ(
            fake_.Calls("Scene.ObjectSetInfo"),
            QStringList({"Scene.ObjectSetInfo(12, -2, \"1000\", 12)",
                         QStringLiteral("Scene.ObjectSetInfo(12, -2, \"%1\", 13)").arg(c.written),
                         "Scene.ObjectSetInfo(12, -2, \"500\", 14)",
                         "Scene.ObjectSetInfo(12, -2, \"2500\", 23)"}));
    }
}

// The keys and buttons on the modal form: Enter in a box confirms without reconciling the
// box, Escape and Cancel close it writing nothing.
TEST_F(WizardFormTest, EnterConfirmsEscapeAndCancelWriteNothing) {
    const struct {
        const char* name;
        std::function<void(pendix::WizardForm*)> act;
        QDialog::DialogCode result;
        int writes;
    } cases[] = {
        {"Enter in B",
         [](pendix::WizardForm* f) {
             QLineEdit* b = f->findChild<QLineEdit*>("BValue");
             b->setText("900");
             // The line edit lets Return through to the dialog, which presses its default button;
             // the focus does not leave B on the way.
             QTest::keyClick(b, Qt::Key_Return);
         },
         QDialog::Accepted, 4},
        {"Escape", [](pendix::WizardForm* f) { QTest::keyClick(f, Qt::Key_Escape); },
         QDialog::Rejected, 0},
        {"Cancel", [](pendix::WizardForm* f) { f->findChild<QPushButton*>("Cancel")->click(); },
         QDialog::Rejected, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form_->Load();
        fake_.ClearLog();
        bool acted = false;
        OnModal([&](QWidget* modal) {
            acted = modal == form_.get();
            c.act(form_.get());
            // The code -1 is neither Accepted nor Rejected, so an action that fails to close the
            // form fails the comparison below instead of hanging the test.
            if (form_->isVisible()) form_->done(-1); // never left open
        });
        EXPECT_EQ(form_->exec(), int(c.result));
        EXPECT_TRUE(acted);
        const QStringList writes = fake_.Calls("Scene.ObjectSetInfo");
        EXPECT_EQ(int(writes.size()), c.writes);
        if (c.writes) {
            // The depth is the second of the four writes, hence index 1; it must hold the typed
            // 900.
            EXPECT_EQ(writes[1], "Scene.ObjectSetInfo(12, -2, \"900\", 13)");
        }
    }
}

// Leaving a box of the shown form for another of its controls runs the box's check; leaving
// for another window does not.
TEST_F(WizardFormTest, FocusLeavingABoxOfTheShownFormRunsItsCheck) {
    form_->Load();
    QString afterTab, afterWindow;
    OnModal([&](QWidget*) {
        QLineEdit* angle = Box("AngleValue");
        angle->setText("45");
        // The events are made by hand, so the outcome does not hang on which window the desktop
        // has activated.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(angle, &away);
        // Read before the second event is sent, since that one is expected to change B from 600 to
        // 500 / tan 45 = 500.
        afterWindow = Text("BValue");
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(angle, &tab);
        afterTab = Text("BValue");
        form_->reject();
    });
    form_->exec();
    EXPECT_EQ(afterWindow, "600");
    EXPECT_EQ(afterTab, "500");
}

TEST_F(WizardFormTest, ARefusalIsAMessageBoxWithAnOkButtonOnly) {
    // The fixture's form collects its refusals in messages_; one built from the link alone shows
    // real message boxes.
    form_ = std::make_unique<pendix::WizardForm>(*link_); // its own message boxes
    form_->Load();
    QString text;
    QMessageBox::StandardButtons buttons;
    OnModal([&](QWidget*) {
        // Registered before the box is left, because the message box runs its own loop inside
        // sendEvent and nothing after that call runs until it closes.
        OnModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) return;
            text = box->text();
            buttons = box->standardButtons();
            // Ends the message box's loop, so that sendEvent returns and the outer callback can go
            // on to close the form.
            box->accept();
        });
        QLineEdit* angle = Box("AngleValue");
        angle->setText("0");
        QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(angle, &tab);
        form_->reject();
    });
    form_->exec();
    EXPECT_EQ(text, QString::fromUtf8("Valeur erronnée !"));
    EXPECT_EQ(buttons, QMessageBox::Ok);
    EXPECT_EQ(form_->focusWidget(), Box("AngleValue"));
}

TEST(WizardNumbers, ReadNumberTakesTheSystemsSeparatorOnly) {
    DecimalSeparator comma(",");
    // Blanks around a number are accepted, but a point is refused while the separator is a comma.
    // 1e400 is well formed yet beyond the range of a double, so it counts as no number.
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"45", true, 45}, {" 12,5 ", true, 12.5}, {"-3", true, -3}, {"12.5", false, 0},
                 {"", false, 0},   {"abc", false, 0},      {"4a", false, 0}, {"1e400", false, 0}};
    for (const auto& c : cases) {
        double v = 0;
        EXPECT_EQ(pendix::ReadNumber(c.text, &v), c.ok) << c.text;
        // The value in a refused row is a filler and is not compared.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

} // namespace
} // namespace pendixtest
