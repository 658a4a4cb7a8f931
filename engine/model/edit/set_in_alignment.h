// Articles set into the top of a unit (a hob, a sink) as a drop leaves them: lined up within the
// unit they are set into, turned as it, and brought out of a wall into the room. The collisions
// leave these articles alone, so that their placing stands apart from the push; what the
// catalogue makes a set-in article, and which go with a unit moved, is set_in_articles.h's.
#pragma once

#include <cstdint>

struct OBJECT;
struct SCENE;

namespace orvex {

// An article set into the top of another (a hob or a sink into its base unit) released a
// little beside it: the selection slides along the host's width to stand within it when it
// pokes out of it by no more than `reach`. A set-in article released turned a little from its
// unit (the plan's eighths of a turn against a wall at another angle) is turned as the unit
// first. The footprints are measured as the objects' positions and sizes make them: rounded to
// whole units, a hob as wide as its unit on a wall at 45 degrees would seem wider than it.
void AlignWithinHost(SCENE* s, int mask, int32_t reach);

// An article set into the top of another (a hob, a sink), as its catalogue describes it.
bool IsSetInArticle(const OBJECT* o);

// A set-in article released over a wall (the collisions leave it alone) lands inside the room:
// put into the unit it is set into under it, turned as that unit and within it; with none
// under it, put against the wall it lies in deepest, as any article is. Whatever still lies in
// a wall then is moved straight out of it. True when it moved.
bool SetInArticleOutOfWalls(SCENE* s, int mask);

} // namespace orvex
