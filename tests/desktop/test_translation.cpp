// The form translation over a small form holding one control of each kind: which texts go
// to the dictionary, in which order, recorded as keys only in the key language; the
// appearance; the dictionary saved to the per-user folder; and the code texts.
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/form.h"
#include "desktop/shell/translation.h"
#include "tests/desktop/support/fake_orvantis.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

using dovrelia::DesktopState;
using dovreliatest::FakeOrvantis;

namespace {

// The tests build this form, run TranslateForm over it and compare the call log of a fake
// Orvantis, and the controls themselves, with what is expected. The order of the AddControl calls
// here is the order in which the log must show the texts. The fixture points a DesktopState at the
// fake and at two temporary folders, and Insert, Lookup and SaveLine spell the expected calls as
// the log writes them. Language, settings file and fake answers must be set before TranslateForm
// runs.
class SampleForm : public dovrelia::Form {
  public:
    // The last argument of AddControl is the kind that the expected InsertLine calls carry, such
    // as "Menu" or "CommandButton". Adding, moving or renaming a control here changes the list
    // expected by the form order test.
    explicit SampleForm(DesktopState& state) : Form(state) {
        open = AddControl(new QAction(QStringLiteral("&Ouvrir..."), this),
                          QStringLiteral("mnuFileOpen"), QStringLiteral("Menu"));
        label = AddControl(new QLabel(QStringLiteral("Objet : "), this), QStringLiteral("Message2"),
                           QStringLiteral("Label"));
        label->setToolTip(QStringLiteral("Bulle d'étiquette"));
        emptyLabel =
            AddControl(new QLabel(this), QStringLiteral("LabEmpty"), QStringLiteral("Label"));
        start = AddControl(new QPushButton(QStringLiteral("Commencer"), this),
                           QStringLiteral("StartButtonStandard"), QStringLiteral("CommandButton"));
        start->setToolTip(QStringLiteral("Démarrer la conception"));
        blank = AddControl(new QPushButton(this), QStringLiteral("StartButtonGraphical"),
                           QStringLiteral("CommandButton"));
        check = AddControl(new QCheckBox(QStringLiteral("Afficher"), this),
                           QStringLiteral("Check1"), QStringLiteral("CheckBox"));
        option = AddControl(new QRadioButton(QStringLiteral("Plan"), this),
                            QStringLiteral("Option1"), QStringLiteral("OptionButton"));
        option->setToolTip(QStringLiteral("Vue de dessus"));
        tabs = AddControl(new QTabWidget(this), QStringLiteral("TabStrip1"),
                          QStringLiteral("TabStrip"));
        // The pages are created without a parent because addTab hands them to the tab widget,
        // which then owns them.
        tabs->addTab(new QWidget, QStringLiteral("Meubles"));
        tabs->setTabToolTip(0, QStringLiteral("Catalogue meubles"));
        // This tab has no tool tip, unlike the first one. Its empty tool tip is still recorded and
        // looked up, where a button would skip it.
        tabs->addTab(new QWidget, QStringLiteral("Electro"));
        toolbar =
            AddControl(new QToolBar(this), QStringLiteral("Toolbar1"), QStringLiteral("Toolbar"));
        // The tool tip must be set explicitly, since a QAction without one reports its text
        // instead, here "save". The action texts themselves do not appear in the expected calls.
        toolbar->addAction(QStringLiteral("save"))->setToolTip(QStringLiteral("Enregistrer"));
        // The separator is an action too: it takes index 1 in actions(), which puts "print" at
        // index 2, yet it adds no call to the log.
        toolbar->addSeparator();
        toolbar->addAction(QStringLiteral("print"))->setToolTip(QStringLiteral("Imprimer"));
        list = AddControl(new QTreeWidget(this), QStringLiteral("Articles"),
                          QStringLiteral("ListView"));
        list->setHeaderLabels({QStringLiteral("Article"), QStringLiteral("Prix")});
        group = AddControl(new QGroupBox(QStringLiteral("Dimensions"), this),
                           QStringLiteral("Frame1"), QStringLiteral("Frame"));
        // The content "600" is a value and not a caption, so it must neither reach the dictionary
        // nor change.
        edit = AddControl(new QLineEdit(QStringLiteral("600"), this), QStringLiteral("Width"),
                          QStringLiteral("TextBox"));
        edit->setToolTip(QStringLiteral("Largeur"));
        // This control shares the kind "Frame" with the group box but is a plain QFrame, which has
        // no title to translate. It starts out raised so that the appearance test can tell an
        // untouched frame from the plain and sunken ones.
        frame = AddControl(new QFrame(this), QStringLiteral("Messages"), QStringLiteral("Frame"));
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Raised);
    }

    // The form is the Qt parent of all these objects and deletes them with itself, so the pointers
    // hold only while the form lives.
    QAction* open;
    QLabel* label;
    QLabel* emptyLabel;
    QPushButton* start;
    QPushButton* blank;
    QCheckBox* check;
    QRadioButton* option;
    QTabWidget* tabs;
    QToolBar* toolbar;
    QTreeWidget* list;
    QGroupBox* group;
    QLineEdit* edit;
    QFrame* frame;
};

// Gives each test a fresh fake, a fresh state and two empty folders, one for the installation and
// one for the user. The tests change state_ and the fake's answers freely, as nothing is carried
// over to the next test.
class TranslationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(install_.isValid());
        ASSERT_TRUE(user_.isValid());
        QString error;
        ASSERT_TRUE(fake_.CreateObjects(&error));
        // Drops whatever creating the objects may have logged, so that the log starts with the
        // calls of the test.
        fake_.ClearLog();
        state_.orvantis = &fake_;
        state_.installFolder = install_.path();
        state_.userFolder = user_.path();
        // This session number returns as the first argument of every expected Dico call.
        state_.lSessionId = 7;
    }
    // Replaces DOV.INI in the installation folder, so a loop can write one version after another.
    // The ASSERT leaves just this helper when the file cannot be opened; the calling test goes on
    // with its failure recorded.
    void WriteIni(const QByteArray& bytes) {
        QFile f(QDir(install_.path()).filePath(QStringLiteral("DOV.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The fake's dictionary: the English text of a key, the key itself when it has none.
    void AnswerInEnglish(std::map<QString, QString> english) {
        // The answer function takes its own copy of the map, because it is called long after this
        // function has returned. Argument 0 is the session and argument 1 the key, as in the text
        // built by Lookup.
        fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                         [english](const std::vector<dovrelia::Value>& args) -> dovrelia::Value {
                             const QString key = std::get<QString>(args.at(1));
                             auto it = english.find(key);
                             return it == english.end() ? key : it->second;
                         });
    }
    // The dictionary is saved to the user folder, not to the installation folder that holds
    // DOV.INI.
    QString SaveLine() const {
        return QStringLiteral("Dico.FileSave(7, \"%1\")")
            .arg(QDir(user_.path()).filePath(QStringLiteral("DOVDICO.LNG")));
    }

    QTemporaryDir install_;
    QTemporaryDir user_;
    // state_ keeps a plain pointer to fake_. Members are destroyed in reverse order, so fake_ must
    // stay declared before state_ to outlive it.
    FakeOrvantis fake_;
    DesktopState state_;
};

// Both values go into a single arg call, which fills the two places in one pass; a percent sign
// followed by a digit in the first value is then not taken for a place to fill.
QString Insert(const char* kind, const QString& text) {
    return QStringLiteral("Dico.InsertLine(7, \"%1\", \"%2\")").arg(QLatin1String(kind), text);
}

// The default language matches a state whose language the test has not changed; tests that set
// strLanguage pass theirs.
QString Lookup(const QString& text, const char* language = "FRA") {
    return QStringLiteral("Dico.GetStringFromKey(7, \"%1\", \"%2\")")
        .arg(text, QLatin1String(language));
}

TEST_F(TranslationTest, InTheKeyLanguageEachTextIsRecordedThenLookedUpInFormOrder) {
    // No language is set, so this test relies on the defaults of DesktopState: they must make the
    // two languages equal and the lookup language "FRA".
    SampleForm form(state_);
    dovrelia::TranslateForm(form);

    const QStringList expected = {
        // A menu item and labels: the caption, even an empty one; a label's tool tip stays.
        Insert("Menu", QStringLiteral("&Ouvrir...")),
        Lookup(QStringLiteral("&Ouvrir...")),
        Insert("Label", QStringLiteral("Objet : ")),
        Lookup(QStringLiteral("Objet : ")),
        Insert("Label", QString()),
        Lookup(QString()),
        // Other kinds: caption then tool tip, each when not empty (the blank button: nothing).
        Insert("CommandButton", QStringLiteral("Commencer")),
        Lookup(QStringLiteral("Commencer")),
        Insert("CommandButton", QStringLiteral("Démarrer la conception")),
        Lookup(QStringLiteral("Démarrer la conception")),
        Insert("CheckBox", QStringLiteral("Afficher")),
        Lookup(QStringLiteral("Afficher")),
        Insert("OptionButton", QStringLiteral("Plan")),
        Lookup(QStringLiteral("Plan")),
        Insert("OptionButton", QStringLiteral("Vue de dessus")),
        Lookup(QStringLiteral("Vue de dessus")),
        // Tabs: caption and tool tip both recorded before either is looked up.
        Insert("TabStrip", QStringLiteral("Meubles")),
        Insert("TabStrip", QStringLiteral("Catalogue meubles")),
        Lookup(QStringLiteral("Meubles")),
        Lookup(QStringLiteral("Catalogue meubles")),
        Insert("TabStrip", QStringLiteral("Electro")),
        Insert("TabStrip", QString()),
        Lookup(QStringLiteral("Electro")),
        Lookup(QString()),
        // A toolbar: its buttons' tool tips.
        Insert("Toolbar", QStringLiteral("Enregistrer")),
        Lookup(QStringLiteral("Enregistrer")),
        Insert("Toolbar", QStringLiteral("Imprimer")),
        Lookup(QStringLiteral("Imprimer")),
        // A list view: its column headers.
        Insert("ListView", QStringLiteral("Article")),
        Lookup(QStringLiteral("Article")),
        Insert("ListView", QStringLiteral("Prix")),
        Lookup(QStringLiteral("Prix")),
        Insert("Frame", QStringLiteral("Dimensions")),
        Lookup(QStringLiteral("Dimensions")),
        // A text box has no caption, only its tool tip; a bare frame has neither.
        Insert("TextBox", QStringLiteral("Largeur")),
        Lookup(QStringLiteral("Largeur")),
        SaveLine(),
    };
    // The whole log is compared, so an extra call, a missing one or two calls in the wrong order
    // all fail. That also proves what is left out: the label's tool tip, the texts of the toolbar
    // actions and the content of the text box.
    EXPECT_EQ(fake_.Log(), expected);

    // The fake translates nothing: every text stays French.
    EXPECT_EQ(form.start->text(), QStringLiteral("Commencer"));
    EXPECT_EQ(form.open->text(), QStringLiteral("&Ouvrir..."));
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("Meubles"));
    EXPECT_EQ(form.edit->text(), QStringLiteral("600"));
}

TEST_F(TranslationTest, KeysAreRecordedOnlyWhenTheLanguagesMatchExactly) {
    struct Case {
        const char* language;
        const char* keyLanguage;
        // The second row differs in letter case alone and must not record, so the comparison of
        // the languages has to stay case-sensitive.
        bool records;
    } cases[] = {{"FRA", "FRA", true}, {"FRA", "fra", false}, {"ENG", "FRA", false}};
    for (const Case& c : cases) {
        fake_.ClearLog();
        state_.strLanguage = QLatin1String(c.language);
        state_.strKeyLanguage = QLatin1String(c.keyLanguage);
        // A new form for each row gives TranslateForm the French texts again, whatever the row
        // before did to its controls.
        SampleForm form(state_);
        dovrelia::TranslateForm(form);
        EXPECT_EQ(!fake_.Calls(QStringLiteral("Dico.InsertLine")).isEmpty(), c.records)
            << c.language << "/" << c.keyLanguage;
        // Recording and looking up are independent: the lookup takes place in all three rows, in
        // the current language and not in the key language.
        EXPECT_EQ(fake_.IndexOf(Lookup(QStringLiteral("Commencer"), c.language)) >= 0, true)
            << c.language;
        // The dictionary is saved as the last step even when no key was recorded.
        EXPECT_EQ(fake_.Log().last(), SaveLine()) << c.language << "/" << c.keyLanguage;
    }
}

TEST_F(TranslationTest, EachTextShowsItsTranslation) {
    state_.strLanguage = QStringLiteral("ENG");
    // Some texts are left out on purpose, among them "Afficher", "Electro", "Enregistrer" and
    // "Article". The fake answers these with the key itself, so the checks below also cover
    // controls that keep their French text next to translated ones.
    AnswerInEnglish({
        {QStringLiteral("&Ouvrir..."), QStringLiteral("&Open...")},
        {QStringLiteral("Objet : "), QStringLiteral("Object: ")},
        {QStringLiteral("Commencer"), QStringLiteral("Start")},
        {QStringLiteral("Démarrer la conception"), QStringLiteral("Start designing")},
        {QStringLiteral("Meubles"), QStringLiteral("Cabinets")},
        {QStringLiteral("Catalogue meubles"), QStringLiteral("Cabinets catalogue")},
        {QStringLiteral("Imprimer"), QStringLiteral("Print")},
        {QStringLiteral("Prix"), QStringLiteral("Price")},
        {QStringLiteral("Dimensions"), QStringLiteral("Sizes")},
        {QStringLiteral("Largeur"), QStringLiteral("Width")},
    });
    SampleForm form(state_);
    dovrelia::TranslateForm(form);

    EXPECT_EQ(form.open->text(), QStringLiteral("&Open..."));
    EXPECT_EQ(form.label->text(), QStringLiteral("Object: "));
    // Labels have their caption translated but not their tool tip, so this one must come through
    // unchanged.
    EXPECT_EQ(form.label->toolTip(), QStringLiteral("Bulle d'étiquette"));
    EXPECT_EQ(form.emptyLabel->text(), QString());
    EXPECT_EQ(form.start->text(), QStringLiteral("Start"));
    EXPECT_EQ(form.start->toolTip(), QStringLiteral("Start designing"));
    EXPECT_EQ(form.blank->text(), QString());
    EXPECT_EQ(form.check->text(), QStringLiteral("Afficher")) << "no translation: French stays";
    EXPECT_EQ(form.tabs->tabText(0), QStringLiteral("Cabinets"));
    EXPECT_EQ(form.tabs->tabToolTip(0), QStringLiteral("Cabinets catalogue"));
    EXPECT_EQ(form.tabs->tabText(1), QStringLiteral("Electro"));
    const QList<QAction*> buttons = form.toolbar->actions();
    // Two buttons and the separator make three actions. The ASSERT stops the test before the
    // indexing below could go past the end of a shorter list.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("Enregistrer"));
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("Print"));
    EXPECT_EQ(form.list->headerItem()->text(0), QStringLiteral("Article"));
    EXPECT_EQ(form.list->headerItem()->text(1), QStringLiteral("Price"));
    EXPECT_EQ(form.group->title(), QStringLiteral("Sizes"));
    EXPECT_EQ(form.edit->toolTip(), QStringLiteral("Width"));
    EXPECT_EQ(form.edit->text(), QStringLiteral("600"));
    EXPECT_EQ(fake_.Log().last(), SaveLine());
}

// A missing setting counts as 0, while a value that is present but is neither 0 nor 1 leaves the
// controls as designed. So the empty file expects 0, but "abc", 2 and 70000 expect no property at
// all.
TEST_F(TranslationTest, AppearanceFollowsTheSettingExceptOnOptionButtons) {
    struct Case {
        QByteArray ini;
        std::optional<int> appearance; // nothing: left as designed
    } cases[] = {
        {QByteArray(), 0},
        {"[Application]\r\nAppearance=1\r\n", 1},
        {"[Application]\r\nAppearance=0\r\n", 0},
        {"[Application]\r\nAppearance=abc\r\n", std::nullopt},
        {"[Application]\r\nAppearance=2\r\n", std::nullopt},
        {"[Application]\r\nAppearance=70000\r\n", std::nullopt},
    };
    for (const Case& c : cases) {
        // The file has to be in place before TranslateForm runs, since the setting must take
        // effect on the form built just below.
        WriteIni(c.ini);
        SampleForm form(state_);
        dovrelia::TranslateForm(form);
        // QObject::property returns an invalid QVariant for a property that was never set, so an
        // empty QVariant stands for "left as designed" and one comparison serves all the rows.
        const QVariant expected = c.appearance ? QVariant(*c.appearance) : QVariant();
        // The casts give the list a single element type; without them the four different pointer
        // types would not form an initializer list.
        for (QObject* control :
             {static_cast<QObject*>(form.start), static_cast<QObject*>(form.list),
              static_cast<QObject*>(form.edit), static_cast<QObject*>(form.frame)})
            EXPECT_EQ(control->property("appearance"), expected)
                << c.ini.toStdString() << " " << control->objectName().toStdString();
        // The option button and the label must stay without the property in every row, including
        // those where the setting is valid.
        EXPECT_FALSE(form.option->property("appearance").isValid()) << c.ini.toStdString();
        EXPECT_FALSE(form.label->property("appearance").isValid()) << c.ini.toStdString();
        // A valid setting also changes the shadow of the bare frame: 0 makes it plain and 1
        // sunken. Otherwise it keeps the raised shadow given by the SampleForm constructor.
        const QFrame::Shadow shadow = !c.appearance        ? QFrame::Raised
                                      : *c.appearance == 0 ? QFrame::Plain
                                                           : QFrame::Sunken;
        EXPECT_EQ(form.frame->frameShadow(), shadow) << c.ini.toStdString();
        EXPECT_EQ(fake_.Log().last(), SaveLine());
    }
}

TEST_F(TranslationTest, WithoutTheDictionaryObjectNothingIsCalled) {
    // The state still points at the fake, but the objects behind it are gone. The log is cleared
    // after the release, so any line found in it later comes from the translation.
    fake_.ReleaseObjects();
    fake_.ClearLog();
    SampleForm form(state_);
    dovrelia::TranslateForm(form);
    // Even the closing FileSave must be left out here, although it ends every other run of
    // TranslateForm.
    EXPECT_TRUE(fake_.Log().isEmpty());
    EXPECT_EQ(form.start->text(), QStringLiteral("Commencer"));
    EXPECT_EQ(dovrelia::Translate(state_, QStringLiteral("Fermer")), QStringLiteral("Fermer"));
}

TEST_F(TranslationTest, CodeTextsAreLookedUpInTheCurrentLanguage) {
    state_.strLanguage = QStringLiteral("ENG");
    AnswerInEnglish({{QStringLiteral("Fermer"), QStringLiteral("Close")}});
    EXPECT_EQ(dovrelia::Translate(state_, QStringLiteral("Fermer")), QStringLiteral("Close"));
    EXPECT_EQ(dovrelia::Translate(state_, QStringLiteral("Ouvrir")), QStringLiteral("Ouvrir"));
    // The log holds the two lookups and nothing more: Translate neither records the key nor saves
    // the dictionary here.
    EXPECT_EQ(fake_.Log(), (QStringList{Lookup(QStringLiteral("Fermer"), "ENG"),
                                        Lookup(QStringLiteral("Ouvrir"), "ENG")}));

    // A failed call answers the empty text: the French text stays.
    FakeOrvantis silent;
    QString error;
    ASSERT_TRUE(silent.CreateObjects(&error));
    state_.orvantis = &silent;
    EXPECT_EQ(dovrelia::Translate(state_, QStringLiteral("Fermer")), QStringLiteral("Fermer"));
}

// The rows with mixed signs catch an unsigned comparison, in which -1 would become 4294967295 and
// exceed 1. The row with both limits catches a comparison by subtraction, whose result would not
// fit in 32 bits.
TEST(MinMaxLong, CompareAsSignedNumbers) {
    struct Case {
        int32_t a, b, min, max;
    } cases[] = {
        {1, 2, 1, 2},
        {2, 1, 1, 2},
        {-1, 1, -1, 1},
        {5, 5, 5, 5},
        {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
        {-500, -13000, -13000, -500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dovrelia::MinLong(c.a, c.b), c.min) << c.a << " " << c.b;
        EXPECT_EQ(dovrelia::MaxLong(c.a, c.b), c.max) << c.a << " " << c.b;
    }
}

} // namespace
