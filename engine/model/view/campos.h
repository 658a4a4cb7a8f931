// LSCAMPOS: a list of camera positions (photo-camera eye, look-at point and up vector as
// nine floats) and its text file. Each line of the file holds nine "%f" numbers and a flag,
// tab-separated, lines joined by "\r\n" with none after the last: the first line (flag 1)
// holds a position as it is, each later line (flag 0) the differences from the position
// before. Offered to outside clients; nothing in the engine calls it.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"

#pragma pack(push, 1)

struct CAMPOS {
    float p[9]; // three groups of three
};

struct ORVEX_API LSCAMPOS : LIST {
    // Writes the list (item size 36) as the whole file, through a temporary file renamed over
    // it; 1 when written, 0 when the text can't be built (nothing is then written) or the
    // file can't be written.
    int Save(const char* fileName) const;
    // Replaces the items with the positions of the file; a line without nine numbers and a
    // flag is skipped. 1 when the file was read; 0 when it can't be read or the positions
    // can't be kept, the list then left as it was.
    int Load(const char* fileName);
};

#pragma pack(pop)

static_assert(sizeof(CAMPOS) == 36);
static_assert(sizeof(LSCAMPOS) == 20);
