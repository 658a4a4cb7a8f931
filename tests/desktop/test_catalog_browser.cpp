// The catalogue browser on the recording fake: the passwords read with DOV.INI's codec, the
// names it refuses, the article lines, the tree made of the sections and blocks lists, the
// loader's reloads and failures, the block pictures, the block click and the two tabs.
#include "desktop/panels/catalog_browser.h"

#include "desktop/client/catalog_password.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/picture_box.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/desktop/support/prompt_log.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <random>

using dovrelia::CatalogBrowser;
using dovrelia::kFalse;
using dovrelia::kTrue;
using dovrelia::Value;

namespace {

using Args = std::vector<Value>;

// Common ground for the widget tests: real Qt widgets hang under one unshown column and a
// CatalogBrowser is built over them, while the engine is the recording fake. A test sets the
// answers with Catalogue(), drives the browser through its methods or by emitting the widgets'
// signals, then checks the tree through Nodes() and Key() and the engine calls through the fake's
// log.
class CatalogBrowserTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        // The base comes first, since the lines below already write to the state and the fake. The
        // three catalogue names differ so that the role a catalogue plays (constraints, cabinets,
        // appliances) can be told from the name in a recorded call.
        FormFixture::SetUp();
        state_.strConstraintsCatalog = QStringLiteral("PIECE");
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        state_.strAppliancesCatalog = QStringLiteral("DEMO2");
        // These sizes come back as the "32, 32" of the expected picture export calls, so changing
        // them means changing those strings too.
        state_.lCatalogImageWidth = 32;
        state_.lCatalogImageHeight = 32;
        // The column has no parent, so the fixture owns it. The other widgets are its children and
        // go with it in TearDown.
        column_ = new QWidget;
        tree_ = new QTreeWidget(column_);
        articles_ = new QListWidget(column_);
        preview_ = new dovrelia::PictureBox(column_);
        cabinetsTab_ = new dovrelia::ImageControl(column_);
        cabinetsText_ = new QLabel(QStringLiteral("Meubles"), column_);
        appliancesTab_ = new dovrelia::ImageControl(column_);
        appliancesText_ = new QLabel(QStringLiteral("Electro"), column_);
        browser_ =
            std::make_unique<CatalogBrowser>(state_, tree_, articles_, preview_, cabinetsTab_,
                                             cabinetsText_, appliancesTab_, appliancesText_);
        // Loads succeed unless a test says otherwise. A test that needs a refusal answers the same
        // call again with its own function, which takes the place of this one.
        fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const Args&) { return true; });
    }
    void TearDown() override {
        // The browser holds plain pointers to the widgets, so it goes before the column that owns
        // them. The base is torn down last, as the browser was built on its state.
        browser_.reset();
        delete column_;
        FormFixture::TearDown();
    }

    // The catalogue's sections, and each section's blocks list (by position) with the rank of
    // its first block.
    void Catalogue(const QString& sections, std::map<int, std::pair<QString, int>> blocks) {
        // Both arguments are captured by value in the answers below: the functions stay in the
        // fake long after this helper has returned. Calling the helper again in a test replaces
        // the whole catalogue, as when the finishes change.
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetSectionsList"),
                         [sections](const Args&) { return sections; });
        fake_.AnswerWith(QStringLiteral("Appli.CatalogGetValidBlocksList"),
                         [blocks](const Args& a) -> Value {
                             // The fifth argument is the section's position, counted from 1 with
                             // hidden sections included. A position without an entry answers an
                             // empty list here and rank 0 below, so a test lists only the sections
                             // it cares about.
                             auto it = blocks.find(std::get<int32_t>(a[4]));
                             return it == blocks.end() ? QString() : it->second.first;
                         });
        fake_.AnswerWith(QStringLiteral("Catalog.TableGetFirstLineRankFromClusterRank"),
                         [blocks](const Args& a) -> Value {
                             // Here the position is the third argument. The rank answered is that
                             // of the section's first block, and the later ones count up from it:
                             // with 10, the third block of the list is 12 and its node's key is
                             // "B12".
                             auto it = blocks.find(std::get<int32_t>(a[2]));
                             return it == blocks.end() ? 0 : it->second.second;
                         });
    }

    // "key text" of every node, children indented by two blanks.
    QStringList Nodes() const {
        QStringList lines;
        // Two levels are enough, as blocks are direct children of their section. Even a node
        // without text gives its key and a blank, so a separator reads "  B12 ".
        for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* s = tree_->topLevelItem(i);
            lines << Node(s);
            for (int j = 0; j < s->childCount(); ++j)
                lines << QStringLiteral("  ") + Node(s->child(j));
        }
        return lines;
    }
    static QString Node(QTreeWidgetItem* n) {
        return n->data(0, CatalogBrowser::kKeyRole).toString() + QLatin1Char(' ') + n->text(0);
    }
    QTreeWidgetItem* Key(const QString& key) const {
        // Walks the whole tree, collapsed sections included. A null answer is a result some tests
        // expect, for a block left out. The item belongs to the tree as it is now: look it up
        // again after a reload instead of keeping the pointer.
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            if ((*it)->data(0, CatalogBrowser::kKeyRole).toString() == key) return *it;
        return nullptr;
    }
    QString Images() const { return state_.sessionImageFolder; }

    // Records the messages shown and gives the queued answers, so a test that expects a message
    // queues its answer before the call that shows it.
    dovreliatest::PromptLog prompts_;
    QWidget* column_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QListWidget* articles_ = nullptr;
    dovrelia::PictureBox* preview_ = nullptr;
    dovrelia::ImageControl* cabinetsTab_ = nullptr;
    QLabel* cabinetsText_ = nullptr;
    dovrelia::ImageControl* appliancesTab_ = nullptr;
    QLabel* appliancesText_ = nullptr;
    // Built last in SetUp and reset first in TearDown, because it works on the widgets above.
    std::unique_ptr<CatalogBrowser> browser_;
};

TEST(CatalogBrowserLines, ArticleLinesAndPairCounts) {
    // The line has fixed columns: reference in 10, a blank, handing in 1, then three times a blank
    // and a size set right in 4. That is 10 + 1 + 1 + 3 * 5 = 27 characters. The reference stops
    // at "_" and is cut to ten, so "ABCDEFGHIJKL_X" gives "ABCDEFGHIJ" and "AB_CD" gives "AB".
    // Empty fields keep their width, which holds the columns in line.
    const struct {
        const char *ref, *handing, *w, *d, *h, *line;
    } lines[] = {
        {"ABCDEFGHIJKL_X", "G", "600", "560", "720", "ABCDEFGHIJ G  600  560  720"},
        {"AB", "", "600", "560", "720", "AB            600  560  720"},
        {"AB_CD", "D", "60", "560", "720", "AB         D   60  560  720"},
        {"ABC", "D", "1200", "5", "", "ABC        D 1200    5     "},
    };
    for (const auto& c : lines) {
        const QString line = dovrelia::ArticleLine(
            QString::fromUtf8(c.ref), QString::fromUtf8(c.handing), QString::fromUtf8(c.w),
            QString::fromUtf8(c.d), QString::fromUtf8(c.h));
        EXPECT_EQ(line, QString::fromUtf8(c.line)) << c.ref;
        // Checked apart from the text, so that a wrong expected string in the table is noticed as
        // well.
        EXPECT_EQ(line.size(), 27) << c.ref;
    }
    // The "|" halved, halves to even.
    const std::pair<const char*, int> pairs[] = {
        {"", 0}, {"a|", 0}, {"a|1|", 1}, {"a|1|b|", 2}, {"a|1|b|0|c|", 2}, {"a|1|b|0|c|1|d|", 4}};
    // Worked through: "a|1|b|" has three bars, 1.5, which goes up to 2, while "a|1|b|0|c|" has
    // five, 2.5, which goes down to 2. Seven bars give 3.5 and so 4. A list cut after a name may
    // therefore count a pair whose validity is absent, and readers have to cope with that.
    for (const auto& [list, n] : pairs)
        EXPECT_EQ(dovrelia::PairCount(QString::fromUtf8(list)), n) << list;
}

TEST(CatalogBrowserLines, PlainCatalogNames) {
    // The longest name here has 31 characters, and the same digits with one more are among the
    // refused. A single dot or an inner blank is accepted.
    for (const char* good : {"DEMO", "PIECE", "A.B", "x y", "1234567890123456789012345678901"})
        EXPECT_TRUE(dovrelia::IsPlainCatalogName(QString::fromUtf8(good))) << good;
    // Separators, a drive colon and ".." would let a name lead out of the catalogues' folder. ".."
    // is refused inside a name too, although "A.B" passes.
    for (const char* bad :
         {"", "..\\x", "a/b", "a\\b", "c:x", "..", "a..b", "12345678901234567890123456789012"})
        EXPECT_FALSE(dovrelia::IsPlainCatalogName(QString::fromUtf8(bad))) << bad;
}

TEST_F(CatalogBrowserTest, PasswordsReadTheCodecFromSettings) {
    using dovrelia::DecodeCatalogPassword;
    // Nothing stored and no setting: the built-in default password is used. It is the "JQW" seen
    // in the load calls of the other tests.
    EXPECT_EQ(DecodeCatalogPassword(state_, QString()), QStringLiteral("JQW"));
    // An entry that is present but empty counts as a setting. The result is then an empty
    // password, which is still a value and not the refusal checked further down.
    WriteInstallFile("DOV.INI", "[Passwords]\r\nDefault=\r\n");
    EXPECT_EQ(DecodeCatalogPassword(state_, QString()), QString());
    WriteInstallFile("DOV.INI", "[Passwords]\r\nKey=0123456789\r\n"
                                "Alphabet=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n");
    // This file has no Default entry, so an empty stored text gives the built-in default again. A
    // number that leads to no letter of the alphabet adds nothing and is no failure: "26.44" keeps
    // its Z alone, and "40" gives an empty password.
    const std::pair<const char*, const char*> cases[] = {
        {"1.4", "AB"}, {"26.43", "Z9"}, {"26.44", "Z"}, {"40", ""}, {"", "JQW"}};
    for (const auto& [stored, password] : cases)
        EXPECT_EQ(DecodeCatalogPassword(state_, QString::fromUtf8(stored)),
                  QString::fromUtf8(password))
            << stored;
    // Refused outright, with no value returned: text that is no number, zero, an empty part
    // between dots, a negative number, one beyond 32 bits and a list of eleven numbers. The caller
    // can thus tell "cannot be decoded" from "decodes to an empty password".
    for (const char* bad :
         {"DOV.INI read error", "0", "1..2", "-3", "99999999999", "1.1.1.1.1.1.1.1.1.1.1"})
        EXPECT_FALSE(DecodeCatalogPassword(state_, QString::fromUtf8(bad))) << bad;

    // Encoded with the same settings, every password comes back.
    dovrelia::PasswordCodec plain;
    // Must stay equal to the Key and Alphabet written to the settings file below: the test encodes
    // with this object, while the decoder reads the file.
    plain.key = "0123456789";
    plain.alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // A fixed seed makes each run try the same passwords, so a failure can be repeated.
    std::mt19937 random(86);
    // The emptied file sends the decoder back to its built-in codec, which has to be the one a
    // default-made PasswordCodec holds. The second round does the same with a codec read from the
    // file.
    for (const bool defaults : {true, false}) {
        if (defaults)
            WriteInstallFile("DOV.INI", "");
        else
            WriteInstallFile("DOV.INI", "[Passwords]\r\nKey=0123456789\r\n"
                                        "Alphabet=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\r\n");
        const dovrelia::PasswordCodec codec = defaults ? dovrelia::PasswordCodec{} : plain;
        for (int i = 0; i < 1000; ++i) {
            // Lengths run from 1 to 10, so the longest accepted list of numbers is reached as
            // well. The letters are drawn by an index from 0 to 35, which needs an alphabet of at
            // least 36 characters; the one written above has 26 + 10 = 36.
            std::string password(1 + random() % 10, ' ');
            for (char& c : password)
                c = codec.alphabet[random() % 36];
            const auto stored = dovrelia::EncodeStoredPassword(password, codec);
            // Stops the test here, since the next line reads the optional's value.
            ASSERT_TRUE(stored) << password;
            ASSERT_EQ(DecodeCatalogPassword(state_, QString::fromStdString(*stored)),
                      QString::fromStdString(password));
        }
    }
}

TEST_F(CatalogBrowserTest, PasswordsOrNamesThatCannotOpenShowTheFailureOnce) {
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 10}}});
    // A good catalogue is loaded first, so that there is one to go on with. Without it the checks
    // on the tree's name after a failure would have nothing to compare with.
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    ASSERT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO"));
    const QString failure = QStringLiteral("Chargement du catalogue %1 impossible");
    struct Case {
        QString name, stored;
    };
    // The first six fail on the stored password under a plain name, the last three on the name
    // with nothing stored. Both kinds must end the same way: one message and no engine call.
    const Case cases[] = {
        {QStringLiteral("X"), QStringLiteral("DOV.INI read error")},
        {QStringLiteral("X"), QStringLiteral("0")},
        {QStringLiteral("X"), QStringLiteral("1..2")},
        {QStringLiteral("X"), QStringLiteral("-3")},
        {QStringLiteral("X"), QStringLiteral("99999999999")},
        {QStringLiteral("X"), QStringLiteral("1.2.3.4.5.6.7.8.9.10.11")},
        {QStringLiteral("..\\x"), QString()},
        {QStringLiteral("a/b"), QString()},
        {QStringLiteral("c:x"), QString()},
    };
    for (const Case& c : cases) {
        fake_.ClearLog();
        // The prompt log is not emptied between cases, so the count is taken before each one and
        // must grow by exactly one.
        const int before = int(prompts_.Requests().size());
        prompts_.QueueAnswer(dovrelia::Answer::Ok);
        // Set on purpose, to see that a failed load clears it as well. A flag left on would make
        // the next request for the cabinets load again and show the message once more.
        state_.bTreeOutdated = kTrue;
        browser_->LoadTree(c.name, c.stored, false);
        // The refusal comes before the engine: the name or the password never reaches FileLoad.
        EXPECT_TRUE(fake_.Calls(QStringLiteral("Catalog.FileLoad")).isEmpty())
            << c.name.toStdString();
        ASSERT_EQ(int(prompts_.Requests().size()), before + 1) << c.stored.toStdString();
        EXPECT_EQ(prompts_.Requests().back().text, failure.arg(c.name));
        EXPECT_EQ(prompts_.Requests().back().buttons, dovrelia::Buttons::Ok);
        // Nothing is shown, the program goes on with the catalogue it had.
        EXPECT_EQ(tree_->topLevelItemCount(), 0);
        // The tree is empty but visible again, so a load that ends early must not leave it hidden.
        EXPECT_FALSE(tree_->isHidden());
        EXPECT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO"));
        EXPECT_EQ(state_.bTreeOutdated, kFalse);
    }
}

TEST_F(CatalogBrowserTest, AFailedLoadLeavesAnEmptyTreeAndTheCatalogueItHad) {
    // Only "X.cat" is refused. The engine is given the name with its extension, so the comparison
    // needs it too.
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const Args& a) {
        return std::get<QString>(a[1]) != QLatin1String("X.cat");
    });
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 10}}});
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    // A leftover line from the earlier catalogue, there to be removed by the failed load.
    articles_->addItem(QStringLiteral("line"));
    prompts_.QueueAnswer(dovrelia::Answer::Ok);
    fake_.ClearLog();
    browser_->LoadTree(QStringLiteral("X"), QString(), false);
    // The prefix matches each call on that object, so this also shows that no table or dictionary
    // is read after a refused load.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.")),
              QStringList{QStringLiteral("Catalog.FileLoad(7, \"X.cat\", \"JQW\")")});
    EXPECT_EQ(prompts_.Lines(),
              QStringList{QStringLiteral("Message(\"Chargement du catalogue X impossible\", "
                                         "\"Dovrelia\", Ok, None)")});
    EXPECT_EQ(tree_->topLevelItemCount(), 0);
    EXPECT_FALSE(tree_->isHidden());
    EXPECT_EQ(articles_->count(), 0);
    EXPECT_FALSE(preview_->isEnabled());
    EXPECT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO"));
    // The catalogue the tree names is answered from the empty tree.
    EXPECT_FALSE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    EXPECT_EQ(prompts_.Requests().size(), 1u);
}

TEST_F(CatalogBrowserTest, TreeOfSectionsAndBlocks) {
    // Section positions are 1 Bas, 2 @X, 3 Y*, 4 "Z ", 5 nameless and 6 Hauts; 2 to 4 are hidden.
    // The blocks of section 1 count from rank 10: a nameless one (10), A (11), two nameless (12
    // and 13), B invalid (14), C* hidden (15) and D (16). The last list ends inside a pair, so b
    // has no validity and is left out.
    Catalogue(QStringLiteral("Bas|@X|Y*|Z ||Hauts|"),
              {{1, {QStringLiteral("|1|A|1||1||1|B|0|C*|1|D|1|"), 10}},
               {5, {QStringLiteral("E|1|"), 30}},
               {6, {QStringLiteral("a|1|b|"), 40}}});
    // Only "Bas" has a translation; another name comes back as it was asked, which shows as
    // "Hauts" in the tree.
    fake_.AnswerWith(QStringLiteral("Catalog.DicoGetStringFromKey"), [](const Args& a) -> Value {
        const QString key = std::get<QString>(a[1]);
        return key == QLatin1String("Bas") ? QStringLiteral("Meubles bas") : key;
    });
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO2"), QString(), false));
    // The nameless block at 10 comes before a named one and gives nothing, and the run 12 and 13
    // gives a single node keyed by its first rank. Left out blocks still use up their rank, hence
    // D at 16. The nameless section 5 stays, with its block.
    EXPECT_EQ(Nodes(), (QStringList{"S1 Meubles bas", "  B11 A", "  B12 ", "  B16 D", "S5 ",
                                    "  B30 E", "S6 Hauts", "  B40 a"}));
    for (const char* section : {"S1", "S5", "S6"})
        EXPECT_TRUE(Key(section)->font(0).bold());
    EXPECT_FALSE(Key("B11")->font(0).bold());
    // Pictures: sections 3 and 4, blocks 5 and 6, separators none.
    EXPECT_EQ(Key("S1")->data(0, CatalogBrowser::kPictureRole).toInt(), 3);
    EXPECT_EQ(Key("B11")->data(0, CatalogBrowser::kPictureRole).toInt(), 5);
    EXPECT_EQ(Key("B11")->data(0, CatalogBrowser::kSelectedPictureRole).toInt(), 6);
    EXPECT_EQ(Key("B12")->data(0, CatalogBrowser::kPictureRole).toInt(), 0);
    EXPECT_EQ(Key("S5")->data(0, CatalogBrowser::kPictureRole).toInt(), 0);
    // Before block pictures are loaded there are six generic images, so a number above 6 means a
    // picture of the block's own. Other tests rely on this limit.
    EXPECT_EQ(browser_->Images().size(), 6u);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Catalog.DicoGetStringFromKey"))
                    .contains(QStringLiteral("Catalog.DicoGetStringFromKey(7, \"Bas\", \"FRA\")")));
    // Hidden sections are never asked for their blocks; the appliances have no finish filter.
    EXPECT_EQ(
        fake_.Calls(QStringLiteral("Appli.CatalogGetValidBlocksList")),
        (QStringList{
            "Appli.CatalogGetValidBlocksList(7, \"DEMO2.cat\", \"\", \"\", 1, False, \"@n|@v|\")",
            "Appli.CatalogGetValidBlocksList(7, \"DEMO2.cat\", \"\", \"\", 5, False, \"@n|@v|\")",
            "Appli.CatalogGetValidBlocksList(7, \"DEMO2.cat\", \"\", \"\", 6, False, "
            "\"@n|@v|\")"}));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.GenericGetFinishesConfig")).isEmpty());
    // The first node becomes the current one, but with the last argument false its section stays
    // closed. Tests that pass true find it expanded.
    EXPECT_EQ(tree_->currentItem(), Key("S1"));
    EXPECT_FALSE(Key("S1")->isExpanded());
    EXPECT_EQ(state_.strTreeCatalog, QStringLiteral("DEMO2"));
}

TEST_F(CatalogBrowserTest, FreeOpeningOfTheConstraintsOnlyWithTheSetting) {
    Catalogue(QStringLiteral("Ouvertures|Autres|"), {{1, {QStringLiteral("Passage|1|Porte|1|"), 1}},
                                                     {2, {QStringLiteral("Passage|1|"), 3}}});
    for (const int32_t aew : {kFalse, kTrue}) {
        state_.bAEW = aew;
        // Forgetting the tree's catalogue forces the second load: PIECE would otherwise be
        // answered from the tree already shown, and the changed setting would have no effect.
        state_.strTreeCatalog.clear();
        ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("PIECE"), QString(), true));
        // Passage is the first block of both sections. At rank 1 it follows the setting, at rank 3
        // in the second section it is kept either way, so the position decides and not the name.
        EXPECT_EQ(Key("B1") != nullptr, aew == kTrue);
        EXPECT_NE(Key("B2"), nullptr);
        EXPECT_NE(Key("B3"), nullptr); // only the first block of the first section
        EXPECT_TRUE(tree_->topLevelItem(0)->isExpanded());
    }
    // Another catalogue keeps its first block.
    state_.bAEW = kFalse;
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO2"), QString(), false));
    EXPECT_NE(Key("B1"), nullptr);
}

TEST_F(CatalogBrowserTest, CabinetsFilterBlocksByTheFurnitureFinishes) {
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 10}}});
    // "1;2;;5;6" is cut at the double semicolon into "1;2" and "5;6". "1;2;5" has none, so both
    // lists go out empty instead of one being half filled.
    const std::pair<const char*, const char*> configs[] = {{"1;2;;5;6", "\"1;2\", \"5;6\""},
                                                           {"1;2;5", "\"\", \"\""}};
    for (const auto& [config, lists] : configs) {
        fake_.Answer(QStringLiteral("Scene.GenericGetFinishesConfig"), QString::fromUtf8(config));
        fake_.ClearLog();
        state_.strTreeCatalog.clear();
        ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
        EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.CatalogGetValidBlocksList")),
                  QStringList{QStringLiteral("Appli.CatalogGetValidBlocksList(7, \"DEMO.cat\", %1, "
                                             "1, False, \"@n|@v|\")")
                                  .arg(QString::fromUtf8(lists))});
        // The block is there in both rounds: the browser only passes the lists on, and choosing
        // the valid blocks is left to the engine.
        EXPECT_NE(Key("B10"), nullptr);
    }
}

TEST_F(CatalogBrowserTest, TabsLoadOnceAndTheAppliancesBecomeTheSessionCatalogueAgain) {
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 10}}});
    // The tab is clicked by emitting its signal, so the browser's own connection is what is
    // tested. No tree has been loaded before, so this first click does the loading.
    emit cabinetsTab_->clicked();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")),
              QStringList{QStringLiteral("Catalog.FileLoad(7, \"DEMO.cat\", \"JQW\")")});
    EXPECT_EQ(state_.bCabinetsCatalog, kTrue);
    // A second click leaves the articles and the preview.
    articles_->addItem(QStringLiteral("line"));
    preview_->SetPicture(QImage(4, 4, QImage::Format_RGB32));
    emit cabinetsTab_->clicked();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")).size(), 1);
    EXPECT_EQ(articles_->count(), 1);
    EXPECT_FALSE(preview_->Picture().isNull());

    fake_.ClearLog();
    emit appliancesTab_->clicked();
    // The second click differs from the cabinets' one: the file is loaded again, so that the
    // engine's current catalogue is the appliances, but the sections are asked for only once
    // because the tree is already the right one.
    emit appliancesTab_->clicked();
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")),
              (QStringList{"Catalog.FileLoad(7, \"DEMO2.cat\", \"JQW\")",
                           "Catalog.FileLoad(7, \"DEMO2.cat\", \"JQW\")"}));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Appli.CatalogGetSectionsList")).size(), 1);
    EXPECT_EQ(state_.bCabinetsCatalog, kFalse);
    EXPECT_EQ(state_.bCabinetsTabShown, kFalse);
    EXPECT_EQ(articles_->count(), 0);
    // The bold text marks the tab shown and must move with it; both labels are checked in each
    // direction, since setting one without resetting the other would leave two tabs marked.
    EXPECT_TRUE(appliancesText_->font().bold());
    EXPECT_FALSE(cabinetsText_->font().bold());
    emit cabinetsTab_->clicked();
    EXPECT_EQ(state_.bCabinetsTabShown, kTrue);
    EXPECT_TRUE(cabinetsText_->font().bold());
    EXPECT_FALSE(appliancesText_->font().bold());
}

TEST_F(CatalogBrowserTest, AnOutdatedTreeReloadsTheCabinetsOnce) {
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 10}}});
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    state_.bTreeOutdated = kTrue;
    // The return value says whether the tree was made again. The flag is cleared by that load, so
    // the same request right after gives false. With the first load that makes two FileLoad calls
    // and not three.
    EXPECT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    EXPECT_EQ(state_.bTreeOutdated, kFalse);
    EXPECT_FALSE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")).size(), 2);
    // Outdated matters only for the cabinets.
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO2"), QString(), false));
    // The flag follows the furniture finishes, which filter the cabinets only, so a shown
    // appliances tree stays good whatever it says.
    state_.bTreeOutdated = kTrue;
    EXPECT_FALSE(browser_->LoadCatalogTree(QStringLiteral("DEMO2"), QString(), false));
}

// A catalogue shown again (the placing step entered again after the room step, the furniture
// finishes changed) comes back with the sections the user had opened and the node chosen;
// one shown for the first time, or whose chosen node is gone, as the load makes it.
TEST_F(CatalogBrowserTest, ACatalogueShownAgainKeepsItsOpenSectionsAndChosenNode) {
    // With first ranks 10, 20 and 30, the second block of section 2 is B21. That is the node
    // chosen below and later made invalid.
    Catalogue(QStringLiteral("Bas|Hauts|Colonnes|"),
              {{1, {QStringLiteral("A|1|B|1|"), 10}},
               {2, {QStringLiteral("C|1|D|1|"), 20}},
               {3, {QStringLiteral("E|1|"), 30}}});
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    EXPECT_EQ(tree_->currentItem(), Key("S1"));
    // S1 is left closed while the two others are opened, so the state to be restored differs from
    // what a first load gives in either mode.
    Key("S2")->setExpanded(true);
    Key("S3")->setExpanded(true);
    tree_->setCurrentItem(Key("B21"));

    // The room step's constraints, then the cabinets again.
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("PIECE"), QString(), true));
    EXPECT_TRUE(tree_->topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree_->currentItem(), Key("S1"));
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    // S1 must come back closed although the first section of the catalogue shown in between was
    // open: the open sections are remembered for each catalogue, and both have a node keyed "S1".
    EXPECT_FALSE(Key("S1")->isExpanded());
    EXPECT_TRUE(Key("S2")->isExpanded());
    EXPECT_TRUE(Key("S3")->isExpanded());
    EXPECT_EQ(tree_->currentItem(), Key("B21"));

    // Made again for other finishes, where the chosen block is no longer valid: the sections
    // stay open and the first node is the current one.
    Catalogue(QStringLiteral("Bas|Hauts|Colonnes|"),
              {{1, {QStringLiteral("A|1|B|1|"), 10}},
               {2, {QStringLiteral("C|1|D|0|"), 20}},
               {3, {QStringLiteral("E|1|"), 30}}});
    // Closed just before the reload of the same catalogue. What is restored has to be the tree's
    // state at that moment and not what was kept at an earlier change of catalogue.
    Key("S3")->setExpanded(false);
    // Without the flag the request would be answered from the tree, and the new blocks list would
    // never be read.
    state_.bTreeOutdated = kTrue;
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    // The chosen node cannot be found again, so the choice falls back to S1, but the open sections
    // are restored on their own and do not depend on it.
    EXPECT_EQ(Key("B21"), nullptr);
    EXPECT_TRUE(Key("S2")->isExpanded());
    EXPECT_FALSE(Key("S3")->isExpanded());
    EXPECT_EQ(tree_->currentItem(), Key("S1"));

    // The constraints came back as the user left them too: their first section open.
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("PIECE"), QString(), true));
    EXPECT_TRUE(tree_->topLevelItem(0)->isExpanded());
}

TEST_F(CatalogBrowserTest, BlockPicturesAtOnceForTheFirstSectionAndOnASectionClick) {
    state_.bCatalogsImagesPerBlock = kTrue;
    // The second section starts at rank 3: P1 is 3, a separator is 4 and P2 is 5. The separator
    // matters for the export calls expected below.
    Catalogue(QStringLiteral("Ouvertures|Portes|"), {{1, {QStringLiteral("Passage|1|Porte|1|"), 1}},
                                                     {2, {QStringLiteral("P1|1||1|P2|1|"), 3}}});
    // The engine writes "<rank>.JPG" in the folder of the file it is given, each catalogue's
    // blocks in a folder of their own; block 5 also has its open look.
    const QString blocks = Images() + QStringLiteral("/Blocs/PIECE");
    // Stands for the engine's side: only the folder of the file argument counts, the file written
    // being named after the rank in the third argument.
    fake_.AnswerWith(QStringLiteral("Scene.FileExportCatalogBlockImages"), [](const Args& a) {
        return QImage(32, 32, QImage::Format_RGB32)
            .save(QFileInfo(std::get<QString>(a[6])).dir().filePath(std::get<QString>(a[2]) +
                                                                     QStringLiteral(".JPG")));
    });
    // The folder is made here because the file for the open look is saved before the browser has
    // had a reason to use it.
    ASSERT_TRUE(QDir().mkpath(blocks));
    QImage(32, 32, QImage::Format_RGB32).save(blocks + QStringLiteral("/5_O.JPG"));
    // Keeps block 1 of the constraints in the tree, since the checks below need its node.
    state_.bAEW = kTrue;
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("PIECE"), QString(), true));
    // The folder is filled in last, so that a "%" and digit in its path cannot be taken for a
    // place still to fill.
    const QString exportLine = QStringLiteral("Scene.FileExportCatalogBlockImages(7, \"PIECE\", "
                                              "\"%1\", 2, 0, 4, \"%2/toto.JPG\", 32, 32, "
                                              "\"\", False, 75, 2)");
    // Loading with the first section open exports that section's blocks straight away, with no
    // change to the drawing settings. The click below does make that change around its exports.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogBlockImages")),
              (QStringList{exportLine.arg(1).arg(blocks), exportLine.arg(2).arg(blocks)}));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.SceneSetInfo")).isEmpty());
    // New pictures are numbered on from the six generic ones: block 1 gets 7 and block 2 gets 8.
    // Section 2 has not been clicked, so its blocks still show 5.
    EXPECT_EQ(Key("B1")->data(0, CatalogBrowser::kPictureRole).toInt(), 7);
    EXPECT_EQ(Key("B2")->data(0, CatalogBrowser::kSelectedPictureRole).toInt(), 8);
    EXPECT_EQ(Key("B3")->data(0, CatalogBrowser::kPictureRole).toInt(), 5);

    fake_.ClearLog();
    tree_->itemClicked(Key("S2"), 0);
    // The order counts: the lighter drawing is set before the first export and taken back after
    // the last. Rank 4 is exported too, though its node is only a separator.
    QStringList expected = {"Scene.SceneSetInfo(7, \"2\", 10)", "Scene.SceneSetInfo(7, \"0\", 16)"};
    for (int rank : {3, 4, 5})
        expected << exportLine.arg(rank).arg(blocks);
    expected << "Scene.SceneSetInfo(7, \"3\", 10)"
             << "Scene.SceneSetInfo(7, \"1\", 16)";
    EXPECT_EQ(fake_.Log(), expected);
    // Numbering goes on from 8: 9 is block 3, 10 falls to rank 4, 11 is block 5 and 12 its open
    // look from "5_O.JPG". Block 3 has no such file, so its selected picture is the ordinary one.
    EXPECT_EQ(Key("B3")->data(0, CatalogBrowser::kPictureRole).toInt(), 9);
    EXPECT_EQ(Key("B3")->data(0, CatalogBrowser::kSelectedPictureRole).toInt(), 9);
    EXPECT_EQ(Key("B5")->data(0, CatalogBrowser::kPictureRole).toInt(), 11);
    EXPECT_EQ(Key("B5")->data(0, CatalogBrowser::kSelectedPictureRole).toInt(), 12);
    // Entry 10 is picture 11, that of block 5, as the numbers start at 1.
    EXPECT_FALSE(browser_->Images()[10].isNull());
    EXPECT_FALSE(preview_->isEnabled());

    fake_.ClearLog();
    // Neither section asks the engine again: S2 got its pictures from the click before and S1 from
    // the load.
    tree_->itemClicked(Key("S2"), 0);
    tree_->itemClicked(Key("S1"), 0);
    EXPECT_TRUE(fake_.Log().isEmpty());
}

// The engine names a block's picture after its rank alone, so that the other catalogue's blocks
// of the same ranks overwrite it: a section that comes back open when the designer returns to
// its tab is given its blocks' pictures anew, from its own catalogue, never the generic picture
// nor the files the other catalogue left.
TEST_F(CatalogBrowserTest, ASectionOpenAgainShowsItsOwnBlocksPictures) {
    state_.bCatalogsImagesPerBlock = kTrue;
    Catalogue(QStringLiteral("Bas|Hauts|"),
              {{1, {QStringLiteral("A|1|B|1|"), 1}}, {2, {QStringLiteral("C|1|"), 3}}});
    // Reads the number from the node as it is now, so it can be used across reloads. The key has
    // to be in the tree.
    auto picture = [this](const char* key) {
        return Key(key)->data(0, CatalogBrowser::kPictureRole).toInt();
    };
    // Gives the export calls expected for these ranks. The catalogue's name stands both as the
    // argument and as the folder, which is what keeps equal ranks of two catalogues apart.
    auto exported = [this](const char* catalog, std::initializer_list<int> ranks) {
        QStringList lines;
        for (int rank : ranks)
            lines << QStringLiteral("Scene.FileExportCatalogBlockImages(7, \"%1\", \"%2\", 2, 0, 4, "
                                    "\"%3/Blocs/%1/toto.JPG\", 32, 32, \"\", False, 75, 2)")
                         .arg(QLatin1String(catalog))
                         .arg(rank)
                         .arg(Images());
        return lines;
    };
    // First round: S1 is opened in both catalogues, so each has an open section to restore. The
    // click only loads the pictures; the expanding is done separately, since an emitted signal
    // does not open the node.
    for (const char* catalog : {"DEMO", "DEMO2"}) {
        ASSERT_TRUE(browser_->LoadCatalogTree(QString::fromLatin1(catalog), QString(), false));
        tree_->itemClicked(Key("S1"), 0);
        Key("S1")->setExpanded(true);
    }
    // The tree holds DEMO2 after the first round, so each of these three requests changes the
    // catalogue and really loads.
    for (const char* catalog : {"DEMO", "DEMO2", "DEMO"}) {
        SCOPED_TRACE(catalog);
        fake_.ClearLog();
        ASSERT_TRUE(browser_->LoadCatalogTree(QString::fromLatin1(catalog), QString(), false));
        ASSERT_TRUE(Key("S1")->isExpanded());
        // No click is made in this round: the exports come from the load itself, because the
        // section is restored open. Both blocks are drawn again although files of the same names
        // exist from the first round.
        EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogBlockImages")),
                  exported(catalog, {1, 2}));
        for (const char* block : {"B1", "B2"}) {
            EXPECT_GT(picture(block), 6) << block;
            EXPECT_FALSE(browser_->Images()[size_t(picture(block) - 1)].isNull()) << block;
        }
        // The closed section keeps the generic picture until it is clicked.
        EXPECT_EQ(picture("B3"), 5);
    }
}

// The session's picture folder is shared: the estimate writes each entry's picture there named
// after the object's id ("13.JPG" for an oven of id 13), as the engine names a block's picture
// after its rank. A block shows its own catalogue's picture, freshly drawn, or the generic one
// when the engine drew nothing: never an estimate entry's picture nor the other catalogue's.
TEST_F(CatalogBrowserTest, ABlockPictureIsNeverAnotherCataloguesOrAnEstimateEntrys) {
    state_.bCatalogsImagesPerBlock = kTrue;
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|B|1|"), 1}}});
    // Each catalogue draws its blocks in its own colour ("<rank>.JPG" in the folder of the file
    // given); "DEMO" draws nothing once asked to fail. A number answered is the engine's own
    // answer: the fake writes no picture of its own over the one drawn here.
    bool demoFails = false;
    const std::map<QString, QColor> colours = {{QStringLiteral("DEMO"), Qt::blue},
                                               {QStringLiteral("DEMO2"), Qt::green}};
    // Captures by reference, so that setting demoFails later in the test changes the answer
    // without registering it again.
    fake_.AnswerWith(QStringLiteral("Scene.FileExportCatalogBlockImages"),
                     [&](const Args& a) -> Value {
                         const QString catalog = std::get<QString>(a[1]);
                         // A failure writes no file. Whatever lies in the folder from an earlier
                         // drawing stays there, and the browser has to cope with it.
                         if (catalog == QLatin1String("DEMO") && demoFails) return int32_t(0);
                         QImage picture(32, 32, QImage::Format_RGB32);
                         picture.fill(colours.at(catalog));
                         const QDir folder = QFileInfo(std::get<QString>(a[6])).dir();
                         return int32_t(picture.save(folder.filePath(
                             std::get<QString>(a[2]) + QStringLiteral(".JPG"))));
                     });
    // What a block shows: its picture's colour, "generic" without a picture of its own.
    auto shown = [this](const char* key) -> QString {
        const int at = Key(key)->data(0, CatalogBrowser::kPictureRole).toInt();
        if (at <= 6) return QStringLiteral("generic");
        const QPixmap& picture = browser_->Images()[size_t(at - 1)];
        if (picture.isNull()) return QStringLiteral("none");
        // One pixel from the middle is enough for a plain picture. The limits are loose because
        // JPEG does not give back exact colours: a blue block need not read as precisely 0, 0,
        // 255.
        const QColor c = picture.toImage().pixelColor(16, 16);
        if (c.red() > 180 && c.green() < 80 && c.blue() < 80) return QStringLiteral("red");
        if (c.green() > 180 && c.red() < 80 && c.blue() < 80) return QStringLiteral("green");
        if (c.blue() > 180 && c.red() < 80 && c.green() < 80) return QStringLiteral("blue");
        return c.name();
    };
    // A failed assertion in here leaves only this lambda, and the test itself goes on to its own
    // checks. Clicking before expanding asks for the pictures in the way a user's click does.
    auto open = [this](const char* catalog) {
        ASSERT_TRUE(browser_->LoadCatalogTree(QString::fromLatin1(catalog), QString(), false));
        tree_->itemClicked(Key("S1"), 0);
        Key("S1")->setExpanded(true);
    };
    open("DEMO");
    EXPECT_EQ(shown("B1"), QStringLiteral("blue"));
    open("DEMO2");
    EXPECT_EQ(shown("B2"), QStringLiteral("green"));
    // The estimate's entries 1 and 2 (a red oven), written where the blocks' pictures were.
    for (const char* entry : {"1.JPG", "2.JPG", "1_O.JPG"}) {
        // Saved in the session folder itself, while the blocks' pictures live in "Blocs/" and the
        // catalogue's name below it. "1_O.JPG" is there to tempt the search for an open look.
        QImage oven(80, 80, QImage::Format_RGB32);
        oven.fill(Qt::red);
        ASSERT_TRUE(oven.save(QDir(Images()).filePath(QLatin1String(entry))));
    }
    open("DEMO");
    for (const char* block : {"B1", "B2"}) {
        EXPECT_EQ(shown(block), QStringLiteral("blue")) << block;
        // Equal numbers mean that no open look was found: the red "1_O.JPG" must not have been
        // taken for block 1.
        const int selected = Key(block)->data(0, CatalogBrowser::kSelectedPictureRole).toInt();
        EXPECT_EQ(selected, Key(block)->data(0, CatalogBrowser::kPictureRole).toInt()) << block;
    }
    // The engine draws nothing for "DEMO" now: the blocks keep no picture of another.
    demoFails = true;
    // The other catalogue is opened in between because DEMO is still shown, and asking for it
    // again would neither load nor draw anything.
    open("DEMO2");
    open("DEMO");
    for (const char* block : {"B1", "B2"}) {
        // The two colours ruled out are the strangers': red would come from the estimate's files
        // and green from the other catalogue.
        EXPECT_NE(shown(block), QStringLiteral("red")) << block;
        EXPECT_NE(shown(block), QStringLiteral("green")) << block;
    }
}

TEST_F(CatalogBrowserTest, NoBlockPicturesUnlessTheSettingAsks) {
    Catalogue(QStringLiteral("Bas|Hauts|"),
              {{1, {QStringLiteral("A|1|"), 1}}, {2, {QStringLiteral("B|1|"), 2}}});
    // The appliances are used because the cabinets would ask the scene for the furniture finishes,
    // and the check below wants no scene call whatever. The first section is opened by the load,
    // the second by a click, so both ways to the pictures are covered.
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO2"), QString(), true));
    tree_->itemClicked(Key("S2"), 0);
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Scene.")).isEmpty());
    // The window's own entry does it whatever the setting says.
    browser_->SectionLoadImages(Key("S2"));
    EXPECT_EQ(fake_.Calls(QStringLiteral("Scene.FileExportCatalogBlockImages")).size(), 1);
}

TEST_F(CatalogBrowserTest, BlockClickListsItsArticlesAndSelectsTheFirstValid) {
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 12}}});
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    fake_.AnswerWith(QStringLiteral("Appli.CatalogGetValidArticlesList"),
                     [](const Args& a) -> Value {
                         // The answer depends on the rank in the fifth argument: block 12 has four
                         // articles with the second invalid, another block has two invalid ones.
                         return std::get<int32_t>(a[4]) == 12 ? QStringLiteral("a|1|b|0|c|1|d|1|")
                                                              : QStringLiteral("a|0|b|0|");
                     });
    fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"), [](const Args& a) -> Value {
        const int line = std::get<int32_t>(a[3]);
        const QString columns[] = {QStringLiteral("MB%1P450_X").arg(line), QStringLiteral("G"),
                                   QStringLiteral("450"), QStringLiteral("580"),
                                   QStringLiteral("720")};
        return columns[std::get<int32_t>(a[4]) - 1];
    });
    fake_.Answer(QStringLiteral("Scene.GenericGetFinishesConfig"), QStringLiteral("1;;4"));
    // Set up before the click, to catch a selection that moves more than once. The preview follows
    // the row, so filling the list must lead to one change and not to one for each line added.
    QSignalSpy rows(articles_, &QListWidget::currentRowChanged);
    fake_.ClearLog();
    tree_->itemClicked(Key("B12"), 0);
    EXPECT_EQ(state_.lBlockRank, 12);
    ASSERT_EQ(articles_->count(), 4);
    EXPECT_EQ(articles_->item(0)->text(), QStringLiteral("MB1P450    G  450  580  720"));
    // An invalid article keeps a blank line, so a row of the list is always the article's position
    // less one. Dropping the line would make every later row point to the wrong article.
    EXPECT_EQ(articles_->item(1)->text(), QStringLiteral(" "));
    EXPECT_EQ(articles_->item(3)->text(), QStringLiteral("MB4P450    G  450  580  720"));
    EXPECT_EQ(articles_->currentRow(), 0);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), 0);
    EXPECT_TRUE(preview_->isEnabled());
    EXPECT_TRUE(
        fake_.Calls(QStringLiteral("Appli.CatalogGetValidArticlesList"))
            .contains(QStringLiteral("Appli.CatalogGetValidArticlesList(7, \"DEMO.cat\", \"1\", "
                                     "\"4\", 12, False, \"@n|@v|\")")));
    EXPECT_TRUE(fake_.IndexOf(QStringLiteral("Catalog.TableGetLineInfo(7, 3, 12, 3, 5)")) >= 0);

    // A block of no valid article: blank lines, no selection, no preview.
    QTreeWidgetItem* other = new QTreeWidgetItem(Key("S1"));
    other->setData(0, CatalogBrowser::kKeyRole, QStringLiteral("B13"));
    // Gives the preview something to lose, so that the null picture checked below is the click's
    // doing.
    preview_->SetPicture(QImage(4, 4, QImage::Format_RGB32));
    tree_->itemClicked(other, 0);
    EXPECT_EQ(state_.lBlockRank, 13);
    ASSERT_EQ(articles_->count(), 2);
    EXPECT_EQ(articles_->item(0)->text(), QStringLiteral(" "));
    EXPECT_EQ(articles_->currentRow(), -1);
    EXPECT_FALSE(preview_->isEnabled());
    EXPECT_TRUE(preview_->Picture().isNull());
}

TEST_F(CatalogBrowserTest, SectionClickEmptiesTheArticles) {
    Catalogue(QStringLiteral("Bas|"), {{1, {QStringLiteral("A|1|"), 12}}});
    ASSERT_TRUE(browser_->LoadCatalogTree(QStringLiteral("DEMO"), QString(), false));
    // A line and an enabled preview are set by hand, standing for a block chosen before; the
    // section click has to undo both.
    articles_->addItem(QStringLiteral("line"));
    preview_->setEnabled(true);
    tree_->itemClicked(Key("S1"), 0);
    EXPECT_EQ(articles_->count(), 0);
    EXPECT_FALSE(preview_->isEnabled());
}

// ---- The browser's decisions with no widget at all ---------------------------------------------

class CatalogBrowserPresenterTest : public dovreliatest::FormFixture {
  protected:
    // Only the state and the fake engine are used here, and the tests call the free functions
    // directly. Width and height differ, 32 and 24, so that swapping them in the export call would
    // show. The log is emptied last, because several tests compare it whole.
    void SetUp() override {
        FormFixture::SetUp();
        state_.strConstraintsCatalog = QStringLiteral("PIECE");
        state_.strCabinetsCatalog = QStringLiteral("DEMO");
        state_.strAppliancesCatalog = QStringLiteral("DEMO2");
        state_.lCatalogImageWidth = 32;
        state_.lCatalogImageHeight = 24;
        fake_.ClearLog();
    }
    // "rank name" of each block node; "rank -" for a separator.
    static QStringList Blocks(const std::vector<dovrelia::CatalogBlock>& blocks) {
        QStringList lines;
        // Separators have an empty name and are written "-", which keeps them visible in the
        // expected lists.
        for (const dovrelia::CatalogBlock& b : blocks)
            lines << QStringLiteral("%1 %2").arg(b.rank).arg(b.name.isEmpty() ? "-" : b.name);
        return lines;
    }
};

TEST_F(CatalogBrowserPresenterTest, TheTreeIsKeptOnlyForItsOwnCatalogueUpToDate) {
    // The flag makes a difference for the cabinets only: DEMO outdated is refused, DEMO2 outdated
    // is kept. Two empty names count as equal, so nothing asked while nothing is shown needs no
    // load.
    struct Case {
        const char* tree;
        bool outdated;
        const char* asked;
        bool kept;
    } const cases[] = {
        {"DEMO2", false, "DEMO2", true}, {"DEMO2", true, "DEMO2", true},
        {"DEMO", false, "DEMO", true},   {"DEMO", true, "DEMO", false},
        {"DEMO", false, "DEMO2", false}, {"", false, "", true},
    };
    for (const Case& c : cases) {
        state_.strTreeCatalog = QString::fromLatin1(c.tree);
        state_.bTreeOutdated = c.outdated ? kTrue : kFalse;
        EXPECT_EQ(dovrelia::TreeShowsCatalog(state_, QString::fromLatin1(c.asked)), c.kept)
            << c.tree << " outdated " << c.outdated << " asked " << c.asked;
    }
}

// Only a plain name with a decoded password reaches the engine; the engine's answer is the
// load's.
TEST_F(CatalogBrowserPresenterTest, OnlyAPlainNameWithAPasswordIsLoaded) {
    // An empty password and no password are different things: the first goes to the engine, the
    // second means that decoding failed and stops before it. Among the names even the empty one is
    // stopped.
    struct Case {
        const char* name;
        std::optional<QString> password;
        bool asked;
    } const cases[] = {
        {"DEMO", QStringLiteral("pw"), true},
        {"DEMO", QString(), true},
        {"DEMO", std::nullopt, false},
        {"..\\DEMO", QString(), false},
        {"a/b", QString(), false},
        {"c:x", QString(), false},
        {"", QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake_.ClearLog();
        EXPECT_EQ(dovrelia::OpenCatalog(state_, QString::fromLatin1(c.name), c.password), c.asked);
        EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")).size(), c.asked ? 1 : 0);
    }
    fake_.AnswerWith(QStringLiteral("Catalog.FileLoad"), [](const Args&) { return false; });
    EXPECT_FALSE(dovrelia::OpenCatalog(state_, QStringLiteral("DEMO"), QStringLiteral("pw")));
    // The extension is added on the way to the engine, while the password goes through unchanged.
    EXPECT_EQ(fake_.Calls(QStringLiteral("Catalog.FileLoad")).last(),
              QStringLiteral("Catalog.FileLoad(7, \"DEMO.cat\", \"pw\")"));
}

// The failure names the catalogue between its two translated parts; without the automation
// objects the program's own error is shown.
TEST_F(CatalogBrowserPresenterTest, AFailedLoadNamesTheCatalogueOrTheMissingObjects) {
    EXPECT_EQ(dovrelia::FailedLoadMessage(state_, QStringLiteral("DEMO")),
              QStringLiteral("Chargement du catalogue DEMO impossible"));
    // A state with an engine that was given none of its objects. The check has to come before the
    // ordinary message, which would blame the catalogue for a failure that is not its own.
    dovreliatest::FakeOrvantis bare;
    dovrelia::DesktopState noObjects;
    noObjects.orvantis = &bare;
    EXPECT_EQ(dovrelia::FailedLoadMessage(noObjects, QStringLiteral("DEMO")),
              QStringLiteral("Application error: GCat object invalide"));
}

// The cabinets catalogue is filtered by the furniture's finishes, split at ";;"; another
// catalogue, or a configuration without ";;", is not filtered (and only the cabinets ask).
TEST_F(CatalogBrowserPresenterTest, OnlyTheCabinetsAreFilteredByTheFurnitureFinishes) {
    // The cut is made at the first ";;" only, so "1;;2;;3" gives "1" and "2;;3". A configuration
    // that starts with it has empty types and still keeps its finishes.
    struct Case {
        const char* catalog;
        const char* config;
        const char* types;
        const char* finishes;
        bool asked;
    } const cases[] = {
        {"DEMO", "1|2|;;3|4|", "1|2|", "3|4|", true},
        {"DEMO", ";;3|", "", "3|", true},
        {"DEMO", "1|2|", "", "", true},
        {"DEMO", "1;;2;;3", "1", "2;;3", true},
        {"DEMO2", "1|2|;;3|4|", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.catalog << " " << c.config);
        fake_.ClearLog();
        fake_.Answer(QStringLiteral("Scene.GenericGetFinishesConfig"),
                     QString::fromLatin1(c.config));
        const dovrelia::CatalogFinishes f =
            dovrelia::CatalogFinishFilter(state_, QString::fromLatin1(c.catalog));
        EXPECT_EQ(f.types, QString::fromLatin1(c.types));
        EXPECT_EQ(f.finishes, QString::fromLatin1(c.finishes));
        // The whole log is compared: the cabinets cost exactly one question to the engine, another
        // catalogue none.
        EXPECT_EQ(fake_.Log(),
                  c.asked ? QStringList{QStringLiteral("Scene.GenericGetFinishesConfig(7, 1)")}
                          : QStringList());
        if (!c.asked)
            fake_.AnswerWith(QStringLiteral("Scene.GenericGetFinishesConfig"),
                             [](const Args&) { return QString(); });
    }
}

// Sections before the last "|", numbered from 1 whatever is left out: "@" names and names
// ending with "*" or a blank are.
TEST_F(CatalogBrowserPresenterTest, SectionsKeepTheirPositionsAndLeaveOutTheHiddenOnes) {
    fake_.Answer(QStringLiteral("Appli.CatalogGetSectionsList"),
                 QStringLiteral("Bas|@Hidden|Old*|Blank ||Haut|"));
    // Positions 2 to 4 are hidden, which gives 1, 5 and 6. The position must survive the
    // filtering, because it is the number later sent to the engine to ask for the section's
    // blocks.
    const std::vector<dovrelia::CatalogSection> sections =
        dovrelia::ReadCatalogSections(state_, QStringLiteral("DEMO"));
    QStringList got;
    for (const auto& section : sections)
        got << QStringLiteral("%1 %2").arg(section.position).arg(section.name);
    EXPECT_EQ(got, QStringList({"1 Bas", "5 ", "6 Haut"}));
    EXPECT_EQ(fake_.Log(), QStringList{QStringLiteral(
                               "Appli.CatalogGetSectionsList(7, \"DEMO.cat\", True, \"@n|\")")});

    // A name counts only when a bar closes it: "Bas" alone gives no section, while a single "|"
    // closes an empty name and gives one nameless section.
    for (const char* list : {"", "Bas", "|"}) {
        fake_.Answer(QStringLiteral("Appli.CatalogGetSectionsList"), QString::fromLatin1(list));
        const auto none = dovrelia::ReadCatalogSections(state_, QStringLiteral("DEMO"));
        EXPECT_EQ(none.size(), std::string(list) == "|" ? 1u : 0u) << list;
    }
}

// A section's blocks: valid named ones ranked from the section's first line, one separator
// for a run of nameless ones between named ones, the hidden and invalid ones left out.
TEST_F(CatalogBrowserPresenterTest, SectionBlocksAreRankedAndSeparated) {
    // All lists start at rank 10. In the separators case the nameless block at 10 gives nothing as
    // no named one precedes it, A is 11, the run 12 and 13 gives one separator at 12, B is 14 and
    // the last nameless one 15. Nameless blocks separate whatever their validity says. "A|1|B" has
    // two bars, so one pair, and B is not read.
    struct Case {
        const char* name;
        const char* catalog;
        bool freeOpening;
        const char* list;
        QStringList blocks;
    } const cases[] = {
        {"named and invalid", "DEMO", false, "A|1|B|0|C|1|", {"10 A", "12 C"}},
        // One separator for a run, ranked as its first block, a last one included.
        {"separators", "DEMO", false, "|0|A|1||0||0|B|1||1|", {"11 A", "12 -", "14 B", "15 -"}},
        {"hidden", "DEMO", false, "A*|1|B |1|C|1|", {"12 C"}},
        {"odd pairs", "DEMO", false, "A|1|B", {"10 A"}},
        {"free opening left out", "PIECE", false, "Libre|1|Porte|1|", {"11 Porte"}},
        {"free opening asked", "PIECE", true, "Libre|1|Porte|1|", {"10 Libre", "11 Porte"}},
        {"empty", "DEMO", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state_.bAEW = c.freeOpening ? kTrue : kFalse;
        fake_.ClearLog();
        fake_.Answer(QStringLiteral("Appli.CatalogGetValidBlocksList"),
                     QString::fromLatin1(c.list));
        fake_.Answer(QStringLiteral("Catalog.TableGetFirstLineRankFromClusterRank"), int32_t(10));
        // The finishes are given by the caller and go into the call as they are; this function
        // does not ask the scene for them.
        const auto blocks =
            dovrelia::ReadSectionBlocks(state_, QString::fromLatin1(c.catalog), 1,
                                        {QStringLiteral("T|"), QStringLiteral("F|")});
        EXPECT_EQ(Blocks(blocks), c.blocks);
        // Two calls for each section, in this order, and the first rank is asked for even when the
        // list is empty.
        EXPECT_EQ(
            fake_.Log(),
            QStringList({QStringLiteral("Appli.CatalogGetValidBlocksList(7, \"%1.cat\", "
                                        "\"T|\", \"F|\", 1, False, \"@n|@v|\")")
                             .arg(QString::fromLatin1(c.catalog)),
                         QStringLiteral("Catalog.TableGetFirstLineRankFromClusterRank(7, 2, 1)")}));
    }
    // The free opening is the first block of the first section only.
    state_.bAEW = kFalse;
    fake_.Answer(QStringLiteral("Appli.CatalogGetValidBlocksList"), QStringLiteral("Libre|1|"));
    fake_.Answer(QStringLiteral("Catalog.TableGetFirstLineRankFromClusterRank"), int32_t(20));
    EXPECT_EQ(Blocks(dovrelia::ReadSectionBlocks(state_, QStringLiteral("PIECE"), 2, {})),
              QStringList{"20 Libre"});
}

// A block's articles: one line per article in rank order, a blank for an invalid one, each
// valid one read column by column; the block becomes the state's.
TEST_F(CatalogBrowserPresenterTest, ABlocksArticlesAreLinedInRankOrder) {
    // The catalogue comes from the state and not from an argument: it is the one the tree shows.
    // With the appliances no finishes are asked for, so the filter lists in the call below are
    // empty.
    state_.strTreeCatalog = QStringLiteral("DEMO2");
    fake_.Answer(QStringLiteral("Appli.CatalogGetValidArticlesList"),
                 QStringLiteral("a|0|b|1|c|1|"));
    fake_.AnswerWith(QStringLiteral("Catalog.TableGetLineInfo"), [](const Args& a) -> Value {
        const int32_t line = std::get<int32_t>(a[3]);
        const int32_t column = std::get<int32_t>(a[4]);
        static const char* const values[][5] = {{"MB1P450_0", "", "450", "580", "720"},
                                                {"MB1P600", "G", "600", "560", "720"}};
        return QString::fromLatin1(values[line - 2][column - 1]);
    });
    const dovrelia::BlockArticles articles = dovrelia::ReadBlockArticles(state_, 12);
    EXPECT_EQ(state_.lBlockRank, 12);
    // Counted from 0, as a row of the list: the first valid article is the second one, so 1. With
    // no valid article it is -1, which selects no row.
    EXPECT_EQ(articles.firstValid, 1);
    EXPECT_EQ(articles.lines,
              QStringList({" ", "MB1P450       450  580  720", "MB1P600    G  600  560  720"}));
    QStringList expected = {QStringLiteral("Appli.CatalogGetValidArticlesList(7, \"DEMO2.cat\", "
                                           "\"\", \"\", 12, False, \"@n|@v|\")")};
    // Ten calls after the list, five columns for each of the two valid articles. An invalid
    // article costs none.
    for (int line : {2, 3})
        for (int column = 1; column <= 5; ++column)
            expected << QStringLiteral("Catalog.TableGetLineInfo(7, 3, 12, %1, %2)")
                            .arg(line)
                            .arg(column);
    EXPECT_EQ(fake_.Log(), expected);

    fake_.Answer(QStringLiteral("Appli.CatalogGetValidArticlesList"), QStringLiteral("a|0|"));
    const dovrelia::BlockArticles none = dovrelia::ReadBlockArticles(state_, 13);
    EXPECT_EQ(none.firstValid, -1);
    EXPECT_EQ(none.lines, QStringList{" "});
}

// A block's pictures are exported at the catalogue picture size and named after its rank; the
// drawing loses its surfaces' and shadows' extra work for them and gets it back.
TEST_F(CatalogBrowserPresenterTest, BlockPicturesAreExportedWithTheLighterDrawing) {
    // The drawing calls go in a pair around the exports: true sets the lighter drawing and false
    // puts the fuller one back. An export between them does not do this itself, so the caller has
    // to make both calls.
    dovrelia::SetBlockPictureDrawing(state_, true);
    // The path returned is that of the picture named after the rank, while the engine is given
    // another file name in the same folder, of which only the folder matters.
    EXPECT_EQ(dovrelia::ExportBlockPictures(state_, QStringLiteral("DEMO"), QStringLiteral("14")),
              state_.sessionImageFolder + QStringLiteral("/Blocs/DEMO/14.JPG"));
    dovrelia::SetBlockPictureDrawing(state_, false);
    EXPECT_EQ(fake_.Log(),
              QStringList({QStringLiteral("Scene.SceneSetInfo(7, \"2\", 10)"),
                           QStringLiteral("Scene.SceneSetInfo(7, \"0\", 16)"),
                           QStringLiteral("Scene.FileExportCatalogBlockImages(7, \"DEMO\", \"14\", "
                                          "2, 0, 4, \"%1/Blocs/DEMO/toto.JPG\", 32, 24, \"\", False, "
                                          "75, 2)")
                               .arg(state_.sessionImageFolder),
                           QStringLiteral("Scene.SceneSetInfo(7, \"3\", 10)"),
                           QStringLiteral("Scene.SceneSetInfo(7, \"1\", 16)")}));
}

} // namespace
