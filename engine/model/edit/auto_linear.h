// The scene's operations: automatic linear articles (engine/model/edit/auto_linear.cpp).
#pragma once

#include <cstdint>

struct OBJECT;
struct POINT2D;
struct SCENE;

namespace orvex {

// Flags of PlaceLinearObject.
inline constexpr unsigned kLinearSelectionOnly = 0x1; // selection only, finish mode 1
inline constexpr unsigned kLinearFinishOption = 0x2;  // or-ed into the finish mode
inline constexpr unsigned kLinearRemoveOnly = 0x4;    // remove the old ones, place nothing
// Replaces the linear articles of the outline type of a catalogue reference by the
// article laid along the fresh automatic contour of that type, finish line i taking
// values[i]; with an empty reference and kLinearRemoveOnly removes those of every type
// but type 1. Removed objects stay deleted for undo; the path store ends emptied. The
// number of objects added, 0 when nothing was placed.
int PlaceLinearObject(SCENE* scene, const char* catalogName, const char* reference,
                      const int16_t* values, int count, unsigned flags);
// Lays the article along the fresh automatic contour of its outline type as PlaceLinearObject
// does, in the catalogue's finishes, but leaves the type's pieces standing: the caller has set
// them aside (deleted) and reconciles them with the new ones. The number of objects added.
int LayLinearObjectBesideOld(SCENE* scene, const char* catalogName, const char* reference);
// Builds the automatic contour of outline code n of the objects of mask (0 all) into an
// emptied path store and puts the article along it, each piece taking the altitude of its
// path. The number of objects added.
int PutCatalogObjectOnContour(SCENE* scene, const OBJECT* article, int n, int flags,
                              int32_t minimum, int32_t maximum, int mask);
// Lays every tile layer of the scene (member list 18) along every scene path on the wall
// face behind it, the old tiles along the paths deleted first (kept for undo); the pattern
// runs on from one segment to the next. The path store is left as it was. The number of
// objects the scene grew by.
int AutoPutTileLayers(SCENE* scene);
// The wall or 3D object whose plan edge the segment ab (segment[0], segment[1]) lies
// against and that covers most of the height range from minimum to maximum; the segment is
// turned round to run from the end nearer the edge's first point. 1 and its order in
// *hostOrder, or 0 and -1 when none.
int FindTileSegmentHost(const SCENE* scene, POINT2D* segment, int32_t minimum, int32_t maximum,
                        int32_t* hostOrder);

} // namespace orvex
