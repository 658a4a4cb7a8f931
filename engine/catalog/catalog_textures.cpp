// Textures: the embedding of a texture's picture file in the catalogue.
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_items.h"

#include <cstring>

namespace {

constexpr int kEmbeddedOffset = 126; // int16 of the rendering material (list 39)

int16_t EmbeddedOf(const CATALOG* c, int texture) {
    const auto* m = static_cast<const char*>(c->UseList(39)->UseItem(texture));
    int16_t v = -1;
    if (m) std::memcpy(&v, m + kEmbeddedOffset, 2);
    return v;
}

} // namespace

// Releasing drops the description and bytes when no other texture uses them, else only this
// texture's reference. Embedding a file needs the description reader of the elements module;
// until it lands a file is not taken in.
int CATALOG::SetTextureFileIncorporationState(int texture, int incorporate, const char* folder) {
    (void)folder;
    if (IsOnDemand() || texture < 0 || texture >= UseList(39)->count) return 0;
    if (incorporate) return 0;
    const int file = EmbeddedOf(this, texture);
    if (file < 0) return 1;
    if (CountReferences(69, 0, file) <= 1) return RemoveItemsInCluster(69, 0, file, 1);
    auto* m = static_cast<char*>(UseList(39)->UseItem(texture));
    const int16_t none = -1;
    std::memcpy(m + kEmbeddedOffset, &none, 2);
    return 1;
}
