// Which attribute panel shows under the work space, and the dressing of the lower and right
// areas, by step and selection. Filling the panels' boxes and lists comes with the panels'
// own code.
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/main_form.h"

namespace dovrelia {

void MainForm::AttributsRefresh() {
    DesktopState& state = State();
    if (state.lStep < 0 || state.lStep > 4) return;
    const bool one = state.orvantis->Scene().SelectionGetObjectsNb(state.lSessionId) == 1;
    const int step = state.lStep;
    // 1 room, 2 selected object, 3 furniture, 0 none.
    int panel = 0;
    if (step == 0) panel = one ? 2 : 1;
    else if (step == 1) panel = 3;
    else if (step == 2 || step == 3) panel = one ? 2 : 3;
    // Rows a panel shows only in some steps: the worktop and linear-article rows of the
    // furniture panel (steps 1 and 3), the finishes of the object panel (steps 2 and 3), and
    // the distances to the wall corners (the doors' and windows', filled by the panels' code).
    static const QStringList furnitureRows = {
        QStringLiteral("Pict2Attr3"),   QStringLiteral("LabAttr3Fin6"), QStringLiteral("ComboAttr3Fin6"),
        QStringLiteral("CheckCornice"), QStringLiteral("CheckPelmet"),  QStringLiteral("CheckPlinth"),
        QStringLiteral("LabCornice"),   QStringLiteral("LabPelmet"),    QStringLiteral("LabPlinth")};
    static const QStringList distanceRows = {
        QStringLiteral("LabAttr2Left"),  QStringLiteral("LabAttr2Right"),  QStringLiteral("TextAttr2Left"),
        QStringLiteral("TextAttr2Right"), QStringLiteral("UnitAttr2Left"), QStringLiteral("UnitAttr2Right")};
    auto rowShown = [&](const QString& name) {
        if (furnitureRows.contains(name)) return step == 1 || step == 3;
        if (distanceRows.contains(name)) return false;
        if (name.startsWith(QLatin1String("LabAttr2Fin")) || name.startsWith(QLatin1String("ComboAttr2Fin")))
            return step == 2 || step == 3;
        return true;
    };
    for (int p = 1; p <= 3; ++p)
        for (const QString& name : PanelControls(p)) Show(name, p == panel && rowShown(name));

    auto show = [this](const char* name, bool visible) { Show(QString::fromLatin1(name), visible); };
    const bool tabs = step == 2;
    show("CabinetsCat", tabs);
    show("ElectroCat", tabs);
    if (!tabs || state.bCatTextVisible) {
        show("CabinetsCatText", tabs);
        show("ElectroCatText", tabs);
    }
    const bool expanded = step == 1 || (step == 3 && !one);
    show("LeftBottomBGImage", !expanded);
    show("RightBottomBGImage", !expanded && step != 4);
    show("LeftBottomBGImageExpanded", expanded);
    const bool comment = step == 0 || step == 2;
    if (!comment)
        show("Comment", false);
    else if (state.bCommentVisible)
        show("Comment", true);
}

} // namespace dovrelia
