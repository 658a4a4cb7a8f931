// The trims a designer deleted, remembered on the units they ran along, so that laying the
// trims again does not bring them back (engine/model/edit/deleted_trims.cpp).
#pragma once

#include <cstdint>

struct SCENE;

namespace orvex {

// The object extra data key under which a unit keeps the trims deleted along it.
inline constexpr int kDeletedTrimsKey = 11;

// Before the standing trims (linear articles) of `mask` are deleted: each unit they run along
// (in plan and in height, one not of `mask` itself) keeps the stretch each ran along, in its
// own frame, so that the stretch moves and turns with it. The number of stretches kept.
int RememberDeletedTrims(SCENE* scene, uint32_t mask);

// Forgets every stretch along which a trim of its article stands again (its deletion undone,
// or the trim put back): the designer wants it there. The number forgotten.
int ForgetStandingTrims(SCENE* scene);

// Whether the trim of that rank lies along a stretch a standing unit keeps for its article:
// both ends of its side on the stretch, at its height.
bool LiesAlongDeletedTrim(const SCENE* scene, int rank);

// Takes out for good the trims from `firstRank` on that lie along a stretch kept as deleted
// (laid just now: no step keeps them). The number taken out.
int RemoveRelaidDeletedTrims(SCENE* scene, int firstRank);

} // namespace orvex
