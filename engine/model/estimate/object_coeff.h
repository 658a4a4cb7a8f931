// Coefficients asked of the user: the object coefficient dialog, whose answer prices every object
// of the same generic, and the points typed for one object.
#pragma once

#include "platform/kernel/types.h"

struct OBJECT;
struct SCENE;

namespace orvex {

// The coefficient dialog and typed points.
int AskCoeff_Activation(int on);
void SetObjectCoeffFromUserIfNotAlreadySet(SCENE* scene, OBJECT* object);
int SetObjectNbPointsFromUser(SCENE* scene, long rank, double points);
int AskObjectCoefficients(SCENE* scene, OBJECT* object, HWND parent);

} // namespace orvex
