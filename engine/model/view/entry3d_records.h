// What the 3D builders of the store take, one record per family of builders: the caller fills
// the record and hands it over whole. These live in memory only, for one call; nothing of them
// is saved.
#pragma once

#include "engine/geometry/point3d.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct CONSTVAL;
struct DECORBLOCK2D;
struct ENTRY3DPART;
struct SBRUSH;
struct SPEN;
struct WALLOPENING;

// A catalogue 3D drawing built for one object: moved by `position`, sized by `size` (L, P, H),
// turned about Z by a1, X by a2 and Y by a3 (Y first), mirrored and finished by the build
// flags, the colour class and the texture. The outline cuts the built parts; laid along a path
// it is the path (with its plane's normal when it is not flat).
struct BLOCK3DBUILD {
    const CATALOG* catalog = nullptr;
    HFILE file = 0;
    int drawing = 0; // a negative drawing builds nothing
    int primitiveIndex = 0;
    POINT3D position{};
    POINT3D size{};
    double a1 = 0;
    double a2 = 0;
    double a3 = 0;
    const POINT3D* outline = nullptr;
    int outlineCount = 0;
    const POINT3DD* normal = nullptr; // along a path only
    const double* scale = nullptr;
    uint8_t colourClass = 0;
    int32_t texture = 0;
    int8_t intensityOffset = 0;
    const POINT3D* pair = nullptr; // handed down to a called drawing, not read
    const CONSTVAL* constants = nullptr;
    uint32_t buildFlags = 0;
};

// A wall from (x, y) of `start` at base z: its length, thickness, heights at its start and
// its end, direction, the cut angles of its ends (straight when null), its top profile (and
// opening rings) and the objects it hosts.
struct WALL3DGEOMETRY {
    POINT3D start{};
    int32_t length = 0;
    int32_t thickness = 0;
    int32_t startHeight = 0;
    double direction = 0;
    int32_t endHeight = 0;
    const double* startCut = nullptr;
    const double* endCut = nullptr;
    const POINT3D* profile = nullptr;
    int profileCount = 0;
    const WALLOPENING* hosted = nullptr;
    int hostedCount = 0;
};

// A shape the system draws itself (texts, arrows, linear dimensions): its type, position and
// size, its turn about the vertical and its own angle (0 when null), its text (or dimension
// values) of `count` bytes (values), a value, the mode word and the mirror flags 0x10/0x20/0x40.
struct SHAPE3D {
    int shapeType = 0;
    const POINT3D* position = nullptr;
    const POINT3D* size = nullptr;
    const double* angle = nullptr;
    const double* secondAngle = nullptr;
    const void* text = nullptr;
    int count = 0;
    int32_t value = 0;
    uint16_t mode = 0;
    uint32_t mirror = 0;
};

// A flat picture panel: two faces of the size (or of its own outline with panel flag 0x400)
// at the position, turned by the two angles, mirrored, with the panel flags.
struct PANEL3D {
    const POINT3D* position = nullptr;
    const POINT3D* size = nullptr;
    double firstAngle = 0;
    double secondAngle = 0;
    uint32_t mirror = 0;
    const POINT3D* outline = nullptr;
    int outlineCount = 0;
    uint32_t panelFlags = 0;
};

// The decor of an object's 3D entry rebuilt: its catalogue block and finish choices (the block
// option ranks, the model choice, the model choice ranks), scale, material and texture, the
// pens and brushes of its own finish (the catalogue's when null), the draw flags, the object's
// kind, and the folder and resolution of the decor bitmaps. The comment is not read.
struct DECOR3DBUILD {
    const CATALOG* catalog = nullptr;
    HFILE file = 0;
    int block = 0;
    const int16_t* optionRanks = nullptr;
    int optionCount = 0;
    int modelChoice = 0;
    const int16_t* choiceRanks = nullptr;
    int choiceCount = 0;
    const double* scale = nullptr;
    uint8_t material = 0;
    int16_t texture = 0;
    const SPEN* pens = nullptr;
    const SBRUSH* brushes = nullptr;
    uint32_t drawFlags = 0;
    uint8_t objectKind = 0;
    const char* comment = nullptr;
    const char* folder = nullptr;
    double resolution = 0;
};

// A 2D decor block laid on a face of a part: the frame (origin, end of the first side, end of
// the second side), the clip outline, scale, colour class, texture and build flags; with `flat`
// the primitives stay in face coordinates.
struct DECORFACE {
    const CATALOG* catalog = nullptr;
    HFILE file = 0;
    const ENTRY3DPART* part = nullptr;
    const DECORBLOCK2D* block = nullptr;
    const POINT3DD* frame = nullptr;
    const POINT3D* clip = nullptr;
    int clipCount = 0;
    const double* scale = nullptr;
    uint8_t colourClass = 0;
    int32_t texture = 0;
    uint32_t buildFlags = 0;
    int flat = 0;
};
