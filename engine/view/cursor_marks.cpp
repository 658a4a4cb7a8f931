/*
 * Gives some SCENE drawing and walk-through calls and ELTLINEOUT bodies without effect: nothing is
 * drawn, no mode changes, and those that return a value answer 0.
 */
#include "engine/scene/scene.h"
#include "engine/view/eltlineout.h"

// Placeholder bodies.
int SCENE::DrawSquare(HDC, int) {
    return 0;
}
int SCENE::DrawRepere(HDC, int) {
    return 0;
}
void SCENE::EnterWalkThroughMode() {}
void SCENE::QuitWalkThroughMode() {}
void SCENE::DrawObjectInWindow(const OBJECT*, int, HWND, int) {}
void SCENE::DrawObjectFinishesInWindow(int, const OBJECT*, int, const LSSHORT*, const LSSHORT*,
                                       HWND) {}
void ELTLINEOUT::Set(SCENE*, OBJECT*, int) {}
int ELTLINEOUT::Draw(HDC, CURSOR*, SCENE*, int) {
    return 0;
}
