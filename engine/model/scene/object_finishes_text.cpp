// The finishes of the objects that keep them as text around saving (extra data key 7): written
// from their catalogue before a save, read back after a load.
#include "engine/model/scene/extra_data_batch.h"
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
    // Every text made first, then set at once: given one at a time, the first save of a large
    // scene shifted every later object's extra data for each object.
    std::vector<int32_t> ranks;
    std::vector<std::string> texts;
    std::vector<char> text(kFinishesTextSize);
    for (int r = 0; r < GetObjectNb(); ++r) {
        const OBJECT* o = UseObject(r);
        if (!o || !(o->blockFlags & kFinishesAsTextFlags)) continue;
        std::fill(text.begin(), text.end(), 0);
        // Without its catalogue the object keeps the text it was loaded with.
        if (!o->GetFinishesAsText(text.data())) continue;
        text.back() = 0;
        ranks.push_back(r);
        texts.emplace_back(text.data());
    }
    std::vector<const char*> data(texts.size());
    std::vector<int32_t> lengths(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
        data[k] = texts[k].c_str();
        lengths[k] = int32_t(texts[k].size()) + 1;
    }
    if (orvex::SetObjectsExtraData(this, kFinishesKey, ranks.data(), data.data(), lengths.data(),
                                   int(ranks.size())))
        return 1;
    // One at a time where they cannot all be set at once, as far as each goes.
    int result = 1;
    for (size_t k = 0; k < ranks.size(); ++k)
        if (!SetObjectExtraData(ranks[k], kFinishesKey, data[k], lengths[k])) result = 0;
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
