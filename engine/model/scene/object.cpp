// The object record: clearing, kind settings and the initialisations from catalogue items,
// references and selection records.
#include "engine/model/scene/object.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The block kinds whose priced linear pieces may become list items.
bool IsLinearBlockKind(int kind) {
    // In the header's numbering these are plan articles (5) and linear objects (6).
    return kind == 5 || kind == 6;
}
constexpr int kPriceUnitPerPiece = 29;

// Goes through memcpy because the callers pass odd offsets such as 107, where a direct int16_t
// read would be unaligned. The caller must keep offset and offset + 1 inside the block record.
int16_t GetInt16(const BLOCK* b, int offset) {
    int16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(b) + offset, sizeof v);
    return v;
}

// The test reads the object's own blockFlags3, not the block's flags, so a caller that renews
// blockFlags3 must do it before this call.
void CopyBlockValues(OBJECT* o, const BLOCK* b) {
    for (int i = 0; i < 5; ++i)
        o->blockValues[i] = (o->blockFlags3 & kObjBlock3NoValues) ? -1 : int32_t(b->clearances[i]);
}

} // namespace

// The field is emptied first, so a short name leaves zeros up to byte 16 and a null name gives an
// empty field. For the same reason name must not point into field.
void OBJECT_StoreCatalogName(char* field, const char* name) {
    std::memset(field, 0, kObjectCatalogNameSize);
    if (!name) return;
    const char* start = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') start = p + 1;
    const char* end = start + std::strlen(start);
    // The dot is searched from the file title on, so a dot in a folder name cuts nothing. Only the
    // last one counts: "C:\x.y\demo.v2.cat" is stored as "demo.v2".
    if (const char* dot = std::strrchr(start, '.')) end = dot;
    size_t n = size_t(end - start);
    if (n > size_t(kObjectCatalogNameSize)) n = kObjectCatalogNameSize;
    std::memcpy(field, start, n);
}

// The file is set to 0 before any test, so an early failure never leaves an old handle with the
// caller. An empty catalogue name gives null without asking the spool.
CATALOG* OBJECT_UseCatalog(const OBJECT* o, HFILE* file, int warn) {
    char name[kObjectCatalogNameSize + 1];
    if (file) *file = 0;
    if (!o || !OBJECT_ReadCatalogName(o->catalog, name)) return nullptr;
    int handle = 0;
    CATALOG* c = warn ? LCIUC1(name, &handle) : LCUCS1(name, &handle);
    if (file) *file = HFILE(handle);
    return c;
}

int OBJECT_ReadCatalogName(const char* field, char* out) {
    if (!out) return 0;
    int n = 0;
    if (field)
        while (n < kObjectCatalogNameSize && field[n])
            ++n;
    if (n) std::memcpy(out, field, size_t(n));
    out[n] = 0;
    return n;
}

int OBJECT::GetCatalogName(char* out) const {
    return OBJECT_ReadCatalogName(catalog, out);
}

int OBJECT::IsInCatalog(const char* other) const {
    char own[kObjectCatalogNameSize + 1];
    OBJECT_ReadCatalogName(catalog, own);
    // "DEMO" and "demo.cat" are one catalogue.
    return other && (CATALOG_EqualNoCase(own, other) || orvex::SameCatalogName(own, other)) ? 1
                                                                                            : 0;
}

void OBJECT::Init() {
    // Every byte is cleared, so fields not set below start at zero and nothing left in memory
    // reaches the scene file.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    VPOINT3D v;
    v.Init();
    vSize = v;
    vPos = v;
    // Zero is a usable rank or order, so "none" has to be written as -1 in this field and the
    // similar ones below.
    drawing2D = drawing3D = family = -1;
    baseTexture = -1;
    setDistanceStart = setDistanceEnd = -1;
    topic = 255;
    host = parent = -1;
    neighbour[0] = neighbour[1] = -1;
    generic = heading = line = model = -1;
    // Filling with 0xFF bytes makes each int16_t choice -1, which means no choice.
    std::memset(modelChoices, 0xFF, sizeof modelChoices);
    std::memset(blockChoices, 0xFF, sizeof blockChoices);
    std::memset(layerFlags, 15, sizeof layerFlags);
    // Counted in hundredths: 100 is a quantity of 1.00.
    quantity = 100;
    userRef[2] = char(255);
}

// State bits are only added here, and a kind without a case keeps its layer and priority. A record
// that changes kind therefore carries its earlier bits along unless Init comes first.
OBJECT* OBJECT::SetKind(unsigned k) {
    kind = uint8_t(k);
    state |= kObjOwnColours;
    // Layer and drawing priority of the system kinds; -1 keeps what the record holds.
    struct KindSetting {
        int layer;
        int priority;
    };
    KindSetting s{-1, -1};
    switch (k) {
    case OBJTYPE_WALL:
        s = {0, -1};
        state |= kObjJoinable;
        break;
    case OBJTYPE_PLANNINGAREA:
        s = {1, 30010};
        state |= kObjJoinable;
        break;
    case OBJTYPE_TEXT:
        s = {2, 30030};
        break;
    case OBJTYPE_LINEARDIMENSION:
        s = {4, 30040};
        break;
    case OBJTYPE_ANGULARDIMENSION:
        s = {4, 30041};
        break;
    case OBJTYPE_RADIUSDIMENSION:
        s = {4, 30042};
        break;
    case OBJTYPE_ARROW:
        s = {3, 30050};
        putFlags = 4;
        break;
    case OBJTYPE_ELEVATIONSYMBOL:
        s = {6, 10};
        break;
    case OBJTYPE_GROUP:
        s = {10, 30060};
        break;
    case OBJTYPE_DXF3D:
    case OBJTYPE_DXF2D:
        s = {8, -1};
        break;
    case OBJTYPE_WMF:
    case OBJTYPE_BMP:
        s = {7, -1};
        break;
    case OBJTYPE_OPEN:
        s = {9, -1};
        blockFlags |= kObjBlockPriced | kObjBlockQuantityByUser;
        break;
    default:
        break;
    }
    // The test is >= 0 because layer 0 is a real setting: a wall, {0, -1}, moves to layer 0 and
    // keeps the priority it had.
    if (s.layer >= 0) layer = uint8_t(s.layer);
    if (s.priority >= 0) priority = int16_t(s.priority);
    return this;
}

void OBJECT::InitAsKind(int k, int unitRank) {
    // Init must come first, since it would wipe the kind and unit set by the next calls.
    Init();
    SetKind(unsigned(k));
    SetMeasureUnit(unitRank);
    displayUnit = uint8_t(unitRank);
}

// The record is cleared before the catalogue is consulted, so on failure it holds only defaults,
// the name, the category, the asked element and the display unit. catalogName must not point into
// this record.
int OBJECT::InitFromCatalog(const char* catalogName, int cat, int blockIndex, int elementIndex,
                            int sceneUnit, int listItemMode) {
    Init();
    // SetCatalogItem finds the catalogue through this field, so the name has to be stored before
    // that call.
    OBJECT_StoreCatalogName(catalog, catalogName);
    category = int16_t(cat);
    state |= kObjCatalogued;
    askedElement = int16_t(elementIndex);
    const int ok = SetCatalogItem(cat, blockIndex, elementIndex, listItemMode, 0);
    displayUnit = uint8_t(sceneUnit);
    // The block's attributes have just overwritten kind and layer. Running the wall settings again
    // puts the wall on layer 0 and makes it joinable, while the block's priority stays.
    if (ok && kind == OBJTYPE_WALL) SetKind(OBJTYPE_WALL);
    return ok;
}

// Works in two phases: the element, the block and both ranks are looked up first, then the record
// is written. With keepSize set, the size, altitude and wall height already in the record survive
// the change of article.
int OBJECT::SetCatalogItem(int cat, int blockIndex, int elementIndex, int listItemMode,
                           int keepSize) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c) return 0;
    ELEMENT e;
    // The index returned, not the one asked for, serves for the element rank and the price
    // variants below.
    const int index = c->GetBlockElement(&e, cat, blockIndex, elementIndex);
    if (index < 0) return 0;
    const int blockRank = CATALOG_BlockRank(c, cat, blockIndex);
    BLOCK b;
    if (blockRank < 0 || !c->GetItemWithTranslation(&b, kCatListBlocks, -1, blockRank, file))
        return 0;
    // The block is brought to the catalogue's version before any of its fields is used.
    b.AdaptToVersion(c->version);
    const int elementRank = c->GetElementRank(cat, blockIndex, index, file);
    if (elementRank < 0) return 0;

    // Nothing is changed before this point: a missing item leaves the record as it was.
    SetMeasureUnit(c->unitRank);
    category = int16_t(cat);
    block = blockRank;
    element = elementRank;
    CopyBlockAttributes(&b);
    CopyElementAttributes(&e);
    // When the element brings no block choice of its own, the choice for the block's first finish
    // type is looked up from the reference. This needs the reference that CopyElementAttributes
    // has just stored.
    if (!(e.flags & kObjEltBlockChoice) && (b.flags2 & 0x2000) && b.finishTypes[0] != -1) {
        char code[11];
        b.GetCode(code);
        blockChoices[0] = int16_t(c->FindBlockChoiceInReference(b.finishTypes[0], code, reference));
    }
    if (!keepSize) {
        altitudeType = b.installation;
        pos.z = b.altitude;
        size.x = uint16_t(e.width);
        size.y = uint16_t(e.depth);
        size.z = uint16_t(e.height);
        if (kind == OBJTYPE_WALL) wallHeight = size.z;
    }
    // CopyBlockAttributes has just reset both variants to the block's base, so repeated calls do
    // not add up. A base of 40 and element index 2 give 42.
    modelPriceVariant = int16_t(modelPriceVariant + index);
    optionPriceVariant = int16_t(optionPriceVariant + index);
    // The flags, drawings and price unit tested here are those just copied from the block. Mode 0
    // keeps the piece drawn but unpriced; any other mode makes it a priced item without drawings.
    if (IsLinearBlockKind(b.kind) && priceUnitKind == kPriceUnitPerPiece &&
        (drawing2D != -1 || drawing3D != -1) && (blockFlags & kObjBlockPriced))
        SetAsListItem(listItemMode);
    return 1;
}

void OBJECT::CopyBlockAttributes(const BLOCK* b) {
    if (!b) return;
    kind = b->kind;
    subKind = b->subKind;
    topic = b->trade;
    // Layers stop at 31: a block that gives 40 lands on 31.
    layer = b->layer <= 31 ? b->layer : 31;
    drawing2D = b->drawing2D;
    drawing3D = b->drawing3D;
    family = b->family;
    modelPriceVariant = b->modelPriceBase;
    optionPriceVariant = b->optionPriceBase;
    blockFlags = b->flags;
    blockFlags2 = b->flags2;
    blockFlags3 = b->flags0;
    blockFlags4 = b->flags3;
    priority = b->drawingAltitude;
    colourGroup = b->assortment;
    textureKind = b->textureKind;
    baseTexture = b->texture1;
    priceUnitKind = b->pricing;
    packSize = b->priceCount;
    searchBits = b->nolin;
    // These four values are read by byte offset from the block record, so a change in the layout
    // of BLOCK must be carried over here.
    frontOverhang = GetInt16(b, 107);
    sideOverhang = GetInt16(b, 109);
    profileLength = GetInt16(b, 103);
    profileLength2 = GetInt16(b, 105);
    amount = b->GetEcoPartPrice();
    // The numbered bit is mirrored into the state word both ways, so an article that replaces a
    // numbered one does not stay numbered.
    if (b->flags & kObjBlockNumbered)
        state |= kObjNumbered;
    else
        state &= ~kObjNumbered;
    CopyBlockValues(this, b);
}

// Renews only what may follow a changed catalogue. Kind, layer, size, price unit and blockFlags3
// stay as the record has them, unlike in CopyBlockAttributes.
void OBJECT::RefreshBlockAttributes(const BLOCK* b) {
    if (!b) return;
    drawing2D = b->drawing2D;
    drawing3D = b->drawing3D;
    uint16_t flags = b->flags;
    if (state & kObjComponent) {
        // A constituent keeps what its block call decided: the priced and numbered bits only
        // when it had them, and only the drawings the call told it to retain.
        flags = uint16_t(flags & ~(blockFlags & kObjBlockPriced ? 0 : kObjBlockPriced));
        flags = uint16_t(flags & ~(blockFlags & kObjBlockNumbered ? 0 : kObjBlockNumbered));
        if (!(compDrawFlags & 0x04)) drawing2D = -1;
        if (!(compDrawFlags & 0x08)) drawing3D = -1;
    }
    constexpr uint16_t kOwn = kObjBlockPriced | kObjBlockQuantityByUser;
    // The priced and quantity-by-user bits come from the record, so what SetAsListItem decided
    // survives a refresh. Block flags 0x0101 with record flags 0x0800 give 0x0801.
    blockFlags = uint16_t((flags & ~kOwn) | (blockFlags & kOwn));
    // Only bit 0x0002 follows the block; the other bits keep the record's values.
    blockFlags2 = uint16_t((blockFlags2 & ~0x0002) | (b->flags2 & 0x0002));
    family = b->family;
    modelPriceVariant = b->modelPriceBase;
    optionPriceVariant = b->optionPriceBase;
    priority = b->drawingAltitude;
    colourGroup = b->assortment;
    textureKind = b->textureKind;
    baseTexture = b->texture1;
    CopyBlockValues(this, b);
}

void OBJECT::CopyElementAttributes(const ELEMENT* e) {
    if (!e) return;
    std::memcpy(reference, e->reference, sizeof reference);
    std::memset(baseRef, 0, sizeof baseRef);
    size_t n = 0;
    // The base reference ends before the first underscore: "AB60_L" gives "AB60". Without an
    // underscore it is the whole reference.
    while (n < sizeof e->reference && e->reference[n] && e->reference[n] != '_')
        ++n;
    // Keeps the last byte of baseRef zero, so it always ends with a NUL, even when a reference
    // without underscore fills its field.
    if (n >= sizeof baseRef) n = sizeof baseRef - 1;
    std::memcpy(baseRef, e->reference, n);
    eltFlags = e->flags;
    if (e->flags & kObjEltBlockChoice) blockChoices[0] = e->choice;
}

// When the search finds nothing the record is untouched; when the article then cannot be loaded it
// has already been cleared. On success the search's own result is returned, not just 1.
int OBJECT::InitFromReference(const char* catalogName, const char* ref, int handing,
                              int sceneUnit) {
    int16_t cat = -1, blk = -1, elt = -1, mdl = -1, typeIndex = -1, modelChoice = -1,
            blockChoice = -1;
    const int found = D2016(catalogName, ref, handing, &cat, &blk, &elt, &mdl, &typeIndex,
                            &modelChoice, &blockChoice, 0);
    if (!found) return 0;
    // A reference whose element cannot be read gives no usable record: report it as not found.
    if (!InitFromCatalog(catalogName, cat, blk, elt, sceneUnit, 0)) return 0;
    // The model and choices are set after InitFromCatalog, whose Init would reset them to -1.
    model = mdl;
    // The type index comes from the search and may be -1, so it is checked against the 16 slots
    // before use.
    if (typeIndex >= 0 && typeIndex < kObjectChoiceCount) modelChoices[typeIndex] = modelChoice;
    blockChoices[0] = blockChoice;
    return found;
}

// A width, depth or height of -1 keeps the catalogue's size. The position is always taken from the
// arguments.
int OBJECT::InitFromReferenceAt(const char* catalogName, const char* ref, int handing, int width,
                                int depth, int height, int x, int y, int altitude, int altType,
                                double angleDegrees, int open, int sceneUnit) {
    // Handing 1 becomes the left element flag, 2 the right one, and other values ask for no
    // particular hand.
    const int flags = handing == 1 ? kObjEltLeft : handing == 2 ? kObjEltRight : 0;
    if (!InitFromReference(catalogName, ref, flags, sceneUnit)) return 0;
    if (width != -1) size.x = width;
    if (depth != -1) size.y = depth;
    if (height != -1) size.z = height;
    // SetCatalogItem took the wall height from the catalogue, so it has to follow a height given
    // here.
    if (kind == OBJTYPE_WALL) wallHeight = size.z;
    pos.x = x;
    pos.y = y;
    // With altType -1 the altitude argument is ignored too, and the block's own installation and
    // altitude stay.
    if (altType != -1) {
        pos.z = altitude;
        altitudeType = uint8_t(altType);
    }
    // Stored in radians: 90 degrees become about 1.5708.
    angle = angleDegrees * M_PI / 180.0;
    if (open) state |= kObjOpen;
    return 1;
}

// The selection must have a whole COMPONENT readable. What is needed from like is read before
// InitFromCatalog clears this record.
int OBJECT::InitFromSelectionLike(const char* catalogName, const uint8_t* selection,
                                  const OBJECT* like, int sceneUnit) {
    if (!selection || !like) return 0;
    // The selection record is a component record: the catalogue picks the element by its flags.
    COMPONENT record;
    // Works on a local copy: the bytes may be unaligned, and the catalogue writes the element it
    // picks into the record, which must not change the caller's selection.
    std::memcpy(&record, selection, sizeof record);
    char field[kObjectCatalogNameSize];
    // Passing the name through a field reduces a full path to the bare title under which this
    // record's catalogue is looked up everywhere else.
    OBJECT_StoreCatalogName(field, catalogName);
    char name[kObjectCatalogNameSize + 1];
    int handle = 0;
    const CATALOG* c = OBJECT_ReadCatalogName(field, name) ? LCIUC1(name, &handle) : nullptr;
    if (!c) return 0;
    POINT3D wanted = like->size;
    c->SelectComponentElement(&record, like->askedElement, &wanted,
                              like->eltFlags & (kObjEltLeft | kObjEltRight), like->blockFlags3,
                              HFILE(handle));
    const int cat = record.category, blk = record.rank, elt = record.element;
    if (cat == -1) return 0;
    if (blk < 0 || elt < 0) return 0;
    // List item mode 1: a linear article priced per piece becomes a list item without drawings.
    return InitFromCatalog(catalogName, cat, blk, elt, sceneUnit, 1) ? 1 : 0;
}

int OBJECT::FindOwnReference() const {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file);
    if (!c) return -1;
    char ref[sizeof reference + 1];
    // The stored reference may fill all 32 bytes without a NUL, so it is copied and terminated
    // before the search.
    std::memcpy(ref, reference, sizeof reference);
    ref[sizeof reference] = 0;
    return c->BSearchUserRef(ref, uint16_t(eltFlags & (kObjEltLeft | kObjEltRight)), -1, -1,
                             nullptr, nullptr, file);
}

// Turns the catalogue-wide element rank back into category, block and element index, the form
// InitFromCatalog takes. blockIndex may be null and is written only on success.
int OBJECT::SplitElementRank(int16_t* cat, uint16_t* blockIndex, int16_t* elementIndex) const {
    const CATALOG* c = OBJECT_UseCatalog(this, nullptr);
    if (!c) return 0;
    int16_t b = 0;
    const int ok = c->EltFromRank(element, cat, &b, elementIndex);
    if (ok && blockIndex) *blockIndex = uint16_t(b);
    return ok;
}

// Undrawn, the article becomes a standard object that is priced, with its quantity left to the
// user. Drawn, it loses the priced bit, so UseNbPoints gives null for it.
OBJECT* OBJECT::SetAsListItem(int undrawn) {
    if (undrawn) {
        blockFlags |= kObjBlockPriced | kObjBlockQuantityByUser;
        flags2 &= ~kObj2ListItemDrawn;
        kind = OBJTYPE_STANDARD;
        drawing2D = drawing3D = -1;
        priceUnitKind = 0;
        frontOverhang = sideOverhang = 0;
    } else {
        blockFlags = uint16_t(blockFlags & ~kObjBlockPriced);
        flags2 |= kObj2ListItemDrawn;
    }
    return this;
}

// A base price other than zero wins. Without one, a purchase-first article has no points value,
// and others use the price even when it is zero. The pointer leads into this record, so writing
// through it changes the stored price.
PACKEDDOUBLE* OBJECT::UseNbPoints() {
    if (!(blockFlags & kObjBlockPriced)) return nullptr;
    auto* bytes = reinterpret_cast<uint8_t*>(this);
    if (basePrice != 0) return reinterpret_cast<PACKEDDOUBLE*>(bytes + offsetof(OBJECT, basePrice));
    if (blockFlags & kObjBlockPurchaseFirst) return nullptr;
    return reinterpret_cast<PACKEDDOUBLE*>(bytes + offsetof(OBJECT, price));
}

int OBJECT::GetNbPointsText(char* buffer, int size) {
    const PACKEDDOUBLE* points = UseNbPoints();
    if (!points || !buffer || size <= 0) return 0;
    // A text too long for the buffer is cut and terminated, and the result is still 1.
    std::snprintf(buffer, size_t(size), "%.2f", points->value);
    return 1;
}
