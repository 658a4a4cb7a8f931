// INTERACTIVITY: the state of interactive 3D navigation that the scene's 3D store owns, with
// the renderer records that follow its 3D entries one for one. The record never goes to a
// file; it lives beside the store, which names it by a checked handle.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/draw/observer.h"

#include <cstdint>

#pragma pack(push, 1)

// What the 3D renderer library keeps for one 3D entry (or for the whole scene).
struct RENDERREC {
    int32_t flags;   // 0x01 to be sent to the renderer again, 0x02 lighting changed
    uint32_t object; // renderer handles, 0 none
    uint32_t vertices;
    int32_t vertexCount;
    uint32_t indices;
    int32_t indexCount;

    // Flags cleared; when the first handle is set the three handles are released and the two
    // counts cleared.
    void Free();
};

// The navigation values that are reset together.
struct NAVVALUES {
    int32_t cursorX; // the pointer's position when the mouse drag started (screen pixels)
    int32_t cursorY;
    POINT3D placedBox;     // the element being placed: its box size (width, depth, height)
    int32_t placedAltitude; // and its altitude, for the renderer library
    int16_t spare;
};

struct INTERACTIVITY {
    int32_t state; // navigation state bits
    int32_t zero;
    float lineWidth;        // width of the 2D overlay lines
    uint32_t overlayColour; // COLORREF
    LIST overlayLines;      // 16-byte segments (two POINT2D)
    NAVVALUES navigation;   // navigation values, reset together
    VLIST paths[2];         // the scene's paths in window pixels: as stored, arcs expanded
    int32_t savedZoom[4];   // walk-through: perspective zoom window (centre x, y, width, height)
    OBSERVER savedObserver; // walk-through: perspective observer
    LIST helpText;          // the navigation keys, one per line
    LIST cameraPositions;   // 36-byte positions (nine floats)
    int32_t replayIndex;    // into the camera positions
    int32_t recorded;       // 1 once a position has been recorded
    uint8_t moreNavigation[382];
    int32_t wholeScene; // 1: one renderer record for the whole scene
    RENDERREC sceneRecord;
    LIST records; // RENDERREC, one per 3D entry

    // Lists created, help text read (translated), line width 1, whole-scene mode when the
    // Ctrl key is down.
    INTERACTIVITY();
    // Frees every renderer record and every list.
    ~INTERACTIVITY();
    INTERACTIVITY(const INTERACTIVITY&) = delete;
    INTERACTIVITY& operator=(const INTERACTIVITY&) = delete;

    // Every renderer record freed and the per-entry list emptied; navigation values reset.
    void Clear();
    // Navigation values and the overlay colour zeroed, overlay lines emptied, line width 1.
    void Reset();

    // The per-entry renderer records, kept in step with the 3D entries; 1 or 0.
    int AppendEntry();
    int InsertEntry(int rank);
    int FreeEntries(int rank, int n);
    int RemoveEntries(int rank, int n);
    // Ascending ranges that do not overlap and lie in the list; 0 and nothing done otherwise.
    int RemoveEntryRanges(const int32_t* ranks, const int32_t* counts, int number);
    // The records are freed and marked to be sent again (the scene record in whole-scene mode).
    int InvalidateEntries(int rank, int n);
};

#pragma pack(pop)

static_assert(sizeof(RENDERREC) == 24);
static_assert(sizeof(NAVVALUES) == 28);
static_assert(sizeof(INTERACTIVITY) == 1182);

// Navigation help: the engine strings of the key lines.
constexpr int kNavigationHelpFirst = 5940;
constexpr int kNavigationHelpCount = 9;
