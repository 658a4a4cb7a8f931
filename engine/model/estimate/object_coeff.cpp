// The object coefficient dialog: the user gives the point value and the three coefficients of
// an object that neither the supplier list nor a like object prices, and the answer goes to
// every object of the same generic. Also points typed by the user.
#include "engine/base/dlghelp.h"
#include "engine/base/dw_cdlg.h"
#include "engine/base/hooks.h"
#include "engine/base/string.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_fields.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/object_coeff.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "platform/user/dialog.h"
#include "platform/user/window.h"

#include <cstdio>
#include <cstring>

namespace {

// Whether the coefficient dialog may open (on while the engine is loaded).
int gAskCoeff = 1;

constexpr int kEditFirst = 100;
constexpr int kLabelFirst = 200;
constexpr int kRadioWithoutVAT = 300;
constexpr int kRadioWithVAT = 301;
constexpr int kLabelStringFirst = 20013;

class ObjectCoeffDialog : public CDIALOG {
  public:
    ObjectCoeffDialog(SCENE* scene, OBJECT* object, HWND parent)
        : CDIALOG(0, "Dlg_Object_Coeff", parent), scene_(scene), object_(object) {
        flags |= kTranslateAndCentre;
    }

    LRESULT OnInitDialog(HWND focus) override {
        const LRESULT r = CDIALOG::OnInitDialog(focus);
        char title[256] = {};
        char name[kObjectCatalogNameSize + 1] = {};
        object_->GetCatalogName(name);
        std::snprintf(title, sizeof title, "%s", name);
        char generic[64] = {};
        if (object_->generic >= 0 && scene_->GetGenericName(object_->generic, generic)) {
            const size_t used = std::strlen(title);
            std::snprintf(title + used, sizeof title - used, " : %s", generic);
        }
        SetWindowTextA(window, title);
        for (int i = 0; i < 4; ++i) {
            char label[128] = {};
            orvex::LoadResourceString(0, kLabelStringFirst + i, label, int(sizeof label) - 2);
            ST50(label, '\n', ' ');
            ST38(label, ' ');
            std::strncat(label, ":", sizeof label - std::strlen(label) - 1);
            SetDlgItemTextA(window, kLabelFirst + i, label);
            DLG7(window, kEditFirst + i, 1.0, 1);
        }
        CheckRadioButton(window, kRadioWithoutVAT, kRadioWithVAT,
                         (object_->blockFlags & kObjBlockPricesWithVAT) ? kRadioWithVAT
                                                                        : kRadioWithoutVAT);
        return r;
    }

    void OnOk() override { Store(); }
    // The dialog has no Cancel: Escape or closing the window keeps what was typed, as OK does.
    void OnCancel() override { Store(); }

  private:
    void Store() {
        double values[4] = {};
        for (int i = 0; i < 4; ++i) {
            if (!DLG4(window, kEditFirst + i, &values[i], 0, 0)) return; // warned, stays open
            switch (i) {
            case 0:
                object_->pointValue = values[0];
                break;
            case 1:
                object_->purchaseCoef = values[1];
                break;
            case 2:
                object_->bottomCoef = values[2];
                break;
            default:
                object_->defaultCoef = values[3];
                break;
            }
        }
        if (IsDlgButtonChecked(window, kRadioWithVAT))
            object_->flags2 |= kObj2CoefsWithVAT;
        else
            object_->flags2 &= ~kObj2CoefsWithVAT;
        object_->flags2 |= kObj2CoefsByUser;
        orvex::TallyObjectChanged(scene_, object_);
        EndDialog(window, IDOK);
    }

    SCENE* scene_;
    OBJECT* object_;
};

bool SameGenericOrCatalog(const OBJECT* a, const OBJECT* b) {
    if (a->generic >= 0) return a->generic == b->generic;
    char name[kObjectCatalogNameSize + 1];
    a->GetCatalogName(name);
    return b->generic < 0 && b->IsInCatalog(name);
}

} // namespace

namespace orvex {

int AskCoeff_Activation(int on) {
    gAskCoeff = on ? 1 : 0;
    return gAskCoeff;
}

int AskObjectCoefficients(SCENE* scene, OBJECT* object, HWND parent) {
    if (!object) return 0;
    ObjectCoeffDialog dialog(scene, object, parent);
    return dialog.DoModal() == IDOK ? 1 : 0;
}

void SetObjectCoeffFromUserIfNotAlreadySet(SCENE* scene, OBJECT* object) {
    if (!object || !gAskCoeff) return;
    if (object->price != 0 && object->basePrice != 0) return;
    OBJCOEFFS found{};
    if (FindObjectCoefficients(scene, object, &found)) return;
    if (object->price == 0 && object->basePrice == 0 && object->adjust[0] == 0 &&
        object->adjust[1] == 0)
        return;
    // A dialog that could not open leaves every object as it was.
    if (!AskObjectCoefficients(scene, object, GetActiveWindow())) return;
    // The answer is read from the object before the list is walked: the object may be one
    // of the records changed below.
    const OBJECT answer = *object;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        OBJECT* o = scene->UseObject(i);
        if (!o || !SameGenericOrCatalog(&answer, o)) continue;
        o->flags2 = (o->flags2 & ~kObj2CoefsWithVAT) | (answer.flags2 & kObj2CoefsWithVAT);
        o->flags2 |= kObj2CoefsByUser;
        orvex::TallyObjectChangedAt(scene, i);
        o->pointValue = answer.pointValue;
        o->purchaseCoef = answer.purchaseCoef;
        o->bottomCoef = answer.bottomCoef;
        o->defaultCoef = answer.defaultCoef;
        CalcObjectRefAndBrutPrices(scene, o, nullptr);
    }
}

int SetObjectNbPointsFromUser(SCENE* scene, long rank, double points) {
    OBJECT* o = rank >= 0 && rank < scene->GetObjectNb() ? scene->UseObject(int(rank)) : nullptr;
    if (!o || !(o->blockFlags & kObjBlockPriced)) return 0;
    if (o->basePrice != 0)
        o->basePrice = points;
    else if (o->price != 0 && !(o->blockFlags & kObjBlockPurchaseFirst))
        o->price = points;
    else
        return 0;
    o->flags2 |= kObj2KeepUserPoints;
    CalcObjectRefAndBrutPrices(scene, o, nullptr);
    return 1;
}

} // namespace orvex
