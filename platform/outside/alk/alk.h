// The panel library's stand-in ("alk.dll", looked for as libalk.so): ALK_GetData reads a
// panel file and fills the caller's import block; ALK_GetDim answers 0 (no dimension table).
//
// The panel file is a text of lines (CR LF or LF, at most 1023 characters each). Empty lines
// and lines starting with '#' are skipped; words are separated by blanks:
//
//   ALK 1                          first line: the format and its version
//   NAME <text>                    the item's name (the rest of the line, at most 31 characters)
//   SIZE <width> <depth> <height>  the item's sizes, decimal numbers
//   FOLDER <path>                  where the texture files are (rest of the line, optional)
//   PANEL                          starts a panel; the lines up to the next PANEL or END are its
//     MATERIAL <r> <g> <b> <opacity> [<texture>]  colour 0-255, opacity 0-1, texture file name
//                                  (the rest of the line, at most 34 characters)
//     KIND <face kind> <second kind>  35 as the face kind: a panel drawn in 2D only
//     BUILD3D <0|1>                the panel is built in 3D (default 1)
//     CYLINDER <0|1>               the panel is a cylinder (default 0)
//     SHIFT <n>                    the outline's start shift (default 0)
//     DIM <x> <y> <z>              the panel's dimension point
//     POINT <x> <y> <z> [B]        an outline point; B marks a band point (flag 0x2000)
//     EDGE <value>                 the kind of the next outline edge, decimal or 0x hexadecimal
//   END                            the end of the file; nothing may follow but blank lines
//
// A coordinate is an offset ("25"), a ratio of the item's size on its axis ("1/2"), or both
// ("1/2+25", "1/2-25"); numbers fit in 16 bits, a denominator is not 0. A file has at most
// 4096 panels and a panel at most 4096 points and 4096 edges. A panel needs MATERIAL, KIND
// and at least one POINT. Any other line, a number out of range or a missing END fails the
// whole file: ALK_GetData answers 0 and leaves the block as it found it.
#pragma once

#include <cstdint>

#pragma pack(push, 1)

// A LIST header of the engine (20 bytes): the items live in a block of the global heap.
struct ALKLIST {
    int32_t count;
    int16_t reserved1;
    int16_t growStep;
    int32_t capacity;
    int16_t itemSize;
    int16_t reserved2;
    uint32_t data;
};

// A VLIST header: descriptors {first, count} of 8 bytes, then the items.
struct ALKVLIST {
    ALKLIST clusters;
    ALKLIST items;
};

// The import block, 536 bytes; the tables hold one entry per panel.
struct ALKDATA {
    char name[32];
    double width;
    double depth;
    double height;
    char folder[260];
    ALKLIST materials;  // 256-byte rendering materials
    ALKVLIST outlines;  // 32-byte parametric points
    ALKLIST dimensions; // 32-byte parametric points
    ALKLIST in3D;       // int32
    ALKLIST cylinder;   // int32
    ALKLIST faceKind;   // int32
    ALKLIST secondKind; // int32
    ALKVLIST edges;     // int32, one per outline edge
    ALKLIST shift;      // int32
};

#pragma pack(pop)

static_assert(sizeof(ALKLIST) == 20);
static_assert(sizeof(ALKDATA) == 536);

// Reads the file (an engine path) into the block; 1 on success, 0 with the block unchanged.
int ALK_ReadPanelFile(const char* path, ALKDATA* data);

extern "C" {
int32_t ALK_GetData(const char* path, void* data);
int32_t ALK_GetDim(int32_t a, int32_t b);
}
