// Object marks, labels, layers and state (SCENE's methods, in scene.h), and which ranks the
// plan's draw order of a scene holds, kept while all its objects are built.
//
// Each object new to the draw order is sorted into it, and the order is first searched for the
// object's rank (a damaged or hand-made order may already hold it): building every object of a
// large scene would read the whole order once per object. While a DrawOrderRanksHeld lives,
// SCENE::SortObjectInDrawOrder on its scene skips that search for a rank the order does not
// hold. What it keeps is checked before each use (the order's block, count and capacity, and
// the stores' renumberings of an order in place) and read again from the order when anything
// else changed it; a rank it holds is still searched for, so its first place is the one found.
// It also keeps the drawing level last read of each object the sort compared with: the sort
// halves the order over the kept levels first, then reads the objects on that path all at once
// to check them, where a halving over the records waits for each record in turn.
#pragma once

#include "engine/base/list.h"

#include <cstdint>
#include <vector>

struct RECT2D;
struct SCENE;

namespace orvex {

// The most rectangles the scene's list of rectangles to redraw holds. Nothing in the system
// takes rectangles out of it as it redraws (a zoom empties it to the whole-view mark), so every
// edit would leave its rectangles there for the rest of the session: a large kitchen deleted
// and undone adds tens of thousands each time. Past this many, redrawing them one by one
// would cost more than redrawing the view, so the list becomes the whole-view mark again.
constexpr int kMostRedrawRects = 1024;
// Adds a rectangle to the scene's list of rectangles to redraw; a list already holding
// kMostRedrawRects is first emptied to the whole-view mark, which covers them all.
void AddRedrawRect(SCENE* scene, const RECT2D& rect);

// One scene at a time; an inner one for another scene stands in until it ends.
class DrawOrderRanksHeld {
  public:
    explicit DrawOrderRanksHeld(const SCENE* scene);
    ~DrawOrderRanksHeld();
    DrawOrderRanksHeld(const DrawOrderRanksHeld&) = delete;
    DrawOrderRanksHeld& operator=(const DrawOrderRanksHeld&) = delete;

    // The one that serves the scene, or null.
    static DrawOrderRanksHeld* For(const SCENE* scene);
    // Whether the order may hold the rank (false: it surely does not); the ranks are read
    // again first when the order is not the one last seen.
    bool MayHold(const LIST& order, int32_t rank);
    // After the order was changed by putting the rank in it (inserted: whether it went in).
    void Noted(const LIST& order, int32_t rank, bool inserted);

    // The drawing level last read of the object of the rank, kNoLevel for a rank that named
    // no object; false when none is kept. A kept level is a guess: the objects may have
    // changed since, and the caller reads them again to check it.
    static constexpr int64_t kNoLevel = INT64_MIN;
    bool KeptLevel(int32_t rank, int64_t* level) const;
    void KeepLevel(int32_t rank, int64_t level);

  private:
    void Read(const LIST& order);
    bool Current(const LIST& order) const;

    const SCENE* scene_;
    DrawOrderRanksHeld* outer_;
    bool read_ = false; // held_ tells the order's ranks
    uint32_t data_ = 0;
    int32_t count_ = -1, capacity_ = -1;
    uint32_t renumberings_ = 0;
    std::vector<uint8_t> held_; // by rank: 1 when the order holds it; none held beyond
    std::vector<int64_t> levels_; // by rank: the level last read, or a mark of none
};

} // namespace orvex
