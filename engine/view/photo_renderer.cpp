// The photo-realistic renderer is an outside library bound at run time. No binding to it is
// made yet, so a photo view answers as with the library missing.
#include "engine/scene/scene.h"

int SCENE::DrawWithPhotoRenderer(HWND, HWND, HDC, HDC, int, int, int) { return 5; }
