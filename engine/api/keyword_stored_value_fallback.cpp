// A stored keyword value read by id while the customer file's field map is not linked in:
// the empty text. The field map's own definition takes the place of this weak one.
#include "engine/scene/scene.h"

__attribute__((weak)) int SCENE::GetInfo(int, int, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    return 1;
}
