// Expansion of a block script into its block.
#include "engine/catalog/catalog_expand.h"

#include "engine/base/material.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_anchors.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_price.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_shapes.h"
#include "engine/geometry/primitive.h"
#include "engine/base/text_trim.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

std::mutex gClockLock;
std::function<int64_t()> gClock;

int64_t NowMillis() {
    std::lock_guard<std::mutex> hold(gClockLock);
    return gClock ? gClock() : platform::UnixMillisNow();
}

using orvex::Trim;

std::string ScriptOf(const CATALOG* c, int block) {
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    std::string out;
    if (c->GetItemText(&text, kCatListBlocks, block, kCellScript,
                       c->IsOnDemand() ? c->fileHandle : 0) &&
        text.count > 0)
        out.assign(static_cast<const char*>(text.UseItem(0)),
                   strnlen(static_cast<const char*>(text.UseItem(0)), size_t(text.count)));
    text.Destroy();
    return out;
}

BLOCK ReadBlockAt(const CATALOG* c, int global) {
    BLOCK b;
    b.Init();
    if (const void* p = c->UseBlock(global)) std::memcpy(static_cast<void*>(&b), p, sizeof b);
    return b;
}

// The category and the rank in it of a block (global rank); false when out of range.
bool BlockPlace(const CATALOG* c, int global, int* category, int* rank) {
    const VLIST* v = c->UseVList(kCatListBlocks);
    if (!v || global < 0) return false;
    int start = 0;
    for (int k = 0; k < v->clusters.count; ++k) {
        const int n = v->GetClusterNb(k, 0);
        if (global < start + n) {
            *category = k;
            *rank = global - start;
            return true;
        }
        start += n;
    }
    return false;
}

bool IsAmpersand(const BLOCKCALL* call) {
    return (call->callFlags & CALLF_PREFIX) && !(call->callFlags & CALLF_BANG);
}

// Whether the script of `from`, or of a block it calls in turn, calls `target`. `seen` keeps
// the blocks already followed, so that a cycle elsewhere ends the walk.
bool CallsBack(CATALOG* c, int from, int target, std::set<int>& seen) {
    if (from < 0 || !seen.insert(from).second) return false;
    const std::string script = ScriptOf(c, from);
    if (script.empty()) return false;
    LSBLOCKCALL calls;
    calls.Create();
    bool found = false;
    if (calls.Set(c, 0, script.c_str())) {
        for (int i = 0; i < calls.Count() && !found; ++i) {
            const BLOCKCALL* k = calls.Call(i);
            if (k->kind != 0 || k->HasCategoryLink()) continue;
            const int b = c->ResolveBlockRef(from, k->code);
            found = b == target || CallsBack(c, b, target, seen);
        }
    }
    calls.Destroy();
    return found;
}

// Whether a drawing name is free in the plan set and among the 3D drawings.
bool DrawingNameFree(const CATALOG* c, const char* name) {
    int16_t found = -1;
    return !c->Find2DDrawingByName(name, 0, &found) && !c->Find3DDrawingByName(name, &found);
}

bool UsedByOtherBlock(const CATALOG* c, int block, int drawing, bool threeD) {
    const LIST* blocks = c->UseList(kCatListBlocks);
    for (int i = 0; i < blocks->count; ++i) {
        if (i == block) continue;
        const BLOCK b = ReadBlockAt(c, i);
        if ((threeD ? b.drawing3D : b.drawing2D) == drawing) return true;
    }
    return false;
}

bool IsScriptName(const void* record) {
    return std::strncmp(static_cast<const char*>(record), "Script ", 7) == 0;
}

// The components of the block (global rank) whose called block has this code, in order.
int NthComponentCalling(const CATALOG* c, int block, const std::string& code, int n) {
    const VLIST* v = c->UseVList(kCatListComponents);
    const int count = v ? v->GetClusterNb(block, 0) : 0;
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        COMPONENT k;
        std::memcpy(&k, v->UseItemInCluster(block, i), sizeof k);
        if (k.flags & COMPF_ONLY_D) continue; // not visible
        const int called = CATALOG_BlockRank(c, k.category, k.rank);
        char have[11] = {};
        if (called >= 0) ReadBlockAt(c, called).GetCode(have);
        if (called >= 0 && CATALOG_EqualNoCase(have, code.c_str()) && ++seen == n)
            return c->GetComponentVisibleRank(block, i);
    }
    return -1;
}

// One constraint record from the text of a "@possible", "@impossible", "@force" or "@lien".
void BuildConstraint(const CATALOG* c, int block, int kind, const char* text, uint8_t* rec) {
    std::memset(rec, 0, 16);
    uint16_t word = uint16_t(kind) | kConstraintFromScript;
    int used = 0;
    std::string all(text);
    size_t at = 0;
    while (at <= all.size()) {
        size_t comma = all.find(',', at);
        if (comma == std::string::npos) comma = all.size();
        std::string item = Trim(all.substr(at, comma - at));
        at = comma + 1;
        if (item.empty()) continue;
        int sign = 1;
        bool amp = false;
        if (item[0] == '!')
            sign = -1, item = item.substr(1);
        else if (item[0] == '&')
            amp = true, item = item.substr(1);
        if (item == "...") {
            word |= sign < 0 ? kConstraintOthersAbsent : amp ? kConstraintOthersPresent : 0;
            continue;
        }
        int nth = 1;
        const size_t hash = item.find('#');
        if (hash != std::string::npos) {
            nth = std::atoi(item.c_str() + hash + 1);
            item = item.substr(0, hash);
        }
        if (used >= 7 || nth < 1) continue;
        const int visible = NthComponentCalling(c, block, Trim(item), nth);
        if (visible < 0) continue;
        const int16_t entry = int16_t(sign * (visible + 1));
        std::memcpy(rec + 2 * used++, &entry, 2);
    }
    std::memcpy(rec + 14, &word, 2);
}

// The dimension-line attributes LC0 ... HCHU as bits of callFlags2, in their script order.
constexpr uint32_t LcBit(int k) {
    return 0x100u << k;
}
enum : int { kLC0, kLCL, kLCP, kLCH, kLCLU, kLCPU, kLCHU };
constexpr int kPAxis = 7, kHAxis = 14; // PC0 ... PCHU and HC0 ... HCHU follow

// The call's own attribute flags override what the block took from the called block.
void ApplyCallFlags(BLOCK* b, const BLOCKCALL* call) {
    const uint32_t f1 = call->callFlags, f2 = call->callFlags2, f3 = call->callFlags3;
    // The record is packed: its words are worked on in copies.
    uint16_t fl = b->flags, fl0 = b->flags0, fl2 = b->flags2, fl3 = b->flags3;
    auto on = [](uint16_t& word, uint16_t bits, bool when) {
        if (when) word = uint16_t(word | bits);
    };
    auto off = [](uint16_t& word, uint16_t bits, bool when) {
        if (when) word = uint16_t(word & ~bits);
    };
    off(fl, 0x0100, f1 & CALLF_NF);
    on(fl, 0x0800, f1 & 0x20000000u); // QD
    on(fl, 0x0020, f1 & 0x40000000u); // TITRE
    on(fl, 0x0080, f1 & 0x8000000u);  // SYMX
    off(fl, 0x0001, f2 & CALLF2_NMARQ);
    on(fl, 0x0001, f2 & CALLF2_MARQ);
    on(fl2, 0x0001, f1 & CALLF_CD);
    on(fl2, 0x8000, f2 & 0x08);        // AD
    on(fl2, 0x0004, f2 & 0x40);        // HUNIQ
    on(fl2, 0x0008, f2 & 0x80);        // VUNIQ
    on(fl0, 0x0001, f1 & 0x400);       // SP
    if (f1 & 0x200) fl0 ^= 0x0080;     // SI
    on(fl3, 0x0008, f1 & 0x4000000u);  // COMP
    on(fl3, 0x0002, f2 & 0x04);        // ALTAUTO
    on(fl3, 0x0800, f2 & 0x40000000u); // METRUB
    on(fl3, 0x0001, f3 & 0x01);        // NSA
    on(fl3, 0x1000, f3 & 0x02);        // SA
    on(fl3, 0x0040, f2 & 0x10);        // LAUTO
    on(fl3, 0x0080, f2 & 0x20);        // HAUTO
    bool construction =
        call->edgeCount || call->placeCount || call->zone != -1 || call->pgnt || call->finish[0];
    for (int i = 0; i < 6; ++i)
        construction = construction || call->sizeExtensions[i] != 0;
    for (int t : {int(kCallTextClasse), int(kCallTextColor), int(kCallTextColorInt),
                  int(kCallTextColorExt)})
        construction = construction || (call->texts[t] && *call->texts[t]);
    on(fl3, 0x0010, construction);
    // LC0 / PC0 / HC0 set the axis' flag, any other attribute of that axis clears it.
    const uint16_t axisBit[3] = {0x0100, 0x0200, 0x0400};
    const int axisFirst[3] = {0, kPAxis, kHAxis};
    auto has = [&](int k) { return (f2 & LcBit(k)) != 0; };
    for (int a = 0; a < 3; ++a) {
        bool other = false;
        for (int k = kLCL; k <= kLCHU; ++k)
            other = other || has(axisFirst[a] + k);
        if (has(axisFirst[a] + kLC0))
            fl3 |= axisBit[a];
        else if (other)
            fl3 = uint16_t(fl3 & ~axisBit[a]);
    }
    // The three sides (L, P, H kinds), each with its "U" bit and a two-bit axis field: the
    // field is written whole, so that a value taken from the called block cannot mix with it.
    struct Side {
        int plain, unit;   // offsets of xCL / xCLU within an axis run
        uint16_t unitBit;  // flags2 bit set by the "U" forms, cleared by the plain ones
        uint16_t field;    // flags2 field of the axis
        uint16_t value[3]; // field value for L, P, H
    } sides[3] = {{kLCL, kLCLU, 0x0400, 0x0030, {0x0000, 0x0010, 0x0020}},
                  {kLCP, kLCPU, 0x0800, 0x00C0, {0x0040, 0x0000, 0x0080}},
                  {kLCH, kLCHU, 0x1000, 0x0300, {0x0100, 0x0200, 0x0000}}};
    for (const Side& s : sides) {
        bool plain = false, unit = false;
        for (int a = 0; a < 3; ++a)
            plain = plain || has(axisFirst[a] + s.plain), unit = unit || has(axisFirst[a] + s.unit);
        off(fl2, s.unitBit, plain);
        on(fl2, s.unitBit, unit);
        for (int a = 0; a < 3; ++a)
            if (has(axisFirst[a] + s.plain) || has(axisFirst[a] + s.unit)) {
                fl2 = uint16_t((fl2 & ~s.field) | s.value[a]);
                break;
            }
    }
    b->flags = fl, b->flags0 = fl0, b->flags2 = fl2, b->flags3 = fl3;
}

// Copies the settings a scripted block takes from the first block it calls.
void TakeSettings(const CATALOG* c, BLOCK* b, const BLOCK& from, const BLOCKCALL* call,
                  bool firstTime) {
    const bool keep = (c->catalogFlags & 0x40) != 0;
    if (firstTime) {
        b->installation = from.installation;
        b->altitude = from.altitude;
        if (!keep) {
            b->flags = uint16_t((b->flags & ~0x0100u) | (from.flags & 0x0100u));
            b->pricing = from.pricing;
            const LIST* families = c->UseList(kCatListFamilies);
            if (from.family >= 0 && from.family < families->count) b->family = from.family;
            // Priced per article within a family, the family says whether models carry the
            // prices; otherwise the called block does.
            const auto* family =
                b->family >= 0 && b->family < families->count && families->itemSize > 40
                    ? static_cast<const uint8_t*>(families->UseItem(b->family))
                    : nullptr;
            const bool perModel = family && (b->flags & 0x0100) ? (family[40] & 0x01) != 0
                                                                : (from.flags & 0x0200) != 0;
            b->flags = uint16_t((b->flags & ~0x0200u) | (perModel ? 0x0200u : 0u));
        }
    }
    if (keep) return;
    b->minWidth = from.minWidth, b->minDepth = from.minDepth, b->minHeight = from.minHeight;
    b->maxWidth = from.maxWidth, b->maxDepth = from.maxDepth, b->maxHeight = from.maxHeight;
    b->widthStep = from.widthStep, b->depthStep = from.depthStep;
    b->heightStep = from.heightStep;
    b->drawingAltitude = from.drawingAltitude;
    b->kind = from.kind, b->subKind = from.subKind;
    b->linearType = from.linearType, b->linearType2 = from.linearType2;
    b->trade = from.trade, b->layer = from.layer, b->assortment = from.assortment;
    std::memcpy(b->dimensionCodes, from.dimensionCodes, sizeof b->dimensionCodes);
    const uint16_t f =
        0x0001 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0080 | 0x0800 | 0x2000 | 0x4000;
    b->flags = uint16_t((b->flags & ~f) | (from.flags & f));
    b->flags2 = from.flags2;
    const uint16_t f0 = 0x0001 | 0x0080 | 0x0100;
    b->flags0 = uint16_t((b->flags0 & ~f0) | (from.flags0 & f0));
    const uint16_t f3 = 0x0001 | 0x0002 | 0x0008 | 0x0020 | 0x0040 | 0x0080 | 0x0800 | 0x1000;
    b->flags3 = uint16_t((b->flags3 & ~f3) | (from.flags3 & f3));
    b->flags3 = uint16_t((b->flags3 & ~0x0700u) | (from.flags2 & 0x0700u));
    std::memcpy(b->inherited99, from.inherited99, sizeof b->inherited99);
    b->clearances[4] = from.clearances[4];
    b->nolin = uint8_t(from.nolin | call->nolin);
    // The call's own attributes.
    const int16_t mins[3] = {int16_t(call->minimums[0]), int16_t(call->minimums[1]),
                             int16_t(call->minimums[2])};
    int16_t* minField[3] = {&b->minWidth, &b->minDepth, &b->minHeight};
    int16_t* maxField[3] = {&b->maxWidth, &b->maxDepth, &b->maxHeight};
    const uint16_t variable[3] = {0x0004, 0x0008, 0x0010};
    for (int a = 0; a < 3; ++a) {
        const bool hasMin = call->minimums[a] != kCallUnset;
        const bool hasMax = call->maximums[a] != kCallUnset;
        if (hasMin) *minField[a] = mins[a];
        if (hasMax) *maxField[a] = int16_t(call->maximums[a]);
        if (hasMin && hasMax && call->minimums[a] == 0 && call->maximums[a] == 0)
            b->flags = uint16_t(b->flags & ~variable[a]);
        else if (hasMin || hasMax)
            b->flags |= variable[a];
    }
    if (call->drawingAltitude != kCallUnset) b->drawingAltitude = call->drawingAltitude;
    if (call->trade != kCallUnset) b->trade = uint8_t(call->trade);
    if (call->layer != kCallUnset) b->layer = uint8_t(call->layer);
    if (call->assortment != kCallUnset) b->assortment = uint8_t(call->assortment);
    if (call->priceCount != kCallUnset) b->priceCount = uint8_t(call->priceCount);
    if (call->ecoPart != int32_t(kCallUnset)) b->SetEcoPartPrice(call->ecoPart);
    bool clearance = false;
    for (int i = 0; i < 4; ++i)
        if (call->clearances[i] != kCallUnset)
            b->clearances[i] = call->clearances[i], clearance = true;
    if (clearance && b->kind != 22) b->flags0 |= 0x0100;
    if (b->kind == 4 || b->kind == 5 || b->kind == 6)
        for (int i = 0; i < 4; ++i)
            if (call->dimensionCodes[i] != kCallUnset)
                b->dimensionCodes[i] = call->dimensionCodes[i];
    ApplyCallFlags(b, call);
}

// A drawing record of set 0 (2D) or list 34 (3D), or null.
const uint8_t* DrawingRecord(const CATALOG* c, int drawing, bool threeD) {
    const LIST* list = threeD ? c->UseList(kCatListDrawings3D) : c->UseList(kGeometryListBase);
    return list && drawing >= 0 && drawing < list->count
               ? static_cast<const uint8_t*>(list->UseItem(drawing))
               : nullptr;
}

// Makes (or empties) the block's script drawing of one kind; the drawing rank or -1. An own
// drawing is emptied and takes the reference size of the called block's drawing; a new one
// is a copy of that drawing's record under the new name (the default record when there is
// none), and always the catalogue's own (entity number 0).
int ScriptDrawing(CATALOG* c, int own, int from, bool threeD, const char* name) {
    const uint8_t* source = DrawingRecord(c, from, threeD);
    const int sizeBytes = threeD ? 6 : 4; // width, depth (and height) at 25
    if (own >= 0) {
        if (threeD)
            CATALOG_RemovePrimitivesOf3D(c, own);
        else
            c->Clear2DDrawing(0, own);
        auto* rec = const_cast<uint8_t*>(DrawingRecord(c, own, threeD));
        if (rec && source) std::memcpy(rec + 25, source + 25, size_t(sizeBytes));
        return own;
    }
    const size_t size = threeD ? 64 : 32;
    std::vector<uint8_t> copy(size, 0);
    if (source) std::memcpy(copy.data(), source, size);
    const int ok = threeD ? c->Add3DDrawing(name) : c->Add2DDrawing(name);
    const LIST* list = threeD ? c->UseList(kCatListDrawings3D) : c->UseList(kGeometryListBase);
    if (!ok || !list || list->count <= 0) return -1;
    const int made = list->count - 1;
    if (source) {
        auto* rec = static_cast<uint8_t*>(list->UseItem(made));
        std::memcpy(rec + 25, copy.data() + 25, size - 25);
        orvex::ItemPut<int16_t>(rec, threeD ? 40 : 29, 0);
    }
    return made;
}

// Points the block at the drawing a "@2d" or "@3d" names; its old own script drawing is then
// removed. Nothing changes when the name finds no drawing.
void DrawingFromDirective(CATALOG* c, int16_t* field, int own, const char* text, bool threeD) {
    int found = c->FindDrawingByCode(threeD ? 34 : kGeometryListBase, text);
    if (found < 0 || found == own) {
        if (found >= 0) *field = int16_t(found);
        return;
    }
    if (own >= 0 && (threeD ? D2304(c, own) : D2154(c, 0, own)) && found > own) --found;
    *field = int16_t(found);
}

// The drawing a call draws: the one its 2D or 3D attribute names, else the called block's.
int CalledDrawing(CATALOG* c, const BLOCKCALL& call, const BLOCK& callee, bool threeD) {
    const char* named = call.texts[threeD ? kCallText3D : kCallText2D];
    const int d = named && *named ? c->FindDrawingByCode(threeD ? 34 : kGeometryListBase, named)
                                  : (threeD ? callee.drawing3D : callee.drawing2D);
    return DrawingRecord(c, d, threeD) ? d : -1;
}

// The decor drawing (geometry set 2) a name designates: by its name, else by its file title,
// else imported from the drawing file of that name (looked for where the catalogue's other
// drawing files are) and moved into the decor set. A name from catalogue data never leads out
// of the catalogue's folders: one with a folder, a drive or ".." is only looked for by name.
int DecorDrawing(CATALOG* c, const char* text) {
    constexpr int kDecorSet = 2;
    int16_t found = -1;
    if (c->Find2DDrawingByName(text, kDecorSet, &found)) return found;
    const std::string name(text);
    const bool plain =
        name.find_first_of("\\/:") == std::string::npos && name.find("..") == std::string::npos;
    std::string title = name;
    const size_t slash = title.find_last_of("\\/:");
    if (slash != std::string::npos) title = title.substr(slash + 1);
    const size_t dot = title.find_last_of('.');
    if (dot == std::string::npos) return -1;
    std::string ext = title.substr(dot + 1);
    title.resize(std::min<size_t>(dot, 79));
    if (c->Find2DDrawingByName(title.c_str(), kDecorSet, &found)) return found;
    // An imported decor drawing carries the file's title (as far as a drawing name holds it),
    // so that the next expansion finds it instead of importing the file again.
    const std::string stored = title.substr(0, 24);
    if (c->Find2DDrawingByName(stored.c_str(), kDecorSet, &found)) return found;
    for (char& ch : ext)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (!plain || (ext != "alk" && ext != "ealk") ||
        c->UseList(kCatListGeometrySets)->count <= kDecorSet)
        return -1;
    char path[MAX_PATH] = {};
    if (!TEXTURE_FindFile(name.c_str(), path, kTextureNameFromCatalog)) return -1;
    int d2 = -1, d3 = -1;
    if (c->ImportALK(path, 0, &d2, &d3) != 1 || d2 < 0) return -1;
    // The import makes plan drawings; the decor one moves to the end of the decor set, its
    // references following it.
    const int at = c->Get2DDrawingNb(kDecorSet, 0);
    if (!D2155(c, 0, d2, kDecorSet, at, 0)) return -1;
    auto* record = static_cast<char*>(c->UseList(kGeometryListBase + 5 * kDecorSet)->UseItem(at));
    if (record && !stored.empty()) {
        std::memset(record, 0, 25);
        std::memcpy(record, stored.data(), stored.size());
    }
    return at;
}

// The points of a GAB outline: "x,y,z;x,y,z..." with parametric coordinates.
std::vector<VPOINT3D> OutlinePoints(const CATALOG* c, const BLOCKCALL& call) {
    std::vector<VPOINT3D> out;
    const char* text = call.texts[kCallTextGab];
    if (!text) return out;
    SCRIPTCONTEXT cx;
    cx.catalogue = c;
    cx.overrides = &call.constantOverrides[0][0];
    const std::string all(text);
    size_t at = 0;
    while (at < all.size() && out.size() < 4096) {
        size_t semi = all.find(';', at);
        if (semi == std::string::npos) semi = all.size();
        const std::string point = all.substr(at, semi - at);
        at = semi + 1;
        if (Trim(point).empty()) continue;
        VPOINT3D p;
        p.Init();
        size_t from = 0;
        for (int a = 0; a < 3 && from <= point.size(); ++a) {
            size_t comma = point.find(',', from);
            if (comma == std::string::npos) comma = point.size();
            const std::string coordinate = Trim(point.substr(from, comma - from));
            from = comma + 1;
            int sBit = 0;
            if (!coordinate.empty())
                SCRIPT_ParseAxis(cx, coordinate.c_str(), a, a, &p, nullptr, &sBit);
        }
        out.push_back(p);
    }
    return out;
}

// The 16 {reference, value} pairs of a block-call primitive: the call's constant overrides.
void OverridePairs(const BLOCKCALL& call, VREFPAIR* pairs) {
    for (int i = 0; i < 16; ++i) {
        pairs[i].ref = call.constantOverrides[i][0];
        pairs[i].value = uint16_t(call.constantOverrides[i][1]);
    }
}

// The call's handing word is kept in the value slot, in its Y numerator, which no field of
// the block-call kinds uses.
constexpr int kHandingField = 3;

PRIMITIVE CallPrimitiveHeader(const CATALOG* c, int kind, const BLOCKCALL& call,
                              const BLOCK& callee, bool threeD) {
    PRIMITIVE p;
    p.Init(uint8_t(kind));
    p.texture = callee.texture1;
    const bool own2D = !threeD && (call.texture2D[0] || call.finishTexture2D != 255);
    c->SetTextureFromCode(&p, own2D ? call.finishTexture2D : call.finishTexture,
                          own2D ? call.texture2D : call.texture);
    return p;
}

int AddCallPrimitive2D(CATALOG* c, int drawing, const BLOCKCALL& call, const BLOCK& callee,
                       int callDrawing) {
    const std::vector<VPOINT3D> outline = OutlinePoints(c, call);
    const bool gab = call.texts[kCallTextGab] && *call.texts[kCallTextGab] && !outline.empty();
    const int kind =
        gab ? (callee.kind == 4 || callee.kind == 5 ? primkind::kMouldingAroundOutline
                                                    : primkind::kMouldingAlongPath)
            : (call.callFlags & CALLF_ANCHOR2 ? primkind::kCall2DBetween : primkind::kCall2D);
    const PRIMITIVE p = CallPrimitiveHeader(c, kind, call, callee, false);
    LIST none, slots;
    none.Create(4, int(sizeof(VPOINT2D)));
    slots.Create(8, int(sizeof(VPOINT2D)));
    PRIM2DPARAMS params;
    params.Build(kind, &none);
    call.position.ToVPoint2D(&params.position);
    call.anchor2.ToVPoint2D(&params.second);
    call.size.ToVPoint2D(&params.dimension);
    params.angle = call.angles[0];
    params.pair[0] = 0;
    params.pair[1] = int16_t(callDrawing);
    params.hasPairs = 1;
    OverridePairs(call, params.pairs);
    std::vector<VPOINT2D> points(outline.size());
    for (size_t i = 0; i < outline.size(); ++i)
        outline[i].ToVPoint2D(&points[i]);
    params.points = points.data();
    params.pointCount = int32_t(points.size());
    int ok = params.ToList(kind, &slots);
    const int value = PRIMITIVE_GetPosDimNb(uint8_t(kind));
    if (ok && value < slots.count) {
        auto* slot = static_cast<VPOINT2D*>(slots.UseItem(value));
        slot->axis[1].num = int16_t(call.handingWord);
    }
    if (ok)
        ok = D2160(c, &p, static_cast<const VPOINT2D*>(slots.UseItems()), slots.count, 0, drawing);
    none.Destroy();
    slots.Destroy();
    return ok;
}

int AddCallPrimitive3D(CATALOG* c, int drawing, const BLOCKCALL& call, const BLOCK& callee,
                       int callDrawing) {
    const std::vector<VPOINT3D> outline = OutlinePoints(c, call);
    const bool gab = call.texts[kCallTextGab] && *call.texts[kCallTextGab] && !outline.empty();
    const int kind =
        gab ? (callee.kind == 4 || callee.kind == 5 ? primkind::kProfileAroundOutline
                                                    : primkind::kProfileAlongPath)
            : (call.callFlags & CALLF_ANCHOR2 ? primkind::kCall3DBetween : primkind::kCall3D);
    const PRIMITIVE p = CallPrimitiveHeader(c, kind, call, callee, true);
    LIST none, slots;
    none.Create(4, int(sizeof(VPOINT3D)));
    slots.Create(8, int(sizeof(VPOINT3D)));
    PRIM3DPARAMS params;
    params.Build(kind, &none);
    params.position = call.position;
    params.second = call.anchor2;
    params.dimension = call.size;
    for (int a = 0; a < 3; ++a)
        params.angles[a] = call.angles[a];
    params.value = int16_t(callDrawing);
    params.hasPairs = 1;
    OverridePairs(call, params.pairs);
    params.points = outline.data();
    params.pointCount = int32_t(outline.size());
    int ok = params.ToList(kind, &slots);
    const int value = PRIMITIVE_GetPosDimNb(uint8_t(kind));
    if (ok && value < slots.count) {
        auto* slot = static_cast<VPOINT3D*>(slots.UseItem(value));
        slot->axis[1].num = int16_t(call.handingWord);
    }
    if (ok)
        ok = D2311(c, &p, &slots, drawing,
                   CATALOG_GetGroupPrimitiveNb(c, CATALOG_3DGroup(), drawing));
    none.Destroy();
    slots.Destroy();
    return ok;
}

// Writes a block through the block writer, with its stored name and texts.
int WriteBlockThroughWriter(CATALOG* c, int block, const BLOCK& b, int ask) {
    int category = 0, rank = 0;
    if (!BlockPlace(c, block, &category, &rank)) return 0;
    BLOCK old;
    uint8_t name[32] = {};
    LIST texts;
    texts.Create(64, 1);
    int ok = c->GetItemInCluster(9, &old, name, &texts, nullptr, category, rank);
    if (ok) ok = D2042(c, name, &b, &texts, category, rank, ask);
    texts.Destroy();
    return ok;
}

// Copies an anchor primitive of one drawing into another, at its resolved point and with its
// angle turned by `turn` degrees.
int CopyAnchorPrimitive(CATALOG* c, int from, const ANCHORITEM& anchor, int turn, int to) {
    PRIMITIVE p;
    LIST params, slots;
    params.Create(4, int(sizeof(VPOINT2D)));
    slots.Create(4, int(sizeof(VPOINT2D)));
    int ok = D2163(c, &p, &params, 0, from, anchor.index);
    if (ok) {
        PRIM2DPARAMS q;
        q.Build(p.kind, &params);
        q.position = anchor.point;
        q.angle = int16_t(anchor.angle + turn);
        ok = q.ToList(p.kind, &slots) &&
             D2160(c, &p, static_cast<const VPOINT2D*>(slots.UseItems()), slots.count, 0, to);
    }
    params.Destroy();
    slots.Destroy();
    return ok;
}

// The whole text of a directive: its attribute list comes as one token per comma-separated
// item; they are joined back.
std::string DirectiveText(const LSBLOCKCALL& calls, const BLOCKCALL* k) {
    std::string out;
    const int first = k->tokenIndex;
    if (first < 0 || first >= calls.tokens.count) return k->text ? k->text : "";
    for (int t = first + 1; t < calls.tokens.count; ++t) {
        const SCRIPTTOKEN* token = calls.Token(t);
        if (token->kind != kTokAttribute) break;
        if (t > first + 1) out += ',';
        if (token->text) out += token->text;
    }
    return out.empty() && k->text ? std::string(k->text) : out;
}

// --- Components copied from a called block -------------------------------------------------
//
// A plain call copies the components of the block it calls. Their points and sizes are
// parametric in the called block's sizes; inside the calling block that block is the call's
// box: its width, depth and height are the call's size (itself parametric in the calling
// block's sizes), its origin the call's position, turned by the call's OZ. So each axis
// "r x (called size D) + o" becomes "r x (call size D) + o", turned about z, then moved by
// the call's position.

// One axis of a parametric value: num / den of one of the sizes (0 L, 1 P, 2 H) plus an
// offset, kept exact while it can be.
struct Term {
    int64_t num = 0, den = 1;
    int dim = 0;
    double offset = 0;
    double Ratio() const { return double(num) / double(den); }
};

Term TermOf(const VPOINT3D& p, int a) {
    Term t;
    if (p.flags & kVpFloatRatio) {
        int16_t n = 0, d = 1;
        MATH_FloatToFraction(p.GetRatio(a), 16384, &n, &d);
        t.num = n, t.den = d ? d : 1;
    } else {
        t.num = p.axis[a].num, t.den = p.axis[a].den ? p.axis[a].den : 1;
    }
    if (t.den < 0) t.num = -t.num, t.den = -t.den;
    t.dim = p.GetAxisDim(a);
    t.offset = p.GetOffset(a);
    return t;
}

void Reduce(Term& t) {
    const int64_t g = std::gcd(t.num, t.den);
    if (g > 1) t.num /= g, t.den /= g;
    if (t.num == 0) t.den = 1;
}

// r x S + o, with S the call's size axis that gives the called block's size r refers to.
Term Substitute(const Term& t, const VPOINT3D& size) {
    const Term s = TermOf(size, t.dim);
    Term out;
    out.num = t.num * s.num;
    out.den = t.den * s.den;
    out.dim = t.num != 0 ? s.dim : t.dim;
    out.offset = t.Ratio() * s.offset + t.offset;
    Reduce(out);
    return out;
}

Term Scaled(const Term& t, double k) {
    Term out = t;
    out.offset = t.offset * k;
    if (k == 1.0 || t.num == 0) return out;
    if (k == -1.0) {
        out.num = -t.num;
        return out;
    }
    if (k == 0.0) {
        out.num = 0, out.den = 1, out.offset = 0;
        return out;
    }
    int16_t n = 0, d = 1;
    MATH_FloatToFraction(t.Ratio() * k, 16384, &n, &d);
    out.num = n, out.den = d ? d : 1;
    Reduce(out);
    return out;
}

// a + b. One axis holds the fraction of one size only: when both ratios are set and refer to
// different sizes, b's ratio is taken at the nominal sizes and joins the offset.
Term Sum(const Term& a, const Term& b, const int32_t* nominal) {
    if (b.num == 0) {
        Term out = a;
        out.offset += b.offset;
        return out;
    }
    if (a.num == 0) {
        Term out = b;
        out.offset += a.offset;
        return out;
    }
    Term out = a;
    out.offset += b.offset;
    if (a.dim == b.dim) {
        out.num = a.num * b.den + b.num * a.den;
        out.den = a.den * b.den;
        Reduce(out);
    } else {
        out.offset += b.Ratio() * nominal[b.dim];
    }
    return out;
}

void PutTerm(VPOINT3D& p, int a, const Term& t) {
    Term r = t;
    Reduce(r);
    int16_t n = 0, d = 1;
    if (r.num >= -32768 && r.num <= 32767 && r.den <= 32767) {
        n = int16_t(r.num), d = int16_t(r.den);
    } else {
        MATH_FloatToFraction(r.Ratio(), 16384, &n, &d);
        MATH_ReduceFraction(&n, &d);
    }
    p.axis[a].num = n;
    p.axis[a].den = d;
    p.SetAxisDim(a, r.dim);
    p.SetOffset(a, orvex::RoundToInt32(r.offset));
}

// The turn of the call about z: exact for quarter turns.
void TurnOf(int degrees, double* cosine, double* sine) {
    const int d = ((degrees % 360) + 360) % 360;
    if (d % 90 == 0) {
        static const double c[4] = {1, 0, -1, 0}, s[4] = {0, 1, 0, -1};
        *cosine = c[d / 90], *sine = s[d / 90];
        return;
    }
    const double r = d * std::numbers::pi / 180.0;
    *cosine = std::cos(r), *sine = std::sin(r);
}

// A point of the called block's space in the calling block's space.
VPOINT3D PlacePoint(const VPOINT3D& point, const BLOCKCALL& call, const int32_t* nominal) {
    Term local[3];
    for (int a = 0; a < 3; ++a)
        local[a] = Substitute(TermOf(point, a), call.size);
    double cs = 1, sn = 0;
    TurnOf(call.angles[0], &cs, &sn);
    // x' = x cos - y sin, y' = x sin + y cos: the term that weighs more keeps its size.
    auto turn = [&](const Term& x, double kx, const Term& y, double ky) {
        const Term a = Scaled(x, kx), b = Scaled(y, ky);
        return std::fabs(a.Ratio()) >= std::fabs(b.Ratio()) ? Sum(a, b, nominal)
                                                            : Sum(b, a, nominal);
    };
    const Term turned[3] = {turn(local[0], cs, local[1], -sn), turn(local[0], sn, local[1], cs),
                            local[2]};
    VPOINT3D out = point;
    out.flags = uint16_t(point.flags & ~(kVpFloatRatio | 0x0FFFu)); // dims and widths rewritten
    // Reference indexes travel with their axis on a quarter turn.
    if (cs == 0) std::swap(out.ref[0], out.ref[1]);
    for (int a = 0; a < 3; ++a)
        PutTerm(out, a, Sum(TermOf(call.position, a), turned[a], nominal));
    return out;
}

// A size of the called block's space in the calling block's space (sizes do not turn: they
// are the component's own width, depth and height).
VPOINT3D PlaceSize(const VPOINT3D& size, const BLOCKCALL& call) {
    VPOINT3D out = size;
    out.flags = uint16_t(size.flags & ~(kVpFloatRatio | 0x0FFFu));
    for (int a = 0; a < 3; ++a)
        PutTerm(out, a, Substitute(TermOf(size, a), call.size));
    return out;
}

enum Hand { kAny = 0, kLeft = 1, kRight = 2 };

// The handing letters of a handing word: the parent condition (bits 0x0006) and the element
// code (bits 0x7000).
constexpr uint16_t kCodeT = 0x0000, kCodeI = 0x7000, kCodeD = 0x5000, kCodeG = 0x3000;

// The called block's hand as the call sets it, relative to the calling block's hand:
// 0 the same (T, and A which leaves it to the element), 1 the other (I), 2 always G,
// 3 always D.
int CalledHandRule(const BLOCKCALL& call) {
    if (!(call.callFlags & CALLF_HANDING)) return 0;
    switch (call.handingWord & 0x7000) {
    case kCodeI:
        return 1;
    case kCodeG:
        return 2;
    case kCodeD:
        return 3;
    default:
        return 0;
    }
}

// Carries a copied component's handing into the calling block. Its condition (only for a G or
// a D parent) and its element code were written for the called block's hand; the call says
// how that hand follows the calling block's. False when the component can never be present.
bool PlaceHanding(COMPONENT& part, const BLOCKCALL& call, const CATALOG* c) {
    const int rule = CalledHandRule(call);
    int cond = (part.flags & COMPF_ONLY_G) ? kLeft : (part.flags & COMPF_ONLY_D) ? kRight : kAny;
    if (cond != kAny) {
        if (rule == 1)
            cond = cond == kLeft ? kRight : kLeft;
        else if (rule == 2) {
            if (cond == kRight) return false;
            cond = kAny;
        } else if (rule == 3) {
            if (cond == kLeft) return false;
            cond = kAny;
        }
    }
    const int callCond = call.GetHanding();
    if (callCond != kAny) {
        if (cond != kAny && cond != callCond) return false;
        cond = callCond;
    }
    // An element chosen by the called block's hand: its code is rewritten for the calling
    // block's hand. A component without code follows the hand of its parent implicitly
    // (blocks with flags 0x4000) and gets the code that keeps it doing so.
    uint16_t code = uint16_t(part.handingWord & 0x7000);
    bool coded = (part.flags & COMPF_HANDING) != 0;
    if (!coded && rule != 0 && !(part.flags & (COMPF_BY_INDEX | COMPF_BY_STEPS))) {
        const auto* b =
            static_cast<const BLOCK*>(c->UseBlock(CATALOG_BlockRank(c, part.category, part.rank)));
        if (b && (b->flags & 0x4000)) coded = true, code = kCodeT;
    }
    if (coded) {
        static const uint16_t inverse[8] = {kCodeI, 0x1000, 0x2000, kCodeD,
                                            0x4000, kCodeG, 0x6000, kCodeT};
        if (rule == 1) {
            code = inverse[code >> 12];
        } else if (rule == 2 || rule == 3) {
            const uint16_t same = rule == 2 ? kCodeG : kCodeD, other = rule == 2 ? kCodeD : kCodeG;
            if (code == kCodeT)
                code = same;
            else if (code == kCodeI)
                code = other;
        }
        part.flags |= COMPF_HANDING;
    }
    part.flags = uint16_t(part.flags & ~(COMPF_ONLY_G | COMPF_ONLY_D));
    if (cond == kLeft) part.flags |= COMPF_ONLY_G;
    if (cond == kRight) part.flags |= COMPF_ONLY_D;
    part.handingWord = uint16_t(code | (cond == kLeft ? 2 : cond == kRight ? 4 : 0));
    return true;
}

// The sizes a fraction is taken at when one axis would need fractions of two different sizes
// (a turn that is not a quarter turn, or a position and a point tied to different sizes): the
// calling block's first element, else the called block's, else 1000 each.
void NominalSizes(const CATALOG* c, int block, int called, int32_t* out) {
    out[0] = out[1] = out[2] = 1000;
    for (int b : {block, called}) {
        int category = 0, rank = 0;
        ELEMENT e;
        if (BlockPlace(c, b, &category, &rank) &&
            c->GetElementByRanks(&e, category, rank, 0, c->IsOnDemand() ? c->fileHandle : 0)) {
            out[0] = uint16_t(e.width), out[1] = uint16_t(e.depth), out[2] = uint16_t(e.height);
            return;
        }
    }
}

// A component of the called block as the call places it in the calling block.
bool PlaceCopiedComponent(COMPONENT& part, const BLOCKCALL& call, const int32_t* nominal,
                          const CATALOG* c) {
    if (!PlaceHanding(part, call, c)) return false;
    // Point arithmetic runs on aligned copies: the record's points sit at odd offsets.
    const VPOINT3D position = part.position, size = part.size, p1 = part.point1, p2 = part.point2;
    part.position = PlacePoint(position, call, nominal);
    part.size = PlaceSize(size, call);
    if (part.flags2 & (COMPF2_POINTS | COMPF2_ANCHORED)) {
        part.point1 = PlacePoint(p1, call, nominal);
        part.point2 = PlacePoint(p2, call, nominal);
    }
    int turn = (int(part.angles[0]) + call.angles[0] * 100) % 36000;
    if (turn > 18000) turn -= 36000;
    if (turn < -18000) turn += 36000;
    part.angles[0] = int16_t(turn);
    return true;
}

} // namespace

void CATALOG_SetExpansionClock(std::function<int64_t()> clock) {
    std::lock_guard<std::mutex> hold(gClockLock);
    gClock = std::move(clock);
}

int CATALOG_PriceFromText(const char* text, int32_t* out) {
    if (!text || !out) return 0;
    // The decimal text is read digit by digit as the price cells read it: through a double,
    // "1.005" would give 100 hundredths where the cells give 101.
    int32_t hundredths = 0;
    if (!CATALOG_ParsePrice(text, &hundredths) || hundredths > 2000000000 ||
        hundredths < -2000000000)
        return 0;
    *out = hundredths;
    return 1;
}

int CATALOG::ExpandBlockScript(int block, int setName, int setDescription) {
    if (block < 0 || block >= UseList(kCatListBlocks)->count || IsOnDemand()) return 0;
    const std::string script = ScriptOf(this, block);
    LSBLOCKCALL calls;
    calls.Create();
    int ok = calls.Set(this, 1, script.c_str()) && CheckBlockCalls(&calls, block);
    // A call that comes back to the block through other scripts is refused like a self call.
    for (int i = 0; ok && i < calls.Count(); ++i) {
        const BLOCKCALL* k = calls.Call(i);
        if (k->kind != 0 || k->HasCategoryLink()) continue;
        std::set<int> seen;
        if (CallsBack(this, ResolveBlockRef(block, k->code), block, seen)) ok = 0;
    }
    if (!ok) {
        calls.Destroy();
        return 0;
    }
    // In the element-per-line form the name and description are the user's own: the script
    // does not rebuild them.
    const uint32_t extended = extendedFlags; // by value: the field is packed
    if (!(extended & CATEXT_PER_LINE))
        SetScriptTexts(script.c_str(), block, setName, setDescription, -1);

    BLOCK b = ReadBlockAt(this, block);
    const BLOCKCALL* first = nullptr;
    int firstIndex = -1;
    const BLOCKCALL* dir2D = nullptr;
    const BLOCKCALL* dir3D = nullptr;
    for (int i = 0; i < calls.Count(); ++i) {
        const BLOCKCALL* k = calls.Call(i);
        if (!first && k->kind == 0 && !IsAmpersand(k) && !k->HasCategoryLink())
            first = k, firstIndex = i;
        if (!dir2D && k->kind == kTok2D) dir2D = k;
        if (!dir3D && k->kind == kTok3D) dir3D = k;
    }
    // Drawings named "Script ..." were made by an expansion; they are the block's own when no
    // other block uses them.
    const uint8_t* r2 = DrawingRecord(this, b.drawing2D, false);
    const uint8_t* r3 = DrawingRecord(this, b.drawing3D, true);
    const bool script2D = r2 && IsScriptName(r2);
    const bool script3D = r3 && IsScriptName(r3);
    const int own2D =
        script2D && !UsedByOtherBlock(this, block, b.drawing2D, false) ? b.drawing2D : -1;
    const int own3D =
        script3D && !UsedByOtherBlock(this, block, b.drawing3D, true) ? b.drawing3D : -1;
    BLOCK called;
    called.Init();
    if (first) {
        const int B = ResolveBlockRef(block, first->code);
        called = ReadBlockAt(this, B);
        const bool firstTime = !(b.flags0 & 0x0200) && !script2D && !script3D;
        TakeSettings(this, &b, called, first, firstTime);
    } else if (!(catalogFlags & 0x40)) {
        BLOCK fresh;
        fresh.Init();
        std::memcpy(fresh.code, b.code, sizeof fresh.code);
        fresh.flags0 = uint16_t(b.flags0 & 0x0200);
        fresh.installation = b.installation;
        fresh.altitude = b.altitude;
        fresh.pricing = b.pricing;
        fresh.family = b.family;
        fresh.flags = uint16_t((b.flags & 0x0300) | 0x4000 |
                               ((optionFlags & CATOPT_NEW_BLOCK_400) ? 0x0400 : 0));
        fresh.trade = topic; // the catalogue's default trade
        std::memcpy(fresh.finishTypes, b.finishTypes, sizeof fresh.finishTypes);
        std::memcpy(fresh.fixedChoices, b.fixedChoices, sizeof fresh.fixedChoices);
        fresh.drawing2D = b.drawing2D;
        fresh.drawing3D = b.drawing3D;
        fresh.modelPriceBase = b.modelPriceBase;
        fresh.optionPriceBase = b.optionPriceBase;
        b = fresh;
    }
    b.flags0 |= 0x0200;

    // Constraint records are kept aside while the components are rebuilt.
    std::vector<uint8_t> kept;
    VLIST* constraints = UseVList(kCatListConstraints);
    const bool hasConstraints =
        constraints && constraints->items.itemSize == 16 && block < constraints->clusters.count;
    if (hasConstraints) {
        const int n = constraints->GetClusterNb(block, 0);
        for (int i = 0; i < n; ++i) {
            const auto* r = static_cast<const uint8_t*>(constraints->UseItemInCluster(block, i));
            kept.insert(kept.end(), r, r + 16);
        }
        if (n > 0 && (kept[14] & 0x10)) kept.clear();
    }
    const VLIST* comps = UseVList(kCatListComponents);
    if (comps && block < comps->clusters.count && comps->GetClusterNb(block, 0) > 0)
        RemoveItemsInCluster(17, block, 0, comps->GetClusterNb(block, 0));
    const VLIST* decors = UseVList(kCatListBlockDecors);
    if (decors && block < decors->clusters.count && decors->GetClusterNb(block, 0) > 0)
        RemoveItemsInCluster(13, block, 0, decors->GetClusterNb(block, 0));
    if (hasConstraints) {
        const int n = constraints->GetClusterNb(block, 0);
        if (n > 0) RemoveItemsInCluster(48, block, 0, n);
        for (size_t at = 0; at + 16 <= kept.size(); at += 16)
            AddItemInCluster(48, kept.data() + at, block);
    }

    // Script drawings are named from a 64-bit millisecond count, checked free: two
    // expansions within one millisecond still get distinct names.
    char name[25] = {};
    for (int64_t id = NowMillis();; ++id) {
        std::snprintf(name, sizeof name, "Script %lld", static_cast<long long>(id));
        if (DrawingNameFree(this, name)) break;
    }
    // The called block's drawings (or those its 2D and 3D attributes name) give the headers of
    // the script drawings.
    int from2D = -1, from3D = -1;
    if (first) {
        from2D = first->texts[kCallText2D] && *first->texts[kCallText2D]
                     ? FindDrawingByCode(kGeometryListBase, first->texts[kCallText2D])
                     : called.drawing2D;
        from3D = first->texts[kCallText3D] && *first->texts[kCallText3D]
                     ? FindDrawingByCode(34, first->texts[kCallText3D])
                     : called.drawing3D;
    }
    int drawn2D = -1, drawn3D = -1; // the script drawings the calls are drawn into
    if (dir2D && dir2D->text && *dir2D->text) {
        DrawingFromDirective(this, &b.drawing2D, own2D, dir2D->text, false);
    } else if (first || own2D >= 0) {
        b.drawing2D = int16_t(ScriptDrawing(this, own2D, from2D, false, name));
        drawn2D = b.drawing2D;
    }
    if (dir3D && dir3D->text && *dir3D->text) {
        DrawingFromDirective(this, &b.drawing3D, own3D, dir3D->text, true);
    } else if (first || own3D >= 0) {
        b.drawing3D = int16_t(ScriptDrawing(this, own3D, from3D, true, name));
        drawn3D = b.drawing3D;
    }

    // Each call: anchor placement, its components and its block-call primitives.
    LIST slots, anchors;
    slots.Create(8, int(sizeof(ANCHORITEM)));
    anchors.Create(8, int(sizeof(ANCHORITEM)));
    std::vector<uint8_t> decorItems; // appended once the block is written
    for (int i = 0; i < calls.Count(); ++i) {
        const BLOCKCALL* k = calls.Call(i);
        if (k->kind == kTokDec && k->text && *k->text) DecorDrawing(this, k->text);
        if (k->kind != 0 || IsAmpersand(k) || k->HasCategoryLink()) continue;
        const int target = ResolveBlockRef(block, k->code);
        int category = 0, rank = 0;
        if (target < 0 || !BlockPlace(this, target, &category, &rank)) continue;
        const BLOCK callee = ReadBlockAt(this, target);
        BLOCKCALL call = *k;
        // A drawing never calls itself: a 2D or 3D attribute naming the script drawing being
        // drawn draws nothing.
        int callee2D = CalledDrawing(this, call, callee, false);
        int callee3D = CalledDrawing(this, call, callee, true);
        if (callee2D >= 0 && callee2D == drawn2D) callee2D = -1;
        if (callee3D >= 0 && callee3D == drawn3D) callee3D = -1;
        if (i == firstIndex) {
            CollectAnchorPrimitives(callee2D, call.constantOverrides, kReceiverSide, &slots, 0);
            if (drawn3D >= 0)
                Set3DDrawingFromCall(UseList(kCatListDrawings3D)->UseItem(drawn3D), &call, this);
        } else if (!((call.callFlags & CALLF_X) && (call.callFlags & CALLF_Y)) && slots.count > 0) {
            anchors.Clear();
            CollectAnchorPrimitives(callee2D, call.constantOverrides, kAnchorSide, &anchors, 0);
            CATALOG_PlaceCallOnSlots(&call, &slots, &anchors);
        }
        if (call.callFlags & CALLF_BANG) {
            COMPONENT part;
            if (ComponentFromCall(&call, &part, i, category, rank, &b))
                AddItemInCluster(17, &part, block);
        } else {
            const int n =
                comps && target < comps->clusters.count ? comps->GetClusterNb(target, 0) : 0;
            int32_t nominal[3];
            NominalSizes(this, block, target, nominal);
            for (int j = 0; j < n; ++j) {
                COMPONENT part;
                std::memcpy(&part, UseVList(kCatListComponents)->UseItemInCluster(target, j),
                            sizeof part);
                if (!PlaceCopiedComponent(part, call, nominal, this)) continue;
                part.callIndex = i;
                AddItemInCluster(17, &part, block);
            }
        }
        if (!(call.callFlags & CALLF_N2D) && drawn2D >= 0 && callee2D >= 0)
            AddCallPrimitive2D(this, drawn2D, call, callee, callee2D);
        // The first block's own anchor, when it leads, becomes an anchor of the block.
        if (i == firstIndex && drawn2D >= 0 && callee2D >= 0 &&
            !(call.callFlags & (CALLF_X | CALLF_Y))) {
            anchors.Clear();
            CollectAnchorPrimitives(callee2D, call.constantOverrides, kAnchorSide, &anchors, 0);
            ANCHORITEM lead;
            lead.kind = 0;
            if (anchors.count > 0) std::memcpy(&lead, anchors.UseItem(0), sizeof lead);
            if (lead.kind == primkind::kRightAnchor)
                CopyAnchorPrimitive(this, callee2D, lead, call.angles[0], drawn2D);
        }
        if (!(call.callFlags & CALLF_N3D) && drawn3D >= 0 && callee3D >= 0) {
            const int before = Get3DDecorPosNb(drawn3D);
            const int added = AddCallPrimitive3D(this, drawn3D, call, callee, callee3D);
            const char* dec = call.texts[kCallTextDec];
            const int decor = added && dec && *dec ? DecorDrawing(this, dec) : -1;
            for (int pos = before; decor >= 0 && pos < Get3DDecorPosNb(drawn3D); ++pos) {
                const int16_t item[4] = {int16_t(pos), 2, int16_t(decor), 0};
                const auto* bytes = reinterpret_cast<const uint8_t*>(item);
                decorItems.insert(decorItems.end(), bytes, bytes + sizeof item);
            }
        }
    }
    slots.Destroy();
    anchors.Destroy();

    // The block is written with what was made, its family applied, through the block writer
    // (which keeps the price rows in step) without questions.
    const BLOCK stored = ReadBlockAt(this, block);
    if (!(catalogFlags & 0x40)) {
        const uint16_t modelPrices = uint16_t(b.flags & BLOCKF_MODEL_PRICES);
        ApplyFamily(&b);
        if (first && !(b.family >= 0 && b.family < UseList(kCatListFamilies)->count)) {
            // Without a family nothing overrides what the called block gave: its pricing by
            // model as well as its finish types.
            b.flags = uint16_t(b.flags | modelPrices);
            std::memcpy(b.finishTypes, called.finishTypes, sizeof b.finishTypes);
            std::memcpy(b.fixedChoices, called.fixedChoices, sizeof b.fixedChoices);
        }
    }
    if (extendedFlags & CATEXT_PER_LINE) {
        b.texture1 = stored.texture1;
        b.pricing = stored.pricing;
        b.trade = stored.trade;
        b.layer = stored.layer;
    }
    if (std::memcmp(&stored, &b, sizeof b) != 0) WriteBlockThroughWriter(this, block, b, 0);
    for (size_t at = 0; at + 8 <= decorItems.size(); at += 8)
        AddItemInCluster(13, decorItems.data() + at, block);
    UpdateBlockDrawingFlag(block);

    // Constraint records of the directives replace the old ones.
    bool cleared = false;
    for (int i = 0; hasConstraints && i < calls.Count(); ++i) {
        const BLOCKCALL* k = calls.Call(i);
        if (k->kind < kTokPossible || k->kind > kTokLien || !k->text || !*k->text) continue;
        if (!cleared) {
            const int n = constraints->GetClusterNb(block, 0);
            if (n > 0) RemoveItemsInCluster(48, block, 0, n);
            cleared = true;
        }
        uint8_t rec[16];
        BuildConstraint(this, block, k->kind - kTokPossible, DirectiveText(calls, k).c_str(), rec);
        AddItemInCluster(48, rec, block);
    }

    // Prices: "REF=price", "#n=price" or a price alone for every element.
    for (int i = 0; i < calls.Count(); ++i) {
        const BLOCKCALL* k = calls.Call(i);
        if (k->kind != kTokPrice || !k->text || !*k->text) continue;
        std::string text = DirectiveText(calls, k), ref;
        const size_t eq = text.find('=');
        if (eq != std::string::npos) ref = Trim(text.substr(0, eq)), text = text.substr(eq + 1);
        int32_t price = 0;
        if (!CATALOG_PriceFromText(text.c_str(), &price)) continue;
        VLIST* elements = UseVList(kCatListElements);
        const int n =
            elements && block < elements->clusters.count ? elements->GetClusterNb(block, 0) : 0;
        const int nth = !ref.empty() && ref[0] == '#' ? std::atoi(ref.c_str() + 1) : 0;
        for (int j = 0; j < n; ++j) {
            auto* e = static_cast<ELEMENT*>(elements->UseItemInCluster(block, j));
            const bool match =
                ref.empty() ||
                (nth > 0 ? j == nth - 1 : CATALOG_EqualNoCase(e->reference, ref.c_str()));
            if (match) e->price = price;
        }
        BLOCK priced = ReadBlockAt(this, block);
        if (!(priced.flags & 0x0100)) {
            priced.flags |= 0x0100;
            WriteBlockThroughWriter(this, block, priced, 1);
        }
    }
    calls.Destroy();
    return 1;
}

int CATALOG::RefreshScriptAngles() {
    if (IsOnDemand()) return 0;
    const LIST* blocks = UseList(kCatListBlocks);
    BLOCKCALL fallback;
    fallback.Init();
    for (int i = 0; i < blocks->count; ++i) {
        const BLOCK b = ReadBlockAt(this, i);
        if (IsItemStandard(kCatListBlocks, i) || !DrawingRecord(this, b.drawing3D, true)) continue;
        const std::string script = ScriptOf(this, i);
        LSBLOCKCALL calls;
        calls.Create();
        const BLOCKCALL* first = nullptr;
        if (!script.empty() && calls.Set(this, 1, script.c_str()))
            for (int k = 0; k < calls.Count() && !first; ++k) {
                const BLOCKCALL* call = calls.Call(k);
                if (call->kind == 0 && !IsAmpersand(call) && !call->HasCategoryLink()) first = call;
            }
        Set3DDrawingFromCall(UseList(kCatListDrawings3D)->UseItem(b.drawing3D),
                             first ? first : &fallback, this);
        calls.Destroy();
    }
    return 1;
}
