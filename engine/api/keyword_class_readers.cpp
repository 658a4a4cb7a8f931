// The readers of the System, Supplier, Scene, Heading and Object keyword classes, until they
// are built: every keyword of these classes is "not answered", so an expression naming one
// stays in an expanded text as written.
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/scene/scene.h"

int SCENE::GetSystemKeywordValue(int, const char*, VLIST*) { return 1; }
int SCENE::GetSupplierKeywordValue(int, const char*, VLIST*, const char*) { return 1; }
int SCENE::GetSceneKeywordValue(int, const char*, VLIST*) { return 1; }
int SCENE::GetHeadingKeywordValue(int, const char*, VLIST*, int) { return 1; }
int SCENE::GetObjectKeywordValue(int, int32_t, int, const char*, LSCHAR*) { return 1; }
