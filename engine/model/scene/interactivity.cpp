/*
 * Keeps one renderer record per 3D entry in step with the entry list, beside the state of
 * interactive navigation. A record's handles are released before the record leaves the list, and
 * invalidating frees records and flags them to be sent again. In whole-scene mode invalidation
 * goes to the single scene record instead.
 */
#include "engine/model/scene/interactivity.h"

#include "engine/base/resource_strings.h"
#include "engine/model/scene/store_releases.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"

#include <cstring>

void RENDERREC::Free() {
    flags = 0;
    if (object == 0) return;
    uint32_t handle = object;
    STORE_ReleaseRendererHandle(&handle);
    handle = vertices;
    STORE_ReleaseRendererHandle(&handle);
    handle = indices;
    STORE_ReleaseRendererHandle(&handle);
    object = vertices = indices = 0;
    vertexCount = indexCount = 0;
}

INTERACTIVITY::INTERACTIVITY() {
    // Wipes the list members too, so it has to come before the Create calls. It also leaves the
    // scene record's handles 0, which Free takes as nothing to release.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    lineWidth = 1.0f;
    overlayLines.Create(23, 16);
    paths[0].Create(8, sizeof(POINT2D), 39);
    paths[1].Create(8, sizeof(POINT2D), 39);
    helpText.Create(256, 1);
    cameraPositions.Create(14, 36);
    records.Create(18, sizeof(RENDERREC));
    // One line per key; a line that cannot be added leaves the help shorter, nothing worse.
    for (int k = 0; k < kNavigationHelpCount; ++k) {
        char line[256];
        ST1(line, uint16_t(kNavigationHelpFirst + k), sizeof line);
        if (k > 0 && !helpText.NewLines(1)) break;
        if (!helpText.AddString(line)) break;
    }
    // GetKeyState sets the top bit of its signed result while the key is down, hence the test for
    // a negative value. Clear and Reset leave the mode as it was set here.
    wholeScene = GetKeyState(VK_CONTROL) < 0 ? 1 : 0;
}

INTERACTIVITY::~INTERACTIVITY() {
    Clear();
    overlayLines.Destroy();
    paths[0].Destroy();
    paths[1].Destroy();
    helpText.Destroy();
    cameraPositions.Destroy();
    records.Destroy();
}

void INTERACTIVITY::Clear() {
    // Handles are held in the records themselves, so they are released before the list is emptied.
    FreeEntries(0, records.count);
    records.Clear();
    sceneRecord.Free();
    Reset();
}

void INTERACTIVITY::Reset() {
    std::memset(&navigation, 0, sizeof navigation);
    std::memset(moreNavigation, 0, sizeof moreNavigation);
    overlayColour = 0;
    overlayLines.Clear();
    lineWidth = 1.0f;
}

int INTERACTIVITY::AppendEntry() {
    return records.AddItem(nullptr) ? 1 : 0;
}

int INTERACTIVITY::InsertEntry(int rank) {
    return records.InsertItem(nullptr, rank) ? 1 : 0;
}

int INTERACTIVITY::FreeEntries(int rank, int n) {
    if (rank < 0 || n < 0 || rank > records.count) return 0;
    // With 10 records, rank 7 and n 5 give n 3. A rank equal to the count gives n 0 and succeeds.
    if (n > records.count - rank) n = records.count - rank;
    for (int k = rank; k < rank + n; ++k)
        static_cast<RENDERREC*>(records.UseItem(k))->Free();
    return 1;
}

int INTERACTIVITY::RemoveEntries(int rank, int n) {
    if (!FreeEntries(rank, n)) return 0;
    // FreeEntries clamped only its own copy of n.
    if (n > records.count - rank) n = records.count - rank;
    return n == 0 || records.RemoveItems(rank, n) ? 1 : 0;
}

int INTERACTIVITY::RemoveEntryRanges(const int32_t* ranks, const int32_t* counts, int number) {
    if (number == 0) return 1;
    if (!ranks || !counts || number < 0) return 0;
    int64_t end = 0;
    for (int r = 0; r < number; ++r) {
        // Every range is checked before anything is freed. Ranges may touch: after rank 2 count 3,
        // end is 5, so rank 5 passes and rank 4 is refused.
        if (ranks[r] < end || counts[r] <= 0 || int64_t(ranks[r]) + counts[r] > records.count)
            return 0;
        end = int64_t(ranks[r]) + counts[r];
    }
    for (int r = 0; r < number; ++r)
        FreeEntries(ranks[r], counts[r]);
    return records.RemoveItemRanges(ranks, counts, number) ? 1 : 0;
}

int INTERACTIVITY::InvalidateEntries(int rank, int n) {
    if (wholeScene) {
        sceneRecord.Free();
        // Set after Free, which clears all flags.
        sceneRecord.flags |= 0x01;
        return 1;
    }
    if (!FreeEntries(rank, n)) return 0;
    if (n > records.count - rank) n = records.count - rank;
    for (int k = rank; k < rank + n; ++k)
        static_cast<RENDERREC*>(records.UseItem(k))->flags |= 0x01;
    return 1;
}
