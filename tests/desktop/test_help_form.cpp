// The help box: the HTML page of the current language read up to its marker, its own caption
// and button in every language, and where it opens on the screen.
#include "desktop/app/help_form.h"
#include "desktop/shell/desktop_state.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/support/test_folder.h"

#include <QPushButton>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <filesystem>

using dovrelia::HelpForm;
using dovrelia::TwipsRect;
using dovreliatest::FakeOrvantis;

namespace {

class HelpTest : public dovreliatest::FormFixture {
  protected:
    void SetUp() override {
        FormFixture::SetUp();
        fake_.ClearLog();
    }
};

// The page of the current language, found in any letter case, is the file's text before the
// marker, decoded from Windows-1252; the box's own texts are never translated.
TEST_F(HelpTest, ShowsThePageOfTheLanguageBeforeTheMarker) {
    state_.strLanguage = QStringLiteral("ENG");
    WriteInstallFile("Doc/eng/Help.htm", "<p>Caf\xe9 \x80 help</p><END>not shown");
    WriteInstallFile("Doc/FRA/HELP.HTM", "<p>Aide</p><END>");
    HelpForm box(state_);
    box.Load();
    EXPECT_EQ(box.DocumentHTML(), QStringLiteral("<p>Café € help</p>"));
    EXPECT_TRUE(box.HTMLHelp()->toPlainText().contains(QStringLiteral("Café € help")));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Súgó"));
    EXPECT_EQ(box.CmdOK()->text(), QStringLiteral("Bezár"));
    EXPECT_TRUE(fake_.Calls(QStringLiteral("Dico.")).isEmpty())
        << fake_.Log().join('\n').toStdString();
}

TEST_F(HelpTest, PageWithoutMarkerOrWithoutFile) {
    state_.strLanguage = QStringLiteral("FRA");
    {
        HelpForm box(state_);
        box.Load();
        EXPECT_TRUE(box.DocumentHTML().isEmpty()) << "a missing page is an empty page";
    }
    std::string big;
    for (int i = 0; big.size() < 20000; ++i)
        big += "<p>ligne " + std::to_string(i) + "</p>\n";
    big.resize(20000);
    WriteInstallFile("DOC/FRA/HELP.HTM", big);
    HelpForm box(state_);
    box.Load();
    EXPECT_EQ(box.DocumentHTML(), QString::fromLatin1(big.substr(0, 15000)));
}

TEST_F(HelpTest, DesignSizesAndControlSettings) {
    HelpForm box(state_);
    EXPECT_EQ(box.size(), QSize(619, 526)); // 9285 x 7890 twips
    EXPECT_EQ(box.HTMLHelp()->geometry(), TwipsRect(0, 0, 9255, 7335));
    EXPECT_EQ(box.CmdOK()->geometry(), TwipsRect(3840, 7440, 1530, 345));
    EXPECT_FALSE(box.HTMLHelp()->openLinks()) << "links are not followed";
    EXPECT_EQ(box.objectName(), QStringLiteral("frmHelp"));
}

// Its design place when the whole box lies on the work area; else centred on the main window
// and kept wholly on the work area.
TEST(HelpBoxPlace, DesignPlaceOrCentredOnTheMainWindow) {
    const QSize box(619, 526);
    EXPECT_EQ(dovrelia::HelpBoxPlace(QRect(0, 0, 1280, 1024), QRect(10, 10, 800, 600)),
              QPoint(521, 181));
    EXPECT_EQ(dovrelia::HelpBoxPlace(QRect(0, 0, 1280, 1024), QRect(0, 0, 1280, 1000)),
              QPoint(521, 181));
    struct Case {
        QRect mainWindow;
        QPoint expected;
    } cases[] = {
        {QRect(0, 0, 1024, 740), QPoint(202, 106)},    // centred
        {QRect(100, 50, 700, 500), QPoint(140, 36)},   // centred on a smaller window
        {QRect(700, 500, 600, 400), QPoint(405, 242)}, // held at the right and bottom edges
        {QRect(-300, -200, 400, 300), QPoint(0, 0)},   // held at the left and top edges
    };
    const QRect area(0, 0, 1024, 768);
    for (const Case& c : cases) {
        const QPoint at = dovrelia::HelpBoxPlace(area, c.mainWindow);
        EXPECT_EQ(at, c.expected);
        EXPECT_TRUE(area.contains(QRect(at, box)));
    }
}

} // namespace
