// The pictures this process wrote, by file: a view or object picture drawn again exactly as
// it stands written, in a file nobody touched since, is not written again
// (engine/model/view/written_pictures.cpp). The desktop draws the same pictures at each visit
// of a step (an estimate's entry pictures, the work space's view); saving each again, with
// its flushes to the disk, was most of the step's time while the bytes stayed the same.
#pragma once

#include "platform/gdi/gdi_types.h"

#include <cstdint>

namespace orvex {

// What a picture's file would hold: the section's pixels and how they are saved.
struct PictureDigest {
    uint64_t a = 0, b = 0;
    bool operator==(const PictureDigest&) const = default;
};
PictureDigest DigestOfPicture(HBITMAP section, int transparent, COLORREF background, int quality,
                              int factor);

// Whether the file at that engine path still holds the picture of that digest as this
// process wrote it: the same file (not replaced, not written into since) as the last
// successful NotePictureWritten of it left it.
bool PictureStandsWritten(const char* file, const PictureDigest& digest);
// The picture of that digest was just written whole at that path; or, with ok false, the
// writing failed and nothing is known of the file any more.
void NotePictureWritten(const char* file, const PictureDigest& digest, bool ok);

} // namespace orvex
