// The scene's operations: placing along paths (engine/model/edit/place_along.cpp); the
// worktop pieces of a run are worktop_pieces.h's.
#pragma once

#include <cstdint>

struct OBJECT;
struct SCENE;

namespace orvex {

// Lays a path article along every scene path (path -1) or along the outermost path around
// the one given: tiles fill the path's polygon, linear articles follow it, worktops are cut
// into one piece per segment. The path store is put back after each path, so nothing made
// on the way stays. A worktop run no slab holds is left bare and the others laid; the designer
// is told of each such run once, not again at the next laying that leaves it bare. Flag 0x4: a tile
// only at the article's own position. Returns the number of objects added.
int PutObjectOnPathes(SCENE* scene, const OBJECT* article, int altitudeSource, int32_t path,
                      uint32_t flags);
// Asks the front overhang (scene units, in and out) for the first article of its catalogue
// in the scene, proposing the answer given last for that catalogue. 1 when asked, else 0.
int AskFrontOverhang(SCENE* scene, const OBJECT* article, int32_t* overhang);
// Forgets the kept front-overhang answer (the process-wide one every scene shares).
void ResetFrontOverhangAnswer();
// One tile per grid cell of the path's polygon and the paths inside it; 1, or 0 when an
// insertion failed.
int PutObjectOnPathGrid(SCENE* scene, const OBJECT* article, int32_t path, uint32_t flags);
// A linear article along the path offset by a (kind-4 segments by b): one object, or one
// mitred piece per segment for a mitred cornice. 1, or 0 when an insertion failed.
int PutLinearObjectOnPath(SCENE* scene, const OBJECT* article, int32_t path, int32_t a, int32_t b);

} // namespace orvex
