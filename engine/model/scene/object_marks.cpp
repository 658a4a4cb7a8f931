// Object marks (the small text drawn beside an object in plan and elevation), the two one-line
// labels of lists, the state word, the per-view layers, the copying of state into the view
// entries, the absence toggles, the plan draw order and the rectangles to redraw.
//
// Every text is built in a std::string and copied into the caller's buffer cut to its size;
// fixed list columns are cut to their width, so no reference or name can push the line out.
#include "engine/draw/string_draw.h"
#include "engine/base/file.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/base/string.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object_marks.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_tally.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene_estimate.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Field ids of the object's text fields used by the labels.
constexpr int kFieldUserRef = 9;
constexpr int kFieldWidth = 12;
constexpr int kFieldDepth = 13;
constexpr int kFieldHeight = 14;
constexpr int kFieldAltitude = 23;
constexpr int kFieldQuantity = 35;
constexpr int kFieldLength = 36;
constexpr int kFieldArea = 37;
constexpr int kFieldOnOrUnder = 178;

// Layer table flags.
constexpr uint8_t kLayerVisible = 0x1;
constexpr uint8_t kLayerDimensions = 0x2;
constexpr uint8_t kLayerSelectable = 0x8;
// The four low bits are all set, so an object with no entry of its own in a layer table comes out
// visible, selectable and with its dimensions shown.
constexpr uint8_t kLayerDefaultFlags = 15;
constexpr int kLayerCount = 32;
// Bytes one layer takes in a record; FindLayerEntry reads the first four of them, three colours
// and the flags.
constexpr int kLayerEntrySize = 7;

// Any one of these state bits on a component keeps it out of the mark text of the object it
// belongs to.
constexpr uint32_t kMarkExcluded = 0x41A4000;
constexpr uint32_t kObj2NotInMark = 0x0400;
constexpr uint16_t kBlockTitle = 0x0020;
constexpr uint16_t kPutNoMarkers = 0x0100;
constexpr int kCutKindOffset = 109; // of a block choice

// Copies a text into a caller's buffer of size bytes, cut and terminated; the length copied.
int CopiedLength(const std::string& text, char* out, int size) {
    if (!orvex::CopyCut(out, size, text)) return 0;
    // The length after the cut, not the text's own: 12 characters put into a buffer of 10 give 9.
    // The subtraction relies on CopyCut having accepted the size just before.
    return int(std::min<size_t>(text.size(), size_t(size - 1)));
}

// Declared apart from its body so that the compiler checks arguments against the format. The
// result is cut at 255 characters, which the short columns built with it stay below.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Resource(int id) {
    return orvex::FormatResourceText(id, nullptr, 63);
}

// The buffer starts zeroed, so a field that writes nothing reads as an empty string. The cast is
// there because GetField is not callable on a const object.
std::string Field(const OBJECT* o, int id) {
    char buffer[128] = {};
    const_cast<OBJECT*>(o)->GetField(id, buffer, sizeof buffer);
    return buffer;
}

// The name, at most max characters.
std::string Name(const OBJECT* o, int max) {
    // One more than max is asked for, to leave room for the terminator: a max of 31 passes 32. The
    // size of the buffer holds any larger max to 128 characters.
    char buffer[129] = {};
    o->GetName(buffer, std::min(max + 1, int(sizeof buffer)));
    return buffer;
}

// The reference the object shows: the one given for it when not empty, else the base one
// (and, for a record without a base reference, the catalogue's).
std::string Reference(const OBJECT* o) {
    std::string r = orvex::FieldText(o->shownRef, sizeof o->shownRef);
    if (r.empty()) r = orvex::FieldText(o->baseRef, sizeof o->baseRef);
    if (r.empty()) r = orvex::FieldText(o->reference, sizeof o->reference);
    return r;
}

// "AB_12" gives "AB", a text without an underscore is returned whole, and one that begins with an
// underscore gives an empty string, which the mark then leaves out.
std::string BeforeUnderscore(const std::string& text) {
    const size_t u = text.find('_');
    return u == std::string::npos ? text : text.substr(0, u);
}

// Either bit is enough. The result is exactly 0 or 1, which lets callers compare the answers from
// before and after a change.
int IsAbsent(const OBJECT* o) {
    return (o->state & (kObjRemovedByChoice | kObjAbsentThroughParent)) != 0;
}

// The number part of a label: " n°7" for a numbered object, " 7" for another, nothing for 0.
std::string NumberPart(const OBJECT* o) {
    if (o->number <= 0) return {};
    if (o->state & kObjNumbered) return " " + Resource(284) + std::to_string(o->number);
    return " " + std::to_string(o->number);
}

// How far from the origin a mark's corners may lie: beyond any object (the reader holds
// objects within 2^28) and far enough inside the 32-bit bound that its sides, a drawing's
// offsets and turns add to them without wrapping.
constexpr int64_t kMarkReach = int64_t(1) << 29;

// Turns a point about the origin and rounds to the nearest unit: (100, 0) by a quarter turn gives
// (0, 100). The result is 32-bit, so the caller must pass values whose turned sums fit.
POINT2D Turn(int32_t x, int32_t y, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return POINT2D{int32_t(std::lround(x * c - y * s)), int32_t(std::lround(x * s + y * c))};
}

// The sides start reversed at the extremes, so the first AddPoint sets all four of them, and a
// rectangle that never received a point is still recognised by IsEmpty.
void EmptyRect(RECT2D* r) {
    *r = RECT2D{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
}

// The four tests are independent on purpose: the first point after EmptyRect has to become both
// the minimum and the maximum, which an else between them would prevent.
void AddPoint(RECT2D* r, int32_t x, int32_t y) {
    if (x < r->xmin) r->xmin = x;
    if (y < r->ymin) r->ymin = y;
    if (x > r->xmax) r->xmax = x;
    if (y > r->ymax) r->ymax = y;
}

// A single point or a straight line, where two opposite sides are equal, does not count as empty;
// only reversed sides do.
int IsEmpty(const RECT2D& r) {
    return r.xmax < r.xmin || r.ymax < r.ymin;
}

// Copied byte by byte because the offsets used, such as 178, need not be aligned for a 32-bit
// read.
int32_t ReadInt32(const void* record, int offset) {
    int32_t v;
    std::memcpy(&v, static_cast<const uint8_t*>(record) + offset, sizeof v);
    return v;
}

// The layer entry of an object in one view: colours c0, c1, c2 and flags.
struct LayerEntry {
    uint8_t c[3] = {0, 0, 0};
    uint8_t flags = kLayerDefaultFlags;
};

// Each record of a view's table is a group byte followed by seven bytes per layer, so layer 2
// starts at byte 15. The first record of the group wins. A missing table, an unknown group or a
// layer past the last gives the default entry, never an error.
LayerEntry FindLayerEntry(const SCENE* s, int view, uint8_t group, uint8_t layer) {
    LayerEntry e;
    const LIST* table = s->UseMember(kMemberLayers2D + view);
    if (!table || layer >= kLayerCount) return e;
    const int itemSize = table->itemSize;
    // The record must hold the whole entry before it is read: layer 2 needs 1 + 3 * 7 = 22 bytes.
    // Tables with shorter records give the defaults for their missing layers.
    if (itemSize < 1 + (layer + 1) * kLayerEntrySize) return e;
    for (int i = 0; i < table->count; ++i) {
        const auto* record = static_cast<const uint8_t*>(table->UseItem(i));
        if (!record || record[0] != group) continue;
        const uint8_t* at = record + 1 + layer * kLayerEntrySize;
        e.c[0] = at[0];
        e.c[1] = at[1];
        e.c[2] = at[2];
        e.flags = at[3];
        return e;
    }
    return e;
}

} // namespace

// ---- state word and selection ----

void SCENE::SetObjectState(int rank, uint32_t bits, int on) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    if (on)
        o->state |= bits;
    else
        o->state &= ~bits;
    // Told after the state word is written, so that the tally can read the object as it now is.
    orvex::TallyObjectChangedAt(this, rank);
}

// Without toggle the selection becomes this one object; with it the others keep their state and
// this one flips. A rank of -1 selects nothing but still clears the active bit. Returns how many
// objects are selected afterwards.
int SCENE::SelectSingleObject(int rank, int toggle, int factorA, int factorB) {
    const int n = GetObjectNb();
    if (!toggle)
        for (int i = 0; i < n; ++i)
            UseObject(i)->state &= ~kObjSelected;
    // Cleared on every object even when toggling, because at most one object is left active by
    // this call.
    for (int i = 0; i < n; ++i)
        UseObject(i)->state &= ~kObjActive;
    // Runs while no object is active, and again below once the new one carries the bit. When the
    // rank names no object, this first call is the only one.
    SCENE_UseEstimateServices().SetActiveFactorization(this, factorA, 0);
    OBJECT* o = UseObject(rank);
    if (rank != -1 && o) {
        o->state |= kObjActive;
        SCENE_UseEstimateServices().SetActiveFactorization(this, factorA, 0);
        if (toggle)
            o->state ^= kObjSelected;
        else
            o->state |= kObjSelected;
        // Objects with a factorisation bit are selected as a block: they all copy the state this
        // object has just taken, so toggling it off deselects them too.
        if (factorB) {
            const uint32_t bit = o->state & kObjSelected;
            for (int i = 0; i < n; ++i) {
                OBJECT* other = UseObject(i);
                if (!(other->state & kObjFactorisationMask)) continue;
                other->state = (other->state & ~kObjSelected) | bit;
            }
        }
    }
    // Counted from the state words rather than kept along the way, since the loops above may have
    // changed any number of objects.
    int selected = 0;
    for (int i = 0; i < n; ++i)
        if (UseObject(i)->state & kObjSelected) ++selected;
    return selected;
}

// ---- marks ----

int SCENE::GetObjectMarkText(int rank, char* text, int size) {
    // Emptied before anything can fail, so each early return leaves the caller a terminated
    // string.
    if (text && size > 0) text[0] = 0;
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    // The low byte of options2 picks the text: 0x1 the number, 0x2 the reference, 0x4 the user's
    // field, the first one set winning. The next byte holds the extras, so 0x0201 means the number
    // followed by the quantity.
    const uint32_t options = options2 & 0xFF;
    const uint32_t extras = (options2 >> 8) & 0xFF;
    std::string mark;
    if (options & 0x1) {
        mark = std::to_string(o->number);
    } else if (options & 0x2) {
        mark = Reference(o);
        // The first part added goes to a second line and later ones follow it after a space, so
        // parts A and B under reference R give "R\r\nA B". Empty parts do not count.
        int added = 0;
        auto add = [&](const std::string& part) {
            if (part.empty()) return;
            mark += added++ ? " " : "\r\n";
            mark += part;
        };
        if (o->kind == OBJTYPE_PLANARTICLE) {
            BLOCKCHOICE cuts[2];
            // The cuts are taken from end 1 down to end 0, and an end whose kind byte is 255 adds
            // nothing.
            if (GetObjectStdCuts(rank, cuts, 1))
                for (int end = 1; end >= 0; --end)
                    if (reinterpret_cast<const uint8_t*>(&cuts[end])[kCutKindOffset] != 255)
                        add(BeforeUnderscore(
                            orvex::FieldText(cuts[end].code, sizeof cuts[end].code)));
        }
        if (o->kind != OBJTYPE_LINEAR) {
            // Components stand right after their object, so the walk stops at the first object
            // that is no component or whose parent has a lower order. For an object of order 10,
            // parents 10 and 11 are kept, which takes in components of components, while a parent
            // of 8 ends the walk.
            for (int r = rank + 1; r < GetObjectNb(); ++r) {
                const OBJECT* c = UseObject(r);
                if (!(c->state & kObjComponent) || c->parent < o->order) break;
                if ((c->state & kMarkExcluded) || (c->flags2 & (kObj2NotInMark | kObj2Absent)))
                    continue;
                if ((c->blockFlags & kBlockTitle) || !(c->blockFlags & kObjBlockPriced)) continue;
                // A numbered component can have a mark of its own, so one that is also catalogued
                // and has a 2D drawing is not repeated in this one.
                if ((c->state & kObjNumbered) && c->IsCataloguedAndWith2D()) continue;
                char code[64] = {};
                c->GetOptionCode(code);
                // Terminated here whatever GetOptionCode wrote, because the next line reads up to
                // the first zero.
                code[sizeof code - 1] = 0;
                std::string part = code;
                if (part.empty())
                    part = BeforeUnderscore(orvex::FieldText(c->baseRef, sizeof c->baseRef));
                add(part);
            }
        }
    } else if (options & 0x4) {
        mark = Field(o, kFieldUserRef);
    }
    // Leaving before the brackets are added means a quantity or an area is never shown on its own.
    if (mark.empty()) return 0;
    // The quantity comes before the area: a plan object with both extras asked for and a quantity
    // other than 100 shows only the quantity.
    if ((extras & 0x2) && o->quantity != 100) {
        mark += " (" + Field(o, kFieldQuantity) + ")";
    } else if ((extras & 0x1) && o->kind == OBJTYPE_PLAN) {
        mark +=
            " (" + Field(o, kFieldArea) + " " + orvex::FieldText(areaLabel, sizeof areaLabel) + ")";
    }
    orvex::CopyCut(text, size, mark);
    // The length before the cut, unlike the labels below, so it can exceed what the buffer holds.
    // GetObjectMarkGeometry relies on it only to tell an empty mark from one with text.
    return int(mark.size());
}

// With a text buffer the mark is built and measured again and its size stored in the object;
// without one the size last stored is used. Numbered objects in view 0 or 1 alone have a mark, and
// a return of 0 leaves corner, size and angle unwritten.
int SCENE::GetObjectMarkGeometry(int rank, char* text, int textSize, POINT2D* corner, POINT2D* size,
                                 double* angle, int view) {
    if (text && textSize > 0) text[0] = 0;
    OBJECT* o = UseObject(rank);
    if (!o || !(o->state & kObjNumbered) || (view != 0 && view != 1)) return 0;
    if (text) {
        // Measured from a buffer of its own, so a small buffer from the caller shortens the text
        // handed back but not the size of the mark.
        char buffer[512];
        if (!GetObjectMarkText(rank, buffer, sizeof buffer)) return 0;
        SIZE measured{0, 0};
        ST33(buffer, &measured, markFontHeight);
        o->markWidth = measured.cx;
        o->markHeight = measured.cy;
        orvex::CopyCut(text, textSize, buffer);
    }
    const int32_t width = o->markWidth, height = o->markHeight;
    POINT2D centre{0, 0};
    double a = 0;
    if (view == 0) {
        // In plan the place comes from the entry's label position, failing that the middle of its
        // rectangle, and last the object's own centre.
        if (!store2D.GetEntryLabelPos(rank, &centre, &a)) {
            RECT2D r;
            if (store2D.GetEntriesRect2D(rank, 1, &r, 0)) {
                // Half the width is added to the left side instead of halving the sum of both
                // sides, which could wrap for two large coordinates of the same sign.
                centre.x = r.xmin + (r.xmax - r.xmin) / 2;
                centre.y = r.ymin + (r.ymax - r.ymin) / 2;
            } else {
                // No entry yet: the object's own plan centre.
                int32_t c[2];
                o->GetCenter2D(c);
                centre = POINT2D{c[0], c[1]};
            }
            // Only a label position brings an angle with it; both fallbacks start from a level
            // mark.
            a = 0;
        }
    } else {
        RECT2D r;
        if (store3D.GetEntries3DRect2D(rank, 1, &r, 0, 0)) {
            centre.x = r.xmin + (r.xmax - r.xmin) / 2;
            centre.y = r.ymin + (r.ymax - r.ymin) / 2;
        }
        const int32_t objectHeight = o->ObjectToSceneUnit(o->size.z);
        // A mark less than half as high as the object leaves the middle and goes one mark height
        // above pos.z, or below it for an object of the under type. With a height of 40, an object
        // of 700 and pos.z 900, that is 940 or 860, less the frame term. A taller mark stays in
        // the middle.
        if (2 * int64_t(height) < objectHeight) {
            const int64_t frame =
                (int64_t(ReadInt32(&store3D.elevation, 178)) - ReadInt32(&store3D.elevation, 136)) /
                2;
            const int64_t y = o->altitudeType == ALTITUDETYPE_UNDER ? int64_t(o->pos.z) - height
                                                                    : int64_t(o->pos.z) + height;
            // Held within 32 bits because the sum was made in 64; a value that reaches this limit
            // is turned down by the reach test further on.
            centre.y = int32_t(std::clamp<int64_t>(y - frame, INT32_MIN, INT32_MAX));
        }
        a = 0;
    }
    const uint32_t options = options2 & 0xFF;
    // The two options override whatever angle was found above, and level wins when both are set.
    if (options & 0x10)
        a = 0;
    else if (options & 0x20)
        a = M_PI / 2;
    // The sizes and offsets are the file's: summed wide, and a mark any corner of which lies
    // beyond the plan's reach (far past every object, near the 32-bit bound where its sums
    // would wrap) has no place to be drawn, picked or framed.
    const auto turn = [](int64_t x, int64_t y, double angle) {
        // The same turn as Turn, but kept in 64 bits, since it runs before the sizes and offsets
        // have been tested.
        const double cs = std::cos(angle), sn = std::sin(angle);
        return std::pair<int64_t, int64_t>{std::llround(double(x) * cs - double(y) * sn),
                                           std::llround(double(x) * sn + double(y) * cs)};
    };
    // The way from the centre to the corner the mark is drawn from. A mark of 100 by 40 gives
    // (-50, -20) when level and (20, -50) after a quarter turn, so it stays centred at any angle.
    const auto [hx, hy] = turn(-(int64_t(width) / 2), -(int64_t(height) / 2), a);
    // The offset is kept along the object's own axes and turned by its angle here, so a mark that
    // was moved keeps its place beside the object when the object turns.
    const auto [ox, oy] = turn(o->markOffset[view].x, o->markOffset[view].y,
                               view == 0 ? double(o->angle) : double(o->angleY));
    const int64_t cx = hx + centre.x + ox, cy = hy + centre.y + oy;
    // All four corners are tested, not just the first: a mark can start within reach and end
    // beyond it.
    for (const auto& [x, y] : {std::pair<int64_t, int64_t>{0, 0}, turn(width, 0, a),
                               turn(width, height, a), turn(0, height, a)})
        if (std::llabs(cx + x) > kMarkReach || std::llabs(cy + y) > kMarkReach) {
            // The text is taken back as well, so a caller who looks only at the buffer also sees
            // no mark.
            if (text && textSize > 0) text[0] = 0;
            return 0;
        }
    // The test above keeps both values within 2^29, so narrowing them loses nothing.
    const POINT2D c{int32_t(cx), int32_t(cy)};
    if (corner) *corner = c;
    if (size) *size = POINT2D{width, height};
    if (angle) *angle = a;
    return 1;
}

int SCENE::DrawObjectMarkFrame(int rank, int32_t dx, int32_t dy, HDC dc) {
    // Measured again: a mark whose text became empty is not drawn.
    char text[512];
    POINT2D corner, size;
    double a = 0;
    if (!GetObjectMarkGeometry(rank, text, sizeof text, &corner, &size, &a, viewMode)) return 0;
    // The frame is given from its own corner, not turned and not moved; Draw receives the place
    // and the angle separately.
    const RECT2D r{0, 0, size.x, size.y};
    r.Draw(corner.x + dx, corner.y + dy, a, dc);
    return 1;
}

int SCENE::IsPointInObjectMark(int rank, const POINT2D* point, unsigned char view) {
    // With none of the three text options set there is no mark to hit, so the costly measuring is
    // skipped.
    if (!point || view > 1 || !(options2 & 0x7)) return 0;
    char text[512];
    POINT2D corner, size;
    double a = 0;
    if (!GetObjectMarkGeometry(rank, text, sizeof text, &corner, &size, &a, view)) return 0;
    const double dx = point->x - corner.x, dy = point->y - corner.y;
    // The point is turned back by the mark's angle and compared with the upright rectangle. For a
    // mark of 100 by 40 a quarter turned at the origin, the point (-10, 50) becomes (50, 10),
    // which is inside. Points exactly on the border are outside.
    const double c = std::cos(-a), s = std::sin(-a);
    const double x = dx * c - dy * s, y = dx * s + dy * c;
    return x > 0 && x < size.x && y > 0 && y < size.y;
}

// ---- labels ----

int SCENE::BuildObjectText1(int rank, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    std::string t;
    const std::string name = Name(o, 31);
    // Other objects start with their name alone, without the gap where a reference would stand.
    if ((o->state & kObjCatalogued) || o->kind == OBJTYPE_OPEN)
        t = Reference(o) + "  " + name;
    else
        t = name;
    t += NumberPart(o);
    char catalogName[kObjectCatalogNameSize + 1];
    // A text or group that has a catalogue name ends its label here: neither sizes nor host
    // follow.
    if ((o->kind == OBJTYPE_TEXT || o->kind == OBJTYPE_GROUP) && o->GetCatalogName(catalogName) > 0)
        return CopiedLength(t + " = " + catalogName, out, size);
    const uint8_t k = o->kind;
    if (k != OBJTYPE_TEXT && k != OBJTYPE_ARROW && k != OBJTYPE_GROUP && k != OBJTYPE_OPEN) {
        const std::string w = Field(o, kFieldWidth), d = Field(o, kFieldDepth),
                          h = Field(o, kFieldHeight);
        const std::string L = Resource(265), P = Resource(266), H = Resource(267);
        const std::string larger = orvex::FieldText(lengthLabel, sizeof lengthLabel);
        std::string part;
        // Each branch opens the bracket and leaves it open; the unit, the position words, the
        // altitude and the closing bracket are added once below for all kinds. A new kind must do
        // the same.
        if (k == OBJTYPE_LINEARDIMENSION) {
            part = "  (" + w;
        } else if (k == OBJTYPE_PLANNINGAREA) {
            part = "  (" + L + "=" + w + " " + P + "=" + d;
        } else if (k == OBJTYPE_LINEAR) {
            part = "  (" + Resource(270) + "=" + Field(o, kFieldLength) + larger;
            // The width is written for this sub-kind alone; the other linear objects show length,
            // depth and height.
            if (o->subKind == 1) part += " " + L + "=" + w;
            part += " " + P + "=" + d + " " + H + "=" + h;
        } else if (k == OBJTYPE_PLAN) {
            part = "  (" + Resource(271) + "=" + Field(o, kFieldArea) +
                   orvex::FieldText(areaLabel, sizeof areaLabel) + " " + Resource(272) + "=" + h;
        } else {
            part = "  (" + L + "=" + w + " " + P + "=" + d + " " + H + "=" + h;
        }
        part += orvex::FieldText(o->unitName, sizeof o->unitName) + " " +
                Field(o, kFieldOnOrUnder) + " " + Field(o, kFieldAltitude) +
                orvex::FieldText(unitLabel, sizeof unitLabel) + ")";
        t += part;
    }
    // Left wins if both bits are set, here and in BuildObjectText2.
    if (o->eltFlags & (kObjEltLeft | kObjEltRight))
        t += " " + Resource((o->eltFlags & kObjEltLeft) ? 268 : 269);
    if (const OBJECT* host = UseObjectHost(o)) t += " -> " + Name(host, 31) + NumberPart(host);
    return CopiedLength(t, out, size);
}

int SCENE::BuildObjectText2(int rank, char* out, int size) {
    if (out && size > 0) out[0] = 0;
    const OBJECT* o = UseObject(rank);
    if (!o) return 0;
    const std::string number =
        (o->state & kObjNumbered) ? std::to_string(o->number) : std::string();
    const std::string ref =
        ((o->state & kObjCatalogued) || o->kind == OBJTYPE_OPEN) ? Reference(o) : std::string();
    const std::string handText = (o->eltFlags & kObjEltLeft)    ? Resource(268)
                                 : (o->eltFlags & kObjEltRight) ? Resource(269)
                                                                : std::string();
    const std::string name = Name(o, 31);
    // The reference is padded or cut to 15 characters and the name to 31, so the size columns that
    // follow line up from one row to the next.
    std::string t = Format("%4s %-15.15s%1s %-31.31s", number.c_str(), ref.c_str(),
                           handText.c_str(), name.c_str());
    // A size of zero or less is left blank but still takes its width, so the columns after it do
    // not move: 600 in a width of 6 gives three spaces and the number.
    auto sizeColumn = [](int32_t v, int width) {
        return v > 0 ? Format("%*d", width, v) : std::string(size_t(width), ' ');
    };
    if (o->kind == OBJTYPE_LINEAR) {
        t += Format("%6.6s", Field(o, kFieldLength).c_str()) + sizeColumn(o->size.y, 5) +
             sizeColumn(o->size.z, 5);
    } else if (o->kind == OBJTYPE_PLAN) {
        // One column of 16, as wide as the 6, 5 and 5 of the other kinds together, so the height
        // ends at the same place in every row.
        t += sizeColumn(o->size.z, 16);
    } else {
        t += sizeColumn(o->size.x, 6) + sizeColumn(o->size.y, 5) + sizeColumn(o->size.z, 5);
    }
    return CopiedLength(t, out, size);
}

// ---- rectangles, outlines, centres, pick depth ----

int SCENE::GetObjectRect2DInView(int rank, RECT2D* out, int view) {
    // The result is made empty before the object is looked up, so a rank that names no object
    // leaves a rectangle that IsEmpty recognises.
    if (!out) return 0;
    EmptyRect(out);
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    // The plan has nothing to fall back on: without an entry the answer is the store's failure.
    // The other views go on to a box computed from the object.
    if (view == 0) return store2D.GetEntriesRect2D(rank, 1, out, 0);
    if (store3D.GetEntries3DRect2D(rank, 1, out, 0, 0)) return 1;
    POINT3D size{}, position{};
    double az = 0, ax = 0, ay = 0, ratio = 1;
    uint32_t partsFlags = 0;
    GetObjectBuildGeometry(rank, nullptr, &size, &position, &az, &ax, &ay, &ratio, &partsFlags,
                           nullptr, nullptr);
    POINT3D corners[8];
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the corner: 5 is binary 101 and gives (size.x, 0, size.z).
        POINT3D p{(i & 1) ? size.x : 0, (i & 2) ? size.y : 0, (i & 4) ? size.z : 0, 0};
        // The corner is turned about the object's own origin before the position is added; the
        // other way round would swing the object about the scene's origin.
        const POINT2D xy = Turn(p.x, p.y, az);
        corners[i] = POINT3D{position.x + xy.x, position.y + xy.y, position.z + p.z, 0};
    }
    POINT2D projected[8];
    OBSERVER* camera = view == 1 ? &store3D.elevation : &store3D.perspective;
    OBSERVER::ProjectPoints3D(camera, 8, corners, nullptr, projected);
    for (const POINT2D& p : projected)
        AddPoint(out, p.x, p.y);
    return 1;
}

int SCENE::GetObjectOutlineInView(int rank, LIST* points, int mode) {
    if (!points || !UseObject(rank)) return 0;
    // The points are added to what the list already holds, so success is judged by its growth and
    // not by its being non-empty.
    const int before = points->count;
    if (viewMode != 0) store3D.GetEntry3DFacePoints2D(rank, points, mode, 0);
    if (points->count > before) return 1;
    RECT2D r;
    // An empty rectangle is refused here, as its reversed extremes would otherwise be added as
    // corners.
    if (!GetObjectRect2DInView(rank, &r, viewMode) || IsEmpty(r)) return 0;
    // Items of three int32: x, y and -1 for "no depth".
    const int32_t corners[4][3] = {
        {r.xmin, r.ymin, -1}, {r.xmax, r.ymin, -1}, {r.xmax, r.ymax, -1}, {r.xmin, r.ymax, -1}};
    for (const auto& c : corners)
        if (!points->AddItem(c)) return 0;
    return 1;
}

int SCENE::GetObjectCenterPoint(int rank, POINT3D* out) {
    OBJECT* o = UseObject(rank);
    if (!o || !out) return 0;
    // These two kinds are described by a path of points, so their centre comes from the path and
    // not from a box. Without points the result is the origin and a return of 0.
    if (o->kind == OBJTYPE_LINEAR || o->kind == OBJTYPE_PLAN) {
        int32_t length = 0;
        const auto* path = static_cast<const POINT3D*>(UseObjectExtraData(rank, 0, &length));
        const int n = path ? int(length) : 0; // key 0 counts points
        if (n <= 0) {
            *out = POINT3D{0, 0, 0, 0};
            return 0;
        }
        // A linear object answers with the first point of its path, not with the middle.
        if (o->kind == OBJTYPE_LINEAR) {
            *out = path[0];
        } else {
            RECT2D r;
            EmptyRect(&r);
            // A plan object answers with the middle of the box around its points, not their
            // average, so many points close together on one side do not draw it there. Heights
            // from 0 to 700 give 350.
            int32_t zmin = INT_MAX, zmax = INT_MIN;
            for (int i = 0; i < n; ++i) {
                AddPoint(&r, path[i].x, path[i].y);
                const int32_t z = path[i].z;
                zmin = z < zmin ? z : zmin;
                zmax = z > zmax ? z : zmax;
            }
            *out = POINT3D{r.xmin + (r.xmax - r.xmin) / 2, r.ymin + (r.ymax - r.ymin) / 2,
                           zmin + (zmax - zmin) / 2, 0};
        }
        // A point copied from the path brings its own flags along; they are cleared so that both
        // kinds give the same form of result.
        out->flags = 0;
        return 1;
    }
    o->GetCenter3D(out);
    return 1;
}

int SCENE::GetObjectCenter2D(int rank, POINT2D* out) {
    POINT3D c;
    if (!out || !GetObjectCenterPoint(rank, &c)) return 0;
    *out = POINT2D{c.x, c.y};
    return 1;
}

// What the value measures depends on the view and its state: a level in plan, a place in the draw
// order, or a distance from the camera. Values can be compared only when they come from the same
// one of these.
int32_t SCENE::GetObjectPickDepth(int rank, const POINT2D* point) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    if (viewMode == 0) {
        if (o->kind == OBJTYPE_LINEARDIMENSION) return -o->ObjectToSceneUnit(o->size.y);
        if (o->kind == OBJTYPE_ARROW || o->kind == OBJTYPE_PLANNINGAREA ||
            o->kind == OBJTYPE_ELEVATIONSYMBOL)
            return o->pos.z;
        int32_t key = o->GetDrawingLevel();
        // Relies on the kinds from door to recess being consecutive. The host's level is added to
        // theirs, so an opening ranks along with the wall that holds it.
        if (o->kind >= OBJTYPE_DOOR && o->kind <= OBJTYPE_RECESS)
            if (const OBJECT* host = UseObjectHost(o)) key += host->GetDrawingLevel();
        return key;
    }
    // While the draw order is current, the depth is the place of the part under the point. No part
    // there, or a part missing from the order, gives -1. An old order, or a call without a point,
    // goes on to the projected centre.
    if (!(store3D.flags & kStoreOrderOld) && point) {
        const int part = store3D.GetNextPointedEntry(rank, point, -1, 0, 1);
        if (part >= 0) {
            const LIST& order = store3D.drawOrder;
            for (int i = 0; i < order.count; ++i)
                if (*static_cast<const int32_t*>(order.UseItem(i)) == part) return i;
        }
        return -1;
    }
    POINT3D c;
    GetObjectCenterPoint(rank, &c);
    OBSERVER* camera = viewMode == 1 ? &store3D.elevation : &store3D.perspective;
    POINT3D cam;
    POINT2D projected;
    OBSERVER::ProjectPoints3D(camera, 1, &c, &cam, &projected);
    // The sign is turned so that a smaller distance along the camera's axis gives the greater
    // value.
    int32_t depth = -cam.y;
    // In perspective a wall is ranked half its size.x lower than its centre alone would place it:
    // a size of 3000 takes 1500 off.
    if (viewMode == 2 && o->kind == OBJTYPE_WALL) depth -= o->ObjectToSceneUnit(o->size.x) / 2;
    return depth;
}

// ---- layers and entry state ----

int SCENE::ApplyObjectLayers(int rank, int recurse) {
    OBJECT* o = UseObject(rank);
    if (!o) return 0;
    // Two separate answers: a change in any view is passed on to dependent objects, while only a
    // change in the current view touches the drawing.
    int changedAny = 0, changedCurrent = 0;
    for (int view = 0; view < 3; ++view) {
        LayerEntry e = FindLayerEntry(this, view, o->topic, o->layer);
        // A host hidden in this view hides what it holds; a dimension also follows its hosts'
        // choice of showing dimensions.
        int steps = GetObjectNb();
        // The number of objects bounds the walk, so hosts that refer to each other in a ring
        // cannot keep it going for ever.
        for (const OBJECT* h = UseObjectHost(o); h && steps-- > 0; h = UseObjectHost(h)) {
            const LayerEntry he = FindLayerEntry(this, view, h->topic, h->layer);
            if (!(he.flags & kLayerVisible)) e.flags &= ~kLayerVisible;
            if (o->kind == OBJTYPE_LINEARDIMENSION && !(he.flags & kLayerDimensions))
                e.flags &= ~kLayerVisible;
        }
        // The table's three colour bytes are stored in reverse order, and the comparison has to be
        // made after the reversal, or nearly every call would report a change.
        const uint8_t colours[3] = {e.c[2], e.c[1], e.c[0]};
        const int colourChange = std::memcmp(o->viewColours[view], colours, 3) != 0;
        const int flagChange = o->layerFlags[view] != e.flags;
        std::memcpy(o->viewColours[view], colours, 3);
        o->layerFlags[view] = e.flags;
        if (colourChange || flagChange) changedAny = 1;
        // The state word has one pair of layer bits, and they speak for the current view; the
        // flags of the other views are kept in layerFlags.
        if (view == viewMode) {
            if (flagChange) {
                if (e.flags & kLayerVisible)
                    o->state &= ~kObjHiddenByLayer;
                else
                    o->state |= kObjHiddenByLayer;
                if (e.flags & kLayerSelectable)
                    o->state &= ~kObjNotSelectable;
                else
                    o->state |= kObjNotSelectable;
            }
            changedCurrent = colourChange || flagChange;
        }
    }
    if (changedCurrent) {
        UpdateObjectEntriesState(rank);
        InvalidateObject(rank);
    }
    // Follows both what this object holds and its components, each going on only if it changed
    // itself. A second visit finds nothing changed, which also ends a ring of references.
    if (recurse && changedAny) {
        const int32_t order = o->order;
        for (int i = 0; i < GetObjectNb(); ++i) {
            const OBJECT* other = UseObject(i);
            if (i != rank && (other->host == order || other->parent == order))
                ApplyObjectLayers(i, 1);
        }
    }
    return changedAny;
}

void SCENE::UpdateAllObjectsLayers() {
    // Hosts first: a hosted object follows the layers of the wall that holds it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int rank = 0; rank < GetObjectNb(); ++rank) {
            const OBJECT* o = UseObject(rank);
            if (!o) continue;
            const bool hosted = o->host >= 0;
            // The pass number is also the recurse argument: objects without a host need no
            // recursion, because the hosted ones get their own turn in the second pass.
            if (hosted == (pass == 1)) ApplyObjectLayers(rank, pass);
        }
    }
}

void SCENE::SetObjectLayer(int rank, int layer) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    // A layer of -1 keeps the present one and just applies the tables again.
    if (layer != -1) o->layer = static_cast<uint8_t>(layer);
    ApplyObjectLayers(rank, 1);
}

void SCENE::UpdateObjectEntriesState(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    // Plan entries are numbered by rank, so an object past their count has not been drawn yet. It
    // has no entry to update, but its selection is still put right below.
    if (rank < store2D.GetEntryNb()) {
        // Four separate reasons for not showing, one bit each: an object both hidden and deleted
        // gives 9. Removing one reason must not bring back an object that another still hides.
        int nibble = 0;
        if (o->state & kObjHidden) nibble |= 0x1;
        if (o->state & kObjHiddenByLayer) nibble |= 0x2;
        if (o->state & kObjNotInViewMode) nibble |= 0x4;
        if (o->state & kObjDeleted) nibble |= 0x8;
        const uint8_t* plan = o->viewColours[0];
        store2D.SetEntriesStateAndColor(rank, 1, nibble, plan[0], plan[1], plan[2]);
        // The entry is written first, since the index describes what the store now holds.
        orvex::PlanBoundsChanged(this, rank);
        // An object has one plan entry but may have several 3D parts, which are a run starting at
        // first; the colours are those of the elevation in a parallel store and of the perspective
        // otherwise.
        int32_t first = 0, parts = 0;
        if (store3D.GetEntry3DSpan(rank, 1, &first, &parts) && parts > 0) {
            const uint8_t* c = o->viewColours[(store3D.flags & kStoreParallel) ? 1 : 2];
            store3D.SetEntriesStateAndColor(first, parts, nibble, c[0], c[1], c[2]);
        }
    }
    // An object that cannot be seen or picked in this view must not stay selected, or a later
    // command on the selection would reach it.
    if ((o->state & (kObjHiddenByLayer | kObjNotInViewMode | kObjNotSelectable)) || IsAbsent(o))
        o->state &= ~(kObjSelected | kObjActive);
}

namespace {

// The first place of a rank in the draw order, as std::find gives it, compared a block at a
// time so that the compiler tests several items at once: building every object of a large
// kitchen scans the whole order once per object.
const int32_t* FindRank(const int32_t* items, const int32_t* end, int32_t rank) {
    // An order of 150 ranks is tested as two blocks of 64, and the last 22 are left to the plain
    // search below.
    constexpr ptrdiff_t kBlock = 64;
    const int32_t* p = items;
    for (; end - p >= kBlock; p += kBlock) {
        uint32_t hits = 0; // an integer: a bool here keeps the loop from being vectorised
        for (ptrdiff_t j = 0; j < kBlock; ++j)
            hits |= uint32_t(p[j] == rank);
        if (hits) break;
    }
    // Starts at the block that had a hit, so it returns the first occurrence; without one it
    // covers the remainder, and end means not found.
    return std::find(p, end, rank);
}

orvex::DrawOrderRanksHeld* g_heldRanks = nullptr; // the innermost one

// A kept level's place when none is kept.
constexpr int64_t kUnknownLevel = INT64_MIN + 1;

} // namespace

namespace orvex {

// Each holder remembers the one that was innermost before it, and the destructor puts that one
// back. Holders must therefore end in the reverse order of their start, as local variables do.
DrawOrderRanksHeld::DrawOrderRanksHeld(const SCENE* scene) : scene_(scene), outer_(g_heldRanks) {
    g_heldRanks = this;
}

DrawOrderRanksHeld::~DrawOrderRanksHeld() {
    g_heldRanks = outer_;
}

// Searched from the innermost outwards, as holders for different scenes can be nested. Null means
// nothing is kept, and sorting then works from the records alone.
DrawOrderRanksHeld* DrawOrderRanksHeld::For(const SCENE* scene) {
    for (DrawOrderRanksHeld* h = g_heldRanks; h; h = h->outer_)
        if (h->scene_ == scene) return h;
    return nullptr;
}

// Block, count and capacity show items added or removed, but ranks rewritten in place leave all
// three alike; the renumbering counter is what reveals that.
bool DrawOrderRanksHeld::Current(const LIST& order) const {
    return read_ && order.data == data_ && order.count == count_ &&
           order.capacity == capacity_ && SCENE2D_DrawOrderRenumberings() == renumberings_;
}

void DrawOrderRanksHeld::Read(const LIST& order) {
    held_.clear();
    levels_.clear(); // the ranks may name other objects now
    read_ = true;
    data_ = order.data;
    count_ = order.count;
    capacity_ = order.capacity;
    renumberings_ = SCENE2D_DrawOrderRenumberings();
    const auto* items = static_cast<const int32_t*>(order.UseItems());
    // Such a list leaves the table empty but read, so MayHold answers no for each rank; the search
    // in SortObjectInDrawOrder refuses the same lists.
    if (!items || order.count < 0 || order.count > order.capacity) return;
    // Ranks beyond the objects (a damaged order) are held too, as far as the memory they
    // would take stays in proportion: past that, nothing is held and every look reads.
    const int64_t bound = 4 * int64_t(order.count) + 1024;
    for (int i = 0; i < order.count; ++i) {
        const int32_t v = items[i];
        if (v < 0) continue;
        // With 100 items the bound is 1424: rank 1423 is still held, while rank 1424 drops the
        // whole table, because a partial one would wrongly deny the ranks left out.
        if (v >= bound) {
            read_ = false;
            held_.clear();
            return;
        }
        if (size_t(v) >= held_.size()) held_.resize(size_t(v) + 1, 0);
        held_[size_t(v)] = 1;
    }
}

// False is certain and lets the caller skip the search; true means only that it has to look.
// Whenever nothing could be kept the answer is true.
bool DrawOrderRanksHeld::MayHold(const LIST& order, int32_t rank) {
    if (!Current(order)) Read(order);
    if (!read_ || rank < 0) return true;
    return size_t(rank) < held_.size() && held_[size_t(rank)];
}

// Called after the sort has changed the order itself. Taking over the new block, count and
// capacity lets the next look pass without reading the whole list again. If the rank was not put
// back, the table no longer matches and is dropped.
void DrawOrderRanksHeld::Noted(const LIST& order, int32_t rank, bool inserted) {
    if (!read_ || !inserted || rank < 0) {
        read_ = false; // read again at the next look
        return;
    }
    if (size_t(rank) >= held_.size()) held_.resize(size_t(rank) + 1, 0);
    held_[size_t(rank)] = 1;
    data_ = order.data;
    count_ = order.count;
    capacity_ = order.capacity;
}

// The level is the one last seen and the object may have changed since, so a caller has to check
// it against the record before relying on it.
bool DrawOrderRanksHeld::KeptLevel(int32_t rank, int64_t* level) const {
    if (rank < 0 || size_t(rank) >= levels_.size() || levels_[size_t(rank)] == kUnknownLevel)
        return false;
    *level = levels_[size_t(rank)];
    return true;
}

void DrawOrderRanksHeld::KeepLevel(int32_t rank, int64_t level) {
    // Ranks beyond the objects (a damaged order) are not kept past a bound in proportion.
    if (rank < 0 || rank > 4 * int64_t(count_ > 0 ? count_ : 0) + 1024) return;
    if (size_t(rank) >= levels_.size()) levels_.resize(size_t(rank) + 1, kUnknownLevel);
    levels_[size_t(rank)] = level;
}

} // namespace orvex

// Finds where the object stands, searches the rest of the order by halving for its new place, then
// moves it there. The other objects must already be in order of level. Among levels 1, 3, 3, 5 an
// object of level 3 goes to place 3, just before the 5.
void SCENE::SortObjectInDrawOrder(int rank) {
    OBJECT* o = UseObject(rank);
    LIST& order = store2D.drawOrder;
    if (!o) return;
    // The order is read as one array: an item read through the list costs a block look-up.
    // The object's place is taken out (a damaged list refuses the removal), then the order
    // without it is searched. While the ranks the order holds are kept, a rank it does not
    // hold is not searched for.
    orvex::DrawOrderRanksHeld* held = orvex::DrawOrderRanksHeld::For(this);
    const bool mayHold = !held || held->MayHold(order, int32_t(rank));
    int from = -1;
    const auto* items = static_cast<const int32_t*>(order.UseItems());
    if (items && order.count >= 0 && order.count <= order.capacity && mayHold) {
        const int32_t* end = items + order.count;
        const int32_t* at = FindRank(items, end, int32_t(rank));
        if (at != end) from = int(at - items);
    }
    // The order is sorted by level: the object goes after every object of its level or lower.
    const int32_t key = o->GetDrawingLevel();
    // Kept at once, so that later sorts under the same holder find this object's present level.
    if (held) held->KeepLevel(int32_t(rank), key);
    const int others = order.count - (from >= 0 ? 1 : 0);
    // Places are counted in the order without the object. With the object at 2, place 1 reads item
    // 1 but place 2 reads item 3.
    int lo = 0, hi = others;
    // The ranks of the order without the object's own place.
    auto rankAt = [&](int place) { return items[from >= 0 && place >= from ? place + 1 : place]; };
    const orvex::ObjectArray objects(this);
    auto levelOf = [&](int32_t r) -> int64_t {
        const OBJECT* other = objects[r];
        return other ? other->GetDrawingLevel() : orvex::DrawOrderRanksHeld::kNoLevel;
    };
    // A rank that names no object is never drawn over the object.
    auto over = [&](int64_t level) {
        return level != orvex::DrawOrderRanksHeld::kNoLevel && level > key;
    };
    bool found = false;
    if (items && held) {
        // Halved over the kept levels, the ranks on the way noted; then their records are
        // asked for together and checked: when each still has its kept level, halving over the
        // records would have taken the same way to the same place.
        int32_t path[64];
        // Halving the largest 32-bit count takes about 32 steps, so the path of 64 does not fill
        // up.
        int steps = 0;
        int a = 0, b = others;
        while (a < b && steps < int(std::size(path))) {
            const int mid = a + (b - a) / 2;
            const int32_t r = rankAt(mid);
            int64_t level;
            if (!held->KeptLevel(r, &level)) {
                level = levelOf(r);
                held->KeepLevel(r, level);
            }
            path[steps++] = r;
            if (over(level))
                b = mid;
            else
                a = mid + 1;
        }
        if (a >= b) {
            // A loop of its own, so that the records are on their way together before the next
            // loop waits for the first of them.
            for (int k = 0; k < steps; ++k)
                orvex::PrefetchObject(objects[path[k]]);
            bool same = true;
            for (int k = 0; k < steps; ++k) {
                const int64_t level = levelOf(path[k]);
                int64_t kept = 0;
                // One outdated level may have sent the halving the wrong way. It is corrected
                // here, the remaining ones are checked too, and the plain search below decides the
                // place.
                if (!held->KeptLevel(path[k], &kept) || kept != level) {
                    same = false;
                    held->KeepLevel(path[k], level);
                }
            }
            if (same) {
                lo = hi = a;
                found = true;
            }
        }
    }
    if (items && !found) {
        // Reads each level from its record and keeps it on the way, so the next sort under a
        // holder starts from fresh levels.
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            const int32_t r = rankAt(mid);
            const int64_t level = levelOf(r);
            if (held) held->KeepLevel(r, level);
            if (over(level))
                hi = mid;
            else
                lo = mid + 1;
        }
    }
    // When taking the object out would not shrink the list (nor putting it back then grow it),
    // it moves within the block: one shift of the items between its two places, where the
    // removal and the insertion each shift the whole tail. Otherwise its capacity follows the
    // removal and the insertion as before.
    if (from >= 0 &&
        int64_t(order.capacity) - (order.count - 1) <= std::max<int>(order.growStep, 0)) {
        // With a capacity of 128, 120 items and a grow step of 16, 128 - 119 = 9 is within the
        // step, so the move is made in place.
        auto* moved = static_cast<int32_t*>(order.UseItems());
        // From 2 to 5, items 3 to 5 move down by one and the object lands at 5; from 5 to 2, items
        // 2 to 4 move up and it lands at 2. When both places are equal nothing shifts.
        if (lo > from)
            std::memmove(moved + from, moved + from + 1, size_t(lo - from) * sizeof *moved);
        else if (lo < from)
            std::memmove(moved + lo + 1, moved + lo, size_t(from - lo) * sizeof *moved);
        moved[lo] = int32_t(rank);
        if (held) held->Noted(order, int32_t(rank), true);
        return;
    }
    // Removed before the insertion because lo was counted in the order without the object.
    if (from >= 0) order.RemoveItem(from);
    const int32_t item = rank;
    const bool inserted = order.InsertItem(&item, lo) != 0;
    if (held) held->Noted(order, int32_t(rank), inserted);
}

// ---- rectangles to redraw ----

void SCENE::ClearInvalidRects() {
    LIST* rects = UseMember(kMemberRedrawRects);
    // The list is not left empty: one rectangle of four -1 takes the place of all those dropped.
    rects->Clear();
    const RECT2D all{-1, -1, -1, -1};
    rects->AddItem(&all);
}

void orvex::AddRedrawRect(SCENE* scene, const RECT2D& rect) {
    LIST* rects = scene->UseMember(kMemberRedrawRects);
    // A full list is first reduced to that one rectangle, so its length stays bounded however many
    // objects change between two redraws.
    if (rects->count >= kMostRedrawRects) scene->ClearInvalidRects();
    rects->AddItem(&rect);
}

void SCENE::InvalidateObject(int rank) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    // Elevation and perspective each need their own bit among the extras before single objects are
    // redrawn; the plan needs none.
    const uint32_t extras = (options2 >> 8) & 0xFF;
    if (viewMode == 1 && !(extras & 0x8)) return;
    if (viewMode == 2 && !(extras & 0x4)) return;
    RECT2D r;
    GetObjectRect2D(rank, &r, 1, 1);
    if (!IsEmpty(r)) orvex::AddRedrawRect(this, r);
    if (viewMode == 1 && o->kind == OBJTYPE_TECHNICALSYMBOL && !(o->putFlags & kPutNoMarkers)) {
        // The two marker segments drawn beside the symbol, from its scaled values.
        RECT2D whole;
        if (store3D.GetEntries3DRect2D(rank, 1, &whole, 0, 0)) {
            const int32_t reach = o->ObjectToSceneUnit(o->symbolSize);
            for (int side = 0; side < 2; ++side) {
                // The segment runs from the symbol's edge outwards by the reach, with a margin of
                // one. With the left side at 100 and a reach of 30 it spans 69 to 101. Taking the
                // smaller and larger of the two keeps the sides in order for a negative reach.
                const int32_t x = side ? whole.xmax + reach : whole.xmin - reach;
                const int32_t edge = side ? whole.xmax : whole.xmin;
                RECT2D m{(x < edge ? x : edge) - 1, whole.ymin - 1, (x > edge ? x : edge) + 1,
                         whole.ymax + 1};
                orvex::AddRedrawRect(this, m);
            }
        }
    }
    // The mark may lie well away from its object, so it needs a rectangle of its own.
    if (o->state & kObjNumbered) InvalidateObjectMark(rank);
}

void SCENE::InvalidateObjectMark(int rank) {
    POINT2D corner, size;
    double a = 0;
    // Called without a text buffer, so the size last stored is used and the mark is not measured
    // again.
    if (!GetObjectMarkGeometry(rank, nullptr, 0, &corner, &size, &a, viewMode)) return;
    RECT2D r;
    EmptyRect(&r);
    const POINT2D local[4] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
    for (const POINT2D& p : local) {
        // The redraw rectangle is upright while the mark may be turned, so the box around its four
        // turned corners is taken. A mark of 100 by 40 a quarter turned needs one 40 wide and 100
        // high.
        const POINT2D t = Turn(p.x, p.y, a);
        AddPoint(&r, corner.x + t.x, corner.y + t.y);
    }
    orvex::AddRedrawRect(this, r);
}

// ---- absence ----

int SCENE::ToggleObjectAbsence(int rank, uint32_t bits, int on, int recheck) {
    OBJECT* o = UseObject(rank);
    if (!o || !bits) return 0;
    const uint32_t wanted = on ? bits : 0;
    // Nothing to do only when every bit asked for already has the wanted value. Returning here
    // keeps a repeated call from renumbering the objects a second time.
    if ((o->state & bits) == wanted) return 0;
    const int wasAbsent = IsAbsent(o);
    o->state = (o->state & ~bits) | wanted;
    orvex::TallyObjectChangedAt(this, rank);
    // The object may be absent for two reasons. Setting the second or clearing one of two leaves
    // it absent, and then neither numbers nor drawing have to change.
    if (IsAbsent(o) != wasAbsent) RefreshObjectAfterAbsence(rank, recheck);
    return 1;
}

void SCENE::SetObjectPresent(int rank, int present) {
    // Writes the state bits of the object and its components and tells the tally; numbers and
    // drawing are not refreshed here, as they are by ToggleObjectAbsence.
    OBJECT* o = UseObject(rank);
    if (!o) return;
    if (present)
        o->state &= ~kObjRemovedByChoice;
    else
        o->state |= kObjRemovedByChoice;
    orvex::TallyObjectChangedAt(this, rank);
    const int32_t order = o->order;
    // Components follow their object directly, so the first one whose parent has a lower order
    // belongs to something else and ends the walk.
    for (int r = rank + 1; r < GetObjectNb(); ++r) {
        OBJECT* c = UseObject(r);
        if (!(c->state & kObjComponent) || c->parent < order) break;
        if (c->IsTitleOrNotToDisplay()) continue;
        const OBJECT* parent = UseObjectFromOrder(c->parent);
        // A component whose parent cannot be found counts as having a present one, so its bit is
        // cleared.
        const int parentRank = parent ? GetObjectRankFromOrder(c->parent) : -1;
        if (parentRank >= 0 && IsObjectRecursivelyAbsent(parentRank))
            c->state |= kObjAbsentThroughParent;
        else
            c->state &= ~kObjAbsentThroughParent;
        orvex::TallyObjectChangedAt(this, r);
    }
}

void SCENE::RefreshObjectAfterAbsence(int rank, int recheck) {
    OBJECT* o = UseObject(rank);
    if (!o) return;
    // The state word must already hold the new absence, since it alone decides whether the number
    // is given up or a new one taken.
    const int absent = IsAbsent(o);
    if (o->state & kObjNumbered) {
        if (absent) {
            ShiftObjectNumbers(rank, 0);
        } else {
            // Counted with itself: it takes the last number of its class.
            o->number = CountCommonNumberingObjects();
        }
    }
    if (recheck) InitObjectGenericAndFinishes(o, 3);
    SCENE_UseObjectRebuild().UpdateObject(this, rank, 0x4200);
    // Looked up and tested again after the rebuild instead of relying on the pointer from before
    // it.
    o = UseObject(rank);
    if (!o || o->amount <= 0) return;
    OBJECT* next = UseObject(rank + 1);
    // An object of the open kind standing directly after this one, both with an amount, follows
    // its absence, so that the two are counted or left out together.
    if (next && next->kind == OBJTYPE_OPEN && next->amount > 0) {
        if (IsAbsent(o))
            next->state |= kObjAbsentThroughParent;
        else
            next->state &= ~kObjAbsentThroughParent;
        orvex::TallyObjectChangedAt(this, rank + 1);
    }
}
