// Windows metafiles recorded for the metafile tests, and their bits.
#pragma once

#include "platform/gdi/metafile.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace gditest {

// A recorded WMF: whatever `draw` does on a metafile DC.
inline HMETAFILE Record(const std::function<void(HDC)>& draw) {
    HDC mdc = CreateMetaFileA(nullptr);
    EXPECT_NE(mdc, 0u);
    draw(mdc);
    return CloseMetaFile(mdc);
}

inline std::vector<uint8_t> Bits(HMETAFILE mf) {
    std::vector<uint8_t> out(GetMetaFileBitsEx(mf, 0, nullptr));
    EXPECT_EQ(GetMetaFileBitsEx(mf, UINT(out.size()), out.data()), out.size());
    return out;
}

} // namespace gditest
