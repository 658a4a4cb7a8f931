// Bookkeeping of POINT3D tables: loop tests, order changes, moves, scaling, grids, the packed
// points of catalogue primitives, axis-aligned boxes, lists without duplicates, and the text
// form of a point list ("x,y,z,p" per point, points joined by ";").
#pragma once

#include "engine/geometry/point3d.h"
#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct VLIST;

#pragma pack(push, 1)

// Ratios of 16384 to a drawing's width, depth and height; four to a 32-byte list item, the
// last item padded by repeating the last point.
struct PACKPOINT3D {
    int16_t x;
    int16_t y;
    int16_t z;
    int16_t spare;
};

struct BOX3D {
    POINT3D min;
    POINT3D max;

    void SetFromPoints(const POINT3D* pts, int n);
    void SetFromPackPoints(const PACKPOINT3D* pts, int n);
    void GetCenter(POINT3D* out) const;
    void SetUnion(const BOX3D* a, const BOX3D* b);
    void ExtendByPoint(const POINT3D* p, int32_t dx, int32_t dy, int32_t dz);
    void GetSize(POINT3D* out) const;
    void SetSize(const POINT3D* size);
};

#pragma pack(pop)

static_assert(sizeof(PACKPOINT3D) == 8);
static_assert(sizeof(BOX3D) == 28);

// Tables
int PT319(const POINT3D* pts, int n);
void PT35(const POINT3D* src, int n, POINT3D* dst);
void PT36(const POINT3D* src, int n, POINT3D* dst, int32_t dx, int32_t dy, int32_t dz);
void PTM12(const POINT3D* pts, int n, double* angles);
void PTM14(POINT3D* pts, int n, int k);
int PTM15(const PACKPOINT3D* pts, int n);
void PT39(POINT3D* pts, int nx, int ny, int nz, int32_t dx, int32_t dy, int32_t dz);

// Lists of POINT3D (LIST of 14-byte items; VLIST clusters of them)
int POINT3D_InsertInList(LIST* list, const POINT3D* p, int pos);
int POINT3D_ListMakeLooped(LIST* list);
void POINT3D_ListOpenLoop(LIST* list);
int POINT3D_ListToText(const LIST* list, char* buffer, int size);
int POINT3D_ListFromText(LIST* list, const char* text);
int POINT3D_VListAddPlanPoint(VLIST* vlist, const POINT3D* p, int cluster);
int POINT3D_VListAddPlanPointUnic(VLIST* vlist, const POINT3D* p, int cluster);

// A point in the dialog items id, id+1, id+2 (x, y, z): read as signed integers (0, the point
// unchanged, after the item warning when one is not a number), written where they differ.
int PT310(POINT3D* p, HWND dialog, int firstId);
void PT311(const POINT3D* p, HWND dialog, int firstId);
