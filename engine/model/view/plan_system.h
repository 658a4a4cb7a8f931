// The store's operations: plan entries of the objects the system draws itself
// (engine/model/view/plan_system.cpp).
#pragma once

#include <cstdint>

struct POINT2D;
struct SCENE2D;
struct WALLOPENING;

namespace orvex {

// Each builds in a temporary store and puts the result in place of entry n, appending it
// first when n is the entry count. 0 when it cannot be appended, or when the build failed:
// the old entry is then kept as it was.
// Payload size in bytes: the text with its NUL (form 0), the int32 partial lengths
// (form 2), the 4-byte metafile reference (forms 6 and 11).
int SetShapeEntry(SCENE2D* store, int n, int form, const POINT2D* position, const POINT2D* size,
                  double angle, const void* payload, int payloadSize, int32_t value, int mode,
                  int mirror);
int BuildShapeEntry(SCENE2D* store, int form, const POINT2D* position, const POINT2D* size,
                    double angle, const void* payload, int payloadSize, int32_t value, int mode,
                    int mirror);
int InitShapeEntry(SCENE2D* store, int form);
int SetWallEntry(SCENE2D* store, int n, int32_t x, int32_t y, int32_t L, int32_t t, double a,
                 const double* startCut, const double* endCut, const WALLOPENING* hosted,
                 int hostedCount, int flags);
int BuildWallEntry(SCENE2D* store, int32_t x, int32_t y, int32_t L, int32_t t, double a,
                   const double* startCut, const double* endCut, const WALLOPENING* hosted,
                   int hostedCount, int flags);
// Three points: start, centre, end (angle), or P0, P1, P2 (radius).
int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int32_t radius, int32_t textSize,
                    int mode, int swap, double* sweep);
int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int32_t value, int32_t textSize,
                     int mode, int flags);
int SetEmptyEntry(SCENE2D* store, int n);
int BuildNoEntry(SCENE2D* store, int n);
// "R" and the value in the measure unit; the length of the text.
int FormatRadiusText(const SCENE2D* store, int32_t value, char* out, int size);

} // namespace orvex
