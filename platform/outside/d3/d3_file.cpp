/*
 * Turns a finished picture into the bytes of a BMP, TGA or JPEG file and puts such bytes on disk.
 * The BMP and TGA encoders share one routine that lays out the pixel rows behind a gap, then write
 * their header into that gap; the JPEG encoder feeds libjpeg a row at a time and copies its buffer
 * out. Encoding touches no file: the result is a vector, which the writer stores in one call and
 * removes again if that fails.
 */
#include "platform/outside/d3/d3_file.h"

#include "platform/kernel/files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include <jpeglib.h>

namespace d3r {

namespace {

// Low byte first, whatever the host's byte order. Nothing checks `at`, so the vector must already
// be long enough.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = uint8_t(x);
    v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Put16(v, at, x & 0xFFFF);
    Put16(v, at + 2, x >> 16);
}

// Rows from the bottom, three bytes a pixel (blue, green, red), each row padded to `align`.
bool BottomUpRows(const Picture& p, size_t offset, size_t align, std::vector<uint8_t>* out) {
    const size_t w = size_t(p.width), h = size_t(p.height);
    // Rounds the row up to a multiple of `align`: 5 pixels are 15 bytes, which become 16 with
    // align 4 and stay 15 with align 1.
    const size_t stride = (w * 3 + align - 1) / align * align;
    try {
        // The zero fill matters: the row padding and the header fields that the encoders do not
        // set rely on it.
        out->assign(offset + stride * h, 0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    for (size_t row = 0; row < h; ++row) {
        const uint32_t* s = p.pixels.data() + (h - 1 - row) * w;
        uint8_t* d = out->data() + offset + row * stride;
        for (size_t x = 0; x < w; ++x, d += 3) {
            d[0] = uint8_t(s[x]);
            d[1] = uint8_t(s[x] >> 8);
            d[2] = uint8_t(s[x] >> 16);
        }
    }
    return true;
}

// `pub` must stay the first member, because JpegFail casts libjpeg's pointer to it back to the
// whole struct.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// libjpeg does not expect error_exit to return, and its default handler ends the process; the jump
// goes back to EncodeJpeg instead.
[[noreturn]] void JpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}

} // namespace

FileKind KindOfFile(const char* path) {
    if (!path) return FileKind::Bmp;
    const char* dot = std::strrchr(path, '.');
    // A separator after the last dot means that the dot belongs to a folder: "out.d/pic" has no
    // extension.
    if (!dot || std::strpbrk(dot, "\\/")) return FileKind::Bmp;
    char ext[6] = {};
    const size_t n = std::strlen(dot + 1);
    // At most five letters pass, so the zeroed array keeps its terminator.
    if (n >= sizeof ext) return FileKind::Bmp;
    for (size_t i = 0; i < n; ++i) {
        const char c = dot[1 + i];
        ext[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    if (!std::strcmp(ext, "jpg") || !std::strcmp(ext, "jpeg")) return FileKind::Jpeg;
    if (!std::strcmp(ext, "tga")) return FileKind::Tga;
    return FileKind::Bmp;
}

bool EncodeBmp(const Picture& p, std::vector<uint8_t>* out) {
    constexpr size_t kHeaders = 14 + 40;
    if (!BottomUpRows(p, kHeaders, 4, out)) return false;
    std::vector<uint8_t>& v = *out;
    // The size field at offset 2 has only 32 bits.
    if (v.size() > 0xFFFFFFFFu) return false;
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 2, uint32_t(v.size()));
    Put32(v, 10, uint32_t(kHeaders));
    Put32(v, 14, 40);
    Put32(v, 18, uint32_t(p.width));
    // A positive height declares rows stored from the bottom, matching BottomUpRows.
    Put32(v, 22, uint32_t(p.height));
    Put16(v, 26, 1);
    Put16(v, 28, 24);
    Put32(v, 34, uint32_t(v.size() - kHeaders));
    Put32(v, 38, 2835); // 72 dots per inch
    Put32(v, 42, 2835);
    return true;
}

bool EncodeTga(const Picture& p, std::vector<uint8_t>* out) {
    // A TGA holds sides up to 65,535, beyond any picture drawn.
    if (p.width > 0xFFFF || p.height > 0xFFFF) return false;
    // TGA rows have no padding, hence align 1; the pixels follow the 18-byte header directly, as
    // its id length and colour map fields stay 0.
    if (!BottomUpRows(p, 18, 1, out)) return false;
    std::vector<uint8_t>& v = *out;
    v[2] = 2; // uncompressed true colour, rows from the bottom
    Put16(v, 12, uint32_t(p.width));
    Put16(v, 14, uint32_t(p.height));
    v[16] = 24;
    return true;
}

bool EncodeJpeg(const Picture& p, int quality, std::vector<uint8_t>* out) {
    if (p.width < 1 || p.height < 1 || p.width > JPEG_MAX_DIMENSION ||
        p.height > JPEG_MAX_DIMENSION)
        return false;
    // Allocated before setjmp, so that a jump out of libjpeg skips no destructor.
    std::vector<uint8_t> row;
    try {
        row.resize(size_t(p.width) * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    unsigned char* buffer = nullptr;
    unsigned long bytes = 0;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = JpegFail;
    errors.pub.emit_message = JpegQuiet;
    // A fatal libjpeg error raised further down comes back here with 1.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &bytes);
    cinfo.image_width = JDIMENSION(p.width);
    cinfo.image_height = JDIMENSION(p.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. JPEG rows run from the
    // top, as the picture's do, so nothing is turned over.
    while (cinfo.next_scanline < cinfo.image_height) {
        const uint32_t* s = p.pixels.data() + size_t(cinfo.next_scanline) * size_t(p.width);
        for (size_t x = 0; x < size_t(p.width); ++x) {
            row[x * 3] = uint8_t(s[x] >> 16);
            row[x * 3 + 1] = uint8_t(s[x] >> 8);
            row[x * 3 + 2] = uint8_t(s[x]);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Flushes the last compressed bytes and sets `buffer` and `bytes`, so it has to come before
    // the copy.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    bool ok = true;
    try {
        out->assign(buffer, buffer + bytes);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // The memory destination allocates with malloc and leaves the buffer to its caller; destroying
    // the compressor does not free it.
    std::free(buffer);
    return ok;
}

bool WriteWholeFile(const char* enginePath, const std::vector<uint8_t>& bytes) {
    if (!enginePath || !*enginePath || bytes.size() > 0x7FFFFFFFu) return false;
    HANDLE f =
        CreateFileA(enginePath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    // WriteFile can succeed with fewer bytes than asked, so the count is compared too.
    const bool wrote = WriteFile(f, bytes.data(), DWORD(bytes.size()), &done, nullptr) &&
                       done == DWORD(bytes.size());
    // Closed even after a failed write, so that the handle does not stand in the way of the
    // deletion; a failed close counts as a failed write.
    const bool closed = CloseHandle(f) != 0;
    if (wrote && closed) return true;
    DeleteFileA(enginePath);
    return false;
}

} // namespace d3r
