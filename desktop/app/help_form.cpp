/*
 * Shows one HTML page in a fixed-size box with a single button. The constructor makes and places
 * the controls from design twips, Load reads the page for the session's language, and the caller
 * finds a position with HelpBoxPlace. Load has to run before the box shows, or the label has no
 * page yet.
 */
#include "desktop/app/help_form.h"

#include "desktop/shell/desktop_state.h"
#include "desktop/shell/template_file.h"

#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace dovrelia {

namespace {

// The box's twips as designed.
struct HelpTwips {
    QRect box{7815, 2715, 9285, 7890};
    QRect htmlHelp{0, 0, 9255, 7335};
    QRect cmdOK{3840, 7440, 1530, 345};
};
const HelpTwips kDesign;

} // namespace

// QRect::right() is left + width - 1, so the + 1 below gives the true edge: an area 1024 pixels
// wide from 0 lets a box of 600 start no further right than 424. A null work area contains nothing
// and both clamps then end at 0, so the box opens at the origin.
QPoint HelpBoxPlace(const QRect& workArea, const QRect& mainWindow) {
    const QRect design =
        TwipsRect(kDesign.box.x(), kDesign.box.y(), kDesign.box.width(), kDesign.box.height());
    if (workArea.contains(design)) return design.topLeft();
    // Centred on the main window, then moved back onto the work area (its top left kept when
    // the box is larger than the area).
    QPoint at = mainWindow.center() - QPoint(design.width() / 2, design.height() / 2);
    at.setX(std::max(workArea.left(), std::min(at.x(), workArea.right() + 1 - design.width())));
    at.setY(std::max(workArea.top(), std::min(at.y(), workArea.bottom() + 1 - design.height())));
    return at;
}

HelpForm::HelpForm(DesktopState& state, QWidget* parent)
    : Form(state, parent,
           Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
               Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Súgó"));
    setFixedSize(TwipsToPixels(kDesign.box.width()), TwipsToPixels(kDesign.box.height()));

    htmlHelp_ =
        AddControl(new HtmlLabel(this), QStringLiteral("HTMLHelp"), QStringLiteral("HTMLLabel"));
    PlaceTwips(htmlHelp_, kDesign.htmlHelp.x(), kDesign.htmlHelp.y(), kDesign.htmlHelp.width(),
               kDesign.htmlHelp.height());
    cmdOK_ = AddControl(new QPushButton(QStringLiteral("Bezár"), this), QStringLiteral("cmdOK"),
                        QStringLiteral("CommandButton"));
    PlaceTwips(cmdOK_, kDesign.cmdOK.x(), kDesign.cmdOK.y(), kDesign.cmdOK.width(),
               kDesign.cmdOK.height());
    cmdOK_->setDefault(true);
    // Closing hides the box, and that hide ends the nested loop in which the main window waits.
    connect(cmdOK_, &QPushButton::clicked, this, &QWidget::close);
    // OK is the default and the cancel button: Enter and Escape press it.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, cmdOK_,
                &QPushButton::click);
}

QString HelpForm::HelpFilePath() {
    const DesktopState& state = State();
    return state.installFolder + QStringLiteral("/DOC/") + state.strLanguage +
           QStringLiteral("/HELP.HTM");
}

void HelpForm::Load() {
    // Kept in a member so that DocumentHTML() returns the text handed to the label.
    documentHtml_ = ReadTemplateFile(HelpFilePath());
    htmlHelp_->SetDocumentHTML(documentHtml_);
    htmlHelp_->Refresh();
}

} // namespace dovrelia
