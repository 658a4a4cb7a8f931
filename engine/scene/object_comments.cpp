// Object comments and descriptions: the user's texts of an object (comment slots of its extra
// data), keyed values inside them, its finish lines and the description built from them.
#include "engine/scene/estimate_lines.h"

#include "engine/base/list.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

int SCENE::GetObjectComment(long, unsigned char, LIST*) const { return 1; }
int SCENE::ShowObjectComment(long, unsigned char, HWND) const { return 0; }
int SCENE::SetObjectCommentFromWindow(long, unsigned char, HWND) { return 0; }
int SCENE::SetObjectCustomInfo(long, unsigned char, const char*, const char*) { return 0; }
int SCENE::GetObjectCustomInfo(long, unsigned char, const char*, LIST*) const { return 1; }
int SCENE::AddObjectFinishLine(long, int, int, int, LIST*) { return 1; }
int SCENE::AddObjectFinishLines(long, const int16_t*, const LSSHORT*, const LSSHORT*,
                                const LSSHORT*, const LSSHORT*, LIST*) {
    return 1;
}
int SCENE::GetObjectOwnFinishes(long, int16_t*, LSSHORT*, LSSHORT*, LSSHORT*, LSSHORT*) {
    return 1;
}
int SCENE::GetObjectFinishesDescription(long, LIST*) { return 1; }
int SCENE::GetObjectBuiltDescription(long, LSCHAR*, unsigned short) { return 1; }
