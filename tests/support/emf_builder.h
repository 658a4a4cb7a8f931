// EMF bits built record by record, as a drawing program would have written them (the engine
// plays EMF pictures but writes none itself). Shared by the engine's and the drawing layer's
// tests and by the metafile fuzz target.
#pragma once

#include "platform/gdi/enhmetafile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

struct EmfBuilder {
    std::vector<uint8_t> b;

    // The header; its byte and record counts are filled in by Done.
    explicit EmfBuilder(WORD handles = 1, RECT bounds = {0, 0, 100, 100},
                        RECT frame = {0, 0, 2646, 2646}) {
        ENHMETAHEADER h{};
        h.iType = EMR_HEADER;
        h.nSize = sizeof h;
        h.rclBounds = bounds;
        h.rclFrame = frame;
        h.dSignature = ENHMETA_SIGNATURE;
        h.nVersion = 0x10000;
        h.nHandles = handles;
        h.szlDevice = {1024, 768};
        h.szlMillimeters = {271, 203};
        Raw(&h, sizeof h);
    }
    void Raw(const void* p, size_t n) {
        auto* q = static_cast<const uint8_t*>(p);
        b.insert(b.end(), q, q + n);
    }
    // A record of 32-bit fields.
    EmfBuilder& Rec(DWORD type, std::initializer_list<int32_t> fields) {
        DWORD size = DWORD(8 + 4 * fields.size());
        Raw(&type, 4);
        Raw(&size, 4);
        for (int32_t f : fields)
            Raw(&f, 4);
        return *this;
    }
    // A record with 32-bit fields then raw bytes (padded to 4).
    EmfBuilder& RecBytes(DWORD type, std::initializer_list<int32_t> fields,
                         const std::vector<uint8_t>& tail) {
        size_t padded = (tail.size() + 3) / 4 * 4;
        DWORD size = DWORD(8 + 4 * fields.size() + padded);
        Raw(&type, 4);
        Raw(&size, 4);
        for (int32_t f : fields)
            Raw(&f, 4);
        Raw(tail.data(), tail.size());
        b.insert(b.end(), padded - tail.size(), 0);
        return *this;
    }
    // A GDI comment holding the text and its NUL (padded to 4), cbData = their count unless
    // `declared` gives another.
    EmfBuilder& Comment(const std::string& text, uint32_t declared = 0) {
        std::string data = text + '\0';
        std::string padded = data;
        while (padded.size() % 4)
            padded += '\0';
        DWORD type = EMR_GDICOMMENT, size = DWORD(12 + padded.size());
        uint32_t count = declared ? declared : uint32_t(data.size());
        Raw(&type, 4);
        Raw(&size, 4);
        Raw(&count, 4);
        Raw(padded.data(), padded.size());
        return *this;
    }
    // The finished bits: the end record added, the header's byte and record counts set.
    std::vector<uint8_t> Done() {
        Rec(EMR_EOF, {0, 0x10, 20});
        DWORD bytes = DWORD(b.size()), records = 0;
        for (size_t at = 0; at < b.size(); ++records) {
            DWORD size;
            std::memcpy(&size, b.data() + at + 4, 4);
            at += size;
        }
        std::memcpy(b.data() + offsetof(ENHMETAHEADER, nBytes), &bytes, 4);
        std::memcpy(b.data() + offsetof(ENHMETAHEADER, nRecords), &records, 4);
        return b;
    }
    // The finished bits as a metafile handle (0 when refused).
    HENHMETAFILE Make() {
        Done();
        return SetEnhMetaFileBits(UINT(b.size()), b.data());
    }
};

} // namespace testsupport
