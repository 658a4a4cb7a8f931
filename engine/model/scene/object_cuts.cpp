// End cuts of linear and plan articles kept in step with the block finish choices that carry
// cut data: the choices that fit the object's ends, the ends that the chosen choices give,
// and the outline that the size and end cuts make.
#include "engine/model/scene/object.h"

#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

namespace {

constexpr int kBlockChoiceSize = 128;
constexpr uint16_t kObjBlockFinishes = 0x0040;
constexpr double kPi = std::numbers::pi;

// Cut data of a block choice record.
struct CutData {
    bool present = false;
    int kind = 0; // 1 to 8
    int end = 0;  // 0 end 0, 1 end 1, 2 no particular end
    // An angle in tenths of a degree for kind 2, where -1 means no particular angle; for kinds 7
    // and 8 it is compared with the x of the end.
    int16_t value1 = 0;
    // For kinds 7 and 8 it is compared with the y of the end; zero or less means the same as
    // value1.
    int16_t value2 = 0;
};

// Fills the fields whatever the flags say, so callers must test present first; it needs both
// BCF_CUT and a nonzero kind. The two values sit at odd offsets, 111 and 115, and are therefore
// copied with memcpy rather than read through a pointer.
CutData CutOf(const uint8_t* rec) {
    CutData d;
    d.kind = rec[109];
    d.end = rec[110];
    std::memcpy(&d.value1, rec + 111, 2);
    std::memcpy(&d.value2, rec + 115, 2);
    d.present =
        (orvex::ItemGet<uint16_t>(rec, offsetof(BLOCKCHOICE, flags)) & BCF_CUT) && d.kind != 0;
    return d;
}

// The item size check protects callers' fixed buffers: the record is copied only when the list's
// items are exactly kBlockChoiceSize bytes.
bool ReadChoice(const CATALOG* c, int rank, uint8_t* rec, HFILE file) {
    const LIST* l = c ? c->UseList(kCatListBlockChoices) : nullptr;
    return l && l->itemSize == kBlockChoiceSize && rank >= 0 && rank < l->count &&
           l->GetItem(rec, rank, file);
}

// The end cut kind that a choice cut kind gives.
int EndKindOfChoice(int choiceKind, int subKind) {
    static const int kTable[9] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
    if (choiceKind < 0 || choiceKind > 8) return 0;
    // Choice kind 7 is the only one that depends on the sub kind: it gives end kind 6 for sub kind
    // 2 and 8 otherwise.
    if (choiceKind == 7 && subKind == 2) return 6;
    return kTable[choiceKind];
}

// The choice cut kind that an end cut kind asks for; 0 none.
int ChoiceKindOfEnd(int endKind) {
    // End kinds 6 and 8 both lead back to choice kind 7, so the two tables must be changed
    // together.
    static const int kTable[10] = {0, 1, 2, 3, 4, 5, 7, 6, 7, 8};
    return endKind >= 0 && endKind <= 9 ? kTable[endKind] : 0;
}

// The end cut angle of an angle cut choice of value v (tenths of a degree) at an end.
double AngleOfCut(int value, int end) {
    // A right angle becomes zero and the two ends mirror each other: 900 gives 0, while 450 gives
    // +45 degrees at end 0 and -45 degrees at end 1.
    const double a = value * 0.1 * kPi / 180.0 - kPi / 2.0;
    return end == 0 ? -a : a;
}

int16_t Slot(const int16_t* packed, int i) {
    int16_t v;
    std::memcpy(&v, packed + i, 2);
    return v;
}

} // namespace

// Collects the chosen ranks that carry cut data, in slot order. An object without such choices
// still returns 1, with an empty list.
int OBJECT::GetCutChoices(LSSHORT* out) const {
    if (!out || out->itemSize != 2) return 0;
    out->Clear();
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c) return 0;
    uint8_t rec[kBlockChoiceSize];
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        const int16_t choice = Slot(blockChoices, i);
        if (choice == -1 || !ReadChoice(c, choice, rec, file) || !CutOf(rec).present) continue;
        if (!out->AddItem(&choice)) return 0;
    }
    return 1;
}

// With wantedCutKind 0, the object's own end cuts decide and the best matches are written into
// blockChoices. Any other value is tested for both ends and changes nothing. The result is 0 if
// some line tied to an end has no match, though the remaining lines are still handled.
int OBJECT::MatchCutChoices(char wantedCutKind) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c || !(blockFlags & kObjBlockFinishes)) return 0;
    const int argument = static_cast<unsigned char>(wantedCutKind);
    int wanted[2];
    for (int e = 0; e < 2; ++e)
        wanted[e] = argument ? argument : ChoiceKindOfEnd(endCut[e]);

    LSSHORT types;
    std::memset(&types, 0, sizeof types);
    types.Create(kLsShortStep, 2);
    GetBlockOptions(&types);
    LSSHORT ranks;
    std::memset(&ranks, 0, sizeof ranks);
    ranks.Create(kLsShortStep, 2);
    LIST records;
    std::memset(&records, 0, sizeof records);
    records.Create(8, kBlockChoiceSize);

    int result = 1;
    for (int line = 0; line < types.count && line < kObjectChoiceCount; ++line) {
        int16_t type = -1;
        types.GetItem(&type, line, 0);
        ranks.Clear();
        records.Clear();
        c->GetBlockFinishesOfType(type, &ranks, &records, file);
        if (records.itemSize != kBlockChoiceSize) continue;
        const int n = std::min(ranks.count, records.count);
        auto cutAt = [&](int i) { return CutOf(static_cast<const uint8_t*>(records.UseItem(i))); };
        int end = -1;
        // The line belongs to the end named by its last end-specific cut record. Lines without one
        // are skipped and do not affect the result.
        for (int i = 0; i < n; ++i) {
            const CutData d = cutAt(i);
            if (d.present && (d.end == 0 || d.end == 1)) end = d.end;
        }
        if (end < 0) continue;

        int best = -1;
        double bestGap = 0;
        for (int i = 0; i < n && wanted[end] != 0; ++i) {
            const CutData d = cutAt(i);
            if (!d.present || d.kind != wanted[end] || d.end == 2) continue;
            if (d.kind == 2) {
                // A record without a set angle is only a fallback: a later record within half a
                // degree of the end's angle replaces it.
                if (d.value1 == -1) {
                    if (best < 0) best = i;
                    continue;
                }
                const double a = AngleOfCut(d.value1, end);
                const double at = cutAngle[end];
                if (AG4(a, at, kPi / 360.0) || AG4(a, at + kPi, kPi / 360.0)) {
                    best = i;
                }
            } else if (d.kind == 7 || d.kind == 8) {
                // The smallest summed difference wins, and a tie keeps the earlier record. For an
                // end at (-48, 55), values 50 and 0 give 2 + 5 = 7, so a record with 45 and 55
                // wins with 3 + 0 = 3.
                const int v1 = d.value1;
                const int v2 = d.value2 <= 0 ? d.value1 : d.value2;
                const double f = std::fabs(std::fabs(double(ends[end].x)) - v1);
                const double g = std::fabs(std::fabs(double(ends[end].y)) - v2);
                if (best < 0 || f + g < bestGap) {
                    best = i;
                    bestGap = f + g;
                }
            } else if (best < 0) {
                best = i;
            }
        }
        if (best < 0) {
            result = 0;
            continue;
        }
        // Ranks and records run in parallel, so the index of the best record also finds the rank
        // to store.
        if (argument == 0) {
            int16_t choice = -1;
            ranks.GetItem(&choice, best, 0);
            std::memcpy(blockChoices + line, &choice, 2);
        }
    }
    // The lists are released by hand, so a return from inside the loop would bypass this.
    types.Destroy();
    ranks.Destroy();
    records.Destroy();
    return result;
}

// The reverse of MatchCutChoices: the chosen cuts set the ends. If two slots name the same end,
// the later one prevails; an end that no slot names keeps its cut. Returns 1 only if a value was
// changed.
int OBJECT::UpdateEndCutsFromChoices() {
    if (!(blockFlags & kObjBlockFinishes)) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    if (!c) return 0;
    int changed = 0;
    uint8_t rec[kBlockChoiceSize];
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        const int16_t choice = Slot(blockChoices, i);
        if (choice == -1 || !ReadChoice(c, choice, rec, file)) continue;
        const CutData d = CutOf(rec);
        if (!d.present || d.kind >= 9 || (d.end != 0 && d.end != 1)) continue;
        const uint8_t kind = uint8_t(EndKindOfChoice(d.kind, subKind));
        if (endCut[d.end] != kind) {
            endCut[d.end] = kind;
            changed = 1;
        }
        // A choice without a set angle changes the kind but leaves the end's present angle alone.
        if (d.kind == 2 && d.value1 != -1) {
            double a = AngleOfCut(d.value1, d.end);
            AG2(&a);
            if (cutAngle[d.end] != a) {
                cutAngle[d.end] = a;
                changed = 1;
            }
        }
    }
    return changed;
}

// Needs room for five points in out. Returns 4 for linear sub kinds 0 and 1, 2 for other linear
// objects and 5 for a closed rectangle; a null out gives 0.
int OBJECT::BuildPathFromCuts(POINT3D* out, int* count, int elevation, double viewAngle) const {
    int n = 0;
    if (out) {
        const int32_t w = ObjectToSceneUnit(size.x);
        const int32_t d = ObjectToSceneUnit(size.y);
        const POINT3D p{pos.x, pos.y, pos.z, 0};
        const double alpha = angle;
        if (kind == OBJTYPE_LINEAR && (subKind == 0 || subKind == 1)) {
            out[1] = p;
            const POINT3D along{w, 0, 0, 0};
            PT321(&along, 1, &out[2], p.x, p.y, p.z, alpha);
            // Points 1 and 2 are the object's ends and must be set first, as the outer points 0
            // and 3 start from them.
            for (int e = 0; e < 2; ++e) {
                const double cut = endCut[e] == 2 ? double(cutAngle[e]) : kPi;
                // The cut angle is doubled because a mitre halves the corner: 45 degrees at end 0
                // turns the outer leg to alpha - 90 degrees. Without an angle cut, kPi gives alpha
                // - 180 degrees, which continues the object's line straight on.
                const double direction = 2 * cut + alpha - kPi - 2 * kPi;
                const POINT3D reach{e == 0 ? 1000 : -1000, 0, 0, 0};
                const POINT3D& from = out[e + 1];
                PT321(&reach, 1, &out[e == 0 ? 0 : 3], from.x, from.y, from.z, direction);
            }
            n = 4;
        } else if (kind == OBJTYPE_LINEAR) {
            out[0] = p;
            const POINT3D along{w, 0, 0, 0};
            PT321(&along, 1, &out[1], p.x, p.y, p.z, alpha);
            n = 2;
        } else {
            POINT3D corners[5];
            // In elevation the y size runs along z, and the object's own angle goes in as a
            // separate, negated rotation beside the view angle.
            if (elevation) {
                const POINT3D front[5] = {
                    {0, 0, 0, 0}, {0, 0, d, 0}, {w, 0, d, 0}, {w, 0, 0, 0}, {0, 0, 0, 0}};
                std::memcpy(corners, front, sizeof corners);
                POINT3D::Tab_Rotate3Move(corners, 5, out, p.x, p.y, p.z, viewAngle, 0, -alpha);
            } else {
                const POINT3D plan[5] = {
                    {0, 0, 0, 0}, {0, d, 0, 0}, {w, d, 0, 0}, {w, 0, 0, 0}, {0, 0, 0, 0}};
                std::memcpy(corners, plan, sizeof corners);
                POINT3D::Tab_Rotate3Move(corners, 5, out, p.x, p.y, p.z, alpha, 0, 0);
            }
            if (kind == OBJTYPE_PLAN) POINT3D::Path_ShiftStart(out, 5, 1);
            n = 5;
        }
        for (int i = 0; i < n; ++i)
            out[i].flags = 0;
    }
    if (count) *count = n;
    return n;
}

// ---- the standard cuts of an object ----

namespace {

constexpr int kCutKindOffset = 109;
constexpr int kEndSelectorOffset = 110;

} // namespace

// Cuts, when given, must hold two records, one per end; null only asks whether a cut exists. A
// later slot overwrites an earlier one for the same end.
int SCENE::GetObjectStdCuts(int rank, BLOCKCHOICE* cuts, int standardOnly) const {
    if (cuts)
        for (int e = 0; e < 2; ++e) {
            // Both records are marked with kind 255 before any early return, so the caller can
            // recognise an end without a cut even when the result is 0.
            std::memset(&cuts[e], 0, sizeof cuts[e]);
            reinterpret_cast<uint8_t*>(&cuts[e])[kCutKindOffset] = 255;
        }
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    const LIST* choices = c ? c->UseList(kCatListBlockChoices) : nullptr;
    if (!choices) return 0;
    int found = 0;
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        const int choice = o->blockChoices[i];
        if (choice < 0 || choice >= choices->count) continue;
        BLOCKCHOICE rec;
        if (!choices->GetItem(&rec, choice, file)) continue;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&rec);
        const uint8_t kind = bytes[kCutKindOffset];
        if (!(rec.flags & BCF_CUT) || kind == 0 || kind == 255) continue;
        if (standardOnly && (kind < 1 || kind > 4)) continue;
        // Any selector other than 0 lands in record 1, including 2, which names no particular end.
        if (cuts) cuts[bytes[kEndSelectorOffset] == 0 ? 0 : 1] = rec;
        found = 1;
    }
    return found;
}
