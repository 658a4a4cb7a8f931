// The finishes of the objects that keep them as text around saving (extra data key 7): written
// from their catalogue before a save, read back after a load.
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {
constexpr int kFinishesKey = 7;
// Objects whose finishes are kept as text around saving.
constexpr uint16_t kFinishesAsTextFlags = 0x0242;
} // namespace

int SCENE::StoreObjectsFinishesText() {
    int result = 1;
    std::vector<char> text(kFinishesTextSize);
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if (!o || !(o->blockFlags & kFinishesAsTextFlags)) continue;
        std::fill(text.begin(), text.end(), 0);
        // Without its catalogue the object keeps the text it was loaded with.
        if (!o->GetFinishesAsText(text.data())) continue;
        text.back() = 0;
        const int length = int(std::strlen(text.data())) + 1;
        if (!SetObjectExtraData(r, kFinishesKey, text.data(), length)) result = 0;
    }
    return result;
}

int SCENE::RestoreObjectsFinishesText() {
    for (int r = 0; r < GetObjectNb(); ++r) {
        OBJECT* o = UseObject(r);
        if (!o || !(o->blockFlags & kFinishesAsTextFlags)) continue;
        int32_t n = 0;
        const char* data = static_cast<const char*>(UseObjectExtraData(r, kFinishesKey, &n));
        if (!data || n <= 0) continue;
        // The stored text may come from a damaged file: it is read only up to its length.
        const std::string text(data, strnlen(data, size_t(n)));
        o->SetFinishesFromText(text.c_str());
    }
    return 1;
}
