// Until the furniture finishes' own code lands the combos stay empty and no model is chosen.
#include "desktop/shell/main_form.h"

namespace dovrelia {

bool MainForm::FillGenericFinishesList(QComboBox* combo, QLabel* label, QString& strFinishTypes,
                                       QString& strFinishes) {
    (void)combo;
    (void)label;
    (void)strFinishTypes;
    (void)strFinishes;
    return false;
}

void MainForm::UpdateGenericFinishes(int32_t lModifiedFinish, int32_t lNewIndex) {
    (void)lModifiedFinish;
    (void)lNewIndex;
}

void MainForm::UpdateModelsList() {}

void MainForm::ShowModelPicture() {}

} // namespace dovrelia
