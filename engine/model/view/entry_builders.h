// The entry builders: how an object record becomes drawing entries of the scene's plan store
// and 3D store. The scene reaches them only through this table, so that the builders that
// interpret catalogue drawings and build 3D geometry can be replaced without the scene knowing
// how a drawing is made.
//
// Every builder works on entry n of a store: n equal to the store's entry count appends the
// entry, any smaller n rebuilds it in place. Builders return 1, or 0 when the entry cannot
// be made (memory, a catalogue that cannot be read).
#pragma once

#include "engine/base/penbrush.h"
#include "engine/model/scene/walls.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"

#include <cstdint>

struct SCENE2D;
struct CATALOG;
struct CONSTVAL;

// The geometry an object is built with: its size and put position in scene units, its three
// angles (radians), the ratio of scene to object units and the part flags, with its own 2D
// and 3D points (for path objects, those of their path).
struct ENTRYGEOMETRY {
    POINT3D size{};
    POINT3D position{};
    double angleZ = 0;
    double angleX = 0;
    double angleY = 0;
    double unitRatio = 1;
    uint32_t partFlags = 0;
    const POINT2D* points2D = nullptr;
    int points2DCount = 0;
    const POINT3D* points3D = nullptr;
    int points3DCount = 0;
    // The object's values of catalogue constants for its block's drawings; none when null.
    const CONSTVAL* constants = nullptr;
};

// Shape kinds of the plan and 3D shape builders.
constexpr int kShapeText = 0;
constexpr int kShapeArrow = 1;
constexpr int kShapeDimension = 2;
constexpr int kShapeElevationMark = 4;
constexpr int kShapePictureFrame = 5;
constexpr int kShapeMetafile = 6;
constexpr int kShapeEnhancedMetafile = 11;

struct ENTRYBUILDERS {
    virtual ~ENTRYBUILDERS() = default;

    // Plan entries.
    // From a catalogue block's 2D drawing: the drawing number, the geometry, the depth (or
    // the negated height), the block values copied from block offsets 95 and 44, the record's
    // carried bytes and the object's 2D points.
    virtual int SetEntryFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                                  const ENTRYGEOMETRY& geometry, int32_t depth, int32_t value95,
                                  int32_t value44, const uint8_t* carried, int carriedSize) = 0;
    // A system shape (texts, arrows, dimensions, marks, frames, metafiles) with its payload
    // (text with its zero, dimension values, metafile handle...), a value, a draw mode and
    // mirror flags.
    virtual int SetShapeEntry(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& geometry,
                              const void* payload, int payloadSize, int32_t value, int mode,
                              int mirror) = 0;
    virtual int SetWallEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry,
                             double* startAngle, double* endAngle, const WALLOPENING* openings,
                             int openingCount) = 0;
    virtual int SetCoteArcEntry(SCENE2D* store, int n, const POINT2D* points, int pointCount,
                                int32_t radius, int32_t textSize, int mode, uint32_t partFlags,
                                double startAngle, double endAngle) = 0;
    virtual int SetCoteLineEntry(SCENE2D* store, int n, const POINT2D* points, int pointCount,
                                 int32_t value, int32_t textSize, int mode) = 0;
    // A picture object's plan entry: the picture file and, for bitmaps, the 2D points.
    virtual int SetEmptyEntry(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry,
                              const char* picture) = 0;
    virtual int ResetEntry(SCENE2D* store, int n) = 0;
    // Entry n becomes a copy of entry `from` moved by (dx, dy).
    virtual int CopyEntry(SCENE2D* store, int n, int from, int32_t dx, int32_t dy) = 0;

    // 3D entries.
    // The block's 3D drawing (laid along the object's 3D points for path objects) with the
    // block values copied from block offsets 95 (colour class) and 44 (texture rank); bit 0x1
    // of *outFlags tells that it carries dimension points.
    virtual int SetEntry3DFromBlock(SCENE2D* store, int n, CATALOG* catalog, int drawing,
                                    const ENTRYGEOMETRY& geometry, int32_t value95,
                                    int32_t value44, int32_t* outFlags) = 0;
    virtual int SetShapeEntry3D(SCENE2D* store, int n, int form, const ENTRYGEOMETRY& geometry,
                                const void* payload, int payloadSize, int32_t value, int mode,
                                int mirror) = 0;
    // The wall from its geometry (length, thickness and height; its 3D points are its top
    // profile), its wall height at the far end, the cut angles of its two ends and the
    // openings it hosts, linked first.
    virtual int SetWallEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry, int32_t height,
                               const double* startCut, const double* endCut,
                               const WALLOPENING* openings, int openingCount) = 0;
    virtual int SetCoteArcEntry3D(SCENE2D* store, int n, double angleZ, const POINT3D* points,
                                  int pointCount, int32_t height, int32_t textSize, int mode,
                                  uint32_t partFlags, double startAngle, double endAngle) = 0;
    virtual int SetCoteLineEntry3D(SCENE2D* store, int n, double angleZ, const POINT3D* points,
                                   int pointCount, int32_t width, int32_t textSize,
                                   int mode) = 0;
    // A picture panel of the object's own size at the geometry's position and angles, with
    // the object's placement flags as panel flags.
    virtual int SetPanelEntry3D(SCENE2D* store, int n, const ENTRYGEOMETRY& geometry,
                                const POINT3D& size, const char* picture, const POINT3D* points,
                                int pointCount, uint32_t panelFlags) = 0;
    virtual int ResetEntry3D(SCENE2D* store, int n) = 0;
    virtual int NewEntry3D(SCENE2D* store) = 0;
    virtual int InsertEntry3D(SCENE2D* store, int rank) = 0;
    // Builds a catalogue 3D drawing into the store's last 3D entry.
    virtual int BuildEntry3D(SCENE2D* store, CATALOG* catalog, int drawing,
                             const ENTRYGEOMETRY& geometry) = 0;
    // The 3D points of a 3D entry; at most `capacity` are written; the number there are.
    virtual int GetEntry3DPoints(SCENE2D* store, int rank, POINT3D* out, int capacity) = 0;
    // Links the 3D points of a wall's openings into the list it builds its holes from.
    virtual int LinkHostedObjectsPoints3D(SCENE2D* store, WALLOPENING* openings, int count) = 0;
    // Projects `count` 3D entries from a rank for the store's camera; what = 7 for all.
    virtual int ProjectEntries3D(SCENE2D* store, int what, int rank, int count) = 0;

    // Colours of existing primitives, by colour class.
    virtual int GetEntriesPenAndBrush(SCENE2D* store, int rank, int n, int colourClass, SPEN* pen,
                                      SBRUSH* brush) = 0;
    virtual int SetEntriesPensAndBrushes(SCENE2D* store, int rank, int n, int firstClass,
                                         int classCount, const int16_t* values, const SPEN* pens,
                                         const SBRUSH* brushes) = 0;
    virtual int GetEntries3DPenAndBrush(SCENE2D* store, int rank, int n, int colourClass, SPEN* pen,
                                        SBRUSH* brush) = 0;
    virtual int SetEntries3DPensAndBrushes(SCENE2D* store, int rank, int n, int firstClass,
                                           int classCount, const int16_t* values, const SPEN* pens,
                                           const SBRUSH* brushes) = 0;

    // Imported drawings drawn from a file: the path, the 64-byte records of the object's
    // picture settings, the geometry and a background colour. They add nothing to the entries.
    virtual int BuildPicture2D(SCENE2D* store, int n, const char* path, const uint8_t* records,
                               int recordCount, const ENTRYGEOMETRY& geometry,
                               uint32_t background) = 0;
    virtual int BuildPicture3D(SCENE2D* store, int n, const char* path, const uint8_t* records,
                               int recordCount, const ENTRYGEOMETRY& geometry,
                               uint32_t background) = 0;
};

// The builders in use; never null.
ENTRYBUILDERS& EntryBuilders();
// Installs other builders (null: the production ones again); returns those in use before.
ENTRYBUILDERS* SetEntryBuilders(ENTRYBUILDERS* builders);
// The production builders: the plan and 3D entries of catalogue blocks and of the objects
// the system draws itself.
ENTRYBUILDERS& ProductionEntryBuilders();
