// Pictures of the interactive renderer written as image files: 24-bit BMP, 24-bit TGA or
// JPEG, chosen by the file's extension, written whole through the platform's files.
#pragma once

#include "platform/outside/d3/d3_raster.h"

#include <cstdint>
#include <vector>

namespace d3r {

enum class FileKind { Bmp, Jpeg, Tga };

// By the extension, whatever its case: "jpg" and "jpeg" JPEG, "tga" TGA, anything else BMP.
FileKind KindOfFile(const char* path);

// The whole file in memory; false when memory or the codec fails.
bool EncodeBmp(const Picture& picture, std::vector<uint8_t>* out);
bool EncodeTga(const Picture& picture, std::vector<uint8_t>* out);
bool EncodeJpeg(const Picture& picture, int quality, std::vector<uint8_t>* out);

// Creates (or replaces) the file named by an engine path with the bytes; true only when all
// of them were written. A file left short is deleted.
bool WriteWholeFile(const char* enginePath, const std::vector<uint8_t>& bytes);

} // namespace d3r
