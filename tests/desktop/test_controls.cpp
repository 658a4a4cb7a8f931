// The control convention on real Qt widgets: handlers hang on the value-changed signals that
// Qt also sends for a change the program makes, so a value set by code runs its handler once,
// at once and inside the code that set it, enabled or not, and setting the value a control
// already has runs nothing. And the twips of the design become pixels at the widget.
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

using dovrelia::DesktopState;

namespace {

// A form with one control of each value kind; every handler logs its entry and exit, with the
// value it sees and whether its control is enabled, indented by the nesting depth.
class ControlsForm : public dovrelia::Form {
  public:
    explicit ControlsForm(DesktopState& state) : Form(state) {
        combo = AddControl(new QComboBox(this), QStringLiteral("ComboAttr3Fin6"),
                           QStringLiteral("ComboBox"));
        combo->addItems(
            {QStringLiteral("Chêne"), QStringLiteral("Hêtre"), QStringLiteral("Laqué blanc")});
        check = AddControl(new QCheckBox(QStringLiteral("Murs"), this), QStringLiteral("Check1"),
                           QStringLiteral("CheckBox"));
        plan = AddControl(new QRadioButton(QStringLiteral("Plan"), this),
                          QStringLiteral("Option1(0)"), QStringLiteral("OptionButton"));
        pers = AddControl(new QRadioButton(QStringLiteral("Perspective"), this),
                          QStringLiteral("Option1(1)"), QStringLiteral("OptionButton"));
        plan->setChecked(true);
        list = AddControl(new QListWidget(this), QStringLiteral("Articles"),
                          QStringLiteral("ListBox"));
        list->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});

        // Connected after the design values are in place, as a form's load does.
        connect(combo, &QComboBox::currentIndexChanged, this, [this](int index) {
            Handle(QStringLiteral("ComboAttr3Fin6.Click"), combo, index, onCombo);
        });
        connect(check, &QCheckBox::stateChanged, this, [this](int state) {
            Handle(QStringLiteral("Check1.Click"), check, state == Qt::Checked ? 1 : 0, onCheck);
        });
        for (QRadioButton* option : {plan, pers})
            connect(option, &QRadioButton::toggled, this, [this, option](bool on) {
                if (on)
                    Handle(option->objectName() + QStringLiteral(".Click"), option, 1, onOption);
            });
        connect(list, &QListWidget::currentRowChanged, this,
                [this](int row) { Handle(QStringLiteral("Articles.Click"), list, row, onList); });
    }

    QComboBox* combo;
    QCheckBox* check;
    QRadioButton* plan;
    QRadioButton* pers;
    QListWidget* list;

    // What a handler does besides logging.
    std::function<void()> onCombo, onCheck, onOption, onList;
    QStringList log;

  private:
    void Handle(const QString& name, QWidget* control, int value,
                const std::function<void()>& body) {
        const QString indent(depth_ * 2, QLatin1Char(' '));
        log << indent + QStringLiteral("%1 %2%3").arg(name).arg(value).arg(
                            control->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        ++depth_;
        if (body) body();
        --depth_;
        log << indent + QStringLiteral("end ") + name;
    }
    int depth_ = 0;
};

class ControlsTest : public ::testing::Test {
  protected:
    DesktopState state_;
    ControlsForm form_{state_};
};

TEST_F(ControlsTest, AProgrammaticChangeRunsItsHandlerOnceAndAnUnchangedValueNone) {
    struct Case {
        const char* what;
        std::function<void(ControlsForm&)> change;
        QStringList expected;
    } cases[] = {
        {"combo 0 -> 2",
         [](ControlsForm& f) { f.combo->setCurrentIndex(2); },
         {QStringLiteral("ComboAttr3Fin6.Click 2"), QStringLiteral("end ComboAttr3Fin6.Click")}},
        {"combo 2 again", [](ControlsForm& f) { f.combo->setCurrentIndex(2); }, {}},
        {"check 0 -> 1",
         [](ControlsForm& f) { f.check->setCheckState(Qt::Checked); },
         {QStringLiteral("Check1.Click 1"), QStringLiteral("end Check1.Click")}},
        {"check 1 again", [](ControlsForm& f) { f.check->setChecked(true); }, {}},
        {"check 1 -> 0",
         [](ControlsForm& f) { f.check->setChecked(false); },
         {QStringLiteral("Check1.Click 0"), QStringLiteral("end Check1.Click")}},
        // An option button's handler runs for the one that becomes chosen, not the other.
        {"option",
         [](ControlsForm& f) { f.pers->setChecked(true); },
         {QStringLiteral("Option1(1).Click 1"), QStringLiteral("end Option1(1).Click")}},
        {"option again", [](ControlsForm& f) { f.pers->setChecked(true); }, {}},
        {"list -1 -> 1",
         [](ControlsForm& f) { f.list->setCurrentRow(1); },
         {QStringLiteral("Articles.Click 1"), QStringLiteral("end Articles.Click")}},
        {"list 1 again", [](ControlsForm& f) { f.list->setCurrentRow(1); }, {}},
    };
    for (const Case& c : cases) {
        form_.log.clear();
        c.change(form_);
        // The handler has run by the time the setter returns: nothing waits in the event loop.
        EXPECT_EQ(form_.log, c.expected) << c.what;
    }
}

TEST_F(ControlsTest, ADisabledControlStillRunsItsHandlerWhichSeesItDisabled) {
    for (QWidget* w : {static_cast<QWidget*>(form_.combo), static_cast<QWidget*>(form_.check),
                       static_cast<QWidget*>(form_.pers), static_cast<QWidget*>(form_.list)})
        w->setEnabled(false);
    form_.combo->setCurrentIndex(1);
    form_.check->setChecked(true);
    form_.pers->setChecked(true);
    form_.list->setCurrentRow(2);
    EXPECT_EQ(form_.log, (QStringList{
                             QStringLiteral("ComboAttr3Fin6.Click 1 (disabled)"),
                             QStringLiteral("end ComboAttr3Fin6.Click"),
                             QStringLiteral("Check1.Click 1 (disabled)"),
                             QStringLiteral("end Check1.Click"),
                             QStringLiteral("Option1(1).Click 1 (disabled)"),
                             QStringLiteral("end Option1(1).Click"),
                             QStringLiteral("Articles.Click 2 (disabled)"),
                             QStringLiteral("end Articles.Click"),
                         }));
}

TEST_F(ControlsTest, AHandlerSettingAnotherControlRunsThatHandlerInsideIt) {
    form_.onCombo = [this] {
        form_.log << QStringLiteral("  before");
        form_.check->setChecked(true);
        form_.log << QStringLiteral("  after");
    };
    form_.onCheck = [this] { form_.list->setCurrentRow(0); };
    // Setting the value the handler's own control already has, from inside it, runs nothing.
    form_.onList = [this] { form_.combo->setCurrentIndex(2); };

    form_.combo->setCurrentIndex(2);
    EXPECT_EQ(form_.log, (QStringList{
                             QStringLiteral("ComboAttr3Fin6.Click 2"),
                             QStringLiteral("  before"),
                             QStringLiteral("  Check1.Click 1"),
                             QStringLiteral("    Articles.Click 0"),
                             QStringLiteral("    end Articles.Click"),
                             QStringLiteral("  end Check1.Click"),
                             QStringLiteral("  after"),
                             QStringLiteral("end ComboAttr3Fin6.Click"),
                         }));
}

TEST_F(ControlsTest, AControlIsFoundByItsDesignNameAndKind) {
    EXPECT_EQ(form_.Control(QStringLiteral("ComboAttr3Fin6")), form_.combo);
    EXPECT_EQ(form_.ControlAs<QRadioButton>(QStringLiteral("Option1(1)")), form_.pers);
    EXPECT_EQ(form_.ControlAs<QComboBox>(QStringLiteral("Option1(1)")), nullptr);
    EXPECT_EQ(form_.Control(QStringLiteral("Missing")), nullptr);
    EXPECT_EQ(dovrelia::KindName(form_.list), QStringLiteral("ListBox"));
    ASSERT_EQ(form_.Controls().size(), 5u);
    EXPECT_EQ(form_.Controls().front(), form_.combo);
    EXPECT_EQ(form_.Controls().back(), form_.list);
}

TEST(Twips, BecomePixelsAtTheWidgetRoundedToTheNearest) {
    struct Case {
        int twips, pixels;
    } cases[] = {{0, 0},      {7, 0},    {8, 1},      {15, 1},     {22, 1},
                 {23, 2},     {450, 30}, {1600, 107}, {3700, 247}, {6500, 433},
                 {9000, 600}, {-8, -1},  {-7, 0},     {-22, -1},   {-23, -2}};
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::TwipsToPixels(c.twips), c.pixels) << c.twips;

    QPushButton button;
    dovrelia::PlaceTwips(&button, 3700, 6500, 1600, 450);
    EXPECT_EQ(button.geometry(), QRect(247, 433, 107, 30));
    EXPECT_EQ(dovrelia::PixelsToTwips(107), 1605);
}

} // namespace
