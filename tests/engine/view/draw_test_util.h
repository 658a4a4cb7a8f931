// What the drawing tests look at: pixels of a DIB section (gditest::Canvas) and the records a
// recording metafile DC kept, read back as {function, 16-bit parameters}.
#pragma once

#include "platform/gdi/metafile.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/platform/gdi/wmf_record.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace drawtest {

struct WmfRecord {
    WORD function = 0;
    std::vector<int16_t> params;
};

// The records of a recorded metafile, in order, without the header and the end record.
inline std::vector<WmfRecord> Records(const std::vector<uint8_t>& bits) {
    std::vector<WmfRecord> out;
    size_t at = 18; // METAHEADER
    while (at + 6 <= bits.size()) {
        uint32_t words;
        WORD function;
        std::memcpy(&words, bits.data() + at, 4);
        std::memcpy(&function, bits.data() + at + 4, 2);
        if (words < 3 || at + size_t(words) * 2 > bits.size() || function == META_EOF) break;
        WmfRecord r;
        r.function = function;
        r.params.resize(words - 3);
        if (!r.params.empty()) std::memcpy(r.params.data(), bits.data() + at + 6, r.params.size() * 2);
        out.push_back(std::move(r));
        at += size_t(words) * 2;
    }
    return out;
}

// The records of whatever `draw` does on a fresh metafile DC.
inline std::vector<WmfRecord> RecordDrawing(const std::function<void(HDC)>& draw) {
    HMETAFILE mf = gditest::Record(draw);
    std::vector<WmfRecord> out = Records(gditest::Bits(mf));
    DeleteMetaFile(mf);
    return out;
}

// The records of one function.
inline std::vector<WmfRecord> OfFunction(const std::vector<WmfRecord>& all, WORD function) {
    std::vector<WmfRecord> out;
    for (const WmfRecord& r : all)
        if (r.function == function) out.push_back(r);
    return out;
}

} // namespace drawtest
