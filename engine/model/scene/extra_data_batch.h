// Object extra data set for many objects at once.
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// As SCENE::SetObjectExtraData for each of n objects (ranks strictly ascending, key not 0,
// every length above 0), the extra data lists rebuilt once instead of shifted for each object.
// 1 when all were set; 0, nothing changed, when one cannot be.
int SetObjectsExtraData(SCENE* scene, int key, const int32_t* ranks, const char* const* data,
                        const int32_t* lengths, int n);

} // namespace orvex
