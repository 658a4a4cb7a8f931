#include "engine/base/imagefile.h"

#include "engine/base/dib.h"
#include "engine/base/dibsection.h"
#include "engine/base/image_save.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/kernel/heap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>
// After the library header: the error codes and ERREXIT.
#include <jerror.h>

// Rows go to and from the codec in the engine's blue, green, red order.
#ifndef JCS_EXTENSIONS
#error "the JPEG library must offer the BGR pixel layouts (libjpeg-turbo)"
#endif

using namespace orvex;

// ---- DIBFILE -----------------------------------------------------------------------------

DIBFILE::~DIBFILE() {
    if (palette) DeleteObject(palette);
    palette = 0;
}

int DIBFILE::ReadFromHandle(HFILE f) {
    file = f;
    return Free() && ReadPixels(f) && PrepareHeader() ? 1 : 0;
}

int DIBFILE::LoadFromFile(const char* name) {
    HFILE f = name ? _lopen(name, OF_READ | OF_SHARE_DENY_WRITE) : HFILE_ERROR;
    if (f == HFILE_ERROR) return 0;
    int ok = ReadFromHandle(f);
    _lclose(f);
    file = 0;
    return ok;
}

int DIBFILE::WriteToHandle(HFILE f) {
    file = f;
    return BeforeWrite() && WritePixels(f) && AfterWrite() ? 1 : 0;
}

int DIBFILE::SaveToFile(const char* name) {
    ImageSaveFile out;
    if (!out.Create(name)) return 0;
    int ok = WriteToHandle(out.handle());
    file = 0;
    return ok && out.Commit() ? 1 : 0;
}

int DIBFILE::Free() {
    if (block) {
        GlobalUnlock(block);
        GlobalFree(block);
        block = 0;
    }
    header = nullptr;
    pixels = nullptr;
    colors = nullptr;
    return 1;
}

int DIBFILE::PrepareHeader() {
    // No palette is built: the drawing layer is true colour only, and the engine never asks
    // for images below 24 bits from a codec.
    bitCountsDiffer = bitCount != otherBitCount ? 1 : 0;
    if (header) return 1;
    if (width <= 0 || height <= 0) return 0;
    const uint64_t image = orvex::DibStride64(width, bitCount) * uint64_t(height);
    const uint64_t bytes = 40 + 4ull * colorCount + image;
    if (image > 0x7FFFFFFFull) return 0;
    // Header and colour table zeroed; the pixel pages are left for the decoder to write, so a
    // header that claims a huge image costs no memory before its data proves it.
    block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(bytes));
    if (!block) return 0;
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    std::memset(header, 0, 40 + 4 * size_t(colorCount));
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = WORD(planes);
    header->biBitCount = WORD(bitCount);
    header->biSizeImage = DWORD(image);
    colors = reinterpret_cast<RGBQUAD*>(header + 1);
    pixels = reinterpret_cast<uint8_t*>(colors + colorCount);
    stride = int(DibStride(width, WORD(bitCount)));
    pixelBytes = DWORD(image);
    return 1;
}

int DIBFILE::BeforeWrite() {
    return 1;
}

int DIBFILE::AfterWrite() {
    return 1;
}

int DIBFILE::WritePixels(HFILE) {
    return 0;
}

int DIBFILE::ReadPixels(HFILE) {
    return 0;
}

HGLOBAL DIBFILE::TakeDib() {
    HGLOBAL dib = block;
    if (dib) GlobalUnlock(dib);
    block = 0;
    header = nullptr;
    pixels = nullptr;
    colors = nullptr;
    return dib;
}

// ---- The codec over the platform's file handles ------------------------------------------

namespace {

constexpr size_t kIoBuffer = 16384;

// The library's failures come back here: the call that met them unwinds to its setjmp
// point and fails, instead of the library ending the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void SilentMessage(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.output_message = SilentMessage;
}

struct Source {
    jpeg_source_mgr pub;
    HFILE file;
    JOCTET buffer[kIoBuffer];
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    UINT got = _lread(src->file, src->buffer, kIoBuffer);
    // A file that ends before the image does is an error, not a half-grey picture.
    if (got == UINT(HFILE_ERROR) || got == 0) ERREXIT(cinfo, JERR_INPUT_EOF);
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = got;
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    if (count > 0) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
    }
}

void TermSource(j_decompress_ptr) {}

void UseSource(j_decompress_ptr cinfo, Source& src, HFILE file) {
    src.file = file;
    src.pub.init_source = InitSource;
    src.pub.fill_input_buffer = FillInput;
    src.pub.skip_input_data = SkipInput;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = TermSource;
    src.pub.bytes_in_buffer = 0;
    src.pub.next_input_byte = nullptr;
    cinfo->src = &src.pub;
}

struct Destination {
    jpeg_destination_mgr pub;
    HFILE file;
    JOCTET buffer[kIoBuffer];
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kIoBuffer;
}

void WriteOut(j_compress_ptr cinfo, size_t bytes) {
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    if (bytes &&
        _lwrite(dst->file, reinterpret_cast<const char*>(dst->buffer), UINT(bytes)) != UINT(bytes))
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

boolean EmptyOutput(j_compress_ptr cinfo) {
    WriteOut(cinfo, kIoBuffer);
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    WriteOut(cinfo, kIoBuffer - dst->pub.free_in_buffer);
}

void UseDestination(j_compress_ptr cinfo, Destination& dst, HFILE file) {
    dst.file = file;
    dst.pub.init_destination = InitDestination;
    dst.pub.empty_output_buffer = EmptyOutput;
    dst.pub.term_destination = TermDestination;
    cinfo->dest = &dst.pub;
}

} // namespace

// ---- JPEGFILE ----------------------------------------------------------------------------

JPEGFILE::JPEGFILE() {
    wantPalette = paletteSize != 0 ? 1 : 0;
}

JPEGFILE::~JPEGFILE() = default;

int JPEGFILE::ReadPixels(HFILE f) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    std::unique_ptr<Source> src(new (std::nothrow) Source);
    if (!src) return 0;
    InitErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        Free();
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    UseSource(&cinfo, *src, f);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    // Grey and colour images come out as blue, green, red rows; four-component (CMYK)
    // images are not read, as their rows would not fit a 24-bit image. Too large a picture
    // is refused before anything is allocated for it.
    if ((cinfo.num_components != 1 && cinfo.num_components != 3) ||
        cinfo.image_width > JDIMENSION(kJpegMaxSide) ||
        cinfo.image_height > JDIMENSION(kJpegMaxSide)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    cinfo.out_color_space = JCS_EXT_BGR;
    width = int(cinfo.image_width);
    height = int(cinfo.image_height);
    bitCount = 24;
    otherBitCount = 24;
    colorCount = 0;
    if (!PrepareHeader()) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    header->biSizeImage = 0; // as the decoder leaves it; the offset rule fills it in
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3 || int(cinfo.output_width) != width ||
        int(cinfo.output_height) != height) {
        jpeg_destroy_decompress(&cinfo);
        Free();
        return 0;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + size_t(height - 1 - int(cinfo.output_scanline)) * size_t(stride);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return 1;
}

int JPEGFILE::WritePixels(HFILE f) {
    // Rows of other depths would be read past their end as three bytes a pixel.
    if (!pixels || bitCount != 24 || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION ||
        height > JPEG_MAX_DIMENSION)
        return 0;
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    std::unique_ptr<Destination> dst(new (std::nothrow) Destination);
    if (!dst) return 0;
    InitErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    UseDestination(&cinfo, *dst, f);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t rowStride = DibStride(width, 24);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = pixels + size_t(height - 1 - int(cinfo.next_scanline)) * rowStride;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return 1;
}

// ---- Entry points ------------------------------------------------------------------------

HGLOBAL DIB_LoadJpeg(const char* file) {
    JPEGFILE jpeg;
    if (!jpeg.LoadFromFile(file)) return 0;
    return jpeg.TakeDib();
}

int DIB_SaveJpeg(HGLOBAL dib, const char* file) {
    DibLock d(dib);
    if (!d.ok() || d.bitCount() != 24) return 0;
    JPEGFILE jpeg;
    jpeg.header = d.header();
    jpeg.pixels = d.bits();
    jpeg.width = d.width();
    jpeg.height = d.height();
    jpeg.bitCount = d.bitCount();
    jpeg.stride = int(d.stride());
    int ok = jpeg.SaveToFile(file);
    jpeg.header = nullptr;
    jpeg.pixels = nullptr;
    return ok;
}

int DIBSECTION_SaveJpeg(const char* file, HBITMAP section) {
    DIBSECTION ds{};
    if (!DibSectionInfo(section, &ds)) return 0;
    JPEGFILE jpeg;
    jpeg.header = &ds.dsBmih;
    jpeg.pixels = static_cast<uint8_t*>(ds.dsBm.bmBits);
    jpeg.width = ds.dsBmih.biWidth;
    jpeg.height = ds.dsBmih.biHeight;
    jpeg.bitCount = ds.dsBmih.biBitCount;
    jpeg.stride = ds.dsBm.bmWidthBytes;
    int ok = jpeg.SaveToFile(file);
    jpeg.header = nullptr;
    jpeg.pixels = nullptr;
    return ok;
}

int JPEG_GetSize(const char* file, int* width, int* height) {
    // The buffer comes first: failing to get it must not leave the file open (and held
    // against writers).
    std::unique_ptr<Source> src(new (std::nothrow) Source);
    if (!src) return 0;
    HFILE f = file ? _lopen(file, OF_READ | OF_SHARE_DENY_WRITE) : HFILE_ERROR;
    if (f == HFILE_ERROR) return 0;
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    volatile int ok = 0;
    if (setjmp(err.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        UseSource(&cinfo, *src, f);
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
            if (width) *width = int(cinfo.image_width);
            if (height) *height = int(cinfo.image_height);
            ok = 1;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    _lclose(f);
    return ok;
}
