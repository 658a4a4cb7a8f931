// The printed page of a view: its frame and its title block, whose cells come from an INI
// section and whose texts are expanded by the keyword engine.
#include "engine/scene/scene.h"

int SCENE::DrawPage(HDC, const RECT*, const RECT*, int, const char*, const char*, const char*,
                    const char*, const char*, const char*, int, int) {
    return 1;
}
