// DXF writer pieces: the colour index (ACI) of a colour, one group (code and value) appended
// to a growing text, the POINT, LINE and ARC entities, and the outline of a 3D path with
// circle-arc control points laid flat in its own turned box. The document around the
// entities is written by the export with the same group writer.
//
// The text buffer is a LIST of 1-byte items holding one zero-terminated text. Numbers are
// always written with "." whatever the user's decimal separator, as DXF readers expect.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct LIST;
struct POINT3D;

// The colour of an index 1 .. 255 (sign ignored); 0 for any other index.
COLORREF DXF_GetAciColor(int16_t index);
// 1 when the squared distance of the two colours is below 200.
int DXF_IsColorNear(COLORREF a, COLORREF b);
// 248 for pure black, else the nearest index of the table (lowest on a tie).
int DXF_GetNearestAci(COLORREF color);

// Each returns 1, or 0 as soon as a group cannot be appended (what was appended stays).
int DXF_AddGroup(LIST* buffer, int code, const char* value);
int DXF_AddIntGroup(LIST* buffer, int code, int value);
int DXF_AddRealGroup(LIST* buffer, int code, double value);
int DXF_AddPoint2D(LIST* buffer, int code, double x, double y);
int DXF_AddPoint3D(LIST* buffer, int code, double x, double y, double z);

int DXF_AddPoint(LIST* buffer, double x, double y, double z, const char* layer, int aci);
int DXF_AddLine(LIST* buffer, double x1, double y1, double z1, double x2, double y2, double z2,
                const char* layer, int aci);
// Angles in degrees; the arc runs counterclockwise from start to end.
int DXF_AddArc(LIST* buffer, double cx, double cy, double cz, double radius, double start,
               double end, const char* layer, int aci);

// The path closed, turned by -angle (radians) and moved into its box (0, 0) .. (w, h): its
// LINEs and ARCs, a POINT at (w, h, 0), and the box frame on layer "PIECE".
int DXF_AddPathOutline(LIST* buffer, const POINT3D* path, int n, double angle, const char* layer,
                       COLORREF color);
