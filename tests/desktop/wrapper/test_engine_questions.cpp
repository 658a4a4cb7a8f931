// The engine's own questions through the Qt back end: a change of a generic's finishes that
// reaches a unit of another model asks the user, in a Qt message box, whether that unit
// changes too; the answer decides, and with the questions off nothing is shown.
#include "desktop/app/qt_ui_backend.h"
#include "tests/wrapper/scene_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace wrappertest;

// Acts once on the first message box that opens while the test's call runs Qt's loop; any
// other modal widget that stays open is closed, so that a test gone wrong fails instead of
// waiting for ever.
class OnMessageBox {
  public:
    explicit OnMessageBox(std::function<void(QMessageBox*)> action) : action_(std::move(action)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    int times() const { return times_; }

  private:
    void Poll() {
        QWidget* open = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(open)) {
            ++times_;
            action_(box);
            return;
        }
        if (open && ++strange_ > 200) open->close();
    }
    std::function<void(QMessageBox*)> action_;
    QTimer timer_;
    int times_ = 0;
    int strange_ = 0;
};

class EngineQuestions : public SceneClass {
  protected:
    void SetUp() override {
        SceneClass::SetUp();
        backend_ = std::make_unique<dovrelia::ScopedQtUiBackend>();
    }
    void TearDown() override {
        backend_.reset();
        Call(appli_, u"ShowMessages", {B(true)});
        SceneClass::TearDown();
    }
    void ShowMessages(bool show) { ASSERT_EQ(Call(appli_, u"ShowMessages", {B(show)}).hr, S_OK); }
    Answer Scene(const std::u16string& method, std::vector<VARIANT> args) {
        Answer a = Call(scene_, method, std::move(args));
        EXPECT_EQ(a.hr, S_OK) << a.Description();
        return a;
    }
    // The model of a unit: the first finish of its configuration ("types;;model,...").
    int Model(LONG object) {
        const std::string config = Scene(u"ObjectGetFinishesConfig", {L(id_), L(object)}).Text();
        const size_t at = config.find(";;");
        if (at == std::string::npos || at + 2 >= config.size()) return -99;
        return std::atoi(config.c_str() + at + 2);
    }
    // A new scene with two demo base units following generic 1 at model 0, the second then
    // given model 2 by itself.
    void TwoUnits(LONG* first, LONG* second) {
        ASSERT_EQ(Scene(u"FileNew", {L(id_), L(0), L(4000), L(3000), L(2500)}).Bool(),
                  VARIANT_TRUE);
        for (LONG* unit : {first, second}) {
            *unit =
                Scene(u"EditPlaceObject", {L(id_), S("DEMO.CAT"), S("MB1P060"), L(0), L(-1), L(-1),
                                           L(-1), L(unit == first ? 1000 : 2000), L(1000), L(-1),
                                           L(-1), platform::com::MakeR8(0.0), L(0), B(false), L(0)})
                    .Long();
            ASSERT_GE(*unit, 0);
        }
        // The units made the demo catalogue's generic; it gets model 0 as they have.
        ASSERT_EQ(Scene(u"SceneGetGenericsNb", {L(id_)}).Long(), 1);
        ASSERT_EQ(Scene(u"GenericSetFinishesConfig", {L(id_), L(1), S("0,0,0,0")}).Bool(),
                  VARIANT_TRUE);
        ASSERT_EQ(Model(*first), 0);
        ASSERT_EQ(Model(*second), 0);
        Scene(u"ObjectModifyFinishesConfig", {L(id_), L(*second), L(1), L(2), B(true)});
        ASSERT_EQ(Model(*second), 2);
    }

    std::unique_ptr<dovrelia::ScopedQtUiBackend> backend_;
};

TEST_F(EngineQuestions, AGenericsChangeAsksInAQtBoxWhetherAUnitOfAnotherModelFollows) {
    struct Case {
        bool show;
        QMessageBox::StandardButton press;
        int boxes;
        int secondModel; // the unit of model 2
    } cases[] = {
        {true, QMessageBox::No, 1, 2},
        {true, QMessageBox::Yes, 1, 1},
        {false, QMessageBox::NoButton, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show ? "shown, " : "not shown, ") + std::to_string(c.press));
        LONG first = -1, second = -1;
        TwoUnits(&first, &second);
        ShowMessages(c.show);
        OnMessageBox user([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Attention");
            EXPECT_EQ(box->text(), QString::fromUtf8("Akkor is megváltoztatja az elemeket, ha a "
                                                     "választékuk különbözõ ?"));
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            QAbstractButton* button = box->button(c.press);
            if (!button) {
                ADD_FAILURE() << "no such button";
                button = box->button(QMessageBox::No);
            }
            button->click();
        });
        // Generic 1 to model 1: the units that have its model follow without a question.
        Scene(u"GenericModifyFinishesConfig", {L(id_), L(1), S(""), L(1), L(1), B(true)});
        EXPECT_EQ(user.times(), c.boxes);
        EXPECT_EQ(Model(first), 1);
        EXPECT_EQ(Model(second), c.secondModel);
        // The generic took the new model whatever the answer.
        const std::string generic = Scene(u"GenericGetFinishesConfig", {L(id_), L(1)}).Text();
        EXPECT_EQ(generic.substr(generic.find(";;") + 2, 2), "1,") << generic;
    }
}

} // namespace
