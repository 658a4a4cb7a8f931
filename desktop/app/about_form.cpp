/*
 * Shows the about box, whose layout depends on the size of the logo. LayOutAbout works out every
 * place in twips from the designed rectangles and the picture's size, without touching a widget,
 * and Apply turns the result into pixels on the controls. This happens twice: the constructor uses
 * the designed picture size, then Load fills in the texts, reads the logo and lays the box out
 * again around it. Both passes go through layout_, which must be set before Apply is called.
 */
#include "desktop/app/about_form.h"

#include "desktop/shell/desktop_state.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/settings_file.h"
#include "desktop/shell/translation.h"

#include <QFont>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

#include <algorithm>

namespace dovrelia {

namespace {

// The box's twips as designed. The layout keeps the sizes and moves the rest; the places of
// the version, description, line, button and the box's size are ours, since the layout sets
// them all.
struct AboutTwips {
    QRect picIcon{200, 200, 2025, 1590};
    QRect lblTitle{2460, 180, 4200, 660};
    QRect lblVersion{2460, 840, 4200, 285};
    QRect lblDescription{2460, 1170, 4200, 525};
    QRect lblDisclaimer{195, 2280, 4710, 1005};
    QRect cmdOK{5100, 2940, 1530, 345};
    int width = 6825;
    int height = 3885;
};
const AboutTwips kDesign;

constexpr int kGap = 200;

// Takes twips and leaves the conversion to PlaceTwips, so layout code should not convert
// beforehand.
void Place(QWidget* widget, const QRect& twips) {
    PlaceTwips(widget, twips.x(), twips.y(), twips.width(), twips.height());
}

// The edge just past the rectangle, unlike QRect::right(), which is one less: x 200 and width 2025
// give 2225 here and 2224 there. Gaps added to it are therefore exact.
int Right(const QRect& r) {
    return r.x() + r.width();
}
int Bottom(const QRect& r) {
    return r.y() + r.height();
}

} // namespace

LineControl::LineControl(QWidget* parent) : QWidget(parent) {
    // The line's box may cover other controls when the line is slanted, so clicks are let through
    // to what lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Takes the two ends in the parent's twips, in any order, and keeps them unconverted for
// paintEvent.
void LineControl::SetPoints(int x1, int y1, int x2, int y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    // The widget covers the line's box, one pixel more each way so that its end is drawn.
    const int left = TwipsToPixels(std::min(x1, x2));
    const int top = TwipsToPixels(std::min(y1, y2));
    // The extra pixel also keeps a horizontal line visible: its two ends have the same y, which
    // alone would make a widget of height 0.
    setGeometry(left, top, TwipsToPixels(std::max(x1, x2)) - left + 1,
                TwipsToPixels(std::max(y1, y2)) - top + 1);
    // Needed when the ends change but their box does not, as when a diagonal is flipped:
    // setGeometry alone would then repaint nothing.
    update();
}

void LineControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    // The points are in the parent's coordinates while the painter starts at the widget's own
    // corner, so that corner is subtracted from both.
    const QPoint origin = geometry().topLeft();
    painter.drawLine(QPoint(TwipsToPixels(x1_), TwipsToPixels(y1_)) - origin,
                     QPoint(TwipsToPixels(x2_), TwipsToPixels(y2_)) - origin);
}

QString ProgramVersion() {
    return QStringLiteral("%1.%2.%3")
        .arg(DOVRELIA_VERSION_MAJOR)
        .arg(DOVRELIA_VERSION_MINOR)
        .arg(DOVRELIA_VERSION_REVISION);
}

// Works from the picture's size in twips. With the designed 2025 by 1590, the texts start at 2225
// + 200 = 2425 and the box is 6825 wide. Each later step uses the results of the earlier ones, so
// their order matters.
AboutLayout LayOutAbout(int picIconWidth, int picIconHeight) {
    AboutLayout l;
    l.picIcon = QRect(kDesign.picIcon.x(), kDesign.picIcon.y(), picIconWidth, picIconHeight);
    l.lblTitle = kDesign.lblTitle;
    l.lblVersion = kDesign.lblVersion;
    l.lblDescription = kDesign.lblDescription;
    l.lblDisclaimer = kDesign.lblDisclaimer;
    l.cmdOK = kDesign.cmdOK;

    const int textLeft = Right(l.picIcon) + kGap;
    l.lblTitle.moveLeft(textLeft);
    l.lblDescription.moveLeft(textLeft);
    l.lblVersion.moveLeft(textLeft);
    // The title's width is fixed, so the box widens with the picture, always to the picture's
    // width plus 4800.
    l.width = Right(l.lblTitle) + kGap;
    l.lineX1 = 0;
    l.lineX2 = Right(l.lblTitle) + kGap;
    // The line goes below whichever reaches lower. The designed picture ends at 1790 and the
    // description at 1695, so it lies at 1990; a short logo leaves the description to decide.
    l.lineY1 = MaxLong(Bottom(l.picIcon) + kGap, Bottom(l.lblDescription) + kGap);
    l.lineY2 = l.lineY1;
    l.lblDisclaimer.moveTop(l.lineY1 + kGap);
    // The 600 covers the left margin (195), the gap before the button (200) and what remains at
    // its right (205). In the designed case the disclaimer is 6825 - 1530 - 600 = 4695 wide.
    l.lblDisclaimer.setWidth(l.width - l.cmdOK.width() - 600);
    l.height = Bottom(l.lblDisclaimer) + 600;
    l.cmdOK.moveLeft(Right(l.lblDisclaimer) + kGap);
    // Must follow the disclaimer's move: from its bottom at 3195, the button's top comes to 2850.
    l.cmdOK.moveTop(Bottom(l.lblDisclaimer) - l.cmdOK.height()); // bottoms aligned
    return l;
}

AboutForm::AboutForm(DesktopState& state, QWidget* parent)
    : Form(state, parent,
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
               Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));

    picIcon_ =
        AddControl(new QLabel(this), QStringLiteral("picIcon"), QStringLiteral("PictureBox"));
    // A label does not paint its background by default; without this the grey below would not show
    // when there is no logo.
    picIcon_->setAutoFillBackground(true);
    QPalette grey = picIcon_->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    picIcon_->setPalette(grey);
    picIcon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Long texts wrap from the top of their rectangle, since the layout never grows a label to fit
    // its text.
    auto label = [this](const char* name) {
        QLabel* l =
            AddControl(new QLabel(this), QString::fromLatin1(name), QStringLiteral("Label"));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblTitle_ = label("lblTitle");
    QFont bold = lblTitle_->font();
    bold.setBold(true);
    bold.setPointSize(12);
    lblTitle_->setFont(bold);
    lblVersion_ = label("lblVersion");
    lblDescription_ = label("lblDescription");
    lblDisclaimer_ = label("lblDisclaimer");
    line_ = AddControl(new LineControl(this), QStringLiteral("Line1(1)"), QStringLiteral("Line"));
    cmdOK_ = AddControl(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("cmdOK"),
                        QStringLiteral("CommandButton"));
    cmdOK_->setDefault(true);
    connect(cmdOK_, &QPushButton::clicked, this, &QWidget::close);
    // OK is the default and the cancel button: Enter and Escape press it.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, cmdOK_,
                &QPushButton::click);

    // Gives the form a complete geometry before Load has run, as if the logo had the designed
    // size.
    layout_ = LayOutAbout(kDesign.picIcon.width(), kDesign.picIcon.height());
    Apply();
}

void AboutForm::Load() {
    // Comes before the texts below are set, so the title and the texts from the settings are not
    // there yet for it to translate.
    TranslateForm(*this);

    DesktopState& state = State();
    const SettingsFile settings = SettingsFile::Of(state);
    lblDescription_->setText(settings.Text("Application", "AboutDescription", QString(), 255));
    lblDisclaimer_->setText(settings.Text("Application", "AboutDisclaimer", QString(), 255));
    setWindowTitle(Translate(state, QStringLiteral("A propos de ")) + state.applicationTitle);
    lblVersion_->setText(Translate(state, QStringLiteral("Version ")) + ProgramVersion());
    lblTitle_->setText(state.applicationTitle);

    int iconWidth = kDesign.picIcon.width();
    int iconHeight = kDesign.picIcon.height();
    const QString logoName = settings.Text("Application", "Logo", QString(), 255);
    if (!logoName.isEmpty()) {
        logo_ = LoadSettingsPicture(state, QStringLiteral("Logo"), logoName);
        // A logo that cannot be loaded leaves the designed size in place, and the grey box stays
        // as it was.
        if (!logo_.isNull()) {
            // The picture box takes the picture's size.
            picIcon_->setPixmap(logo_);
            iconWidth = PixelsToTwips(logo_.width());
            iconHeight = PixelsToTwips(logo_.height());
        }
    }
    // Runs with or without a logo and replaces the constructor's layout.
    layout_ = LayOutAbout(iconWidth, iconHeight);
    Apply();
}

void AboutForm::Apply() {
    Place(picIcon_, layout_.picIcon);
    Place(lblTitle_, layout_.lblTitle);
    Place(lblVersion_, layout_.lblVersion);
    Place(lblDescription_, layout_.lblDescription);
    Place(lblDisclaimer_, layout_.lblDisclaimer);
    Place(cmdOK_, layout_.cmdOK);
    line_->SetPoints(layout_.lineX1, layout_.lineY1, layout_.lineX2, layout_.lineY2);
    // The size is fixed again on each pass, so the box follows the new layout but the user cannot
    // resize it.
    setFixedSize(TwipsToPixels(layout_.width), TwipsToPixels(layout_.height));
}

void AboutForm::showEvent(QShowEvent* event) {
    Form::showEvent(event);
    // Centred on its owner.
    if (!event->spontaneous() && parentWidget()) {
        const QRect owner = parentWidget()->window()->frameGeometry();
        // An owner centred on (500, 400) puts a box of 400 by 200 at (300, 300).
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
}

} // namespace dovrelia
