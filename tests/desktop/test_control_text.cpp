// Controls hold their texts: the forms' type is set in pixels, as their twips are, and a control
// whose text would not fit its box gets a smaller size of it. Checked over every form and panel
// of the program, with the French and the English dictionary, on screens of 96 and 100 dpi.
#include "desktop/app/about_form.h"
#include "desktop/app/help_form.h"
#include "desktop/app/main_form.h"
#include "desktop/shell/caption_button.h"
#include "desktop/shell/control_text.h"
#include "desktop/shell/splash_form.h"
#include "tests/desktop/support/main_window_fixture.h"

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using dovrelia::FitText;
using dovrelia::HoldsText;
using dovrelia::kFormFontPixels;
using dovrelia::kSmallestFontPixels;

// QFontInfo reports the size of the font Qt really uses. QFont::pixelSize would give -1 for a font
// set in points, so the comparisons below could miss a control that never got the form's type.
int Pixels(const QWidget& widget) {
    return QFontInfo(widget.font()).pixelSize();
}

// A screen of that resolution, for the font metrics.
QImage Screen(int dpi) {
    // Only the image's resolution matters here, so one pixel is enough and its colour is left
    // unset.
    QImage screen(1, 1, QImage::Format_RGB32);
    // QImage keeps its resolution in whole dots per metre, and an inch is 0.0254 m: 96 dpi becomes
    // 3779.5, rounded to 3780, and 100 dpi becomes 3937.
    const int perMetre = int(std::lround(dpi / 0.0254));
    screen.setDotsPerMeterX(perMetre);
    screen.setDotsPerMeterY(perMetre);
    return screen;
}

// One form serves four cases in turn: a text that fits, one too wide, the same label with a
// shorter text, and a box too narrow for any size. FitText's result says whether the text is held
// in the end, not whether the font was changed.
TEST(ControlText, ALabelKeepsTheFormsTypeWhenItsTextFitsAndShrinksWhenItDoesNot) {
    QWidget form;
    form.setFont(dovrelia::FormFont());
    QLabel fits(QStringLiteral("Longueur :"), &form);
    // At 15 twips to the pixel this box is 103 x 13 pixels.
    fits.setGeometry(dovrelia::TwipsRect(120, 0, 1545, 195));
    EXPECT_TRUE(FitText(&fits));
    EXPECT_EQ(Pixels(fits), kFormFontPixels);

    // The width of the box, not the height, sets the size; the box keeps its design size.
    QLabel wide(QStringLiteral("Cochez les murs à aménager"), &form);
    // This box is 139 x 13 pixels, as high as the one above, so only the longer text can make the
    // size drop.
    wide.setGeometry(dovrelia::TwipsRect(0, 0, 2085, 195));
    // Measured before any fitting, this shows that the text really overflows at the form's size.
    // The checks after FitText then prove a change and not a text that fitted from the start.
    EXPECT_FALSE(HoldsText(&wide));
    EXPECT_TRUE(FitText(&wide));
    EXPECT_LT(Pixels(wide), kFormFontPixels);
    EXPECT_GE(Pixels(wide), kSmallestFontPixels);
    EXPECT_TRUE(HoldsText(&wide));
    EXPECT_EQ(wide.geometry(), dovrelia::TwipsRect(0, 0, 2085, 195));

    // A shorter text later gets the design size back.
    wide.setText(QStringLiteral("Murs"));
    // The label's font is still the reduced one here, so fitting has to start again from the
    // design size. If it started from the current size, a label could only shrink with each change
    // of text.
    EXPECT_TRUE(FitText(&wide));
    EXPECT_EQ(Pixels(wide), kFormFontPixels);

    // Nothing fits a box of no room: the text stops at the smallest size.
    QLabel none(QStringLiteral("Hauteur des murs :"), &form);
    // These are pixels, not twips: 13 is the height of the labels above, so it is the width of 20
    // that leaves no room.
    none.setGeometry(0, 0, 20, 13);
    // A false result still changes the font: the label ends at the smallest size, with its text
    // overflowing.
    EXPECT_FALSE(FitText(&none));
    EXPECT_EQ(Pixels(none), kSmallestFontPixels);
}

// Two ways of measuring are checked: an empty edit box is measured with a text made for it, and a
// control given to KeepTextFitted is fitted again when it is painted, with no call to FitText
// here.
TEST(ControlText, ANumberBoxHoldsItsWidestValueAndATextChangeIsFittedBeforeItIsDrawn) {
    QWidget form;
    form.setFont(dovrelia::FormFont());
    QLineEdit box(&form);
    // The padding takes a pixel from each side of a box that is only 30 pixels wide (450 twips),
    // so the measure has to allow for it.
    box.setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 1px; }"));
    box.setAlignment(Qt::AlignRight);
    // The maximum length decides the widest value: 4 characters give the "9999" expected below.
    box.setMaxLength(4);
    box.setGeometry(dovrelia::TwipsRect(1680, 0, 450, 285));
    dovrelia::ControlText text;
    ASSERT_TRUE(dovrelia::TextOfControl(&box, &text));
    EXPECT_EQ(text.text, QStringLiteral("9999")); // empty: measured with its widest value
    dovrelia::KeepTextFitted(&box);
    box.setText(QStringLiteral("3000"));
    // grab() paints the widget at once into a pixmap, without showing it or running the event
    // loop. That painting is what sets off the fitting.
    box.grab();
    EXPECT_TRUE(HoldsText(&box));

    // A label whose text the program changes is measured again at its next painting.
    QLabel label(QStringLiteral("mm"), &form);
    label.setGeometry(dovrelia::TwipsRect(2160, 0, 450, 195));
    dovrelia::KeepTextFitted(&label);
    // The first painting is done with a text that fits, so that the size checked next is the
    // form's own and the later shrinking comes from the new text alone.
    label.grab();
    EXPECT_EQ(Pixels(label), kFormFontPixels);
    label.setText(QStringLiteral("pouces"));
    // The text no longer fits until the label is painted: setText alone does not fit it. Code that
    // measures a label straight after changing its text sees the old size.
    EXPECT_FALSE(HoldsText(&label));
    label.grab();
    EXPECT_TRUE(HoldsText(&label)) << Pixels(label);
}

// The box is 52 x 40 pixels, and the caption keeps the full size because it is measured over
// several lines. Measured as one line it would have to shrink, as the wide label above does.
TEST(ControlText, APictureButtonsCaptionIsBrokenOverTheLinesItNeeds) {
    QWidget form;
    form.setFont(dovrelia::FormFont());
    dovrelia::CaptionButton button(QStringLiteral("Liste des articles"), &form);
    button.setGeometry(dovrelia::TwipsRect(0, 0, 780, 600));
    dovrelia::ControlText text;
    ASSERT_TRUE(dovrelia::TextOfControl(&button, &text));
    EXPECT_TRUE(text.wrapped);
    EXPECT_TRUE(FitText(&button));
    EXPECT_EQ(Pixels(button), kFormFontPixels);
}

// The program's English, as an English dictionary gives it for the forms' French texts.
const std::map<QString, QString>& English() {
    // Built at the first call and kept for the whole run. Callers compare iterators from separate
    // calls of this function, which is valid only because each call returns the same map.
    static const std::map<QString, QString> english = {
        {QStringLiteral("Pièce"), QStringLiteral("Room")},
        {QStringLiteral("Finitions"), QStringLiteral("Finishes")},
        {QStringLiteral("Mise en place"), QStringLiteral("Layout")},
        {QStringLiteral("Vue 3D"), QStringLiteral("3D view")},
        {QStringLiteral("Liste des articles"), QStringLiteral("Article list")},
        {QStringLiteral("Enregister"), QStringLiteral("Save")},
        {QStringLiteral("Imprimer dossier"), QStringLiteral("Print the file")},
        {QStringLiteral("Transférer"), QStringLiteral("Transfer")},
        {QStringLiteral("Meubles"), QStringLiteral("Units")},
        {QStringLiteral("Electro"), QStringLiteral("Appliances")},
        {QStringLiteral("Référence      L    P    H"), QStringLiteral("Reference      W    D    H")},
        {QStringLiteral("Faites glisser un article de la liste sur le plan"),
         QStringLiteral("Drag an article from the list onto the plan")},
        {QStringLiteral("Plans de travail :"), QStringLiteral("Worktops:")},
        {QStringLiteral("Caractéristiques de la pièce"), QStringLiteral("Room properties")},
        {QStringLiteral("Longueur :"), QStringLiteral("Length:")},
        {QStringLiteral("Largeur :"), QStringLiteral("Width:")},
        {QStringLiteral("Hauteur des murs :"), QStringLiteral("Wall height:")},
        {QStringLiteral("Cochez les murs à aménager"), QStringLiteral("Tick the walls to fit out")},
        {QStringLiteral("Couleur du sol :"), QStringLiteral("Floor colour:")},
        {QStringLiteral("Couleur des murs :"), QStringLiteral("Wall colour:")},
        {QStringLiteral("Couleur des ouvertures :"), QStringLiteral("Doors and windows colour:")},
        {QStringLiteral("Modifier..."), QStringLiteral("Change...")},
        {QStringLiteral("Caractéristiques de l'objet sélectionné :"),
         QStringLiteral("Properties of the selected object:")},
        {QStringLiteral("Configurer..."), QStringLiteral("Configure...")},
        {QStringLiteral("Profondeur :"), QStringLiteral("Depth:")},
        {QStringLiteral("Hauteur :"), QStringLiteral("Height:")},
        {QStringLiteral("Altitude du bas :"), QStringLiteral("Bottom height:")},
        {QStringLiteral("Rotation (°):"), QStringLiteral("Rotation (°):")},
        {QStringLiteral("Distance au coin de mur gauche :"),
         QStringLiteral("Distance to the left wall corner:")},
        {QStringLiteral("Distance au coin de mur droit :"),
         QStringLiteral("Distance to the right wall corner:")},
        {QStringLiteral("Modèle :"), QStringLiteral("Model:")},
        {QStringLiteral("Couleur de façades :"), QStringLiteral("Front colour:")},
        {QStringLiteral("Couleur de caissons :"), QStringLiteral("Carcass colour:")},
        {QStringLiteral("Type de poignées :"), QStringLiteral("Handle type:")},
        {QStringLiteral("Type de verre :"), QStringLiteral("Glass type:")},
        {QStringLiteral("Caractéristiques des meubles"), QStringLiteral("Unit properties")},
        {QStringLiteral("Corniche sur les meubles hauts"),
         QStringLiteral("Cornice on the wall units")},
        {QStringLiteral("Cache-lumière sous les meubles hauts"),
         QStringLiteral("Light pelmet under the wall units")},
        {QStringLiteral("Plinthe sous les meubles bas"),
         QStringLiteral("Plinth under the base units")},
        {QStringLiteral("Commencer"), QStringLiteral("Start")},
    };
    return english;
}

// The parameters of one run of the suite. The language is the code put into the state, and
// together with the resolution it also makes the test's name, so each pair must be listed once.
struct Session {
    const char* language;
    int dpi;
};

class FormsHoldTheirTexts : public dovreliatest::MainWindowFixture,
                            public ::testing::WithParamInterface<Session> {
  protected:
    // The language and the dictionary's answer must be in place before the test body loads a form.
    // A French session sets no answer here, as the forms' own texts are French.
    void SetUp() override {
        MainWindowFixture::SetUp();
        state_.strLanguage = QString::fromLatin1(GetParam().language);
        if (state_.strLanguage == QLatin1String("ENG"))
            fake_.AnswerWith(QStringLiteral("Dico.GetStringFromKey"),
                             [](const std::vector<dovrelia::Value>& args) {
                                 // The second argument carries the French text. get_if gives null
                                 // when it holds another type, and the lookup is then skipped.
                                 const QString* french = std::get_if<QString>(&args[1]);
                                 const auto found =
                                     french ? English().find(*french) : English().end();
                                 // A text without an entry comes back as it was given, so a
                                 // caption missing from the map is measured in French even in an
                                 // English session.
                                 return found == English().end() ? args[1]
                                                                 : dovrelia::Value(found->second);
                             });
    }
    // Every control of the form with a text of its own, painted as the program paints it,
    // holds it on this session's screen. The labels that only carry texts for code are never
    // shown.
    void ExpectTextsHeld(dovrelia::Form& form, const QString& where) {
        // Measuring against this image makes the result depend on the session's resolution and not
        // on the screen of the machine that runs the tests.
        const QImage screen = Screen(GetParam().dpi);
        for (QObject* control : form.Controls()) {
            // A control that is not a widget gives null here and is passed over. The next line
            // reads the parent's name, so each widget among the controls needs a parent widget.
            auto* widget = qobject_cast<QWidget*>(control);
            if (!widget || widget->parentWidget()->objectName() == QLatin1String("Messages"))
                continue;
            // The picture is thrown away: painting is what fits the text, so it has to come before
            // the measure.
            widget->grab();
            QString why;
            // EXPECT lets the loop go on after a failure, so one run names every control that
            // overflows, with its form and the reason.
            EXPECT_TRUE(HoldsText(widget, &why, &screen)) << where.toStdString() << ": "
                                                          << why.toStdString();
        }
    }
};

// Runs once for each session. The main window is measured in each of its five steps, then the
// three smaller forms, built on the same state and so in the same language.
TEST_P(FormsHoldTheirTexts, EveryCaptionLabelButtonAndValueBox) {
    dovrelia::MainForm& window = OpenWindow(dovreliatest::kWindowIni);
    // The room sizes at their largest.
    for (const char* name : {"TextAttr1Length", "TextAttr1Width", "TextAttr1Height"})
        qobject_cast<QLineEdit*>(window.Widget(QString::fromLatin1(name)))
            ->setText(QStringLiteral("9999"));
    // The sizes typed above are in place before the first step is measured, so the boxes are
    // checked with four digits.
    for (int step = 0; step < 5; ++step) {
        window.PressStep(step);
        ExpectTextsHeld(window, QStringLiteral("main window, step %1").arg(step));
    }

    dovrelia::SplashForm splash(state_);
    QString error;
    // The welcome screen's load can fail and say why. Stopping here keeps a failed load from being
    // reported as texts that fit or do not fit.
    ASSERT_TRUE(splash.Load(&error)) << error.toStdString();
    ExpectTextsHeld(splash, QStringLiteral("welcome screen"));
    dovrelia::AboutForm about(state_);
    about.Load();
    ExpectTextsHeld(about, QStringLiteral("about box"));
    dovrelia::HelpForm help(state_);
    help.Load();
    ExpectTextsHeld(help, QStringLiteral("help box"));
}

INSTANTIATE_TEST_SUITE_P(Sessions, FormsHoldTheirTexts,
                         ::testing::Values(Session{"FRA", 96}, Session{"FRA", 100},
                                           Session{"ENG", 96}, Session{"ENG", 100}),
                         [](const ::testing::TestParamInfo<Session>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique: the first session is "FRA_96dpi".
                             return std::string(info.param.language) + "_" +
                                    std::to_string(info.param.dpi) + "dpi";
                         });

} // namespace
