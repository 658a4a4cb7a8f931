/*
 * Leaves the decor bitmap calls without effect: nothing is stored, rendered or released, and
 * RenderDecorBitmap answers 0.
 */
#include "engine/view/decor.h"
#include "engine/view/direct3d.h"
#include "engine/view/scene2d.h"

void SCENE2D::SetPartDecorBitmap(int, const char*, double) {}

int SCENE2D::RenderDecorBitmap(int, const char*, int) {
    return 0;
}

void SCENE2D::ReleasePartDecorBitmap(int) {}

void SCENE2D::RelinkDecorBitmapOwners() {}

void SCENE2D::ReleaseDecorTextures() {}

void SCENE2D::ClearDecorBitmaps() {}
