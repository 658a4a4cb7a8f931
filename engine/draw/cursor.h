// CURSOR: the placement cursor of the scene, a position with angles and a small shape drawn
// over the views with an inverting pen (drawing it twice erases it). A scene holds two in its
// header, the square where objects are placed and the reference mark, written byte for byte.
// POSSIBLECUTS: the end cuts offered for the active object, hit-tested and drawn alike.
//
// The shapes are static tables. The record names its table by a small id (slot 44), checked
// at every use, set by SetForType, written as 0 and never taken from a file.
#pragma once

#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/draw/observer.h"
#include "platform/gdi/gdi_types.h"

#include <cstddef>
#include <cstdint>

// Cursor types.
constexpr uint8_t kCursorSquare = 1;
constexpr uint8_t kCursorMark = 2;
constexpr uint8_t kCursorCross = 3;
constexpr uint8_t kCursorSquareAsIs = 4;
// Cursor flags.
constexpr uint8_t kCursorMirrored = 0x01;
constexpr uint8_t kCursorFilled = 0x02;

// One shape: 2D polylines and zones in tenths of a millimetre on the output device at 100
// percent (y up), 3D polylines in millimetres.
struct CURSORSHAPE {
    int16_t lines2D;
    const int16_t* counts2D;
    const POINT2D* points2D;
    int16_t lines3D;
    const int16_t* counts3D;
    const POINT3D* points3D;
    int16_t zones;
    const int16_t* zoneCounts;
    const POINT2D* zonePoints;
};

#pragma pack(push, 1)

struct CURSOR {
    POINT3D pos;     // scene coordinates
    double angleZ;   // plan angle, radians
    double angleX;   // about x
    double angleY;   // about y: the angle shown in an elevation
    uint32_t colour; // COLORREF
    uint8_t type;
    uint8_t flags;
    uint32_t shape; // id of the shape table in memory, 0 in files
    int16_t size;   // percent of the shape's nominal size
    uint8_t reserved[74];

    // The shape (and flags) of the cursor's type; nothing for an unknown type.
    void SetForType();
    // The shape named by the record, null when it names none.
    const CURSORSHAPE* UseShape() const;

    void Draw2D(HDC hdc) const;
    // Elevation observer: the elevation cursor in 2D; perspective: the 3D shape, `scale`
    // millimetres per scene unit (1 when null).
    void Draw3D(const OBSERVER* observer, const double* scale, HDC hdc) const;
    void ToElevationCursor(const OBSERVER* elevation, CURSOR* out) const;
    void ProjectOnElevation(const OBSERVER* elevation);
    int GetZoneOfPoint2D(const POINT2D* point, const OBSERVER* elevation, HDC hdc) const;
    void GetDeviceCorners(POINT2D* corners, HDC hdc) const;
    // The cursor's drawing mapping: shape units around its position, inverting pen. The
    // caller saves and restores the DC around it.
    void SetupDC(HDC hdc) const;

    void Move(int32_t dx, int32_t dy, int32_t dz, double angle);
    void MoveForward(int32_t distance);
    void MoveSideward(int32_t distance);
    void Turn(double angle);
    void SetAngleRadian(double angle);
    void Put(int32_t x, int32_t y, int32_t z, double angle);
    void GetPos(POINT3D* out) const;
    void SetPos(const POINT3D* in);

    // The file image: the record with its shape slot at 0.
    void ToFileRecord(uint8_t* out) const;
    // A record read from a file: the bytes are taken, the shape slot set again from the type
    // (no shape for an unknown type). 0 and the cursor unchanged when the size is wrong.
    int ReadFileRecord(const uint8_t* bytes, int size);
};

struct POSSIBLECUTS {
    POINT2D ends[2];    // the two ends of the active object
    POINT2D handles[6]; // 0-2 belong to the first end, 3-5 to the second
    uint16_t mask;      // bit k: handle k allowed

    // The allowed handle nearest the point and strictly within the tolerance, else -1.
    int CutFromPoint2D(const POINT2D* point, int32_t tolerance) const;
    void Draw(HDC hdc, COLORREF colour) const;
};

#pragma pack(pop)

static_assert(sizeof(CURSOR) == 124);
static_assert(offsetof(CURSOR, angleZ) == 14);
static_assert(offsetof(CURSOR, angleX) == 22);
static_assert(offsetof(CURSOR, angleY) == 30);
static_assert(offsetof(CURSOR, colour) == 38);
static_assert(offsetof(CURSOR, type) == 42);
static_assert(offsetof(CURSOR, flags) == 43);
static_assert(offsetof(CURSOR, shape) == 44);
static_assert(offsetof(CURSOR, size) == 48);
static_assert(sizeof(POSSIBLECUTS) == 66);

// The zone of the cursor's shape holding a point in shape units (on its outline counts), in
// zone order; -1 when none does.
int CURSOR_ZoneOfShapePoint(const CURSOR* cursor, const POINT2D* point);
