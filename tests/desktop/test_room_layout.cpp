// The room panel on the recording fake: the colour text, the wall boxes that load a room
// template and apply the room's settings to it, the confirmation before the scene is replaced,
// the room-size boxes written once when confirmed, and the three colour commands.
#include "desktop/app/main_form.h"
#include "desktop/panels/room_layout.h"
#include "desktop/shell/desktop_state.h"
#include "platform/kernel/clock.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/main_window_fixture.h"
#include "tests/desktop/support/recording_panel_host.h"

#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using dovrelia::Answer;
using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::MainForm;
using dovrelia::Value;

namespace {

TEST(ColourToCode, GivesRedGreenBlueInThreeDigitsEach) {
    struct Case {
        int32_t colour;
        const char* code;
    } cases[] = {{16777215, "255255255"}, {0, "000000000"},      {197121, "001002003"},
                 {33023, "255128000"},    {255, "255000000"},    {65280, "000255000"},
                 {16711680, "000000255"}, {8421504, "128128128"}};
    for (const Case& c : cases)
        EXPECT_EQ(dovrelia::ColourToCode(c.colour), QLatin1String(c.code)) << c.colour;
}

TEST(RoomTemplateName, DigitsAreTopRightBottomLeft) {
    using dovrelia::RoomTemplateName;
    EXPECT_EQ(RoomTemplateName(false, false, false, false), QLatin1String("0000.SCN"));
    EXPECT_EQ(RoomTemplateName(true, false, false, true), QLatin1String("1001.SCN"));
    EXPECT_EQ(RoomTemplateName(false, true, false, false), QLatin1String("0100.SCN"));
    EXPECT_EQ(RoomTemplateName(false, false, true, false), QLatin1String("0010.SCN"));
    EXPECT_EQ(RoomTemplateName(true, true, true, true), QLatin1String("1111.SCN"));
}

// A scene object as the fake's engine describes it.
struct FakeObject {
    int32_t id;
    const char* type;    // object information 32
    const char* section; // 3
    const char* family;  // 175
    const char* name;    // 5
};

// The scene of most tests: a door, a window, a wall, the floor and a cabinet.
const FakeObject kScene[] = {{101, "1", "Ouvertures", "", "Porte"},
                             {102, "7", "", "", "Mur"},
                             {103, "0", "@FL", "SOL", "Sol"},
                             {104, "2", "Ouvertures", "", "Fenêtre"},
                             {105, "0", "Meubles bas", "MB", "Bas 60"}};

constexpr int32_t kRed = 255;
constexpr int32_t kWalls = 197121;    // 001002003
constexpr int32_t kFloor = 33023;     // 255128000
constexpr int32_t kApertures = 65280; // 000255000

class RoomLayoutTest : public dovreliatest::MainWindowFixture {
  protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        // 5 March 2008, noon UTC.
        platform::SetFakeClock(1204718400000);
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        platform::ClearFakeClock();
    }

    MainForm& Open() {
        OpenWindow(dovreliatest::kWindowIni);
        state_.lColourWalls = kWalls;
        state_.lColourFloor = kFloor;
        state_.lColourApertures = kApertures;
        state_.bModified = kFalse;
        fake_.ClearLog();
        return *window_;
    }
    // The room panel alone on a stand-in for the window: its boxes and buttons as the window's
    // design gives them (the sizes 3000, 2500 and 2500), the room's colours set, the log
    // cleared. Each refresh of the work space the panel asks for is noted where it falls among
    // the calls to the engine (see Log).
    void OnHost() {
        room_.reset();
        host_ = std::make_unique<dovreliatest::RecordingPanelHost>(state_);
        QWidget* parent = host_->ClientArea();
        dovrelia::RoomLayout::Controls controls;
        const char* const walls[] = {"CBTop", "CBRight", "CBBottom", "CBLeft"};
        for (size_t w = 0; w < controls.walls.size(); ++w)
            hostBoxes_[walls[w]] = controls.walls[w] = new QCheckBox(parent);
        const char* const sizes[][2] = {
            {"TextAttr1Length", "3000"}, {"TextAttr1Width", "2500"}, {"TextAttr1Height", "2500"}};
        for (size_t b = 0; b < controls.sizes.size(); ++b)
            hostSizeBoxes_[sizes[b][0]] = controls.sizes[b] =
                new QLineEdit(QString::fromLatin1(sizes[b][1]), parent);
        controls.colourFloor = hostButtons_["ColourFloor"] = new QPushButton(parent);
        controls.colourWalls = hostButtons_["ColourWalls"] = new QPushButton(parent);
        controls.colourApertures = hostButtons_["ColourApertures"] = new QPushButton(parent);
        host_->onWorkSpaceRefresh = [this] { refreshesAt_.push_back(fake_.Log().size()); };
        room_ = std::make_unique<dovrelia::RoomLayout>(*host_, controls);
        host_->Hear(*room_);
        state_.lColourWalls = kWalls;
        state_.lColourFloor = kFloor;
        state_.lColourApertures = kApertures;
        state_.bModified = kFalse;
        ClearLog();
    }
    void ClearLog() {
        fake_.ClearLog();
        refreshesAt_.clear();
    }
    // The calls to the engine with, on the stand-in, a line kRefresh where the panel asked the
    // window to refresh the work space.
    QStringList Log() const {
        QStringList lines = fake_.Log();
        for (auto at = refreshesAt_.rbegin(); at != refreshesAt_.rend(); ++at)
            lines.insert(*at, kRefresh);
        return lines;
    }
    static constexpr const char* kRefresh = "WorkSpaceRefresh";

    // The fake's scene holds these objects.
    void Describe(std::vector<FakeObject> objects) {
        objects_ = std::move(objects);
        fake_.AnswerWith(
            QStringLiteral("Scene.SceneGetObjectsNb"),
            [this](const std::vector<Value>&) { return Value(int32_t(objects_.size())); });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"),
                         [this](const std::vector<Value>& a) {
                             const int32_t rank = std::get<int32_t>(a[1]);
                             return Value(rank >= 1 && rank <= int32_t(objects_.size())
                                              ? objects_[size_t(rank - 1)].id
                                              : int32_t(-1));
                         });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"),
                         [this](const std::vector<Value>& a) {
                             const int32_t id = std::get<int32_t>(a[1]);
                             const int32_t info = std::get<int32_t>(a[2]);
                             for (const FakeObject& o : objects_) {
                                 if (o.id != id) continue;
                                 const char* text = info == 32    ? o.type
                                                    : info == 3   ? o.section
                                                    : info == 175 ? o.family
                                                    : info == 5   ? o.name
                                                                  : "";
                                 return Value(QString::fromUtf8(text));
                             }
                             return Value(QString());
                         });
    }

    // The controls of the window, or those handed to the panel on the stand-in.
    QCheckBox* Box(const char* name) const {
        if (!window_) return hostBoxes_.at(name);
        return qobject_cast<QCheckBox*>(window_->Widget(QString::fromLatin1(name)));
    }
    QLineEdit* SizeBox(const char* name) const {
        if (!window_) return hostSizeBoxes_.at(name);
        return qobject_cast<QLineEdit*>(window_->Widget(QString::fromLatin1(name)));
    }
    QPushButton* Button(const char* name) const {
        if (!window_) return hostButtons_.at(name);
        return qobject_cast<QPushButton*>(window_->Widget(QString::fromLatin1(name)));
    }
    QString Install(const char* file) const { return state_.installFolder + "/" + file; }
    QString Export() const {
        return QStringLiteral(
                   "Scene.FileExportImage(7, \"%1/PLAN.BMP\", 653, 407, \"\", False, 75, 1)")
            .arg(state_.sessionImageFolder);
    }
    // The log's lines from the first that begins with `from` (included) to the next that begins
    // with `to` (excluded), or to the end.
    QStringList Between(const QString& from, const QString& to) const {
        QStringList lines;
        bool in = false;
        for (const QString& line : Log()) {
            if (in && !to.isEmpty() && line.startsWith(to)) break;
            if (!in && line.startsWith(from)) in = true;
            if (in) lines << line;
        }
        return lines;
    }
    // The texture writes of the log, in order.
    QStringList TextureWrites() const {
        QStringList writes;
        for (const QString& line : fake_.Calls(QStringLiteral("Scene.ObjectSetInfo")))
            writes << line;
        return writes;
    }
    static QString Set(int32_t id, const char* code, int slot) {
        return QStringLiteral("Scene.ObjectSetInfo(7, %1, \"%2\", %3)")
            .arg(id)
            .arg(QLatin1String(code))
            .arg(slot);
    }

    std::vector<FakeObject> objects_;
    dovreliatest::PromptLog prompts_;
    // The stand-in, its controls by the window's names, and the panel, which goes first.
    std::unique_ptr<dovreliatest::RecordingPanelHost> host_;
    std::map<std::string, QCheckBox*> hostBoxes_;
    std::map<std::string, QLineEdit*> hostSizeBoxes_;
    std::map<std::string, QPushButton*> hostButtons_;
    std::vector<qsizetype> refreshesAt_;
    std::unique_ptr<dovrelia::RoomLayout> room_;
};

// The settings a template load applies, in order, after the file's load: the date, the sizes,
// the dimensions, the layers, the cabinets generic with the model and front colour, the colours
// of each kind of object, then the framing and the view.
TEST_F(RoomLayoutTest, TickingTopThenLeftLoadsTheirTemplatesAndAppliesTheRoom) {
    OnHost();
    Describe({std::begin(kScene), std::end(kScene)});
    state_.strCabinetsCatalog = QStringLiteral("DEMO.CAT");
    state_.lModelRank = 2;
    state_.lFrontColourRank = 4;
    fake_.AnswerWith(
        QStringLiteral("Scene.GenericModifyFinishesConfig"),
        [](const std::vector<Value>&) { return Value(QStringLiteral("-1,10000;;2,4")); });
    SizeBox("TextAttr1Length")->setText(QStringLiteral("4100"));

    Box("CBTop")->setChecked(true);
    Box("CBLeft")->setChecked(true);

    for (const char* file : {"1000.SCN", "1001.SCN"}) {
        SCOPED_TRACE(file);
        const QString load = QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install(file));
        const QStringList lines = Between(load, QStringLiteral("Scene.FileLoad"));
        const QStringList expected = {
            load,
            QStringLiteral("Scene.SceneSetKeywordInfo(7, \"20080305\", \"@Base.CreationDate()\")"),
            QStringLiteral("Scene.SceneSetKeywordInfo(7, \"4100\", \"@Scene.Width()\")"),
            QStringLiteral("Scene.SceneSetKeywordInfo(7, \"2500\", \"@Scene.Depth()\")"),
            QStringLiteral("Scene.SceneSetKeywordInfo(7, \"2500\", \"@Scene.Height()\")"),
            // The room as the scene holds it, for the floor (the fake holds none: no floor fit).
            QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Width()\")"),
            QStringLiteral("Scene.SceneGetKeywordInfo(7, \"@Scene.Depth()\")"),
            QStringLiteral("Scene.SceneSetInfo(7, \"1\", 0)"),
            QStringLiteral("Scene.SceneSetInfo(7, \"1\", 1)"),
            QStringLiteral("Scene.LayersSetLoad(7, \"%1\", \"Normal\")").arg(Install("DOV.LAY")),
            QStringLiteral("Scene.SceneInsertGeneric(7, 1, \"DEMO.CAT\")"),
            QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \"\", 1, 2, -1)"),
            QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \"2,4,\", 2, 4, -1)"),
        };
        ASSERT_GE(lines.size(), expected.size()) << lines.join('\n').toStdString();
        EXPECT_EQ(lines.mid(0, expected.size()), expected) << lines.join('\n').toStdString();
        // Per object: the door and window slots 1 and 2 in the apertures' colour, the wall slot
        // 2 only, the floor slots 1 and 2, the cabinet nothing; then the view.
        QStringList writes;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("Scene.ObjectSetInfo"))) writes << line;
        EXPECT_EQ(writes, (QStringList{Set(101, "000255000", 163), Set(101, "000255000", 164),
                                       Set(102, "001002003", 164), Set(103, "255128000", 163),
                                       Set(103, "255128000", 164), Set(104, "000255000", 163),
                                       Set(104, "000255000", 164)}));
        EXPECT_EQ(lines.filter(kRefresh), QStringList{kRefresh});
        ASSERT_FALSE(writes.isEmpty());
        // The room framed once it has its sizes and its dimensions, right before the view, by
        // the engine's room zoom alone, which takes in the chains.
        const qsizetype framed = lines.indexOf(QStringLiteral("Scene.ZoomInitial(7)"));
        EXPECT_GT(framed, lines.indexOf(writes.last()));
        EXPECT_EQ(lines.indexOf(kRefresh), framed + 1);
        EXPECT_TRUE(lines.filter(QStringLiteral("Scene.ZoomFromPoint")).isEmpty());
    }
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")).size(), 2);
    // An empty scene asks nothing; the template makes the scene one to save.
    EXPECT_TRUE(prompts_.Lines().isEmpty()) << prompts_.Lines().join('\n').toStdString();
    EXPECT_EQ(state_.bModified, kTrue);
    EXPECT_EQ(state_.bSkipCBTop, kFalse);
    EXPECT_EQ(state_.bSkipCBLeft, kFalse);
}

// Each box gives its digit of the name, clearing a box too; the window's own entry loads the
// boxes' template as they stand.
TEST_F(RoomLayoutTest, EachBoxGivesItsDigit) {
    OnHost();
    struct Case {
        const char* box;
        bool value;
        const char* file;
    } cases[] = {{"CBRight", true, "0100.SCN"},  {"CBBottom", true, "0110.SCN"},
                 {"CBLeft", true, "0111.SCN"},   {"CBTop", true, "1111.SCN"},
                 {"CBRight", false, "1011.SCN"}, {"CBTop", false, "0011.SCN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ClearLog();
        Box(c.box)->setChecked(c.value);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")),
                  QStringList{QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install(c.file))});
    }
    ClearLog();
    room_->UpdateSceneLayout();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")),
              QStringList{QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install("0011.SCN"))});
}

// A template file that the installation holds in another letter case is found; an engine
// answer without finishes gives an empty front colour list.
TEST_F(RoomLayoutTest, TemplateFoundWithoutRegardToCaseAndAnswerWithoutFinishes) {
    WriteInstallFile("1000.scn", "template");
    OnHost();
    Box("CBTop")->setChecked(true);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")),
              QStringList{QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install("1000.scn"))});
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.GenericModifyFinishesConfig")).value(1),
              QStringLiteral("Scene.GenericModifyFinishesConfig(7, 1, \",\", 2, 0, -1)"));
}

// With an estimate line in the scene the click asks first, in the words of the first message's
// translation: No puts the box back without a template or a second question, and the next
// click asks again; Yes loads the template.
TEST_F(RoomLayoutTest, ASceneWithAnArticleAsksBeforeItIsReplaced) {
    OnHost();
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"), [](const std::vector<Value>& a) {
        return Value(QStringLiteral("<") + std::get<QString>(a[1]) + QStringLiteral(">"));
    });
    fake_.AnswerWith(QStringLiteral("Scene.HeadingGetParentsNb"),
                     [](const std::vector<Value>&) { return Value(int32_t(1)); });
    const QString question = QStringLiteral(
        "Message(\"<Cette opération supprimera tous les objets de la scène. Confirmez-vous ?>\", "
        "\"Dovrelia\", YesNo, None)");

    prompts_.QueueAnswer(Answer::No);
    Box("CBTop")->setChecked(true);
    EXPECT_FALSE(Box("CBTop")->isChecked());
    EXPECT_EQ(state_.bSkipCBTop, kFalse) << "the return's click took the flag";
    EXPECT_EQ(prompts_.Lines(), QStringList{question});
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileLoad")).isEmpty());
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.HeadingGetParentsNb(7, 0, 1)")).size() == 1);

    // Unticking a ticked box that the user then keeps.
    Box("CBRight")->blockSignals(true);
    Box("CBRight")->setChecked(true);
    Box("CBRight")->blockSignals(false);
    prompts_.QueueAnswer(Answer::No);
    Box("CBRight")->setChecked(false);
    EXPECT_TRUE(Box("CBRight")->isChecked());
    EXPECT_EQ(state_.bSkipCBRight, kFalse);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileLoad")).isEmpty());

    prompts_.QueueAnswer(Answer::Yes);
    Box("CBTop")->setChecked(true);
    EXPECT_EQ(prompts_.Lines(), (QStringList{question, question, question}));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")),
              QStringList{QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install("1100.SCN"))});
    EXPECT_TRUE(Box("CBTop")->isChecked());
    EXPECT_EQ(prompts_.UnusedAnswers(), 0);
}

// A box the program changes with its flag set only clears the flag; a change that leaves the
// value as it was raises nothing, so the flag set for it waits for the next change.
TEST_F(RoomLayoutTest, ASkipFlagTakesOneClick) {
    OnHost();
    state_.bSkipCBLeft = kTrue;
    Box("CBLeft")->setChecked(true);
    EXPECT_EQ(state_.bSkipCBLeft, kFalse);
    EXPECT_TRUE(Box("CBLeft")->isChecked());
    EXPECT_TRUE(Log().isEmpty()) << Log().join('\n').toStdString();

    state_.bSkipCBBottom = kTrue;
    Box("CBBottom")->setChecked(false); // as it was: no click
    EXPECT_EQ(state_.bSkipCBBottom, kTrue);
    Box("CBBottom")->setChecked(true);
    EXPECT_EQ(state_.bSkipCBBottom, kFalse);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.FileLoad")).isEmpty());

    // The user's next click is handled.
    Box("CBBottom")->setChecked(false);
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")),
              QStringList{QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install("0001.SCN"))});
}

// A size box writes its text under its French keyword at every keystroke, each time with the
// framing and one view: typing 4200 writes 4, 42, 420 and 4200. Enter or leaving the box adds
// nothing; a text the program fills in writes nothing.
// What the designer types is only text until the edit is over: the keys of 4200 draw no room of
// 4, 42 or 420 with the units scattered across it. Enter, or the focus leaving the box, writes
// the size once, frames the room and shows it.
TEST_F(RoomLayoutTest, ASizeBoxWritesItsTextWhenTheEditIsOver) {
    struct Case {
        const char* box;
        const char* keyword;
        bool enter; // Enter, else the focus leaves the box
    } cases[] = {{"TextAttr1Length", "@Scène.Largeur()", true},
                 {"TextAttr1Width", "@Scène.Profondeur()", false},
                 {"TextAttr1Height", "@Scène.Hauteur()", true}};
    OnHost();
    auto written = [this] {
        QStringList lines;
        for (const QString& line : Log())
            for (const char* call : {"Scene.SceneSetKeywordInfo", "Scene.ZoomInitial",
                                     "Scene.ZoomFromPoint", kRefresh})
                if (line.startsWith(QLatin1String(call))) lines << line;
        return lines;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QLineEdit* box = SizeBox(c.box);
        box->clear();
        ClearLog();
        QTest::keyClicks(box, QStringLiteral("4200"));
        EXPECT_TRUE(written().isEmpty()) << Log().join('\n').toStdString();
        if (c.enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            emit box->editingFinished();
        const QStringList once = {
            QStringLiteral("Scene.SceneSetKeywordInfo(7, \"4200\", \"%1\")")
                .arg(QString::fromUtf8(c.keyword)),
            QStringLiteral("Scene.ZoomInitial(7)"), kRefresh};
        EXPECT_EQ(written(), once) << Log().join('\n').toStdString();
        // The edit ended once more (Enter, then the focus gone): the same size writes nothing.
        ClearLog();
        emit box->editingFinished();
        EXPECT_TRUE(written().isEmpty()) << Log().join('\n').toStdString();

        // A text the program fills in writes nothing, not even when the edit ends.
        ClearLog();
        state_.bRoomTextsFilling = kTrue;
        box->setText(QStringLiteral("3300"));
        state_.bRoomTextsFilling = kFalse;
        emit box->editingFinished();
        EXPECT_TRUE(Log().isEmpty()) << Log().join('\n').toStdString();

        // Back to the text written before the fill: it is new again.
        box->setText(QStringLiteral("4200"));
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneSetKeywordInfo")).isEmpty());
        emit box->editingFinished();
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.SceneSetKeywordInfo")).size(), 1);
    }
}

// Confirming a design text unchanged writes nothing; a box that holds no size (emptied, a
// sign alone, zero) leaves the room as it was until it holds one again.
TEST_F(RoomLayoutTest, UnchangedTextsAndTextsThatAreNoSizeWriteNothing) {
    OnHost();
    QLineEdit* box = SizeBox("TextAttr1Width");
    emit box->editingFinished();
    emit box->returnPressed();
    EXPECT_TRUE(Log().isEmpty()) << Log().join('\n').toStdString();
    for (const char* text : {"", "-", "0", "x"}) {
        box->setText(QString::fromLatin1(text));
        emit box->editingFinished();
        EXPECT_TRUE(Log().isEmpty()) << text << "\n" << Log().join('\n').toStdString();
    }
    box->setText(QStringLiteral("2"));
    emit box->editingFinished();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.SceneSetKeywordInfo")),
              QStringList{QString::fromUtf8(
                  "Scene.SceneSetKeywordInfo(7, \"2\", \"@Scène.Profondeur()\")")});
}

// Each colour command gives its own objects the colour chosen, starting the dialog from the
// current colour; a cancelled dialog writes the current colour again. The view is exported
// again, so that the new colour shows at once, and the scene counts as changed.
TEST_F(RoomLayoutTest, ColourCommandsRecolourTheirOwnObjects) {
    struct Case {
        const char* button;
        int32_t dovrelia::DesktopState::*colour;
        int32_t before;
        QStringList (*writes)(const char* code);
    } cases[] = {
        {"ColourWalls", &dovrelia::DesktopState::lColourWalls, kWalls,
         [](const char* code) { return QStringList{Set(102, code, 164)}; }},
        {"ColourFloor", &dovrelia::DesktopState::lColourFloor, kFloor,
         [](const char* code) {
             return QStringList{Set(103, code, 163), Set(103, code, 164)};
         }},
        {"ColourApertures", &dovrelia::DesktopState::lColourApertures, kApertures,
         [](const char* code) {
             return QStringList{Set(101, code, 163), Set(101, code, 164), Set(104, code, 163),
                                Set(104, code, 164)};
         }},
    };
    OnHost();
    Describe({std::begin(kScene), std::end(kScene)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ClearLog();
        state_.bModified = kFalse;
        prompts_.QueueColour(QColor(255, 0, 0));
        Button(c.button)->click();
        EXPECT_EQ(state_.*c.colour, kRed);
        EXPECT_EQ(TextureWrites(), c.writes("255000000"));
        EXPECT_EQ(Log().filter(kRefresh), QStringList{kRefresh});
        EXPECT_EQ(state_.bModified, kTrue);
        ASSERT_FALSE(prompts_.Requests().empty());
        EXPECT_EQ(prompts_.Requests().back().initialColour,
                  QColor(c.before & 0xFF, (c.before >> 8) & 0xFF, (c.before >> 16) & 0xFF));

        ClearLog();
        prompts_.QueueColour(std::nullopt);
        Button(c.button)->click();
        EXPECT_EQ(state_.*c.colour, kRed);
        EXPECT_EQ(prompts_.Requests().back().initialColour, QColor(255, 0, 0));
        EXPECT_EQ(TextureWrites(), c.writes("255000000"));
    }
}

// An object whose type is no number gets a message naming it, its rank and the count, and the
// command goes on with the next objects.
TEST_F(RoomLayoutTest, ApertureColourReportsAnObjectWithoutANumericType) {
    OnHost();
    Describe({{201, "1", "", "", "Porte"},
              {202, "7", "", "", "Mur"},
              {203, "x", "", "", "Bizarre"},
              {204, "", "", "", "Vide"},
              {205, "2", "", "", "Fenêtre"}});
    prompts_.QueueColour(QColor(0, 0, 255));
    prompts_.QueueAnswer(Answer::Ok);
    prompts_.QueueAnswer(Answer::Ok);
    Button("ColourApertures")->click();
    QStringList messages;
    for (const auto& r : prompts_.Requests())
        if (r.kind == dovreliatest::PromptRequest::Kind::Message) messages << r.text;
    EXPECT_EQ(
        messages,
        (QStringList{QStringLiteral("Objet : Bizarre de type : -x-, rank : 3 (Nb objets : 5)"),
                     QStringLiteral("Objet : Vide de type : --, rank : 4 (Nb objets : 5)")}));
    EXPECT_EQ(prompts_.Requests().back().buttons, dovrelia::Buttons::Ok);
    EXPECT_EQ(prompts_.Requests().back().icon, dovrelia::Icon::None);
    EXPECT_EQ(TextureWrites(),
              (QStringList{Set(201, "000000255", 163), Set(201, "000000255", 164),
                           Set(205, "000000255", 163), Set(205, "000000255", 164)}));
}

// An empty scene: the commands ask for the colour and write nothing.
TEST_F(RoomLayoutTest, ColourCommandsOnAnEmptyScene) {
    OnHost();
    for (const char* button : {"ColourWalls", "ColourFloor", "ColourApertures"}) {
        prompts_.QueueColour(QColor(1, 2, 3));
        Button(button)->click();
    }
    EXPECT_TRUE(TextureWrites().isEmpty());
    EXPECT_EQ(state_.lColourWalls, 197121);
    EXPECT_EQ(state_.lColourFloor, 197121);
    EXPECT_EQ(state_.lColourApertures, 197121);
}

// The window hands its own room controls to the panel: a wall box's click loads its template
// with the sizes the window's design shows and exports the view again at the work space's
// size, its own entry loads the boxes' template as they stand, a size box writes its size and
// a colour button recolours.
TEST_F(RoomLayoutTest, TheWindowsRoomControlsWorkThePanel) {
    Open();
    Describe({std::begin(kScene), std::end(kScene)});
    Box("CBTop")->setChecked(true);
    const QString load = QStringLiteral("Scene.FileLoad(7, \"%1\")").arg(Install("1000.SCN"));
    const QStringList lines = Between(load, QStringLiteral("Scene.FileLoad"));
    for (const char* size : {"Scene.SceneSetKeywordInfo(7, \"3000\", \"@Scene.Width()\")",
                             "Scene.SceneSetKeywordInfo(7, \"2500\", \"@Scene.Depth()\")",
                             "Scene.SceneSetKeywordInfo(7, \"2500\", \"@Scene.Height()\")"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(size))) << size << "\n"
                                                               << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Scene.FileExportImage")), QStringList{Export()});
    EXPECT_EQ(lines.indexOf(Export()), lines.indexOf(QStringLiteral("Scene.ZoomInitial(7)")) + 1);

    ClearLog();
    window_->Room().UpdateSceneLayout();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileLoad")), QStringList{load});

    ClearLog();
    SizeBox("TextAttr1Width")->setText(QStringLiteral("2"));
    emit SizeBox("TextAttr1Width")->editingFinished();
    EXPECT_EQ(fake_.Log().filter(QStringLiteral("Scene.SceneSetKeywordInfo")),
              QStringList{QString::fromUtf8(
                  "Scene.SceneSetKeywordInfo(7, \"2\", \"@Scène.Profondeur()\")")});
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportImage")), QStringList{Export()});

    ClearLog();
    prompts_.QueueColour(QColor(255, 0, 0));
    Button("ColourWalls")->click();
    EXPECT_EQ(TextureWrites(), QStringList{Set(102, "255000000", 164)});
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportImage")), QStringList{Export()});
}

// The room with no window: what a wall click does, the template's load with the room's
// settings, the sizes typed and the colours, on the scene of kScene.
class RoomLayoutPresenterTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        platform::SetFakeClock(1204718400000);
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectsNb"), [](const std::vector<Value>&) {
            return Value(int32_t(std::size(kScene)));
        });
        fake_.AnswerWith(QStringLiteral("Scene.SceneGetObjectId"), [](const std::vector<Value>& a) {
            return Value(kScene[size_t(std::get<int32_t>(a[1]) - 1)].id);
        });
        fake_.AnswerWith(QStringLiteral("Scene.ObjectGetInfo"),
                         [this](const std::vector<Value>& a) {
                             const int32_t id = std::get<int32_t>(a[1]);
                             const int32_t info = std::get<int32_t>(a[2]);
                             for (const FakeObject& o : kScene) {
                                 if (o.id != id) continue;
                                 if (info == 32 && id == untyped_)
                                     return Value(QStringLiteral("x"));
                                 const char* text = info == 32    ? o.type
                                                    : info == 3   ? o.section
                                                    : info == 175 ? o.family
                                                    : info == 5   ? o.name
                                                                  : "";
                                 return Value(QString::fromUtf8(text));
                             }
                             return Value(QString());
                         });
        state_.lColourWalls = kWalls;
        state_.lColourFloor = kFloor;
        state_.lColourApertures = kApertures;
        state_.bModified = kFalse;
        // The work space of the window's design.
        state_.iWorkSpaceWidth = 653;
        state_.iWorkSpaceHeight = 407;
        fake_.ClearLog();
    }
    void TearDown() override {
        FormFixture::TearDown();
        platform::ClearFakeClock();
    }
    static QString Set(int32_t id, const char* code, int slot) {
        return QStringLiteral("Scene.ObjectSetInfo(7, %1, \"%2\", %3)")
            .arg(id)
            .arg(QLatin1String(code))
            .arg(slot);
    }
    // An object whose type the engine gives as no number.
    int32_t untyped_ = 0;
};

// A click the program raised only clears its flag; a scene with articles asks first, an empty
// one loads at once. Keeping the scene sets the flag of the box's going back.
TEST_F(RoomLayoutPresenterTest, WhatAWallClickDoes) {
    int32_t* const flags[] = {&state_.bSkipCBTop, &state_.bSkipCBRight, &state_.bSkipCBBottom,
                              &state_.bSkipCBLeft};
    for (int wall = 0; wall < 4; ++wall) {
        SCOPED_TRACE(wall);
        *flags[wall] = kTrue;
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::ActOnWallClick(state_, wall), dovrelia::WallClickAction::kNone);
        EXPECT_EQ(*flags[wall], kFalse);
        EXPECT_TRUE(fake_.Log().isEmpty());
        EXPECT_EQ(dovrelia::ActOnWallClick(state_, wall), dovrelia::WallClickAction::kLoad);
        EXPECT_EQ(fake_.Log(), QStringList{"Scene.HeadingGetParentsNb(7, 0, 1)"});
        dovrelia::KeepRoomWall(state_, wall);
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(*flags[other], other == wall ? kTrue : kFalse) << other;
        *flags[wall] = kFalse;
    }
    fake_.Answer(QStringLiteral("Scene.HeadingGetParentsNb"), Value(int32_t(2)));
    EXPECT_EQ(dovrelia::ActOnWallClick(state_, 1), dovrelia::WallClickAction::kConfirm);
    EXPECT_EQ(dovrelia::RoomReplaceQuestion(state_),
              QString::fromUtf8("Cette opération supprimera tous les objets de la scène. "
                                "Confirmez-vous ?"));
}

// The template of the walls loaded from the installation folder, the room's settings applied
// in order, the scene marked modified; the view is left to the caller.
TEST_F(RoomLayoutPresenterTest, ATemplateLoadAppliesTheRoom) {
    state_.strCabinetsCatalog = QStringLiteral("DEMO");
    state_.lModelRank = 2;
    state_.lFrontColourRank = 4;
    fake_.Answer(QStringLiteral("Scene.GenericModifyFinishesConfig"),
                 QStringLiteral("-1,10000;;2,0"));
    dovrelia::LoadRoomTemplate(state_, {false, true, false, true}, {"4100", "2600", "2500"},
                               QStringLiteral("/lay/DOV.LAY"));
    const QString folder = state_.installFolder;
    const QStringList head = {
        QStringLiteral("Scene.FileLoad(7, \"%1/0101.SCN\")").arg(folder),
        R"x(Scene.SceneSetKeywordInfo(7, "20080305", "@Base.CreationDate()"))x",
        R"x(Scene.SceneSetKeywordInfo(7, "4100", "@Scene.Width()"))x",
        R"x(Scene.SceneSetKeywordInfo(7, "2600", "@Scene.Depth()"))x",
        R"x(Scene.SceneSetKeywordInfo(7, "2500", "@Scene.Height()"))x",
        R"x(Scene.SceneGetKeywordInfo(7, "@Scene.Width()"))x",
        R"x(Scene.SceneGetKeywordInfo(7, "@Scene.Depth()"))x",
        R"(Scene.SceneSetInfo(7, "1", 0))",
        R"(Scene.SceneSetInfo(7, "1", 1))",
        R"(Scene.LayersSetLoad(7, "/lay/DOV.LAY", "Normal"))",
        R"(Scene.SceneInsertGeneric(7, 1, "DEMO"))",
        R"(Scene.GenericModifyFinishesConfig(7, 1, "", 1, 2, -1))",
        R"(Scene.GenericModifyFinishesConfig(7, 1, "2,0,", 2, 4, -1))",
    };
    ASSERT_GE(fake_.Log().size(), head.size());
    EXPECT_EQ(fake_.Log().mid(0, head.size()), head);
    EXPECT_EQ(fake_.Calls("Scene.ObjectSetInfo"),
              (QStringList{Set(101, "000255000", 163), Set(101, "000255000", 164),
                           Set(102, "001002003", 164), Set(103, "255128000", 163),
                           Set(103, "255128000", 164), Set(104, "000255000", 163),
                           Set(104, "000255000", 164)}));
    // Framed last, on the room as its sizes and dimensions leave it.
    EXPECT_EQ(fake_.Log().last(), QStringLiteral("Scene.ZoomInitial(7)"));
    EXPECT_TRUE(fake_.Calls("Scene.ZoomFromPoint").isEmpty());
    EXPECT_TRUE(fake_.Calls("Scene.FileExportImage").isEmpty());
    EXPECT_EQ(state_.bModified, kTrue);
}

// The floor takes the room's inside when the scene gives both sizes as positive numbers.
TEST_F(RoomLayoutPresenterTest, TheFloorFitsARoomOfKnownSize) {
    fake_.AnswerWith(QStringLiteral("Scene.SceneGetKeywordInfo"), [](const std::vector<Value>& a) {
        return Value(std::get<QString>(a[1]) == "@Scene.Width()" ? QStringLiteral("4100")
                                                                 : QStringLiteral("2601"));
    });
    QString last = QStringLiteral("3000");
    EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 1, QStringLiteral("2601"), last));
    EXPECT_EQ(fake_.Calls("Scene.ObjectSetInfo"),
              (QStringList{R"(Scene.ObjectSetInfo(7, 103, "4100", 12))",
                           R"(Scene.ObjectSetInfo(7, 103, "2601", 13))",
                           R"(Scene.ObjectSetInfo(7, 103, "-2050", 21))",
                           R"(Scene.ObjectSetInfo(7, 103, "-1300", 22))"}));
}

// A size box's text is written under its French keyword, then the floor and the framing, when
// it is a positive number new to the box; else nothing is written and nothing refreshed.
TEST_F(RoomLayoutPresenterTest, SizeTextsWrittenOnlyWhenNew) {
    struct Case {
        int size;
        const char *text, *last;
        bool filling, written;
        const char* keyword;
    } const cases[] = {
        {0, "4200", "4100", false, true, "@Scène.Largeur()"},
        {1, "42", "", false, true, "@Scène.Profondeur()"},
        {2, "2400", "2500", false, true, "@Scène.Hauteur()"},
        {0, "4100", "4100", false, false, ""},
        {0, "", "4100", false, false, ""},
        {0, "-", "4100", false, false, ""},
        {0, "0", "4100", false, false, ""},
        {0, "-5", "4100", false, false, ""},
        {0, "42a", "4100", false, false, ""},
        {0, "4200", "4100", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + "|" + c.last);
        state_.bRoomTextsFilling = c.filling ? kTrue : kFalse;
        fake_.ClearLog();
        QString last = QString::fromLatin1(c.last);
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(dovrelia::WriteRoomSize(state_, c.size, text, last), c.written);
        EXPECT_EQ(last, c.written ? text : QString::fromLatin1(c.last));
        if (!c.written) {
            EXPECT_TRUE(fake_.Log().isEmpty());
            continue;
        }
        ExpectInOrder({QStringLiteral("Scene.SceneSetKeywordInfo(7, \"%1\", \"%2\")")
                           .arg(text, QString::fromUtf8(c.keyword)),
                       R"x(Scene.SceneGetKeywordInfo(7, "@Scene.Width()"))x",
                       "Scene.ZoomInitial(7)"});
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.ZoomFromPoint")).isEmpty());
    }
}

// A chosen colour becomes the colour number, a cancelled or invalid one keeps it; the scene is
// modified either way. The dialog starts from the colour number.
TEST_F(RoomLayoutPresenterTest, ChosenColoursAndCancels) {
    int32_t colour = kWalls;
    dovrelia::TakeChosenColour(state_, colour, std::nullopt);
    EXPECT_EQ(colour, kWalls);
    EXPECT_EQ(state_.bModified, kTrue);
    dovrelia::TakeChosenColour(state_, colour, QColor());
    EXPECT_EQ(colour, kWalls);
    dovrelia::TakeChosenColour(state_, colour, QColor(255, 128, 0));
    EXPECT_EQ(colour, kFloor);
    EXPECT_EQ(dovrelia::ColourAsQColor(kApertures), QColor(0, 255, 0));
    EXPECT_TRUE(fake_.Log().isEmpty());
}

// Each colour goes to its own objects: the floor by family or section, the walls' second slot,
// the doors' and windows' two slots; an object whose type is no number is reported and kept.
TEST_F(RoomLayoutPresenterTest, ColoursGoToTheirOwnObjects) {
    dovrelia::PaintRoomFloor(state_);
    EXPECT_EQ(fake_.Calls("Scene.ObjectSetInfo"),
              (QStringList{Set(103, "255128000", 163), Set(103, "255128000", 164)}));
    fake_.ClearLog();
    dovrelia::PaintRoomWalls(state_);
    EXPECT_EQ(fake_.Calls("Scene.ObjectSetInfo"), QStringList{Set(102, "001002003", 164)});

    fake_.ClearLog();
    untyped_ = 104;
    QStringList reports;
    dovrelia::PaintRoomApertures(state_, [&](const QString& message) { reports << message; });
    EXPECT_EQ(fake_.Calls("Scene.ObjectSetInfo"),
              (QStringList{Set(101, "000255000", 163), Set(101, "000255000", 164)}));
    EXPECT_EQ(reports, QStringList{QString::fromUtf8(
                           "Objet : Fenêtre de type : -x-, rank : 4 (Nb objets : 5)")});
    EXPECT_TRUE(fake_.Calls("Scene.FileExportImage").isEmpty());
}

// Each keystroke's size goes to the room of before the edit: the scene kept when the edit began
// is loaded back before the size is written, as long as the scene is still the one the previous
// keystroke left. Here the fake's scene is the trail of sizes written to it, as an engine whose
// every resize leaves its mark would keep them.
TEST_F(RoomLayoutPresenterTest, EachKeystrokeSizesTheRoomOfBeforeTheEdit) {
    QString scene = QStringLiteral("room 3000");
    bool failLoad = false;
    // Each save carries its own time in the header's third field, as the engine's files do.
    int32_t saveTime = 1000;
    fake_.AnswerWith(QStringLiteral("Scene.FileSave"), [&](const std::vector<Value>& a) {
        QFile file(std::get<QString>(a[1]));
        QByteArray bytes("SCNhdr..");
        const int32_t time = saveTime++;
        bytes.append(reinterpret_cast<const char*>(&time), sizeof time);
        bytes.append(scene.toUtf8());
        return Value(file.open(QIODevice::WriteOnly) && file.write(bytes) >= 0);
    });
    fake_.AnswerWith(QStringLiteral("Scene.FileLoad"), [&](const std::vector<Value>& a) {
        QFile file(std::get<QString>(a[1]));
        // A load that fails leaves the engine's scene empty.
        const bool ok = !failLoad && file.open(QIODevice::ReadOnly);
        scene = ok ? QString::fromUtf8(file.readAll().mid(12)) : QString();
        failLoad = false;
        return Value(ok);
    });
    fake_.AnswerWith(QStringLiteral("Scene.SceneSetKeywordInfo"), [&](const std::vector<Value>& a) {
        scene += QLatin1Char('|') + std::get<QString>(a[1]);
        return Value(true);
    });
    dovrelia::RoomSizeEdit edit;
    QString last = QStringLiteral("3000");
    auto type = [&](const QString& text) {
        EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 0, text, last, &edit)) << text.toStdString();
        dovrelia::KeepRoomLeft(state_, edit);
    };
    for (const char* text : {"3", "36", "360", "3600"})
        type(QString::fromLatin1(text));
    EXPECT_EQ(scene, QStringLiteral("room 3000|3600"));
    // Emptied and typed again within the same edit: still from the room of before.
    EXPECT_FALSE(dovrelia::WriteRoomSize(state_, 0, QString(), last, &edit));
    type(QStringLiteral("4"));
    EXPECT_EQ(scene, QStringLiteral("room 3000|4"));

    // Something else changed the scene between two keystrokes: it is kept, and the edit begins
    // again from it.
    scene += QStringLiteral("|moved");
    type(QStringLiteral("42"));
    type(QStringLiteral("420"));
    EXPECT_EQ(scene, QStringLiteral("room 3000|4|moved|420"));

    // A room of before that no longer loads: the scene of a moment ago comes back instead of an
    // empty one, and the edit begins from it.
    failLoad = true;
    type(QStringLiteral("4200"));
    EXPECT_EQ(scene, QStringLiteral("room 3000|4|moved|420|4200"));

    // Another box begins its own edit, from the room as it stands; leaving a box ends its edit
    // and takes its files away.
    EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 1, QStringLiteral("3"), last, &edit));
    dovrelia::KeepRoomLeft(state_, edit);
    EXPECT_TRUE(dovrelia::WriteRoomSize(state_, 1, QStringLiteral("32"), last, &edit));
    EXPECT_EQ(scene, QStringLiteral("room 3000|4|moved|420|4200|32"));
    dovrelia::EndRoomSizeEdit(state_, edit);
    EXPECT_TRUE(QDir(state_.sessionImageFolder).entryList(QDir::Files).isEmpty())
        << QDir(state_.sessionImageFolder).entryList(QDir::Files).join(' ').toStdString();
    type(QStringLiteral("33"));
    type(QStringLiteral("330"));
    EXPECT_EQ(scene, QStringLiteral("room 3000|4|moved|420|4200|32|330"));

    // Without the session's image folder nothing is kept: each size goes to the room as it is.
    dovrelia::EndRoomSizeEdit(state_, edit);
    state_.sessionImageFolder.clear();
    type(QStringLiteral("5"));
    type(QStringLiteral("50"));
    EXPECT_EQ(scene, QStringLiteral("room 3000|4|moved|420|4200|32|330|5|50"));
}

} // namespace
