// Fields of an object as text: the numbered fields that automation, keywords and exports read
// and write, the object's name and reference texts, the texts of its catalogue block and
// block script, its finish-type records, and the small tests on its kind and codes.
#include "engine/model/scene/object_fields.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/model/scene/object.h"

#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/penbrush.h"
#include "engine/base/resource_strings.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_records.h"
#include "engine/draw/observer.h"
#include "platform/kernel/codepage.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A brush style with this value means that the slot is not set.
constexpr uint16_t kUnsetStyle = 0xFFFF;
constexpr uint16_t kVariableAxis[3] = {0x0004, 0x0008, 0x0010};
// Room for the larger records read below (models are 128 bytes).
constexpr int kRecordRoom = 512;

// Bounded copy of a text (null reads as empty); returns the length written.
int CopyText(char* out, int size, const char* text) {
    // The length is that of the cut text, so it can be less than the length of the source. A
    // failed copy counts as 0.
    return orvex::CopyCut(out, size, text) ? int(std::strlen(out)) : 0;
}

// Prices read with exactly two decimals and coefficients with exactly five, trailing zeros
// kept ("283.50", "1.00000"): a negative count asks DB0 for that many fixed decimals.
constexpr int kPriceText = -2;
constexpr int kCoefficientText = -5;

// A positive count and a negative one are different requests to DB0: the negative form keeps
// trailing zeros.
std::string Number(double value, int decimals) {
    char text[kDb0TextMax];
    DB0(value, text, decimals);
    return text;
}

std::string Int(long value) {
    return std::to_string(value);
}

// The object's catalogue without a warning (the fields are read quietly).
CATALOG* Catalog(const OBJECT* o, HFILE* file) {
    *file = 0;
    // Objects outside a catalogue return null here, and the callers treat that like a catalogue
    // that can't be opened.
    if (!(o->state & kObjCatalogued)) return nullptr;
    return OBJECT_UseCatalog(o, file, 0);
}

// The raw bytes of the block record (for the fields this module reads by offset).
int ReadBlockBytes(const CATALOG* c, const OBJECT* o, uint8_t* bytes, HFILE file) {
    // The caller's array must hold a whole BLOCK. It is not written when the block can't be read.
    BLOCK b;
    if (!OBJECT_ReadBlock(c, o, &b, file)) return 0;
    std::memcpy(bytes, &b, sizeof b);
    return 1;
}

// An unset choice has rank -1 and is refused here, so callers can loop over all choice places
// without testing each one.
int ReadBlockChoice(const CATALOG* c, int rank, BLOCKCHOICE* out, HFILE file) {
    return c && rank >= 0 && c->GetItemWithTranslation(out, kCatListBlockChoices, -1, rank, file);
}

int ReadModelChoice(const CATALOG* c, int rank, MODELCHOICE* out, HFILE file) {
    return c && rank >= 0 && c->GetItemWithTranslation(out, kCatListModelChoices, -1, rank, file);
}

// A finish-type name is cut at its first "@" (what follows is for the catalogue only).
void CutAtSign(char* name, size_t size) {
    // The size bounds the search in case the name fills its field. "Oak@12" becomes "Oak".
    for (size_t i = 0; i < size && name[i]; ++i)
        if (name[i] == '@') {
            name[i] = 0;
            break;
        }
}

// An angle in degrees brought into (-180, 180].
double HalfTurnDegrees(double radians) {
    // The remainder keeps the sign of the angle, so it can lie on either side of zero and needs
    // both corrections: 270 becomes -90, and -180 becomes 180.
    double d = std::fmod(radians * 180.0 / kPi, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// "colour,code" into its two parts; 0 when the comma is missing.
int SplitPair(const std::string& text, std::string* colour, std::string* code) {
    // The split is at the first comma, so later commas stay in the code. Neither part is written
    // when there is no comma.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return 0;
    *colour = text.substr(0, comma);
    *code = text.substr(comma + 1);
    return 1;
}

// Whether a text holds anything but blanks (the unit parser reads an empty text as 0).
bool HasValue(const char* text) {
    // A null text counts as blank too.
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t') return true;
    return false;
}

// Whether a call of a parsed script is unconditional (no switch and no mark condition).
bool Unconditional(const BLOCKCALL* call) {
    // These are the calls that can be used without knowing the state of the object, since nothing
    // in them depends on a switch or a mark.
    return !(call->callFlags & CALLF_S) && !(call->callFlags2 & (CALLF2_MARQ | CALLF2_NMARQ));
}

std::string Resource(int id) {
    char text[256];
    ST1(text, uint16_t(id), sizeof text);
    return text;
}

// Resource of the name of a system kind, 0 when the kind has none.
int KindNameResource(int kind) {
    // Used by GetName for objects outside a catalogue that have no name of their own.
    switch (kind) {
    case OBJTYPE_WALL:
        return 814;
    case OBJTYPE_PLANNINGAREA:
        return 815;
    case OBJTYPE_ELEVATIONSYMBOL:
        return 816;
    case OBJTYPE_LINEARDIMENSION:
        return 817;
    case OBJTYPE_ANGULARDIMENSION:
        return 818;
    case OBJTYPE_RADIUSDIMENSION:
        return 819;
    case OBJTYPE_ARROW:
        return 820;
    case OBJTYPE_TEXT:
        return 821;
    case OBJTYPE_GROUP:
        return 822;
    default:
        return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Units

int OBJECT::GetDisplayUnit() const {
    // The scene's unit is used only when the object's catalogue asks for it. Objects without a
    // catalogue show their own unit.
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (c && (c->catalogFlags & CATFLAG_UNIT_CALLER)) return displayUnit;
    return unit;
}

void OBJECT::DimValueToDisplayText(int32_t value, char* buffer) const {
    if (!buffer) return;
    const int shown = GetDisplayUnit();
    // GetDisplayUnit returns either the object's unit or the scene's, so a difference here means
    // that the scene's unit is wanted.
    if (shown != unit) value = ObjectToSceneUnit(value);
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(shown);
    // An unknown unit falls back to rank 0, which must exist because its result is used untested.
    if (!u) u = MEASUREUNIT_UseFromRank(0);
    u->ValueToText(value, buffer);
}

// The reverse of DimValueToDisplayText. The result is in the object's unit, and out is left alone
// when the text is refused.
int OBJECT::DimValueFromText(int32_t* out, const char* text) const {
    if (!out || !HasValue(text)) return 0;
    const int shown = GetDisplayUnit();
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(shown);
    if (!u) return 0;
    int32_t v = 0;
    if (!u->ValueFromText(text, &v, 0, 0, HWND(0))) return 0;
    *out = shown != unit ? SceneToObjectUnit(v) : v;
    return 1;
}

// Unlike DimValueToDisplayText, this keeps to the object's own unit even when the catalogue wants
// the scene's.
void OBJECT::ValueToText(int32_t value, char* buffer) const {
    if (!buffer) return;
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unit);
    if (!u) u = MEASUREUNIT_UseFromRank(0);
    u->ValueToText(value, buffer);
}

// The form for measured values that are not whole steps. It uses the object's own unit as well,
// and kind is passed on to the unit.
void OBJECT::ValueToText(double value, char* buffer, int kind) const {
    if (!buffer) return;
    const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(unit);
    if (!u) u = MEASUREUNIT_UseFromRank(0);
    u->ValueToText(value, buffer, kind, 0);
}

// ---------------------------------------------------------------------------------------
// Small tests

int OBJECT::ShowsPrices() const {
    // Any one of these stops the prices: a deleted object, one that is absent, a block that isn't
    // priced, or flag 0x0002. FieldText asks this once for each field it reads.
    if (state & kObjDeleted) return 0;
    if (flags2 & (kObj2Absent | kObj2AbsentUnder)) return 0;
    if (!(blockFlags & kObjBlockPriced)) return 0;
    if (flags2 & 0x0002) return 0;
    return 1;
}

int OBJECT::IsFlat() const {
    // Technical symbols are flat whatever their size. The annotation kinds below are flat only
    // while their depth is zero.
    if (kind == OBJTYPE_TECHNICALSYMBOL) return 1;
    switch (kind) {
    case OBJTYPE_TEXT:
    case OBJTYPE_LINEARDIMENSION:
    case OBJTYPE_ARROW:
    case OBJTYPE_ANGULARDIMENSION:
    case OBJTYPE_RADIUSDIMENSION:
        return size.y == 0 ? 1 : 0;
    default:
        return 0;
    }
}

int OBJECT::IsVisibleInElevation(const OBSERVER* observer) const {
    // An object with no height and no tilt has nothing to show from the side. The four kinds named
    // here are exempt from this test.
    if (size.z == 0 && angleX == 0 && angleY == 0 && kind != OBJTYPE_PLAN &&
        kind != OBJTYPE_PLANARTICLE && kind != OBJTYPE_LINEAR && kind != OBJTYPE_BMP)
        return 0;
    if (!IsFlat()) return 1;
    // Solid objects have already been accepted above. A flat one needs an observer with flag 0x4,
    // because the tests that follow use its direction and frame.
    if (!observer || !(observer->flags & 0x4)) return 0;
    const double oneDegree = kPi / 180.0;
    // A flat object must face along the view or directly against it, within one degree.
    if (!AG4(angle, observer->h, oneDegree) && !AG4(angle, observer->h + kPi, oneDegree)) return 0;
    const POINT2D a{observer->frame[0].x, observer->frame[0].y};
    const POINT2D b{observer->frame[1].x, observer->frame[1].y};
    const POINT2D at{pos.x, pos.y};
    // The object must also stand near the line between the two frame points, so annotations
    // belonging to another elevation are left out.
    if (!at.IsNearSegment(&a, &b, 4, 1)) return 0;
    // A linear dimension with no positive width is dropped unless it runs along a path.
    if (kind == OBJTYPE_LINEARDIMENSION && !(state & kObjAlongPath) && size.x <= 0) return 0;
    return 1;
}

// Returns 1 for the code CPG, 2 for CPD and 0 for other blocks or an unreadable one. Case does not
// matter.
int OBJECT::GetCutSideFromCode() const {
    char code[16] = "";
    if (!GetBlockCode(code, sizeof code)) return 0;
    if (lstrcmpiA(code, "CPG") == 0) return 1;
    if (lstrcmpiA(code, "CPD") == 0) return 2;
    return 0;
}

int OBJECT::HasGroupedPriceUnit() const {
    switch (priceUnitKind) {
    case 29:
    case 30:
    case 31:
    case 38:
        return 1;
    // Kind 0 counts as grouped only when a pack holds more than one piece. The kinds above are
    // grouped whatever the pack size.
    case 0:
        return packSize > 1 ? 1 : 0;
    default:
        return 0;
    }
}

int OBJECT::SharesCoefficientsWith(const OBJECT* a, const OBJECT* b) {
    if (!a || !b) return 0;
    // When the first object has a generic, the ranks decide alone. Otherwise the two must come
    // from catalogues of the same name, ignoring case.
    if (a->generic >= 0) return b->generic == a->generic ? 1 : 0;
    char na[kObjectCatalogNameSize + 1], nb[kObjectCatalogNameSize + 1];
    OBJECT_ReadCatalogName(a->catalog, na);
    OBJECT_ReadCatalogName(b->catalog, nb);
    return lstrcmpiA(na, nb) == 0 ? 1 : 0;
}

int OBJECT::SetHeading(int16_t newHeading) {
    if (heading == newHeading) return 0;
    heading = newHeading;
    // The line goes back to -1 with every change of heading. Setting the heading the object
    // already has changes nothing and returns 0.
    line = -1;
    return 1;
}

// One choice that cuts is enough. Places without a choice, or with one that can't be read, are
// passed over.
int OBJECT::IsWithStdCuts() const {
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c) return 0;
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        BLOCKCHOICE b;
        if (!ReadBlockChoice(c, blockChoices[i], &b, file)) continue;
        // A cut choice is one the finishes never apply (its cut data are no finish), with a
        // cut kind.
        if ((b.flags & BCF_CUT) && b.CutKind() != 0) return 1;
    }
    return 0;
}

// One length is stored, in the scene's unit, measured from end 0. The other end gets what is left
// of the width: with a width of 900 and 300 stored, end 1 gives 600.
int32_t OBJECT::GetFrontCutLength(int end) const {
    const int32_t stored = SceneToObjectUnit(frontCut[0].x);
    return end == 0 ? stored : size.x - stored;
}

// Takes the length in the object's unit and turns one given for the other end into a length from
// end 0 before storing it. The return value is the stored one, in the scene's unit.
int32_t OBJECT::SetFrontCutLength(int32_t length, int end) {
    const int32_t own = end == 0 ? length : size.x - length;
    frontCut[0].x = ObjectToSceneUnit(own);
    return frontCut[0].x;
}

// ---------------------------------------------------------------------------------------
// Names and references

int OBJECT::GetName(char* buffer, int max) const {
    // Returns 1 when a name was written, 0 when there is none, and -1 for a kind without a
    // catalogue and without a name resource. The buffer is a valid text after each of these unless
    // it has no room at all.
    if (!buffer || max <= 0) return 0;
    buffer[0] = 0;
    // The field may be full without a terminator, so it is read with its size.
    const std::string own = orvex::FieldText(name, sizeof name);
    if (state & kObjCatalogued) {
        HFILE file = 0;
        const CATALOG* c = Catalog(this, &file);
        if (!own.empty()) {
            // A name given to the object comes before the catalogue's. It is translated where
            // possible and otherwise shown as typed.
            if (!c || !c->TranslateText(own.c_str(), buffer, max))
                CopyText(buffer, max, own.c_str());
            return buffer[0] ? 1 : 0;
        }
        // An empty name from the catalogue counts as none, and the reference then stands in, so a
        // catalogued object still has something to show when its catalogue is away.
        if (c && c->GetItemName(buffer, kCatListBlockNames, block, 1, file, max) && buffer[0])
            return 1;
        CopyText(buffer, max, orvex::FieldText(reference, sizeof reference).c_str());
        return buffer[0] ? 1 : 0;
    }
    if (!own.empty()) return CopyText(buffer, max, own.c_str()) ? 1 : 0;
    const int id = KindNameResource(kind);
    if (!id) return -1;
    return CopyText(buffer, max, Resource(id).c_str()) ? 1 : 0;
}

int OBJECT::GetRefText(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    std::string text = orvex::FieldText(shownRef, sizeof shownRef);
    // The base reference is used only when there is no shown reference.
    if (text.empty()) text = orvex::FieldText(baseRef, sizeof baseRef);
    // For blocks with this flag the model follows in brackets. A reference "AB12" with model "Oak"
    // and price column 3 gives "AB12 (Oak X=3)", where X stands for the text of resource 833.
    if ((blockFlags & 0x0200) && model >= 0) {
        HFILE file = 0;
        const CATALOG* c = Catalog(this, &file);
        uint8_t record[kRecordRoom] = {};
        if (c && c->GetItemWithTranslation(record, kCatListModels, -1, model, file)) {
            text += " (";
            text += orvex::FieldText(reinterpret_cast<const char*>(record) + kModelRecordNameOffset,
                                     kModelRecordNameSize);
            int16_t column = 0;
            // The column is copied out byte by byte because the record is a plain byte array with
            // no alignment for a 16-bit number.
            std::memcpy(&column, record + kModelRecordPriceColumnOffset, sizeof column);
            // A column of zero or less is left out of the text, but the model name still appears.
            if (column > 0) {
                char part[64];
                std::snprintf(part, sizeof part, " %s=%d", Resource(833).c_str(), int(column));
                text += part;
            }
            text += ")";
        }
    }
    return CopyText(buffer, size, text.c_str());
}

// Adds to whatever baseRef already holds, so it should run once on a fresh reference; a second run
// would append the codes again.
void OBJECT::AppendChoiceCodesToBaseRef() {
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c) return;
    LSSHORT types;
    types.Create(8, sizeof(int16_t));
    // The line number in this list is also the index into blockChoices, which ties a finish type
    // to the choice made for it.
    GetBlockOptions(&types);
    std::string ref = orvex::FieldText(baseRef, sizeof baseRef);
    for (int i = 0; i < types.count && i < kObjectChoiceCount; ++i) {
        int16_t t = -1;
        types.GetItem(&t, i, 0);
        OPTION option;
        if (t < 0 || !c->GetItemWithTranslation(&option, kCatListBlockFinishTypes, -1, t, file))
            continue;
        // Only finish types with this flag put their code in the reference. The codes follow the
        // order of the block's lines.
        if (!(option.flags & 0x04)) continue;
        BLOCKCHOICE b;
        if (ReadBlockChoice(c, blockChoices[i], &b, file))
            ref += orvex::FieldText(b.code, sizeof b.code);
    }
    types.Destroy();
    // The base reference keeps its 32 bytes: a longer text is cut.
    std::memset(baseRef, 0, sizeof baseRef);
    CopyText(baseRef, sizeof baseRef, ref.c_str());
}

// ---------------------------------------------------------------------------------------
// Block texts

int OBJECT::GetBlockCode(char* buffer, int size) const {
    // Returns 1 whenever the block can be read, even if its code is empty. Callers that need a
    // code must look at the text.
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    HFILE file = 0;
    BLOCK b;
    if (!OBJECT_ReadBlock(Catalog(this, &file), this, &b, file)) return 0;
    char code[16] = "";
    b.GetCode(code);
    CopyText(buffer, size, code);
    return 1;
}

int OBJECT::GetBlockTextTranslated(LSCHAR* text, int textField) const {
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c || !text || block < 0) return 0;
    return c->GetItemTextWithTranslation(text, 9, block, textField, file);
}

int OBJECT::GetBlockTexts(LIST* texts) const {
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c || !texts || block < 0) return 0;
    // Reads all texts of the block at once from the text list belonging to list 9, without
    // translating them.
    const VLIST* v = c->UseVList(CATALOG::GetTextList(9));
    return v ? v->GetCluster(texts, block, file) : 0;
}

// Returns 1 when the block's script holds the directive. The buffer is empty if the object has no
// block or catalogue.
int OBJECT::GetBlockText(int directive, char* buffer, int max) const {
    if (!buffer || max <= 0) return 0;
    buffer[0] = 0;
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c || block < 0) return 0;
    if (!c->GetScriptDirectiveText(9, block, directive, buffer, max, file)) return 0;
    // Only this directive has markers to fill in. The others are returned as they stand in the
    // script.
    if (directive == 14) {
        // The markers are filled in a text of the directive's own room, then cut to max.
        char expanded[1024];
        CopyText(expanded, sizeof expanded, buffer);
        c->ExpandDirectiveMarkers(expanded, 9, -1, block);
        CopyText(buffer, max, expanded);
    }
    return 1;
}

// The calls must be created by the caller, who also destroys them. Returns 0 if there is no script
// to parse or the parser refuses it.
int OBJECT::GetBlockCallList(LSBLOCKCALL* calls) const {
    HFILE file = 0;
    CATALOG* c = Catalog(this, &file);
    if (!c || !calls || block < 0) return 0;
    LSCHAR script;
    script.Create(64, 1);
    int ok = c->GetItemText(&script, kCatListBlocks, block, kCellScript, file);
    if (ok) {
        // The script list may have no terminator, so its length is bounded by the item count, and
        // an empty list gives an empty text.
        std::string text(static_cast<const char*>(script.UseItems()),
                         script.count > 0 ? strnlen(static_cast<const char*>(script.UseItems()),
                                                    size_t(script.count))
                                          : 0);
        ok = calls->Set(c, 0, text.c_str());
    }
    script.Destroy();
    return ok;
}

int OBJECT::GetFrontImageId(char* buffer, int max) const {
    if (!buffer || max <= 0) return 0;
    // An image named by directive 18 wins. The block's calls are searched only without it.
    if (GetBlockText(18, buffer, max)) return 1;
    buffer[0] = 0;
    LSBLOCKCALL calls;
    calls.Create();
    int found = 0;
    if (GetBlockCallList(&calls))
        for (int i = 0; i < calls.Count() && !found; ++i) {
            const BLOCKCALL* call = calls.Call(i);
            // The cast makes the comparison hold whether the kind is stored signed or unsigned.
            // The first unconditional call of this kind gives the image.
            if (int8_t(call->kind) != -93 || !Unconditional(call)) continue;
            CopyText(buffer, max, call->text);
            found = 1;
        }
    calls.Destroy();
    return found;
}

int OBJECT::GetBlockCallText(int call, int attribute, char* buffer, int max) const {
    if (!buffer || max <= 0) return 0;
    buffer[0] = 0;
    // These two attributes are the ones this method knows: 104 for the class text and 157 for the
    // construction type.
    if (attribute != 104 && attribute != 157) return 0;
    LSBLOCKCALL calls;
    calls.Create();
    int copied = 0;
    if (GetBlockCallList(&calls)) {
        const BLOCKCALL* chosen = nullptr;
        // A call number is taken as given, with no test on its conditions. A negative number asks
        // for the first plain call: kind 0, unconditional and without the CAT flag.
        if (call >= 0) {
            chosen = call < calls.Count() ? calls.Call(call) : nullptr;
        } else {
            for (int i = 0; i < calls.Count() && !chosen; ++i) {
                const BLOCKCALL* c = calls.Call(i);
                if (c->kind == 0 && Unconditional(c) && !(c->callFlags & CALLF_CAT)) chosen = c;
            }
        }
        if (chosen) {
            const char* text =
                chosen->texts[attribute == 104 ? kCallTextClasse : kCallTextTypeConstr];
            // The class text fills 16 bytes, the construction type 9.
            const int room = attribute == 104 ? 16 : 9;
            if (text) {
                // The text belongs to the parsed list, so it must be copied before the list is
                // destroyed. The smaller of the caller's room and the attribute's own limit
                // applies.
                CopyText(buffer, max < room ? max : room, text);
                copied = 1;
            }
        }
    }
    calls.Destroy();
    return copied;
}

// Copies only what the call gives, and an attribute it leaves out keeps the object's value. In
// userRef, bytes 0 to 3 hold small numbers, 4 to 12 one colour code and 13 to 21 another.
void OBJECT::CopyBlockCallAttributes(const BLOCKCALL* call) {
    if (!call) return;
    if (call->finish[0]) SetFinishesFromCodes(call->finish);
    if (const char* t = call->texts[kCallTextClasse]; t && *t) {
        // The field is cleared first so that no tail of a longer earlier text stays behind a
        // shorter one.
        std::memset(attrText, 0, sizeof attrText);
        CopyText(attrText, sizeof attrText, t);
    }
    // The colour and inner colour share one place: the later one wins.
    for (int slot : {kCallTextColor, kCallTextColorInt})
        if (const char* t = call->texts[slot]; t && *t) {
            std::memset(userRef + 4, 0, 9);
            CopyText(userRef + 4, 9, t);
        }
    if (const char* t = call->texts[kCallTextColorExt]; t && *t) {
        std::memset(userRef + 13, 0, 9);
        CopyText(userRef + 13, 9, t);
    }
    for (int i = 0; i < 3; ++i) {
        // The six extensions are split in two: the first three go to attrNumbers and the last
        // three to attrNumbers2. Zero means not given.
        if (call->sizeExtensions[i] != 0) attrNumbers[i] = call->sizeExtensions[i];
        if (call->sizeExtensions[3 + i] != 0) attrNumbers2[i] = call->sizeExtensions[3 + i];
    }
    if (call->edgeCount != 0) userRef[0] = char(call->edgeCount);
    if (call->placeCount != 0) userRef[1] = char(call->placeCount);
    // Here -1 means not given, unlike the neighbouring numbers, because 0 is a usable zone.
    if (call->zone != -1) userRef[2] = char(call->zone);
    if (call->pgnt != 0) userRef[3] = char(call->pgnt);
}

// Works only for blocks with flag 0x0010 and returns 1 when a call was applied.
int OBJECT::ApplyBlockCallAttributes() {
    if (!(blockFlags4 & 0x0010)) return 0;
    LSBLOCKCALL calls;
    calls.Create();
    int applied = 0;
    if (GetBlockCallList(&calls))
        for (int i = 0; i < calls.Count(); ++i) {
            const BLOCKCALL* c = calls.Call(i);
            // The same test as in GetBlockCallText with a negative number, so both settle on the
            // same call. Only the first match is applied.
            if (c->kind != 0 || !Unconditional(c) || (c->callFlags & CALLF_CAT)) continue;
            CopyBlockCallAttributes(c);
            applied = 1;
            break;
        }
    calls.Destroy();
    return applied;
}

int OBJECT::GetCatalogItemWithTranslation(void* buffer, int list, int cluster, int32_t item) const {
    if (!buffer) return 0;
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    // Without a catalogue the record is still cleared, so a caller that ignores the result reads
    // zeroes. The buffer must hold a whole item of the list in both cases.
    if (!c) {
        const int size = CATALOG::GetSchemaItemSize(list);
        if (size > 0) std::memset(buffer, 0, size_t(size));
        return 0;
    }
    return c->GetItemWithTranslation(buffer, list, cluster, item, file);
}

int OBJECT::ShellExecuteUrl(HWND window, int list, int test) const {
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c) return 0;
    // List 9 opens the address of the object's block, and any other value that of its model. An
    // object without that rank opens nothing.
    const int itemList = list == 9 ? 9 : 24;
    const int rank = list == 9 ? block : model;
    if (rank < 0) return 0;
    // The catalogue opens only web addresses, with the values it puts in them encoded, and
    // hands them to the desktop's opener as one argument.
    return c->OpenItemUrl(itemList, -1, rank, window, test, file);
}

// ---------------------------------------------------------------------------------------
// Finish types and textures

int OBJECT::GetModelOption(OPTION* out, int rank) const {
    if (!out) return 0;
    // The record is cleared before the read, so a failure leaves an empty finish type instead of
    // old data.
    std::memset(out, 0, sizeof *out);
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c || rank < 0 || !c->GetItemWithTranslation(out, kCatListModelFinishTypes, -1, rank, file))
        return 0;
    CutAtSign(out->name, sizeof out->name);
    return 1;
}

// The block's counterpart of GetModelOption, with the same clearing and the same cut of the name.
int OBJECT::GetBlockOption(OPTION* out, int rank) const {
    if (!out) return 0;
    std::memset(out, 0, sizeof *out);
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    if (!c || rank < 0 || !c->GetItemWithTranslation(out, kCatListBlockFinishTypes, -1, rank, file))
        return 0;
    CutAtSign(out->name, sizeof out->name);
    return 1;
}

namespace {

// Turns a line number of the object's finish types into a rank in the catalogue, or -1 when the
// line doesn't exist. The list is rebuilt on each call, which matters in loops.
int OptionRankAt(const OBJECT* o, int index, bool model) {
    if (index < 0) return -1;
    LSSHORT types;
    types.Create(8, sizeof(int16_t));
    model ? o->GetModelOptions(&types) : o->GetBlockOptions(&types);
    int16_t t = -1;
    if (index < types.count) types.GetItem(&t, index, 0);
    types.Destroy();
    return t;
}

} // namespace

// The rank is returned even when the record can't be read, in which case out is all zeroes. A null
// out is accepted by callers that want the rank alone.
int OBJECT::GetModelOptionFromIndice(OPTION* out, int index) const {
    const int rank = OptionRankAt(this, index, true);
    if (out) std::memset(out, 0, sizeof *out);
    if (rank < 0) return -1;
    GetModelOption(out, rank);
    return rank;
}

// Works like GetModelOptionFromIndice, on the lines of the block.
int OBJECT::GetBlockOptionFromIndice(OPTION* out, int index) const {
    const int rank = OptionRankAt(this, index, false);
    if (out) std::memset(out, 0, sizeof *out);
    if (rank < 0) return -1;
    GetBlockOption(out, rank);
    return rank;
}

int OBJECT::GetTextureCode(int slot, int handle, char* buffer) const {
    if (buffer) buffer[0] = 0;
    // Slots are counted from 1 here, while the arrays below start at 0.
    if (slot < 1 || slot > kObjectSlotCount) return -1;
    int16_t blockSlots[8], modelSlots[8], handleSlots[8];
    SPEN pens[3][8];
    SBRUSH brushes[3][8];
    for (int i = 0; i < 8; ++i)
        blockSlots[i] = modelSlots[i] = handleSlots[i] = -1;
    if (!GetFinishPensAndBrushes(blockSlots, pens[0], brushes[0], modelSlots, pens[1], brushes[1],
                                 handleSlots, pens[2], brushes[2]))
        return -1;
    int rank;
    if (handle) {
        rank = handleSlots[slot - 1];
    } else {
        const uint32_t parts = GetPartsFlags();
        // The object's flags decide where the slot's finish comes from: 0x400000 takes all slots
        // from the block, 0x800000 slots 1 to 3 and 0x1000000 slots 4 to 6. The remaining slots
        // come from the model.
        const bool fromBlock = (parts & 0x400000) || ((parts & 0x800000) && slot <= 3) ||
                               ((parts & 0x1000000) && slot >= 4 && slot <= 6);
        rank = fromBlock ? blockSlots[slot - 1] : modelSlots[slot - 1];
    }
    if (rank < 0) return -1;
    HFILE file = 0;
    const CATALOG* c = Catalog(this, &file);
    // The buffer needs 9 bytes. Without a catalogue it stays empty and the rank is still returned.
    if (buffer && c) c->GetItemCode(buffer, kCatListTextures, rank, file, 9);
    return rank;
}

// ---------------------------------------------------------------------------------------
// Numbered fields

namespace {

// What the steps of one field's text share: the object, its catalogue (null when it has none
// or it cannot be had) and the file it is read through, a scratch text for the conversions,
// whether its prices are shown, and the units its sizes and the scene's are shown in.
struct FIELDREAD {
    const OBJECT* o = nullptr;
    const CATALOG* c = nullptr;
    HFILE file = 0;
    // Shared by all conversions of one field, so each result must be copied to a string before the
    // next conversion.
    char text[kDb0TextMax] = "";
    bool priced = false;
    const MEASUREUNIT* shown = nullptr;
    const MEASUREUNIT* scene = nullptr;

    // The catalogue is opened and the units are looked up once here, before any step runs. Both
    // units may be null, so steps that use them must test them.
    explicit FIELDREAD(const OBJECT* object) : o(object) {
        c = Catalog(o, &file);
        priced = o->ShowsPrices() != 0;
        shown = MEASUREUNIT_UseFromRank(o->GetDisplayUnit());
        scene = MEASUREUNIT_UseFromRank(o->displayUnit);
    }
    // A size of the object in its display unit.
    std::string Dim(int32_t v) {
        o->DimValueToDisplayText(v, text);
        return text;
    }
    // A place in the scene's unit.
    std::string ScenePos(int32_t v) {
        // Falls back to rank 0, so a place always gets a text. The scene member has no such
        // fallback.
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(o->displayUnit);
        if (!u) u = MEASUREUNIT_UseFromRank(0);
        u->ValueToText(v, text);
        return text;
    }
};

std::string Flag(bool b) {
    return b ? "1" : "0";
}

// Each step answers the ids it knows with true and the text; false hands the id on.

// The catalogue's name and code, the section's, the block's and element's codes, the family's
// name and code.
bool CatalogueFieldText(FIELDREAD& r, int id, std::string* out) {
    // Each of these fields needs the catalogue. Without it they are still answered, with an empty
    // text.
    const OBJECT* o = r.o;
    const CATALOG* c = r.c;
    char* text = r.text;
    switch (id) {
    case OBJINFO_CATALOGNAME:
        // If the catalogue gives no name, the file name kept in the object stands in for it.
        if (!c) {
            *out = "";
        } else if (c->GetCatalogName(text, 1, kObjectFieldTextSize) > 0) {
            *out = text;
        } else {
            OBJECT_ReadCatalogName(o->catalog, text);
            *out = text;
        }
        return true;
    case OBJINFO_CATALOGCODE:
        *out = c ? orvex::FieldText(c->code, sizeof c->code) : "";
        return true;
    case OBJINFO_SECTIONNAME:
    case OBJINFO_SECTIONCODE: {
        // Name and code come from the same section record, so one read serves both fields.
        CATEGORY cat;
        if (!c || o->category < 0 ||
            !c->GetItemWithTranslation(&cat, kCatListCategories, -1, o->category, r.file)) {
            *out = "";
        } else if (id == OBJINFO_SECTIONNAME) {
            *out = orvex::FieldText(cat.name, sizeof cat.name);
        } else {
            char code[8] = "";
            cat.GetCode(code);
            *out = code;
        }
        return true;
    }
    case OBJINFO_BLOCKCODE:
        *out = c && o->GetBlockCode(text, kObjectFieldTextSize) ? text : "";
        return true;
    case OBJINFO_CODE: {
        // This is the code of the element, while the field above gives the code of the whole
        // block.
        ELEMENT e;
        if (!OBJECT_ReadElement(c, o, &e, r.file)) {
            *out = "";
        } else {
            char code[40] = "";
            e.GetCode(code);
            *out = code;
        }
        return true;
    }
    case OBJINFO_FAMILYNAME:
        *out =
            c && o->family >= 0 && c->GetItemName(text, kCatListFamilies, o->family, 1, r.file, 128)
                ? text
                : "";
        return true;
    case OBJINFO_FAMILYCODE:
        *out = c && o->family >= 0 && c->GetItemCode(text, kCatListFamilies, o->family, r.file, 128)
                   ? text
                   : "";
        return true;
    default:
        return false;
    }
}

// The block's priority, VAT type and price type, read by their places in its record, and the
// model's name, code and price column.
bool BlockAndModelFieldText(FIELDREAD& r, int id, std::string* out) {
    // Handles two records, the block's and the model's, each read once for the three fields it
    // serves. A record that can't be read gives an empty text, not a zero.
    const OBJECT* o = r.o;
    const CATALOG* c = r.c;
    switch (id) {
    case OBJINFO_PRIORITY:
    case OBJINFO_VATTYPE:
    case OBJINFO_PRICETYPE: {
        uint8_t raw[sizeof(BLOCK)];
        if (!ReadBlockBytes(c, o, raw, r.file)) {
            *out = "";
        } else if (id == OBJINFO_VATTYPE) {
            *out = Int(raw[kBlockVatTypeOffset]);
        } else if (id == OBJINFO_PRICETYPE) {
            *out = Int(raw[kBlockPriceTypeOffset]);
        } else {
            // The priority takes two bytes at an offset that may not be aligned, so it is copied
            // rather than read through a pointer. The VAT and price types take one byte each.
            int16_t priority = 0;
            std::memcpy(&priority, raw + kBlockPriorityOffset, sizeof priority);
            *out = Int(priority);
        }
        return true;
    }
    case OBJINFO_MODELNAME:
    case OBJINFO_MODELCODE:
    case OBJINFO_MODELPRICECOLUMN: {
        // Cleared first, so a model record shorter than this room leaves zeroes behind it.
        uint8_t record[kRecordRoom] = {};
        if (!c || o->model < 0 ||
            !c->GetItemWithTranslation(record, kCatListModels, -1, o->model, r.file)) {
            *out = "";
        } else if (id == OBJINFO_MODELNAME) {
            *out = orvex::FieldText(reinterpret_cast<char*>(record) + kModelRecordNameOffset,
                                    kModelRecordNameSize);
        } else if (id == OBJINFO_MODELCODE) {
            *out = orvex::FieldText(reinterpret_cast<char*>(record) + kModelRecordCodeOffset,
                                    kModelRecordCodeSize);
        } else {
            int16_t column = 0;
            std::memcpy(&column, record + kModelRecordPriceColumnOffset, sizeof column);
            *out = Int(column);
        }
        return true;
    }
    default:
        return false;
    }
}

// The runs of finish fields, sixteen each: the model's finish types, the names and codes of
// its choices, the block's finish types, the names and codes of its choices.
bool FinishRunFieldText(FIELDREAD& r, int id, std::string* out) {
    // Claims the whole range of ids up to the first texture, so a new field must not be numbered
    // inside it.
    if (id < OBJINFO_MODELFINISHTYPE || id >= OBJINFO_TEXTURE) return false;
    const OBJECT* o = r.o;
    *out = "";
    if (!r.c) return true;
    // The id is split into a run and a place within it. With sixteen places, an offset of 37 is
    // run 2, place 5: the code of the sixth model choice.
    const int run = (id - OBJINFO_MODELFINISHTYPE) / kObjectChoiceCount;
    const int i = (id - OBJINFO_MODELFINISHTYPE) % kObjectChoiceCount;
    OPTION option;
    switch (run) {
    case 0:
        // The model's finish types are named whether or not a choice has been made for them.
        if (o->GetModelOptionFromIndice(&option, i) >= 0)
            *out = orvex::FieldText(option.name, sizeof option.name);
        return true;
    case 1:
    case 2: {
        MODELCHOICE m;
        if (!ReadModelChoice(r.c, o->modelChoices[i], &m, r.file)) return true;
        *out = run == 1 ? orvex::FieldText(m.name, sizeof m.name)
                        : orvex::FieldText(m.code, sizeof m.code);
        return true;
    }
    case 3:
        // The block's finish types are named only once a choice has been made on that line, unlike
        // the model's above.
        if (o->blockChoices[i] < 0) return true;
        if (o->GetBlockOptionFromIndice(&option, i) >= 0)
            *out = orvex::FieldText(option.name, sizeof option.name);
        return true;
    default: {
        BLOCKCHOICE b;
        if (!ReadBlockChoice(r.c, o->blockChoices[i], &b, r.file)) return true;
        *out = run == 4 ? orvex::FieldText(b.name, sizeof b.name)
                        : orvex::FieldText(b.code, sizeof b.code);
        return true;
    }
    }
}

// The object's catalogue file, names, references and hand.
bool IdentityFieldText(FIELDREAD& r, int id, std::string* out) {
    // None of these fields needs a catalogue that opens. They come from the object itself, apart
    // from the name, which GetName can take from the catalogue.
    const OBJECT* o = r.o;
    switch (id) {
    case OBJINFO_CATALOGFILENAME:
        // Objects without a catalogue file give a fixed word, so this field is not empty for them.
        if (!(o->state & kObjCatalogued)) {
            *out = "SYSTEM";
        } else {
            OBJECT_ReadCatalogName(o->catalog, r.text);
            *out = r.text;
        }
        return true;
    case OBJINFO_NAME: {
        // The result of GetName can be ignored because it leaves an empty text when there is no
        // name.
        char name[kObjectFieldTextSize] = "";
        o->GetName(name, sizeof name);
        *out = name;
        return true;
    }
    case OBJINFO_KEYREF:
        *out = o->kind == OBJTYPE_WALL ? std::string("@MUR")
                                       : orvex::FieldText(o->reference, sizeof o->reference);
        return true;
    case OBJINFO_REF: {
        // The same choice as in GetRefText, but without the model in brackets.
        const std::string s = orvex::FieldText(o->shownRef, sizeof o->shownRef);
        *out = s.empty() ? orvex::FieldText(o->baseRef, sizeof o->baseRef) : s;
        return true;
    }
    case OBJINFO_USERREF:
        *out = orvex::FieldText(o->userRef, sizeof o->userRef);
        return true;
    case OBJINFO_HANDING:
        *out = (o->eltFlags & kObjEltLeft)    ? Resource(268)
               : (o->eltFlags & kObjEltRight) ? Resource(269)
                                              : "";
        return true;
    case OBJINFO_HANDINGTYPE:
        *out = (o->eltFlags & kObjEltLeft) ? "1" : (o->eltFlags & kObjEltRight) ? "2" : "0";
        return true;
    default:
        return false;
    }
}

// The object's sizes, whether they vary, its sizes for the order, its place and turns, and
// the unit they are shown in.
bool PlacementFieldText(FIELDREAD& r, int id, std::string* out) {
    // Sizes are given in the object's display unit and places in the scene's unit, so the two can
    // differ for one object.
    const OBJECT* o = r.o;
    switch (id) {
    case OBJINFO_DIMX: {
        int32_t w = o->size.x;
        // A linear dimension measuring along one axis shows its projection.
        if (o->kind == OBJTYPE_LINEARDIMENSION && (o->putFlags & 0x3000)) {
            // The same rule as in GetShownWidth: angleY when the dimension has a height, otherwise
            // angle, with the sine winning over the cosine. The field therefore agrees with the
            // width drawn.
            const double a = o->size.z != 0 ? o->angleY : o->angle;
            w = orvex::RoundToInt32(
                w * ((o->putFlags & 0x2000) ? std::fabs(std::sin(a)) : std::fabs(std::cos(a))));
        }
        *out = r.Dim(w);
        return true;
    }
    case OBJINFO_DIMY:
        *out = r.Dim(o->size.y);
        return true;
    case OBJINFO_DIMZ:
        *out = r.Dim(o->size.z);
        return true;
    // The id's distance from the first one is used as the axis, so the three ids must stay in x,
    // y, z order. A wall counts as variable on all axes whatever its block flags.
    case OBJINFO_ISDIMXVAR:
    case OBJINFO_ISDIMYVAR:
    case OBJINFO_ISDIMZVAR:
        *out = Flag((o->blockFlags & kVariableAxis[id - OBJINFO_ISDIMXVAR]) ||
                    o->kind == OBJTYPE_WALL);
        return true;
    case OBJINFO_ORDERDIMX:
    case OBJINFO_ORDERDIMY:
    case OBJINFO_ORDERDIMZ: {
        // The order sizes can differ from the drawn ones, so they are worked out by GetDimForOrder
        // rather than taken from size.
        POINT3D order{};
        o->GetDimForOrder(&order, 0, 0, 0);
        *out = r.Dim(id == OBJINFO_ORDERDIMX   ? order.x
                     : id == OBJINFO_ORDERDIMY ? order.y
                                               : order.z);
        return true;
    }
    case OBJINFO_POSX:
    case OBJINFO_POSY:
    case OBJINFO_POSZ:
    case OBJINFO_ANGLEXY: {
        POINT3D at{};
        double a = 0;
        OBJECT copy = *o; // the drawing point is worked out on a copy: reading changes nothing
        // One call gives both the place and the angle, which is why the turn in plan is read here
        // while the other two angles come straight from the object.
        copy.GetPutPos(0, &at, &a);
        *out = id == OBJINFO_ANGLEXY ? Number(a * 180.0 / kPi, -2)
                                     : r.ScenePos(id == OBJINFO_POSX   ? at.x
                                                  : id == OBJINFO_POSY ? at.y
                                                                       : at.z);
        return true;
    }
    case OBJINFO_ANGLEYZ:
        *out = Number(o->angleX * 180.0 / kPi, -2);
        return true;
    case OBJINFO_ANGLEZX:
        *out = Number(o->angleY * 180.0 / kPi, -2);
        return true;
    case OBJINFO_UNITTEXT:
        *out = r.shown ? orvex::FieldText(r.shown->label, sizeof r.shown->label) : "";
        return true;
    case OBJINFO_UNITVALUE:
        *out = r.shown ? Number(r.shown->mmPerStep, 8) : "";
        return true;
    default:
        return false;
    }
}

// The object's id, kind, number, quantity and measured value, and its layer.
bool CountFieldText(FIELDREAD& r, int id, std::string* out) {
    // Plain counters are written as stored. The measured values need the scene's unit and are
    // empty when it is unknown.
    const OBJECT* o = r.o;
    switch (id) {
    case OBJINFO_ID:
        *out = Int(o->id);
        return true;
    case OBJINFO_TYPE:
        *out = Int(o->kind);
        return true;
    // -1 tells an object that is not a component from a component of type 0.
    case OBJINFO_COMPONENTTYPE:
        *out = (o->state & kObjComponent) ? Int(o->compType) : "-1";
        return true;
    case OBJINFO_NUMBER:
        *out = (o->state & kObjNumbered) ? Int(o->number) : "";
        return true;
    // Quantities are kept in hundredths, so 250 stands for 2.5.
    case OBJINFO_QUANTITY:
        *out = Number(o->quantity / 100.0, 2);
        return true;
    case OBJINFO_LENGTH:
    case OBJINFO_AREA:
    case OBJINFO_VALUE: {
        // A linear object answers length and value, and a plan object area and value. For the rest
        // only the raw value is given, and length and area are empty.
        const bool linear = o->kind == OBJTYPE_LINEAR;
        const bool plan = o->kind == OBJTYPE_PLAN || o->kind == OBJTYPE_PLANARTICLE;
        // Exactly three decimals, trailing zeros kept ("2.400", "0.000").
        if (linear && id != OBJINFO_AREA)
            *out = r.scene ? Number(o->value * o->mmPerUnit / r.scene->factors[1], -3) : "";
        else if (plan && id != OBJINFO_LENGTH)
            *out = r.scene
                       ? Number(o->mmPerUnit * o->value * o->mmPerUnit / r.scene->factors[2], -3)
                       : "";
        else
            *out = id == OBJINFO_VALUE ? Number(o->value, -3) : "";
        return true;
    }
    case OBJINFO_LAYER:
        *out = Int(o->layer);
        return true;
    default:
        return false;
    }
}

// The cut angles and lengths at the object's ends, from its block choices that cut: the last
// choice that cuts an end gives it.
bool CutFieldText(FIELDREAD& r, int id, std::string* out) {
    if (id != OBJINFO_LEFTCUTANGLE && id != OBJINFO_RIGHTCUTANGLE && id != OBJINFO_LEFTCUTLENGTH &&
        id != OBJINFO_RIGHTCUTLENGTH)
        return false;
    *out = "";
    if (!r.c) return true;
    const OBJECT* o = r.o;
    const bool left = id == OBJINFO_LEFTCUTANGLE || id == OBJINFO_LEFTCUTLENGTH;
    const bool angleField = id == OBJINFO_LEFTCUTANGLE || id == OBJINFO_RIGHTCUTANGLE;
    for (int i = 0; i < kObjectChoiceCount; ++i) {
        BLOCKCHOICE b;
        if (!ReadBlockChoice(r.c, o->blockChoices[i], &b, r.file)) continue;
        // The kind is read as a signed byte, so that a stored 255 compares equal to -1 and the
        // choice is passed over.
        const int cutKind = int8_t(b.CutKind());
        const int side = b.CutEnd();
        if (cutKind == -1) continue;
        if (side == 0 && left) continue;
        if (side == 1 && !left) continue;
        const int end = side != 0 ? 1 : 0;
        // Angles come from cuts of kind 2 and lengths from kinds 3 and 11. A choice of another
        // kind leaves the text found so far.
        if (angleField && cutKind == 2) {
            *out = Number(HalfTurnDegrees(o->cutAngle[end]), -2);
        } else if (!angleField && (cutKind == 3 || cutKind == 11)) {
            *out = r.Dim(o->GetFrontCutLength(end));
        }
    }
    return true;
}

// The prices, shown only when the object shows them, and the discount's kind.
bool PriceFieldText(FIELDREAD& r, int id, std::string* out) {
    // Amounts of money are empty, not zero, when the object shows no prices. The two fields on the
    // kind of discount are answered regardless.
    const OBJECT* o = r.o;
    const bool priced = r.priced;
    switch (id) {
    case OBJINFO_PRICE:
        *out = priced ? Number(o->price, kPriceText) : "";
        return true;
    // The quantity is in hundredths, so 250 pieces-hundredths at a price of 40 give 100.00.
    case OBJINFO_PRICEPERQUANTITY:
        *out = priced ? Number(o->quantity * o->price / 100.0, kPriceText) : "";
        return true;
    case OBJINFO_BASEPRICE:
        *out = priced ? Number(o->basePrice, kPriceText) : "";
        return true;
    case OBJINFO_GROSSSELLINGPRICE:
        *out = priced ? Number(o->grossPrice, kPriceText) : "";
        return true;
    // The amount is also held in hundredths: 1250 is shown as 12.50.
    case OBJINFO_ECOPARTPRICE:
        *out = priced ? Number(o->amount / 100.0, kPriceText) : "";
        return true;
    case OBJINFO_DISCOUNTVALUE:
        *out = priced ? Number(o->adjust[2], kPriceText) : "";
        return true;
    // The text is 1 for an amount, 2 for points and 0 for a percentage.
    case OBJINFO_DISCOUNTTYPE:
        *out = (o->adjustFlags[2] & kAdjustAmount)     ? "1"
               : (o->adjustFlags[2] & kAdjustInPoints) ? "2"
                                                       : "0";
        return true;
    case OBJINFO_DISCOUNTABSOLUTE:
        *out = Flag(o->adjustFlags[2] & kAdjustReplaces);
        return true;
    default:
        return false;
    }
}

// Whether an article by model, or with finish types, has each choice made.
bool HasEveryChoice(const OBJECT* o) {
    // Blocks with either of these flags need a model before their finishes are looked at.
    if ((o->blockFlags & 0x0202) && o->model < 0) return false;
    LSSHORT types;
    types.Create(8, sizeof(int16_t));
    o->GetModelOptions(&types);
    bool made = true;
    // Only as many lines are checked as the object can hold choices for.
    for (int i = 0; i < types.count && i < kObjectChoiceCount; ++i)
        if (o->modelChoices[i] < 0) made = false;
    // The same list is used for the block's lines, so the model's must be cleared out or they
    // would be tested against the wrong choices.
    types.Clear();
    o->GetBlockOptions(&types);
    for (int i = 0; i < types.count && i < kObjectChoiceCount; ++i)
        if (o->blockChoices[i] < 0) made = false;
    types.Destroy();
    return made;
}

// The object's states: on or under, valid, placed, selected, active, open, drawn, ordered;
// its topic, generic and heading.
bool StateFieldText(FIELDREAD& r, int id, std::string* out) {
    // Each state is answered with "1" or "0" so that it reads the same for every object, and the
    // ranks are written as stored.
    const OBJECT* o = r.o;
    switch (id) {
    case OBJINFO_ON_OR_UNDER:
        *out = Flag(o->altitudeType == ALTITUDETYPE_UNDER);
        return true;
    case OBJINFO_ON_OR_UNDER_TEXT:
        *out = Resource(o->altitudeType == ALTITUDETYPE_UNDER ? 297 : 296);
        return true;
    case OBJINFO_ISVALID: {
        // Validity takes three things: the object is placed, it isn't absent, and a block with one
        // of the flags in 0x0242 has each of its choices made.
        const bool placed =
            !(o->state & (kObjDeleted | kObjRemovedByChoice | kObjAbsentThroughParent));
        if (!placed || (o->flags2 & (kObj2Absent | kObj2AbsentUnder)))
            *out = "0";
        else if ((o->blockFlags & 0x0242) && !HasEveryChoice(o))
            *out = "0";
        else
            *out = "1";
        return true;
    }
    // Looks at the state bits alone, so an object marked absent in flags2 can be placed without
    // being valid.
    case OBJINFO_ISPLACED:
        *out = Flag(!(o->state & (kObjDeleted | kObjRemovedByChoice | kObjAbsentThroughParent)));
        return true;
    // The bit may still be set on a deleted object, so deletion is tested along with it. The
    // active and open fields do the same.
    case OBJINFO_ISSELECTED:
        *out = Flag((o->state & kObjSelected) && !(o->state & kObjDeleted));
        return true;
    case OBJINFO_ISACTIVE:
        *out = Flag((o->state & kObjActive) && !(o->state & kObjDeleted));
        return true;
    case OBJINFO_ISOPEN:
        *out = Flag((o->state & kObjOpen) && !(o->state & kObjDeleted));
        return true;
    case OBJINFO_TOPIC:
        *out = Int(o->topic);
        return true;
    case OBJINFO_ISGRAPHIC:
        *out = Flag(o->IsDrawnIn3D());
        return true;
    case OBJINFO_GENERICRANK:
        *out = Int(o->generic);
        return true;
    case OBJINFO_HEADINGRANK:
        *out = Int(o->heading);
        return true;
    // The block must be priced and the object must not carry flag 0x0004, whether or not its
    // prices are shown.
    case OBJINFO_TOBEORDERED:
        *out = Flag((o->blockFlags & kObjBlockPriced) && !(o->flags2 & 0x0004));
        return true;
    default:
        return false;
    }
}

// The element's own sizes in the catalogue, and the object's coefficients.
bool CatalogueValueFieldText(FIELDREAD& r, int id, std::string* out) {
    // These sizes are the element's in the catalogue and can differ from the object's own, which
    // the DIMX to DIMZ fields give.
    const OBJECT* o = r.o;
    switch (id) {
    case OBJINFO_CATALOG_DIMX:
    case OBJINFO_CATALOG_DIMY:
    case OBJINFO_CATALOG_DIMZ: {
        ELEMENT e;
        if (!OBJECT_ReadElement(r.c, o, &e, r.file)) {
            *out = "";
        } else {
            // The sizes are stored signed but mean unsigned values, hence the cast before the
            // conversion. The index relies on the three ids being consecutive.
            const int16_t sizes[3] = {e.width, e.depth, e.height};
            *out = r.Dim(uint16_t(sizes[id - OBJINFO_CATALOG_DIMX]));
        }
        return true;
    }
    // Coefficients are not prices: they are given even when the object shows no prices.
    case OBJINFO_POINTVALUE:
        *out = Number(o->pointValue, kCoefficientText);
        return true;
    case OBJINFO_BOTTOMSALESCOEFF:
        *out = Number(o->bottomCoef, kCoefficientText);
        return true;
    case OBJINFO_DEFAULTSALESCOEFF:
        *out = Number(o->defaultCoef, kCoefficientText);
        return true;
    case OBJINFO_PURCHASECOEFF:
        *out = Number(o->purchaseCoef, kCoefficientText);
        return true;
    default:
        return false;
    }
}

// A finish slot of the object's own colours: "fill colour,fill code;outline colour,outline
// code"; empty when the object has no colours of its own or the slot is unset.
bool OwnColourFieldText(FIELDREAD& r, int id, std::string* out) {
    // One id for each slot, counted from the first texture id.
    if (id < OBJINFO_TEXTURE || id >= OBJINFO_TEXTURE + kObjectSlotCount) return false;
    const OBJECT* o = r.o;
    const int i = id - OBJINFO_TEXTURE;
    // An object without colours of its own may still hold old values in its slots, so its state is
    // tested before the brush.
    if (!(o->state & kObjOwnColours) || o->brushes[i].style == kUnsetStyle) {
        *out = "";
        return true;
    }
    char brushColour[16], brushCode[16] = "", penColour[16], penCode[16] = "";
    COLOR_ToRGBText(o->brushes[i].color, brushColour);
    o->brushes[i].ToCode(brushCode);
    COLOR_ToRGBText(o->pens[i].color, penColour);
    o->pens[i].ToCode(penCode);
    *out = std::string(brushColour) + "," + brushCode + ";" + penColour + "," + penCode;
    return true;
}

// The text of one field; empty when the object has none. The steps in turn, each answering
// its own ids; the other fields come from the scene or the automation layer.
std::string FieldText(const OBJECT* o, int id) {
    // The reader is built once and handed from step to step. The first step that returns true ends
    // the search, even if its text is empty, so an id must belong to one step only.
    FIELDREAD r(o);
    std::string out;
    for (auto* step : {CatalogueFieldText, BlockAndModelFieldText, FinishRunFieldText,
                       IdentityFieldText, PlacementFieldText, CountFieldText, CutFieldText,
                       PriceFieldText, StateFieldText, CatalogueValueFieldText, OwnColourFieldText})
        if (step(r, id, &out)) return out;
    return "";
}

} // namespace

// Returns the buffer in every case so that the call can be used inside an expression. An unknown
// id gives an empty text.
char* OBJECT::GetField(int id, char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    if (id < 0 || id > kObjectFieldLastId) return buffer;
    const std::string text = FieldText(this, id);
    // The text is cut at the common field size even if the caller's buffer is larger.
    CopyText(buffer, size < kObjectFieldTextSize ? size : kObjectFieldTextSize, text.c_str());
    return buffer;
}

// For callers whose buffer has at least kObjectFieldTextSize bytes, since no size is passed to
// check.
char* OBJECT::GetField(int id, char* buffer) const {
    return GetField(id, buffer, kObjectFieldTextSize);
}

// Returns 1 when the value was stored and 0 when the field can't be written or the text was
// refused. A refused text leaves the object unchanged.
int OBJECT::SetField(unsigned id, const char* text) {
    if (!text) return 0;
    double number = 0;
    switch (id) {
    case OBJINFO_USERREF:
        // The whole field is replaced, including the bytes that CopyBlockCallAttributes fills with
        // codes and numbers.
        std::memset(userRef, 0, sizeof userRef);
        CopyText(userRef, sizeof userRef, text);
        return 1;
    case OBJINFO_DIMX:
    case OBJINFO_DIMY:
    case OBJINFO_DIMZ: {
        int32_t v = 0;
        // The text is read in the object's display unit, the one GetField writes, and no block
        // limits are applied here.
        if (!DimValueFromText(&v, text)) return 0;
        (id == OBJINFO_DIMX ? size.x : id == OBJINFO_DIMY ? size.y : size.z) = v;
        // The wall's second copy of its height must follow, as in SetDimFromDialogBox.
        if (id == OBJINFO_DIMZ && kind == OBJTYPE_WALL) wallHeight = v;
        drawPoint[0] = drawPoint[1] = 0;
        drawAngle = 0;
        return 1;
    }
    case OBJINFO_POSX:
    case OBJINFO_POSY:
    case OBJINFO_POSZ: {
        const MEASUREUNIT* u = MEASUREUNIT_UseFromRank(displayUnit);
        int32_t v = 0;
        // Places are read in the scene's unit. A blank text is refused, because the parser would
        // take it as 0 and move the object to the origin.
        if (!u || !HasValue(text) || !u->ValueFromText(text, &v, 0, 0, HWND(0))) return 0;
        (id == OBJINFO_POSX ? pos.x : id == OBJINFO_POSY ? pos.y : pos.z) = v;
        return 1;
    }
    case OBJINFO_ANGLEXY:
    case OBJINFO_ANGLEYZ:
    case OBJINFO_ANGLEZX:
        // Angles are given in degrees and stored in radians: 90 is stored as about 1.5708.
        if (!ST3(text, &number)) return 0;
        (id == OBJINFO_ANGLEXY   ? angle
         : id == OBJINFO_ANGLEYZ ? angleX
                                 : angleY) = number * kPi / 180.0;
        return 1;
    case OBJINFO_QUANTITY:
        if (!ST3(text, &number)) return 0;
        {
            // Converted to hundredths, with a half added before the fraction is dropped: 2.5
            // becomes 250.5 and is stored as 250.
            const double q = number * 100.0 + 0.5;
            // The range is tested before the conversion, since turning a number too large for 32
            // bits into an integer is undefined in C++.
            if (q > double(INT32_MAX) || q < double(INT32_MIN)) return 0;
            quantity = int32_t(q);
        }
        return 1;
    case OBJINFO_PRICE:
    case OBJINFO_BASEPRICE:
    case OBJINFO_GROSSSELLINGPRICE:
        // A price can be set even on an object that shows none, though GetField will then return
        // an empty text for it.
        if (!ST3(text, &number)) return 0;
        (id == OBJINFO_PRICE ? price : id == OBJINFO_BASEPRICE ? basePrice : grossPrice) = number;
        return 1;
    default:
        break;
    }
    if (id >= unsigned(OBJINFO_TEXTURE) && id < unsigned(OBJINFO_TEXTURE + kObjectSlotCount)) {
        const int i = int(id) - OBJINFO_TEXTURE;
        // Only a slot that already has colours of its own can be changed. This is the same
        // condition under which GetField returns a text for it.
        if (!(state & kObjOwnColours) || brushes[i].style == kUnsetStyle) return 0;
        const std::string all(text);
        const size_t semi = all.find(';');
        if (semi == std::string::npos) {
            // A colour alone (nine digits) recolours the slot's fill and keeps its fill code
            // and outline: the room colours are given this way.
            COLORREF colour = 0;
            if (all.size() != 9 || !COLOR_FromRGBText(&colour, all.c_str())) return 0;
            brushes[i].color = colour;
            return 1;
        }
        std::string brushColour, brushCode, penColour, penCode;
        COLORREF bc = 0, pc = 0;
        // Both halves must have a comma and a readable colour, otherwise the whole text is
        // refused.
        if (!SplitPair(all.substr(0, semi), &brushColour, &brushCode) ||
            !SplitPair(all.substr(semi + 1), &penColour, &penCode) ||
            !COLOR_FromRGBText(&bc, brushColour.c_str()) ||
            !COLOR_FromRGBText(&pc, penColour.c_str()))
            return 0;
        // Both halves are read before anything is stored.
        SBRUSH brush = brushes[i];
        // Working on copies of the present brush and pen keeps whatever the text doesn't mention.
        SPEN pen = pens[i];
        brush.color = bc;
        brush.FromCode(brushCode.c_str());
        pen.color = pc;
        pen.FromCode(penCode.c_str());
        brushes[i] = brush;
        pens[i] = pen;
        return 1;
    }
    // Fields that are worked out or belong to the catalogue end here and can't be written.
    return 0;
}
