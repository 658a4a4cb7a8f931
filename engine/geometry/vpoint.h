// Parametric points: each axis is a fraction of one of an object's three sizes (L width,
// P depth, H height) plus an offset in measure-unit steps, evaluated into a plain point once
// the sizes are known. VPOINT2D serves plan drawings, VPOINT3D 3D drawings, block calls and
// placements. Both records are stored as they are in catalogue files.
#pragma once

#include "engine/base/api.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct POINT2D;
struct POINT3D;
struct BOX3D;

// Flag bits of both records (the Z bits mean nothing in 2D).
constexpr uint16_t kVpXFromL = 0x0001;
constexpr uint16_t kVpXFromP = 0x0002;
constexpr uint16_t kVpYFromL = 0x0004;
constexpr uint16_t kVpYFromP = 0x0008;
constexpr uint16_t kVpZFromL = 0x0010;
constexpr uint16_t kVpZFromP = 0x0020;
constexpr uint16_t kVpUnsignedX = 0x0040; // 0x0080 Y, 0x0100 Z
constexpr uint16_t kVpNegatedX = 0x0200;  // 0x0400 Y, 0x0800 Z
constexpr uint16_t kVpFloatRatio = 0x1000;
constexpr uint16_t kVpArcControl = 0x2000;
constexpr uint16_t kVpDefaultFlags = 9; // X from L, Y from P, Z from H

// What GetOffsetOfRef answers when no axis is tied to the reference.
constexpr int32_t kVpNoRef = INT32_MIN;

#pragma pack(push, 1)

struct ORVEX_API VCOORD {
    int16_t num;
    int16_t den; // 0 is read as 1
    int16_t offset;

    void Mirror(); // num := den - num, offset := -offset
};

struct ORVEX_API VPOINT2D {
    VCOORD axis[2]; // X, Y
    uint16_t flags;
    int8_t ref[2]; // reference index per axis; sign bit: proportional resizing

    void Init();
    void Set(int16_t xn, int16_t xd, int16_t xo, int16_t yn, int16_t yd, int16_t yo);
    void SetEx(float lx, float sx, int16_t ox, float ly, float sy, int16_t oy);

    int32_t GetOffset(int axis) const;        // the widened offset
    void SetOffset(int axis, int32_t offset); // widens, clamped to -65535 .. 65535
    double GetRatio(int axis) const;          // the float of flag 0x1000 or num / den

    void ToFloatPoint(float* out, int32_t width, int32_t depth) const;
    void AddAxis(int a, const VPOINT2D* other, int b);
    void ConvertOffsets(int fromRank, int toRank);
    int32_t GetOffsetOfRef(int r) const;
    void ResizeOffsetOfRef(int r, int32_t oldSize, int32_t newSize);

    static int Tab_HasArcCtrlPoint(const VPOINT2D* pts, int n);
    static int Tab_GetArcFlags(const VPOINT2D* pts, int n, LIST* out);
    static int Tab_IsRatioOnly(const VPOINT2D* pts, int n);
};

struct ORVEX_API VPOINT3D {
    VCOORD axis[3]; // X, Y, Z
    uint16_t flags;
    int8_t ref[3];
    uint8_t reserved[9]; // always 0

    void Init();
    void InitWithNums(int16_t x, int16_t y, int16_t z);
    void Set(int16_t xn, int16_t xd, int16_t xo, int16_t yn, int16_t yd, int16_t yo, int16_t zn,
             int16_t zd, int16_t zo);
    void SetEx(float lx, float sx, int16_t ox, float ly, float sy, int16_t oy, float lz, float sz,
               int16_t oz);
    void SetAxisDim(int axis, int dim); // dim 0 L, 1 P, 2 H
    int GetAxisDim(int axis) const;
    void SetAxis(int axis, int num, int den, int32_t offset);

    int32_t GetOffset(int axis) const;
    void SetOffset(int axis, int32_t offset);
    double GetRatio(int axis) const;

    void ToVPoint2D(VPOINT2D* out) const;
    static void Tab_ToVPoint2D(const VPOINT3D* src, int n, VPOINT2D* dst);
    void FromVPoint2D(const VPOINT2D* p);

    // Text. CoordToString writes at most 63 characters, ToString at most 191.
    void CoordToString(char* text, int axis, int unitRank) const;
    void ToString(char* text, int unitRank) const;
    int SetCoord(int axis, int num, int den, const char* text, int unitRank);
    void GetCoord(int axis, int* num, int* den, char* text, int unitRank) const; // text: 64 bytes

    // Dialog items first + 4i (numerator), + 1 (denominator), + 2 (offset), + 3 (letter).
    void SetDlg(HWND dialog, int firstId, int unitRank, int is2D) const;
    int GetDlg(HWND dialog, int firstId, int unitRank, int is2D);

    void ToFloatPoint2D(float* out, int32_t width, int32_t depth) const;
    static void Tab_GetBox(const VPOINT3D* pts, int n, const int32_t* size, BOX3D* box);

    void AddAxis(int a, const VPOINT3D* other, int b);
    void AddAxisOfVPoint2D(int a, const VPOINT2D* other, int b);
    void SubtractAxis(int a, const VPOINT3D* other, int b);
    static void Tab_RemapDims(VPOINT3D* pts, int n, const VPOINT3D* model);
    void ConvertOffsets(int fromRank, int toRank);

    static void Tab_ToRatio(VPOINT3D* pts, int n, const int32_t* size);
    static int Tab_IsRatioOnly(const VPOINT3D* pts, int n);
    static int Tab_OffsetPath(const VPOINT3D* pts, int n, VPOINT3D* out, int32_t distance,
                              int32_t width, int32_t depth, int32_t height);
    void FromMat4X4(const double (*matrix)[4], const double* size);

    int32_t GetOffsetOfRef(int r) const;
    void ResizeOffsetOfRef(int r, int32_t oldSize, int32_t newSize);
};

// One (reference, value) pair of a primitive's 16-pair block.
struct VREFPAIR {
    int16_t ref;
    uint16_t value;
};

#pragma pack(pop)

static_assert(sizeof(VCOORD) == 6);
static_assert(sizeof(VPOINT2D) == 16);
static_assert(sizeof(VPOINT3D) == 32);
static_assert(sizeof(VREFPAIR) == 4);

// Evaluation (results rounded half away from zero; scale null means 1)
ORVEX_API void VPT21(const VPOINT2D* pts, int n, POINT2D* out, int32_t width, int32_t depth,
                     const double* scale);
ORVEX_API void VPT32(const VPOINT3D* pts, int n, POINT3D* out, int32_t width, int32_t depth,
                     int32_t height, const double* scale);
// Box of the evaluated points (size null: of the raw offsets); from 32767 / -32768.
ORVEX_API void VPT205(const VPOINT2D* pts, int n, const int32_t* size, RECT* out);

// Arithmetic
ORVEX_API void VPT24(const VPOINT2D* pts, int n, VPOINT2D* out, const VPOINT2D* offset);
ORVEX_API void VPT35(const VPOINT3D* pts, int n, VPOINT3D* out, const VPOINT3D* offset);
ORVEX_API void VPT39(const VPOINT3D* pts, int n, VPOINT3D* out, const VCOORD* expr);
ORVEX_API void VPT29(const VPOINT2D* pts, int n, VPOINT2D* out, const VCOORD* expr);
ORVEX_API int VPT31(const VPOINT3D* a, const VPOINT3D* b);

// Tables. VPT22/VPT33: n points on an ellipse arc, angles in whole degrees; with n = 1 the
// start point only.
ORVEX_API void VPT22(VPOINT2D* out, int n, const VPOINT2D* centre, const VPOINT2D* radius,
                     int start, int end, int ccw);
ORVEX_API void VPT33(VPOINT3D* out, int n, const VPOINT3D* centre, const VPOINT3D* radius,
                     int start, int end, int ccw);
ORVEX_API void VPT23(VPOINT2D* out, int nx, int ny);
ORVEX_API void VPT34(VPOINT3D* out, int nx, int ny, int nz);
ORVEX_API void VPT202(VPOINT2D* out, int n, const POINT2D* pts, const int32_t* size);
ORVEX_API void VPT206(VPOINT2D* pts, int n, const int32_t* size);
// Appends {n, 0}, the n 8-byte records and zero records up to a multiple of four, as 32-byte
// items of the list; 1 (also for n = 0), 0 when memory runs out or the list is not of 32 bytes.
ORVEX_API int LIST_AddCountedRecords8(LIST* list, const void* records, int n);

// References. The list holds VPOINT3D pointers; pairs is a block of 16 or null.
ORVEX_API int32_t VPOINT3D_ResizeRefOffsets(LIST* points, int r, int32_t oldSize, int32_t newSize,
                                            VREFPAIR* pairs);

// Vector helpers on doubles
ORVEX_API double VC_Normalize2D(double* v);
ORVEX_API void VC20(const double* in, int n, double* out, double angle);
ORVEX_API double VC_GetAngle2D(const double* x, const double* y);
ORVEX_API double VC_Normalize3D(double* v);
