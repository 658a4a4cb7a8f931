/*
 * Converts primitives to text and back, manages the geometry sets, inserts default items, fills
 * list controls and renumbers point references through 3D drawing calls. A geometry set is five
 * lists: drawings, primitives clustered by drawing and points clustered by primitive, so the
 * absolute rank of a primitive is also the number of its point cluster. Copying or moving a set
 * rewrites the set numbers that refer to it. A new set goes through InsertDefaultItem, which
 * builds items by list number, while FillListControl gets its lines from GetGroupRanks or, for the
 * sets, from GetSetChooserList.
 */
#include "engine/catalog/catalog_geometry.h"

#include "engine/base/hooks.h"
#include "engine/base/listctrl.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_flat.h"
#include "engine/catalog/catalog_items.h"
#include "engine/base/material.h"
#include "platform/user/message_box.h"
#include "platform/user/system.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

// The text of a primitive item is its hexadecimal form, "2DV1_" for the primitives of a
// geometry set and "3DV1_" for the 3D primitives (list 36); the other geometry lists have no
// text. A catalogue read on demand gives them through its handle, as every other list.
int CATALOG::GetPrimitivesText(LSCHAR* text, int list, int rank, HFILE file) const {
    if (!text) return 0;
    // The text is emptied before the list number is looked at, so a list without text ends up
    // holding a single NUL and not the caller's old characters.
    text->Clear();
    const char nul = 0;
    int ok = 0;
    // Geometry lists run in fives from kGeometryListBase, and remainder 2 is a set's primitive
    // list. With base + 12, 12 % 5 is 2 and 12 / 5 gives set 2.
    if (list == 36)
        ok = Get3DPrimitiveText(rank, text, file);
    else if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 2)
        ok = Get2DPrimitiveText((list - kGeometryListBase) / 5, rank, text, file);
    else
        return text->AddItem(&nul);
    // A rank that is not there gives an empty text, never a half-written one.
    if (!ok) {
        // The reader may have added characters before it failed, so they are dropped here. The
        // result stays 0, which tells a failure apart from the lists that have no text.
        text->Clear();
        text->AddItem(&nul);
    }
    return ok;
}

// Reads an item back from the form GetPrimitivesText gives, for the same two kinds of list. A
// catalogue read on demand is refused, as is an empty text.
int CATALOG::SetPrimitivesFromText(const LSCHAR* text, int list, int rank) {
    if (!text || text->count <= 0 || IsOnDemand()) return 0;
    const char* chars = static_cast<const char*>(text->UseItems());
    if (!chars) return 0;
    // The list need not end with a NUL, so its count bounds the scan; a NUL met earlier ends the
    // text there.
    const std::string s(chars, strnlen(chars, size_t(text->count)));
    if (list == 36) return Set3DPrimitiveText(rank, s.c_str());
    if (list >= kGeometryListBase && (list - kGeometryListBase) % 5 == 2)
        return Set2DPrimitiveText((list - kGeometryListBase) / 5, rank, s.c_str());
    return 0;
}

namespace {

constexpr int kDrawingSize = 32;
constexpr int kPrimitiveSize = 10;
constexpr int kSlotSize = 16;
constexpr int kOwnSetBase = 5; // sets 0-4 are the catalogue's

// The copy goes through memcpy because many record fields lie at odd offsets, such as 25, 27 or
// 91, where reading through an int16_t pointer would be misaligned.
int16_t Get16(const void* p, int at) {
    int16_t v;
    std::memcpy(&v, static_cast<const char*>(p) + at, 2);
    return v;
}
// Only the low 16 bits of v are stored, so callers must pass values that fit a signed 16-bit
// field.
void Put16(void* p, int at, int v) {
    int16_t s = int16_t(v);
    std::memcpy(static_cast<char*>(p) + at, &s, 2);
}

} // namespace

// Compares the first seven characters without regard to case, the space included: "Script 12"
// matches, "scripts" does not. A shorter name fails at its own NUL, so nothing beyond its end is
// read.
int CATALOG_IsScriptDrawingName(const char* name) {
    if (!name) return 0;
    static const char kScript[] = "script ";
    for (int i = 0; i < 7; ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != kScript[i]) return 0;
    }
    return 1;
}

// The set number is the short just before the drawing number, so stepping back by one gives the
// pair: element 0 is the set, element 1 the drawing. Null when the primitive has no such pair.
int16_t* CATALOG_Use2DCallPair(const PRIMITIVE* primitive, VPOINT2D* points, int count) {
    int16_t* drawing = PRIMITIVE_Use2DShortPair(primitive, points, count);
    return drawing ? drawing - 1 : nullptr;
}

// ---------------------------------------------------------------------------------------
// The set record

int GEOMSET::Init() {
    // Whatever the lists held is overwritten without being freed, so this is for a fresh record or
    // one already destroyed.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    drawings.Create(1, kDrawingSize);
    primitives.Create(2, kPrimitiveSize, 1);
    points.Create(10, kSlotSize, 1);
    return 1;
}

void GEOMSET::Destroy() {
    drawings.Destroy();
    primitives.Destroy();
    points.Destroy();
}

// The results are combined with &= so that all three parts are cleared even when an earlier one
// fails.
int GEOMSET::Clear() {
    int ok = drawings.Clear();
    ok &= primitives.Clear();
    ok &= points.Clear();
    return ok ? 1 : 0;
}

// The order of the five lists is the file layout. Read and SetFileOffsets go through them in the
// same order, so a change here must be made in all three.
int GEOMSET::Write(HFILE file) const {
    for (const LIST* l :
         {&drawings, &primitives.clusters, &primitives.items, &points.clusters, &points.items})
        if (l->Write(file) != 1) return 0;
    return 1;
}

int GEOMSET::Read(HFILE file) {
    // The headers came from the file: their data fields are file offsets, never blocks.
    for (LIST* l :
         {&drawings, &primitives.clusters, &primitives.items, &points.clusters, &points.items})
        l->data = 0;
    // All five data fields were zeroed before the first read, so a failure halfway leaves the
    // remaining lists with no block and not with a file offset that Destroy would take for one.
    for (LIST* l :
         {&drawings, &primitives.clusters, &primitives.items, &points.clusters, &points.items})
        if (l->AllocAndRead(file) != 1) return 0;
    return 1;
}

// Gives each list the offset its items will have when Write starts at `offset`, and returns the
// offset after the last one. With offset 1000 and three drawings of 32 bytes, the drawings get
// 1000 and the next list 1096. An empty list shares the offset of the one after it. The data
// fields are overwritten, so the record must not be the only holder of its blocks.
int32_t GEOMSET::SetFileOffsets(int32_t offset) {
    int64_t at = offset;
    for (LIST* l :
         {&drawings, &primitives.clusters, &primitives.items, &points.clusters, &points.items}) {
        l->data = uint32_t(at);
        if (l->count > 0 && l->itemSize > 0) at += int64_t(l->count) * l->itemSize;
    }
    // The sum is kept in 64 bits so that passing the 32-bit limit shows up here as -1 and does not
    // wrap round.
    return at > INT32_MAX ? -1 : int32_t(at);
}

// Gives the primitive at an absolute rank together with its points. Both outputs are reset first,
// so they are null and 0 on every failure. The pointers lead into the set's own lists and hold
// only until those lists change.
PRIMITIVE* GEOMSET::UsePrimitive(int rank, VPOINT2D** pts, int32_t* count) const {
    if (pts) *pts = nullptr;
    if (count) *count = 0;
    // Records of other sizes (a damaged set) are not taken for primitives and slots.
    if (primitives.items.itemSize != kPrimitiveSize || points.items.itemSize != kSlotSize)
        return nullptr;
    auto* p = static_cast<PRIMITIVE*>(primitives.items.UseItem(rank));
    if (!p) return nullptr;
    int32_t n = 0;
    // A primitive without a point cluster is still returned, with null points and a count of 0.
    void* slots = rank < points.clusters.count ? points.UseCluster(rank, &n) : nullptr;
    if (pts) *pts = n > 0 ? static_cast<VPOINT2D*>(slots) : nullptr;
    if (count) *count = n > 0 ? n : 0;
    return p;
}

// Turns a drawing and a place within it into the absolute rank that UsePrimitive needs, resetting
// the outputs itself when there is no such place.
PRIMITIVE* GEOMSET::UsePrimitiveAt(int drawing, int item, VPOINT2D** pts, int32_t* count) const {
    const int rank = primitives.ClusterAndItemToItem(drawing, item, 0);
    if (rank < 0) {
        if (pts) *pts = nullptr;
        if (count) *count = 0;
        return nullptr;
    }
    return UsePrimitive(rank, pts, count);
}

// Replaces an existing primitive and never adds one. The points are written before the record, so
// if they cannot be stored the old record still stands. A count of 0 is allowed, with null points.
int GEOMSET::PutPrimitive(int drawing, int item, const PRIMITIVE* primitive, const VPOINT2D* pts,
                          int count) {
    const int rank = primitives.ClusterAndItemToItem(drawing, item, 0);
    if (rank < 0 || !primitive || count < 0 || (count > 0 && !pts)) return 0;
    if (rank >= points.clusters.count) return 0;
    if (!points.PutCluster(pts, count, rank)) return 0;
    return primitives.items.PutItem(primitive, rank, 0);
}

// Replaces this set by a deep copy of the source and adjusts the set numbers in its drawing calls.
// The copy is built aside, so a failed copy leaves this set as it was. A set cannot be copied onto
// itself.
int GEOMSET::CopyFrom(const GEOMSET* source, int from, int to, int shift) {
    if (!source || source == this) return 0;
    GEOMSET copy;
    copy.Init();
    if (!copy.drawings.Copy(&source->drawings, 0) || !copy.primitives.Copy(&source->primitives) ||
        !copy.points.Copy(&source->points)) {
        copy.Destroy();
        return 0;
    }
    // Calls of drawings of the set itself follow it to its new index.
    for (int r = 0; r < copy.primitives.items.count; ++r) {
        VPOINT2D* slots = nullptr;
        int32_t n = 0;
        PRIMITIVE* p = copy.UsePrimitive(r, &slots, &n);
        // Packed primitives are passed over as carrying no drawing call; their points are not
        // stored as slots that could hold a pair.
        if (!p || p->IsPacked()) continue;
        if (!(PRIMITIVE_GetParamFlags(p->kind) & kPrimPair) &&
            !PRIMITIVE_Use2DShortPair(p, slots, n))
            continue;
        auto* pair = reinterpret_cast<char*>(CATALOG_Use2DCallPair(p, slots, n));
        if (!pair) continue;
        const int set = Get16(pair, 0);
        // With shift, every call of a set above 4 moves by the same distance, provided both
        // indexes are above 4; without it, only calls of the source itself follow. From 6 to 9, a
        // call of 7 becomes 10 with shift and stays 7 without, while a call of 6 becomes 9 either
        // way.
        if (shift) {
            if (from > 4 && to > 4 && set > 4) Put16(pair, 0, set + (to - from));
        } else if (set == from) {
            Put16(pair, 0, to);
        }
    }
    // The old blocks are freed first, then the assignment hands over those of the copy. The copy
    // is therefore not destroyed afterwards, as that would free what this set now holds.
    Destroy();
    *this = copy;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Sets of the catalogue

namespace {

// A set list whose records are not of the expected size gives null, so its bytes are never read as
// a GEOMSET.
GEOMSET* UseSet(const CATALOG* c, int index) {
    const LIST* sets = c->UseList(kCatListGeometrySets);
    if (!sets || sets->itemSize != kGeometrySetSize) return nullptr;
    return static_cast<GEOMSET*>(sets->UseItem(index));
}

} // namespace

// Both indexes must exist already, since the target's contents are replaced and no set is
// inserted. Calls within the copy that named `from` then name `to`; calls of other sets keep their
// number.
int CATALOG::CopyGeometrySet(int from, int to) {
    const GEOMSET* source = UseSet(this, from);
    GEOMSET* target = UseSet(this, to);
    if (!source || !target || from == to) return 0;
    return target->CopyFrom(source, from, to, 0);
}

// Copies one drawing record into the caller's buffer, which must have room for a whole record.
int CATALOG::Get2DDrawing(int set, int drawing, void* buffer, HFILE file) const {
    if (!buffer) return 0;
    if (file > 0 || IsOnDemand()) {
        // A set of a catalogue read on demand is read from its file first.
        GEOMSET record;
        // A handle given by the caller takes precedence over the catalogue's own.
        const HFILE h = file > 0 ? file : fileHandle;
        if (!UseList(kCatListGeometrySets)->GetItem(&record, set, h)) return 0;
        // The lists of a record read this way still hold file offsets, so the drawing is fetched
        // through the same handle, and there are no blocks to destroy.
        return record.drawings.GetItem(buffer, drawing, h);
    }
    const GEOMSET* s = UseSet(this, set);
    return s ? s->drawings.GetItem(buffer, drawing, 0) : 0;
}

int CATALOG::InsertGeometrySet(int index) {
    return InsertDefaultItem(33, 0, index);
}

int CATALOG::RemoveGeometrySet(int index) {
    return RemoveItemsInCluster(33, 0, index, 1);
}

// Moves a set by inserting a new one at `to`, swapping the two, redirecting the references and
// removing the old place. `to` counts positions before the removal: moving 5 to 8 leaves the set
// at 7, while moving 8 to 6 leaves it at 6. `to` may equal the count, which moves the set to the
// end.
int CATALOG::MoveGeometrySet(int from, int to) {
    LIST* sets = UseList(kCatListGeometrySets);
    if (from < 0 || from >= sets->count || to < 0 || to > sets->count || from == to) return 0;
    if (!InsertGeometrySet(to)) return 0;
    // The insertion pushed the source one place up when it lay behind the new set. Moving 8 to 6,
    // the source is at 9 by now.
    if (from >= to) ++from;
    sets->SwapItems(from, to);
    LIST found;
    found.Create(16, sizeof(CATREFERENCE));
    // Gathers the references to the old index so that they can be pointed at the new one. Each
    // entry holds a pointer straight into a record, so they are rewritten before the removal
    // changes the lists.
    ShiftReferences(33, 0, from, 0, &found);
    for (int i = 0; i < found.count; ++i) {
        CATREFERENCE r;
        std::memcpy(&r, found.UseItem(i), sizeof r);
        Put16(r.field, 0, to);
    }
    found.Destroy();
    RemoveGeometrySet(from);
    return 1;
}

// Models own the sets from 5 on in rank order, followed by the model choices that have bit 0x04 in
// byte 40. With 10 models and choices 0 and 2 flagged, choice 2 owns set 5 + 10 + 1 = 16 and
// choice 1 gives -1. Adding a model or flagging an earlier choice therefore shifts the numbers
// after it.
int CATALOG::GetOwnGeometrySet(int list, int rank) const {
    if (list == 24)
        return rank >= 0 && rank < UseList(kCatListModels)->count ? kOwnSetBase + rank : -1;
    if (list != 32) return -1;
    const LIST* choices = UseList(kCatListModelChoices);
    const auto* c = static_cast<const uint8_t*>(choices->UseItem(rank));
    if (!c || !(c[40] & 0x04)) return -1;
    int earlier = 0;
    for (int i = 0; i < rank; ++i)
        if (static_cast<const uint8_t*>(choices->UseItem(i))[40] & 0x04) ++earlier;
    return kOwnSetBase + UseList(kCatListModels)->count + earlier;
}

// Lists the sets a user can pick, each with its name and index: three fixed ones, then those owned
// by models and model choices. Standard items are left out unless `all` is set. The list's item
// size must be that of SETCHOOSERENTRY; on a failed add it keeps the entries added so far.
int CATALOG::GetSetChooserList(LIST* entries, int all) const {
    if (!entries || entries->itemSize != int(sizeof(SETCHOOSERENTRY))) return 0;
    entries->Clear();
    auto add = [&](const char* name, int set) {
        SETCHOOSERENTRY e{};
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.set = int16_t(set);
        return entries->AddItem(&e);
    };
    // Each pair is a resource string number and a set index. Sets 1 and 4 are not offered.
    const int fixed[3][2] = {{7700, 0}, {7701, 2}, {7702, 3}};
    for (const auto& f : fixed) {
        char text[64] = {};
        orvex::LoadResourceString(0, f[0], text, sizeof text);
        if (!add(text, f[1])) return 0;
    }
    for (int list : {24, 32}) {
        const LIST* l = UseList(list);
        for (int i = 0; i < l->count; ++i) {
            const int set = GetOwnGeometrySet(list, i);
            if (set < 0 || (!all && IsItemStandard(list, i))) continue;
            char name[64];
            GetItemName(name, list, i, 1, 0, sizeof name);
            if (!add(name, set)) return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Default items

namespace {

// Elements of a block share a dimension when they all hold the same value; 0 otherwise.
int16_t SharedDimension(const CATALOG* c, int block, int offset) {
    const VLIST* v = c->UseVList(kCatListElements);
    int32_t n = 0;
    const char* items = block >= 0 && block < v->clusters.count
                            ? static_cast<const char*>(v->UseCluster(block, &n))
                            : nullptr;
    // An empty or absent block gives 0 too, so callers cannot tell it from elements that differ:
    // 600, 600, 600 gives 600, and 600, 450 gives 0.
    if (!items || n <= 0) return 0;
    const int16_t first = Get16(items, offset);
    for (int i = 1; i < n; ++i)
        if (Get16(items + i * v->items.itemSize, offset) != first) return 0;
    return first;
}

} // namespace

// Builds an item filled with zeros, sets the fields that must start otherwise, and inserts it at
// the position. Some lists also get a second record, passed along with the first. A list with no
// case here beeps and gives 0, so a new kind of list needs its own case even when all its fields
// start at zero.
int CATALOG::InsertDefaultItem(int list, int cluster, int position) {
    // A cluster of -4 is treated like -1.
    if (cluster == -4) cluster = -1;
    const LIST* l = UseList(list);
    // The item buffer is sized from the list, and the fixed offsets written below rely on the
    // records of each list being long enough for them.
    if (!l || l->itemSize <= 0 || l->itemSize > 512) {
        MessageBeep(0);
        return 0;
    }
    std::vector<uint8_t> item(size_t(l->itemSize), 0);
    std::vector<uint8_t> second;
    const bool geometry = list >= kGeometryListBase;
    // The place of the list within its set's five: 0 for drawings, 2 for primitives, and -1 for
    // lists outside the geometry sets.
    const int j = geometry ? (list - kGeometryListBase) % 5 : -1;
    switch (list) {
    case 4: {
        MATERIAL m;
        m.Init();
        m.SetNormalIntensity();
        std::memcpy(item.data(), &m, std::min(sizeof m, item.size()));
        MATERIALEX x;
        x.Init();
        second.assign(reinterpret_cast<uint8_t*>(&x), reinterpret_cast<uint8_t*>(&x) + sizeof x);
        second[13] |= 0x20;
        Put16(second.data(), 70, -1);
        Put16(second.data(), 72, -1);
        Put16(second.data(), 126, -1);
        break;
    }
    case 5:
        std::memset(item.data() + 31, ' ', 4);
        break;
    case 9: {
        // The block record's own defaults.
        uint16_t flags = 0x001C | 0x4000;
        if (optionFlags & CATOPT_NEW_BLOCK_400) flags |= 0x400;
        std::memcpy(item.data() + 3, &flags, 2);
        for (int at : {15, 17, 19})
            Put16(item.data(), at, 0x7FFF);
        for (int at : {23, 25, 27})
            Put16(item.data(), at, 1);
        item[34] = 255;
        // The shorts from 36 to 86 start at -1, except the one at 42, which keeps the zero of the
        // fill.
        for (int at = 36; at < 88; at += 2)
            if (at != 42) Put16(item.data(), at, -1);
        item[93] = topic;
        item[94] = 2;
        item[122] = 255;
        second.assign(32, 0);
        break;
    }
    case 15: {
        int32_t cl = cluster, pos = position;
        // The address is resolved to a real block and place first, because the defaults below
        // depend on both: the dimensions come from the block and the flags from the place.
        if (!NormaliseAddress(kCatListElements, &cl, &pos)) return 0;
        const auto* block = static_cast<const uint8_t*>(UseList(kCatListBlocks)->UseItem(cl));
        if (!block) return 0;
        Put16(item.data(), 44, -1);
        Put16(item.data(), 46, -1);
        Put16(item.data(), 48, -1);
        const int dims[3] = {34, 36, 38};
        for (int d = 0; d < 3; ++d) {
            // A new element takes each dimension its block's elements agree on. If they differ, or
            // there are none, the value stays 0 unless the block is parametric.
            int16_t v = SharedDimension(this, cl, dims[d]);
            if (v == 0 && (block[1] & 0x01)) {
                // A parametric block takes the dimension from its parameter constant.
                const int number = Get16(block, 78 + 2 * d);
                const LIST* constants = UseList(kCatListConstants);
                for (int k = 0; constants && k < constants->count; ++k) {
                    const auto* c = static_cast<const uint8_t*>(constants->UseItem(k));
                    if (constants->itemSize >= 106 && Get16(c, 100) == number) {
                        v = Get16(c, 104);
                        break;
                    }
                }
            }
            Put16(item.data(), dims[d], v);
        }
        const char* description = UseItemText(kCatListBlocks, cl, kCellDescription);
        std::string upper = description ? description : "";
        for (char& ch : upper)
            if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
        // The description was put in capitals, so "@f" counts as well as "@F".
        if ((block[3] & 0x80) || upper.find("@F") != std::string::npos) {
            // The two flags alternate along the block: position 0 gets 0x100, position 1 gets
            // 0x200, position 2 gets 0x100 again.
            uint16_t flags = (pos % 2) ? 0x200 : 0x100;
            std::memcpy(item.data() + 32, &flags, 2);
        }
        // The insertion uses the resolved address, so the element lands in the block its defaults
        // were taken from.
        cluster = cl;
        position = pos;
        break;
    }
    case 18:
    case 29:
        item[31] = list == 18 ? 0x0A : 0x02;
        break;
    case 21:
        for (int at = 62; at < 78; at += 2)
            Put16(item.data(), at, -1);
        Put16(item.data(), 78, -1);
        Put16(item.data(), 80, -1);
        Put16(item.data(), 91, -1);
        for (int at = 93; at < 105; at += 2)
            Put16(item.data(), at, -1);
        break;
    case 24:
        for (int at = 62; at < 78; at += 2)
            Put16(item.data(), at, -1);
        break;
    case 32:
        for (int at = 62; at < 78; at += 2)
            Put16(item.data(), at, -1);
        Put16(item.data(), 84, -1);
        Put16(item.data(), 86, -1);
        Put16(item.data(), 100, -1);
        for (int at = 102; at < 114; at += 2)
            Put16(item.data(), at, -1);
        break;
    case 33: {
        GEOMSET set;
        set.Init();
        const GEOMSET* four = UseSet(this, 4);
        // Sets from 5 on start with the drawings of set 4, without their primitives. Any lower
        // position, -1 included, gets an empty set.
        if (position >= kOwnSetBase && four) {
            if (!set.drawings.Copy(&four->drawings, 0)) {
                set.Destroy();
                return 0;
            }
            // Each copied drawing needs a primitive cluster, even an empty one, since primitives
            // are found by the number of their drawing.
            for (int d = 0; d < set.drawings.count; ++d)
                if (!set.primitives.AddCluster(nullptr, 0)) {
                    set.Destroy();
                    return 0;
                }
        }
        // On success the list takes over the set's blocks, so the local record is destroyed only
        // when the insertion fails. The return here skips the general insertion below, which would
        // insert the zero-filled buffer.
        const int r = InsertItemInCluster(33, &set, 0, position);
        if (!r) set.Destroy();
        return r;
    }
    case 34:
        Put16(item.data(), 25, 1000);
        Put16(item.data(), 27, 1000);
        Put16(item.data(), 29, 1000);
        item[31] = 20;
        item[33] = 20;
        item[35] = 60;
        break;
    case 36:
        item[0] = 15;
        Put16(item.data(), 2, -1);
        break;
    case 44:
        break;
    case 49:
    case 53:
    case 57:
    case 60:
    case 62:
    case 67:
    case 69:
        break;
    default:
        // Drawings of a set take the same 1000 at 25 and 27 as those of list 34, but not the field
        // at 29.
        if (geometry && j == 0) {
            Put16(item.data(), 25, 1000);
            Put16(item.data(), 27, 1000);
            break;
        }
        if (geometry && j == 2) {
            Put16(item.data(), 2, -1);
            break;
        }
        MessageBeep(0);
        return 0;
    }
    const int r = InsertItemInCluster(list, item.data(), second.empty() ? nullptr : second.data(),
                                      nullptr, nullptr, cluster, position);
    // The message only warns: the inserted item stays and the result still reports success.
    if (r && list == 49 && !IsCoherent()) {
        // The wizard list fell out of step with the rest: say so, as the editors do.
        MessageBoxA(0, "Catalogue incohérent", "debug", MB_OK);
    }
    return r;
}

// Inserts a default item into a group. Without index lists the group is a plain cluster and
// InsertDefaultItem does it all; otherwise the group and place are turned into an absolute rank.
int CATALOG::InsertDefaultGroupItem(int list, int group, int position) {
    if (!(IsUnflatForm() && HasIndexLists(list))) return InsertDefaultItem(list, group, position);
    // The group's items are addressed through the index lists: the position's absolute rank,
    // and the new item joins the group there.
    const int size = GetGroupSize(list, group, 0);
    // -1 appends, and a position equal to the size does the same; anything beyond is refused.
    if (position == -1) position = size;
    if (group < 0 || size < 0 || position < 0 || position > size) return 0;
    // Appending takes the rank just after the group's last item, and an empty group takes the end
    // of the list. For a group with ranks 4, 5 and 9, position 1 gives rank 5 and position 3 gives
    // rank 10.
    int rank = position < size ? GroupAndItemToItem(list, group, position)
                               : (size > 0 ? GroupAndItemToItem(list, group, size - 1) + 1
                                           : UseList(list)->count);
    if (rank < 0) return 0;
    // The insertion below receives only a rank, so the group it belongs to is announced here. It
    // must be reset afterwards whatever the result, or it would still be set for a later
    // insertion.
    CATALOG_SetInsertionGroup(this, list, rank, group, position);
    const int r = InsertDefaultItem(list, -1, rank);
    CATALOG_SetInsertionGroup(nullptr, -1, -1, -1, -1);
    return r;
}

// ---------------------------------------------------------------------------------------
// Group ranks and list controls

namespace {

// The list whose names stand for the ranks of a list in a control.
int ShownList(int list) {
    switch (list) {
    case 9:
        return 7;
    case 20:
        return 21;
    case 26:
        return 29;
    case 31:
        return 32;
    case 46:
        return 18;
    default:
        return list;
    }
}

bool IsIndexValueList(int list) {
    return list == 20 || list == 26 || list == 31 || list == 46;
}

} // namespace

// Fills `ranks` with the absolute ranks of a group's items, as 16-bit values. They come from the
// values of an index list, from the whole list when it has no groups, or from the group's
// addresses. The handle filter runs last, on whichever ranks were found.
int CATALOG::GetGroupRanks(LIST* ranks, int list, int kind, int group, HFILE file) const {
    if (!ranks || ranks->itemSize != 2) return 0;
    ranks->Clear();
    const LIST* l = UseList(list);
    if (!l) return 0;
    std::vector<int> out;
    if (IsIndexValueList(list)) {
        // An index list's group holds the ranks themselves.
        LIST values;
        values.Create(16, 2);
        if (!UseVList(list)->GetCluster(&values, group, file)) {
            values.Destroy();
            return 0;
        }
        for (int i = 0; i < values.count; ++i)
            out.push_back(*static_cast<int16_t*>(values.UseItem(i)));
        values.Destroy();
    } else if (!IsClusteredList(list) && !(IsUnflatForm() && HasIndexLists(list))) {
        for (int i = 0; i < l->count; ++i)
            out.push_back(i);
    } else {
        const int n = GetGroupSize(list, group, file);
        for (int i = 0; i < n; ++i) {
            int r = GroupAndItemToItem(list, group, i);
            // Places that resolve to no item are left out, so the result can be shorter than the
            // group.
            if (r >= 0) out.push_back(r);
        }
    }
    // Finish types and choices of models split into handles and the others.
    const int typed = list == 26 || list == 29 ? 29 : list == 31 || list == 32 ? 32 : -1;
    // Kind 1 keeps the handles and kind 0 the rest; with any other kind both stay in. A choice is
    // a handle by bit 0x8000 of its word at 40, a finish type by its byte 30.
    if (typed >= 0 && (kind == 0 || kind == 1)) {
        std::vector<int> kept;
        for (int r : out) {
            int type = typed == 29 ? r : GetModelChoiceFirstType(r);
            uint8_t rec[32];
            bool handle = false;
            if (typed == 32) {
                uint16_t flags = 0;
                handle = UseList(kCatListModelChoices)->GetItemField(&flags, r, 40, 2, file) &&
                         (flags & 0x8000);
            } else {
                handle = type >= 0 && UseList(kCatListModelFinishTypes)->GetItem(rec, type, file) &&
                         IsHandleType(rec[30]);
            }
            if (handle == (kind == 1)) kept.push_back(r);
        }
        out.swap(kept);
    }
    for (int r : out) {
        int16_t v = int16_t(r);
        if (!ranks->AddItem(&v)) return 0;
    }
    return 1;
}

// Fills a control with the names of a group's items, each line carrying the item's rank, then
// selects one. Geometry sets take a path of their own, where the lines carry set indexes and list,
// kind and group filters do not apply.
int CATALOG::FillListControl(HWND control, int list, int kind, int group, int selected,
                             int fallback, int withCode) const {
    if (!control) return 0;
    if (list == 33) {
        LIST entries;
        entries.Create(8, sizeof(SETCHOOSERENTRY));
        int ok = GetSetChooserList(&entries, 0);
        LC27B(control, 1);
        LC27(control);
        int chosen = -1;
        for (int i = 0; ok && i < entries.count; ++i) {
            SETCHOOSERENTRY e;
            std::memcpy(&e, entries.UseItem(i), sizeof e);
            const int at = LC34(control, e.name, e.set, 0);
            if (at < 0) ok = 0;
            if (e.set == fallback) chosen = at;
        }
        LC27B(control, 0);
        // On this path `fallback` chooses the line, and the first line is taken when no entry has
        // that set.
        LC5(control, chosen >= 0 ? chosen : 0);
        entries.Destroy();
        return ok;
    }
    LIST ranks;
    ranks.Create(16, 2);
    if (!GetGroupRanks(&ranks, list, kind, group, 0)) {
        ranks.Destroy();
        return 0;
    }
    const int shown = ShownList(list);
    // Rounds the numbering level down to a multiple of 10000: 23456 gives 20000. Standard drawings
    // whose entity number reaches it are shown all the same.
    const int level = numberingLevel / 10000 * 10000;
    const bool defaults = (catalogFlags & CATFLAG_DEFAULT_ENTRIES) != 0;
    std::vector<int> lines;
    for (int i = ranks.count - 1; i >= 0; --i) {
        const int r = *static_cast<int16_t*>(ranks.UseItem(i));
        // List 7 stands for the ranks of list 9, but the standard mark and the names are looked up
        // in list 9 itself.
        bool keep = !IsItemStandard(shown == 7 ? 9 : shown, r);
        // Standard items are normally hidden; the tests below bring some back: numbered drawings,
        // the last model or family when default entries are on, and items of list 46 in groups
        // other than the last family.
        if (!keep) {
            const bool drawing =
                shown == 34 || (shown >= kGeometryListBase && (shown - kGeometryListBase) % 5 == 0);
            if (drawing) {
                const CATFIELD* f = FindField(shown, kCellEntityNumber);
                const auto* item = static_cast<const char*>(UseList(shown)->UseItem(r));
                keep = f && item && f->offset >= 0 && Get16(item, f->offset) >= level;
            }
            if (defaults && shown == 24 && r == UseList(kCatListModels)->count - 1) keep = true;
            if (defaults && shown == 44 && r == UseList(kCatListFamilies)->count - 1) keep = true;
            if (list == 46 && group != UseList(kCatListFamilies)->count - 1) keep = true;
        }
        // The ranks are walked from the last to the first, so inserting at the front restores
        // their original order.
        if (keep) lines.insert(lines.begin(), r);
    }
    ranks.Destroy();
    LC27B(control, 1);
    LC27(control);
    int ok = 1;
    for (int r : lines) {
        char name[96] = {}, code[48] = {}, text[160];
        const int nameList = shown == 7 ? 9 : shown;
        if (IsUnflatForm() && (shown == 29 || shown == 18)) {
            uint8_t item[128] = {};
            // If the item cannot be read, the name stays empty and the line is still added, so its
            // rank remains selectable.
            if (GetItemWithDisplayName(item, shown, -1, r, 0))
                std::snprintf(name, 81, "%.30s", reinterpret_cast<char*>(item));
        } else {
            GetItemName(name, nameList, r, 1, 0, 81);
        }
        if (withCode) {
            // The code comes before the name with a dollar sign between them: code "B60" and name
            // "Base" give "B60$Base".
            GetItemCode(code, nameList, r, 0, 41);
            std::snprintf(text, sizeof text, "%s$%s", code, name);
        } else {
            std::snprintf(text, sizeof text, "%s", name);
        }
        // A line that cannot be added makes the result 0, but the rest are still tried.
        if (LC34(control, text, r, 0) < 0) ok = 0;
    }
    LC27B(control, 0);
    // The wanted rank is tried first; `fallback` is used when that fails or leaves nothing
    // selected.
    if (LC35(control, selected) < 0 || LC6(control) < 0) LC35(control, fallback);
    return ok;
}

// Fills a control from ranks the caller has already chosen, in their order and without hiding
// standard items. A count of 0 just empties the control. The selected rank is marked as its line
// is added, and there is no fallback if it is not among them.
int CATALOG::FillListControlWithRanks(HWND control, int list, const int32_t* ranks, int count,
                                      int selected, HFILE file) const {
    if (!control || count < 0 || (count > 0 && !ranks)) return 0;
    LC27B(control, 1);
    LC27(control);
    int ok = 1;
    for (int i = 0; i < count; ++i) {
        char name[96] = {};
        GetItemName(name, list, ranks[i], 1, file, 81);
        if (LC34(control, name, ranks[i], ranks[i] == selected) < 0) ok = 0;
    }
    LC27B(control, 0);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Point references across 3D drawing calls

namespace {

// The 3D drawing a primitive of list 36 calls, or -1.
int Called3DDrawing(const CATALOG* c, int rank) {
    // Both item sizes are checked before any cast, so lists with records of other sizes count as
    // having no calls.
    if (c->UseList(kCatListPrimitives3D)->itemSize != kPrimitiveSize ||
        c->UseVList(kCatListPrimitiveData3D)->items.itemSize != 32)
        return -1;
    const auto* p = static_cast<const PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
    if (!p) return -1;
    int32_t n = 0;
    auto* slots =
        static_cast<VPOINT3D*>(rank < c->UseVList(kCatListPrimitiveData3D)->clusters.count
                                   ? c->UseVList(kCatListPrimitiveData3D)->UseCluster(rank, &n)
                                   : nullptr);
    if (!slots || n <= 0 || p->IsPacked()) return -1;
    const auto* number = reinterpret_cast<const char*>(PRIMITIVE_Use3DShortPair(p, slots, n));
    // A 3D call names only a drawing, in the first short, where a 2D call has its set number
    // first.
    return number ? Get16(number, 0) : -1;
}

// Only every fourth short is a reference, and negative ones are left alone. With start 3 and count
// 2, an insertion turns 3 into 5 and keeps 2; a removal turns 3 and 4 into -1 and 5 into 3.
void Renumber(int start, int count, int16_t* references, int n, bool insert) {
    for (int i = 0; references && i < n; ++i) {
        int16_t& r = references[4 * i];
        if (r < 0) continue;
        if (insert) {
            if (r >= start) r = int16_t(r + count);
        } else if (r >= start + count) {
            r = int16_t(r - count);
        } else if (r >= start) {
            r = -1;
        }
    }
}

// Walks drawing a in order, counting its points; a call of the target renumbers at the running
// count, a call of another drawing is walked in turn. Primitives left out of the decor
// positions (flag bits 0x0402) are passed over, as the position count does. After a call of
// the target the running count passes the target's positions as they are numbered now (less
// the removed ones), so a second call of it is renumbered at its own place. Cycles end the walk.
int Walk(const CATALOG* c, int a, int b, int running, int count, int16_t* references, int n,
         bool insert, std::set<int>& path) {
    // The path holds the drawings being walked at this moment, and each is taken out again on the
    // way back. A drawing called twice in a row is thus walked and counted twice, while one that
    // calls itself through others stops here.
    if (!path.insert(a).second) return running;
    const VLIST* v = c->UseVList(kCatListPrimitives3D);
    INDEX d{-1, 0};
    if (a >= 0 && a < v->clusters.count) v->UseCluster(&d, a);
    const int size = d.first >= 0 ? d.count : 0;
    for (int i = 0; i < size; ++i) {
        const int rank = d.first + i;
        const auto* p =
            static_cast<const PRIMITIVE*>(c->UseList(kCatListPrimitives3D)->UseItem(rank));
        if (!p || ((p->flagsA | (p->flagsB << 8)) & 0x0402)) continue;
        if (p->kind == primkind::kDecor) ++running;
        const int called = Called3DDrawing(c, rank);
        if (called < 0 || called == a) continue;
        if (called == b) {
            Renumber(running, count, references, n, insert);
            // For a removal of 2 from a target counting 5 positions, the walk moves on by 3. The
            // arithmetic suits a removal announced before the target loses its positions and an
            // insertion announced after it has gained them.
            running += std::max(0, c->Get3DDecorPosNb(b) - (insert ? 0 : count));
        } else {
            running = Walk(c, called, b, running, count, references, n, insert, path);
        }
    }
    path.erase(a);
    return running;
}

} // namespace

// Adjusts references held against drawing `calling` when `target` loses `count` positions from
// `start`. References into the removed range become -1. With calling -1 nothing is renumbered and
// `start` comes back.
int CATALOG::RenumberPointsOnRemove(int calling, int target, int start, int count,
                                    int16_t* references, int referenceCount) const {
    if (calling == -1) return start;
    if (calling == target) {
        Renumber(start, count, references, referenceCount, false);
        return start;
    }
    std::set<int> path;
    // The walk begins its count at `start`, not 0, so at a call of the target it stands at the
    // changed place as the calling drawing numbers it. With start 2 and four decor positions
    // before the call, references are renumbered from 6.
    return Walk(this, calling, target, start, count, references, referenceCount, false, path);
}

// The counterpart for positions gained: references at or after the place move up and none is lost.
// When the drawing is its own target, the result is the first position after the inserted ones.
int CATALOG::RenumberPointsOnInsert(int calling, int target, int start, int count,
                                    int16_t* references, int referenceCount) const {
    if (calling == -1) return start;
    if (calling == target) {
        Renumber(start, count, references, referenceCount, true);
        return start + count;
    }
    std::set<int> path;
    return Walk(this, calling, target, start, count, references, referenceCount, true, path);
}
