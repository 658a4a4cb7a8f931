// The object coefficient dialog and points typed by the user.
#include "engine/scene/object.h"
#include "engine/scene/object_prices.h"
#include "engine/scene/scene.h"

namespace {
int gAskCoeff = 1;
}

int SCENE::AskCoeff_Activation(int on) {
    gAskCoeff = on ? 1 : 0;
    return gAskCoeff;
}
void SCENE::SetObjectCoeffFromUserIfNotAlreadySet(OBJECT*) {}
int SCENE::SetObjectNbPointsFromUser(long, double) {
    return 0;
}
int SCENE::AskObjectCoefficients(OBJECT*, HWND) {
    return 0;
}
