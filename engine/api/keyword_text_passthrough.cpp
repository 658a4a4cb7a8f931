// Least form of the keyword engine's text expansion: until the keyword engine is built, a
// text is given back as it stands (an expression that cannot be read also stays as written).
#include "engine/base/list.h"
#include "engine/scene/scene.h"

#include <cstring>

int SCENE::ParseLine(const char* text, LSCHAR* out) {
    if (!out) return 0;
    if (!text) text = "";
    const int n = int(std::strlen(text));
    return out->AddItems(text, n + 1) ? 1 : 0;
}
