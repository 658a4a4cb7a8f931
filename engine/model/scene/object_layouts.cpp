// Older object layouts: the 512-byte and 583-byte object records of older scene files and
// their conversion to the current record. Both converters are plain field moves over a local
// copy of the source, so a list can be widened in place.
#include "engine/model/scene/object.h"

#include "engine/base/string.h"

#include <cstring>

namespace {

int16_t W(const uint8_t* r, int off) {
    int16_t v;
    std::memcpy(&v, r + off, sizeof v);
    return v;
}
uint16_t UW(const uint8_t* r, int off) {
    return uint16_t(W(r, off));
}
int32_t D(const uint8_t* r, int off) {
    int32_t v;
    std::memcpy(&v, r + off, sizeof v);
    return v;
}
// A float widened to a double without rounding: every float is exactly a double.
double F(const uint8_t* r, int off) {
    float v;
    std::memcpy(&v, r + off, sizeof v);
    return double(v);
}
double Q(const uint8_t* r, int off) {
    double v;
    std::memcpy(&v, r + off, sizeof v);
    return v;
}

// Offsets of the 583-byte layout that the second conversion reads.
namespace o583 {
constexpr int catalog = 0, reference = 9, eltFlags = 41, element = 43, block = 47, category = 51;
constexpr int name = 53, pos = 84, angles = 92, size = 116, hostDistance = 124, unitName = 126;
constexpr int mmPerUnit = 132, kind = 140, altitudeType = 141, blockValues = 142, order = 152;
constexpr int number = 154, host = 156, quantity = 158, frontOverhang = 162, sideOverhang = 164;
constexpr int model = 166, modelChoices = 168, blockChoices = 200, pens = 232, brushes = 252;
constexpr int drawing2D = 268, drawing3D = 270, family = 272, topic = 274, layer = 275;
constexpr int colourGroup = 276, modelPriceVariant = 277, state = 279, blockFlags = 283;
constexpr int parent = 285, priority = 287, baseTexture = 289, askedElement = 291;
constexpr int textureKind = 293, priceHundredths = 294, optionPriceVariant = 298;
constexpr int pointValue = 300, bottomCoef = 304, defaultCoef = 308, adjust = 312;
constexpr int adjustFlags = 336, prices = 342, heading = 363, callIndex = 365, value = 367;
constexpr int baseRef = 383, userRef = 415, counts = 447, profileLength = 451, wallHeight = 453;
constexpr int neighbours = 455, cutAngles = 459, symbolSize = 475, putFlags = 477;
constexpr int frontCuts = 479, subKind = 487, endCuts = 488, profileLength2 = 490;
constexpr int priceUnitKind = 492, generic = 493, viewColours = 495, markOffsets = 507;
constexpr int compFlags = 515, markWidth = 517, markHeight = 519, line = 521;
constexpr int purchaseCoef = 523, basePriceHundredths = 527, setDistanceStart = 531;
constexpr int setDistanceEnd = 533, packSize = 535, flags3 = 536, costPrices = 540;
constexpr int flags2 = 548, blockFlags2 = 552, ends = 554, blockFlags3 = 570;
constexpr int compDrawFlags = 572, genericHeight = 574, blockFlags4 = 576, unit = 578;
constexpr int displayUnit = 579, id = 580, compType = 582;
} // namespace o583

void Fill583(OBJECT* o, const uint8_t* r) {
    using namespace o583;

    orvex::CopyPadded(
        o->catalog, sizeof o->catalog,
        std::string_view(reinterpret_cast<const char*>(r + catalog),
                         strnlen(reinterpret_cast<const char*>(r + catalog), size_t(9))));
    orvex::CopyPadded(
        o->reference, sizeof o->reference,
        std::string_view(reinterpret_cast<const char*>(r + reference),
                         strnlen(reinterpret_cast<const char*>(r + reference), size_t(32))));
    o->eltFlags = UW(r, eltFlags);
    o->element = D(r, element);
    o->block = D(r, block);
    o->category = W(r, category);
    orvex::CopyPadded(
        o->name, sizeof o->name,
        std::string_view(reinterpret_cast<const char*>(r + name),
                         strnlen(reinterpret_cast<const char*>(r + name), size_t(31))));
    o->pos.x = W(r, pos);
    o->pos.y = W(r, pos + 2);
    o->pos.z = W(r, pos + 4);
    std::memcpy(&o->angle, r + angles, 24);
    o->size.x = W(r, size);
    o->size.y = W(r, size + 2);
    o->size.z = W(r, size + 4);
    o->hostDistance = W(r, hostDistance);
    orvex::CopyPadded(
        o->unitName, sizeof o->unitName,
        std::string_view(reinterpret_cast<const char*>(r + unitName),
                         strnlen(reinterpret_cast<const char*>(r + unitName), size_t(6))));
    o->mmPerUnit = Q(r, mmPerUnit);
    o->kind = r[kind];
    o->altitudeType = r[altitudeType];
    for (int i = 0; i < 5; ++i)
        o->blockValues[i] = W(r, blockValues + 2 * i);
    o->order = W(r, order);
    o->number = W(r, number);
    o->host = W(r, host);
    o->quantity = D(r, quantity);
    o->frontOverhang = W(r, frontOverhang);
    o->sideOverhang = W(r, sideOverhang);
    o->model = W(r, model);
    // The old record knows eight choices on each side; the other eight stay unset.
    for (int i = 0; i < 8; ++i) {
        o->modelChoices[i] = W(r, modelChoices + 2 * i);
        o->blockChoices[i] = W(r, blockChoices + 2 * i);
    }
    for (int i = 8; i < kObjectChoiceCount; ++i)
        o->modelChoices[i] = o->blockChoices[i] = -1;
    std::memcpy(&o->pens[0], r + pens, 2 * sizeof(SPEN));
    std::memcpy(&o->brushes[0], r + brushes, 2 * sizeof(SBRUSH));
    for (int i = 2; i < kObjectSlotCount; ++i)
        o->brushes[i].style = 0xFFFF;
    o->drawing2D = W(r, drawing2D);
    o->drawing3D = W(r, drawing3D);
    o->family = W(r, family);
    o->topic = r[topic];
    o->layer = r[layer];
    o->colourGroup = r[colourGroup];
    o->modelPriceVariant = W(r, modelPriceVariant);
    o->state = uint32_t(D(r, state));
    o->blockFlags = UW(r, blockFlags);
    o->parent = W(r, parent);
    o->priority = W(r, priority);
    o->baseTexture = W(r, baseTexture);
    o->askedElement = W(r, askedElement);
    o->textureKind = r[textureKind];
    o->carried[2] = D(r, priceHundredths);
    o->optionPriceVariant = W(r, optionPriceVariant);
    o->pointValue = F(r, pointValue);
    o->bottomCoef = F(r, bottomCoef);
    o->defaultCoef = F(r, defaultCoef);
    for (int i = 0; i < 3; ++i) {
        o->adjust[i] = Q(r, adjust + 8 * i);
        o->adjustFlags[i] = UW(r, adjustFlags + 2 * i);
    }
    // Reference and gross selling prices: two doubles, moved as they are.
    std::memcpy(&o->refPrice, r + prices, 16);
    o->heading = W(r, heading);
    o->callIndex = W(r, callIndex);
    // The value and the two carried values after it.
    std::memcpy(&o->value, r + value, 16);
    orvex::CopyPadded(
        o->baseRef, sizeof o->baseRef,
        std::string_view(reinterpret_cast<const char*>(r + baseRef),
                         strnlen(reinterpret_cast<const char*>(r + baseRef), size_t(32))));
    orvex::CopyPadded(
        o->userRef, sizeof o->userRef,
        std::string_view(reinterpret_cast<const char*>(r + userRef),
                         strnlen(reinterpret_cast<const char*>(r + userRef), size_t(32))));
    std::memcpy(o->counts, r + counts, 4);
    o->profileLength = W(r, profileLength);
    o->wallHeight = W(r, wallHeight);
    o->neighbour[0] = W(r, neighbours);
    o->neighbour[1] = W(r, neighbours + 2);
    o->cutAngle[0] = Q(r, cutAngles);
    o->cutAngle[1] = Q(r, cutAngles + 8);
    o->symbolSize = W(r, symbolSize);
    o->putFlags = UW(r, putFlags);
    for (int i = 0; i < 2; ++i) {
        o->frontCut[i].x = W(r, frontCuts + 4 * i);
        o->frontCut[i].y = W(r, frontCuts + 4 * i + 2);
    }
    o->subKind = r[subKind];
    o->endCut[0] = r[endCuts];
    o->endCut[1] = r[endCuts + 1];
    o->profileLength2 = W(r, profileLength2);
    o->priceUnitKind = r[priceUnitKind];
    o->generic = W(r, generic);
    // Per-view colours (three bytes a view) and the layer flags: twelve bytes in a row on
    // both sides.
    std::memcpy(&o->viewColours[0][0], r + viewColours, 12);
    for (int i = 0; i < 2; ++i) {
        o->markOffset[i].x = W(r, markOffsets + 4 * i);
        o->markOffset[i].y = W(r, markOffsets + 4 * i + 2);
    }
    o->compFlags = UW(r, compFlags);
    o->markWidth = W(r, markWidth);
    o->markHeight = W(r, markHeight);
    o->line = W(r, line);
    o->purchaseCoef = F(r, purchaseCoef);
    o->carried[3] = D(r, basePriceHundredths);
    o->setDistanceStart = W(r, setDistanceStart);
    o->setDistanceEnd = W(r, setDistanceEnd);
    o->packSize = r[packSize];
    o->flags3 = uint32_t(D(r, flags3));
    o->costPrice[0] = F(r, costPrices);
    o->costPrice[1] = F(r, costPrices + 4);
    o->flags2 = uint32_t(D(r, flags2));
    o->blockFlags2 = UW(r, blockFlags2);
    for (int i = 0; i < 2; ++i) {
        o->ends[i].x = W(r, ends + 8 * i);
        o->ends[i].y = W(r, ends + 8 * i + 2);
        o->ends[i].z = W(r, ends + 8 * i + 4);
        o->ends[i].flags = 0;
    }
    o->blockFlags3 = UW(r, blockFlags3);
    o->compDrawFlags = UW(r, compDrawFlags);
    o->genericHeight = W(r, genericHeight);
    o->blockFlags4 = UW(r, blockFlags4);
    o->unit = r[unit];
    o->displayUnit = r[displayUnit];
    o->id = W(r, id);
    o->compType = r[compType];
}

} // namespace

void OBJECT::ConvertFrom583(const void* record583) {
    uint8_t r[kOldSize583];
    std::memcpy(r, record583, sizeof r);
    Init();
    Fill583(this, r);
}

void OBJECT::ConvertFrom512(void* target583, const void* record512) {
    uint8_t s[kOldSize512];
    std::memcpy(s, record512, sizeof s);
    auto* t = static_cast<uint8_t*>(target583);
    std::memset(t, 0, kOldSize583);
    // Byte ranges that keep their layout and only shift; each runs to the end of its last field.
    struct Move {
        int from, to, length;
    };
    static constexpr Move kMoves[] = {
        {25, 41, 12},    // element flags, element, block, category
        {68, 84, 42},    // position, angles, size, carried value
        {116, 132, 36},  // unit factor to the model rank
        {152, 168, 16},  // model finish choices 0-7
        {168, 200, 16},  // block finish choices 0-7
        {184, 232, 20},  // pens 0 and 1
        {204, 252, 16},  // brushes 0 and 1
        {220, 268, 44},  // block fields to the float coefficients
        {264, 312, 30},  // price adjustments and their flag words
        {294, 342, 41},  // prices, heading, link value, value and carried values
        {367, 447, 133}, // the carried bytes to the display unit
    };
    for (const Move& m : kMoves)
        std::memcpy(t + m.to, s + m.from, size_t(m.length));
    // The finish choices the old record has no room for are unset.
    std::memset(t + 184, 0xFF, 16);
    std::memset(t + 216, 0xFF, 16);
    // Texts: the 512 layout's are shorter; copy up to the NUL within the old field.
    struct Text {
        int from, fromSize, to, toSize;
    };
    static constexpr Text kTexts[] = {
        {0, 9, 0, 9},     {9, 16, 9, 32},     {37, 31, 53, 31},
        {110, 6, 126, 6}, {335, 16, 383, 32}, {351, 16, 415, 32},
    };
    for (const Text& x : kTexts)
        orvex::CopyPadded(reinterpret_cast<char*>(t + x.to), x.toSize,
                          std::string_view(reinterpret_cast<const char*>(s + x.from),
                                           strnlen(reinterpret_cast<const char*>(s + x.from),
                                                   size_t(x.fromSize))));
}

int OBJECT::GetOldRecordName(const void* record, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (!record) return 0;
    const auto* r = static_cast<const uint8_t*>(record);
    // Both texts are read within the smallest older record.
    const int at = r[42] ? 42 : 9;
    orvex::CopyPadded(
        out, size,
        std::string_view(reinterpret_cast<const char*>(r + at),
                         strnlen(reinterpret_cast<const char*>(r + at), size_t(kOldSize512 - at))));
    return int(strlen(out));
}
