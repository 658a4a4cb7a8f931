// The store's operations: 3D entries of the objects the system draws itself
// (engine/model/view/entry3d_system.cpp).
#pragma once

#include <cstdint>

struct CATALOG;
struct PANEL3D;
struct POINT3D;
struct SCENE2D;
struct SHAPE3D;

namespace orvex {

// 3D entries of the objects the system draws itself. Shapes (texts,
// arrows, linear dimensions), as entry3d_records.h describes them.
int SetShapeEntry3D(SCENE2D* store, int n, const SHAPE3D& shape);
// Appends to the last 3D entry the part group, the part and the two primitives of a shape.
int AddShapeParts3D(SCENE2D* store, int shapeType);
int BuildShapeEntry3D(SCENE2D* store, const SHAPE3D& shape);
// Angular dimension in the vertical plane of the plane angle; defining points: 3. The
// arc's angle goes to *arcAngle.
int SetCoteArcEntry3D(SCENE2D* store, int n, double planeAngle, const POINT3D* points,
                      int32_t radius, int32_t textSize, uint16_t mode, int flags, double* arcAngle);
// Radius dimension; the last argument is not read.
int SetCoteLineEntry3D(SCENE2D* store, int n, double planeAngle, const POINT3D* points,
                       int32_t value, int32_t textSize, uint16_t mode, int unused);
// Nothing: the 3D entry keeps its content (imported 3D drawings are drawn from their
// file). 1.
int BuildNoEntry3D(SCENE2D* store, int n, const POINT3D* position, const POINT3D* size,
                   const double* angle);
// Flat picture panels: two faces of the size (or the outline) with texture frames.
int SetPanelEntry3D(SCENE2D* store, int n, const PANEL3D& panel);
int BuildPanelEntry3D(SCENE2D* store, const PANEL3D& panel);
// The faces, lines and holes of every 3D entry written into a catalogue 3D drawing at a
// primitive index; the result of the last insertion.
int ExportEntry3DToCatalog(const SCENE2D* store, CATALOG* catalog, int drawing, int index);

} // namespace orvex
