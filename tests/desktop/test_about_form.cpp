// The about box: its texts from DOV.INI and the application title, the program's version, and
// the layout that follows the logo's size.
#include "desktop/app/about_form.h"
#include "desktop/shell/desktop_state.h"
#include "tests/desktop/support/form_fixture.h"
#include "tests/support/test_folder.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using dovrelia::AboutForm;
using dovrelia::AboutLayout;
using dovrelia::TwipsRect;
using dovrelia::TwipsToPixels;
using dovreliatest::FakeOrvantis;

namespace {

// Each test writes its settings and pictures into the fixture's install folder first, then builds
// an AboutForm on the shared state and calls Load, so the box finds the files already there.
class AboutTest : public dovreliatest::FormFixture {
  protected:
    // Puts the given lines under the [Application] section. Each line has to bring its own "\r\n";
    // an empty string leaves the section without a key. The bytes go out as they stand, so
    // accented letters are passed in Windows-1252.
    void WriteIni(const std::string& lines) {
        WriteInstallFile("DOV.INI", "[Application]\r\n" + lines);
    }
    // Saves a one-coloured BMP of that size in pixels. A failed save marks the test as failed but
    // leaves only this helper, since a gtest ASSERT returns from the function it stands in.
    void WriteLogo(const std::string& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(30, 90, 160));
        ASSERT_TRUE(image.save(QString::fromStdString(folder_ + "/install/" + name), "BMP"));
    }
};

// The edge just past the rectangle, because QRect::right() gives one less. A title at 4450, 4200
// wide, ends at 8650, and 200 more make the box's width of 8850.
int Right(const QRect& r) {
    return r.x() + r.width();
}
// The lower edge counted the same way: a disclaimer at 3600 with a height of 1005 ends at 4605, as
// does the button at 4260 with its 345.
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

// The layout's numbers for a logo of 270 x 200 pixels, for none (the picture box keeps its
// design size), for a wide one and for one lower than the description.
TEST(AboutLayout, FollowsThePictureBoxSize) {
    // Sizes in twips, 15 to the pixel, so 270 x 200 pixels are 4050 x 3000. Text starts at 200 +
    // 4050 + 200 = 4450 and the width is 4450 + 4200 + 200 = 8850. The line lies 200 below the
    // lower of logo and description: 200 + 3000 + 200 = 3400 for the first case, but 1170 + 525 +
    // 200 = 1895 for a logo only 600 high.
    struct Case {
        const char* what;
        int iconWidth, iconHeight;
        int textLeft, width, lineY, disclaimerTop, disclaimerWidth, height, okLeft, okTop;
    } cases[] = {
        {"logo 270 x 200", 4050, 3000, 4450, 8850, 3400, 3600, 6720, 5205, 7115, 4260},
        {"no logo", 2025, 1590, 2425, 6825, 1990, 2190, 4695, 3795, 5090, 2850},
        {"logo 4000 wide", 4000, 600, 4400, 8800, 1895, 2095, 6670, 3700, 7065, 2755},
        {"description below a low logo", 300, 300, 700, 5100, 1895, 2095, 2970, 3700, 3365, 2755},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layout is computed from two numbers alone, so these cases need no window, settings
        // or picture.
        const AboutLayout l = dovrelia::LayOutAbout(c.iconWidth, c.iconHeight);
        EXPECT_EQ(l.picIcon, QRect(200, 200, c.iconWidth, c.iconHeight));
        EXPECT_EQ(l.lblTitle.x(), c.textLeft);
        EXPECT_EQ(l.lblVersion.x(), c.textLeft);
        EXPECT_EQ(l.lblDescription.x(), c.textLeft);
        EXPECT_EQ(l.width, c.width);
        EXPECT_EQ(Right(l.lblTitle) + 200, l.width) << "the title ends 200 before the edge";
        EXPECT_EQ(l.lineX1, 0);
        EXPECT_EQ(l.lineX2, c.width);
        EXPECT_EQ(l.lineY1, c.lineY);
        EXPECT_EQ(l.lineY2, c.lineY);
        EXPECT_EQ(l.lblDisclaimer.y(), c.disclaimerTop);
        EXPECT_EQ(l.lblDisclaimer.width(), c.disclaimerWidth);
        EXPECT_EQ(l.lblDisclaimer.x(), 195);
        EXPECT_EQ(l.height, c.height);
        EXPECT_EQ(l.cmdOK, QRect(c.okLeft, c.okTop, 1530, 345));
        EXPECT_EQ(Bottom(l.cmdOK), Bottom(l.lblDisclaimer)) << "bottoms aligned";
        // Sizes of the design stay.
        EXPECT_EQ(l.lblTitle.size(), QSize(4200, 660));
        EXPECT_EQ(l.lblVersion.y(), 840);
        EXPECT_EQ(l.lblDescription, QRect(c.textLeft, 1170, 4200, 525));
    }
}

TEST_F(AboutTest, LoadShowsTheSettingsTextsTitleAndVersionAroundTheLogo) {
    // The file is saved in small letters while the settings name it LOGO.bmp, so the logo is found
    // only if the case of its name does not matter.
    WriteLogo("logo.bmp", 270, 200);
    // Windows-1252 bytes: "Conçu" and "Démonstration".
    WriteIni("Name=Dovrelia\r\nLogo=LOGO.bmp\r\nAboutDescription=Con\xe7u pour la cuisine\r\n"
             "AboutDisclaimer=D\xe9monstration seulement\r\n");
    AboutForm box(state_);
    box.Load();

    EXPECT_EQ(box.windowTitle(), QStringLiteral("A propos de Dovrelia"));
    EXPECT_EQ(box.LblTitle()->text(), QStringLiteral("Dovrelia"));
    EXPECT_EQ(box.LblVersion()->text(), QStringLiteral("Version %1.%2.%3")
                                            .arg(DOVRELIA_VERSION_MAJOR)
                                            .arg(DOVRELIA_VERSION_MINOR)
                                            .arg(DOVRELIA_VERSION_REVISION));
    EXPECT_EQ(box.LblDescription()->text(), QStringLiteral("Conçu pour la cuisine"));
    EXPECT_EQ(box.LblDisclaimer()->text(), QStringLiteral("Démonstration seulement"));
    // The picture keeps its size in pixels; the box around it is the same size in twips, 270 * 15
    // = 4050 by 200 * 15 = 3000.
    EXPECT_EQ(box.Logo().size(), QSize(270, 200));

    // The widgets stand where the layout's twips say.
    const AboutLayout& l = box.Layout();
    EXPECT_EQ(l.width, 8850);
    EXPECT_EQ(l.height, 5205);
    EXPECT_EQ(box.size(), QSize(TwipsToPixels(8850), TwipsToPixels(5205)));
    EXPECT_EQ(box.PicIcon()->geometry(), TwipsRect(200, 200, 4050, 3000));
    EXPECT_EQ(box.LblTitle()->geometry(), TwipsRect(4450, 180, 4200, 660));
    EXPECT_EQ(box.LblVersion()->geometry(), TwipsRect(4450, 840, 4200, 285));
    EXPECT_EQ(box.LblDescription()->geometry(), TwipsRect(4450, 1170, 4200, 525));
    EXPECT_EQ(box.LblDisclaimer()->geometry(), TwipsRect(195, 3600, 6720, 1005));
    EXPECT_EQ(box.CmdOK()->geometry(), TwipsRect(7115, 4260, 1530, 345));
    EXPECT_EQ(box.Line()->X1(), 0);
    // The line keeps its ends in twips, while its widget's geometry is in pixels; that is why the
    // last check converts 3400 first.
    EXPECT_EQ(box.Line()->Y1(), 3400);
    EXPECT_EQ(box.Line()->X2(), 8850);
    EXPECT_EQ(box.Line()->Y2(), 3400);
    EXPECT_EQ(box.Line()->geometry().top(), TwipsToPixels(3400));
}

// Without a logo, or with one that cannot be loaded, the picture box keeps its design size.
TEST_F(AboutTest, WithoutALogoThePictureBoxKeepsItsDesignSize) {
    // No key at all, an empty value, a file that does not exist and a path leading out of the
    // folder must end alike. A new box is loaded each time, after the settings have been written
    // again.
    for (const char* lines : {"", "Logo=\r\n", "Logo=nowhere.bmp\r\n", "Logo=..\\..\\x.bmp\r\n"}) {
        SCOPED_TRACE(lines);
        WriteIni(lines);
        AboutForm box(state_);
        box.Load();
        EXPECT_TRUE(box.Logo().isNull());
        // The design size of 2025 x 1590 gives 200 + 2025 + 200 = 2425 for the texts and 2425 +
        // 4200 + 200 = 6825 for the width.
        EXPECT_EQ(box.Layout().lblTitle.x(), 2425);
        EXPECT_EQ(box.Layout().width, 6825);
        EXPECT_EQ(box.PicIcon()->geometry(), TwipsRect(200, 200, 2025, 1590));
        // The settings hold no AboutDescription in these cases, and a missing key leaves the label
        // empty.
        EXPECT_TRUE(box.LblDescription()->text().isEmpty());
    }
}

// Caption and version go through the dictionary in the current language; the form's own
// texts are translated at load, the labels with empty captions included.
TEST_F(AboutTest, CaptionAndVersionAreTranslated) {
    WriteIni("Name=Cuisines Nova\r\n");
    // Title and language are set in the state before the box is built, so that Load looks its
    // texts up in English.
    state_.applicationTitle = QStringLiteral("Cuisines Nova");
    state_.strLanguage = QStringLiteral("ENG");
    fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                     [](const std::vector<dovrelia::Value>& args) {
                         // The arguments come in the order of the logged call: the key is the
                         // second, after the leading 7 and before the language.
                         const QString key = std::get<QString>(args[1]);
                         // The space at the end belongs to the key. Without it the look-up would
                         // miss, and the title and the name after it would run together.
                         if (key == QLatin1String("A propos de "))
                             return dovrelia::Value(QStringLiteral("About "));
                         if (key == QLatin1String("OK"))
                             return dovrelia::Value(QStringLiteral("Fine"));
                         // A key without a translation comes back unchanged, which is why "Version
                         // " still stands before the number below.
                         return dovrelia::Value(key);
                     });
    AboutForm box(state_);
    box.Load();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Cuisines Nova"));
    EXPECT_EQ(box.LblVersion()->text(), QStringLiteral("Version ") + dovrelia::ProgramVersion());
    EXPECT_EQ(box.CmdOK()->text(), QStringLiteral("Fine"));
    EXPECT_EQ(box.LblTitle()->text(), QStringLiteral("Cuisines Nova"));
    // The look-ups are searched one by one and not compared as a whole list, since loading asks
    // for the form's other texts too.
    const QStringList lookUps = fake_.Calls(QStringLiteral("Dico.GetStringFromKey"));
    EXPECT_TRUE(
        lookUps.contains(QStringLiteral("Dico.GetStringFromKey(7, \"A propos de \", \"ENG\")")));
    EXPECT_TRUE(
        lookUps.contains(QStringLiteral("Dico.GetStringFromKey(7, \"Version \", \"ENG\")")));
    EXPECT_TRUE(lookUps.contains(QStringLiteral("Dico.GetStringFromKey(7, \"OK\", \"ENG\")")));
}

// OK, Enter and Escape each close the box.
TEST_F(AboutTest, OkEnterAndEscapeCloseTheBox) {
    WriteIni("");
    // Way 0 clicks the button, way 1 presses Enter and way 2 Escape, each on a new box because the
    // one before has been closed.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        AboutForm box(state_);
        box.Load();
        box.show();
        box.activateWindow();
        // Gives up after a time-out, and the test then ends here instead of sending keys to a box
        // that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        if (way == 0)
            box.CmdOK()->click();
        else
            QTest::keyClick(&box, way == 1 ? Qt::Key_Return : Qt::Key_Escape);
        // Checked without running the event loop in between: the box has to be hidden by the time
        // the click or the key returns.
        EXPECT_FALSE(box.isVisible());
    }
}

} // namespace
