// Scene file migrations: the header of older file formats (4 to 6), older record sizes of the
// saved lists, and the repairs and defaults applied by data version once a file was read. A
// file is migrated once, when it is read: scenes are always written in the current layout.
#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/profile.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr double kDefaultVat = 1.196;
constexpr double kPi = 3.141592653589793;

int16_t W(const uint8_t* r, int off) {
    int16_t v;
    std::memcpy(&v, r + off, sizeof v);
    return v;
}
int32_t D(const uint8_t* r, int off) {
    int32_t v;
    std::memcpy(&v, r + off, sizeof v);
    return v;
}
float F(const uint8_t* r, int off) {
    float v;
    std::memcpy(&v, r + off, sizeof v);
    return v;
}
void PutD(uint8_t* r, int off, int32_t v) {
    std::memcpy(r + off, &v, sizeof v);
}
void PutQ(uint8_t* r, int off, double v) {
    std::memcpy(r + off, &v, sizeof v);
}

// How a field of the old header becomes a field of the current one.
enum class Conv : uint8_t {
    Bytes, // copied unchanged, `length` bytes
    I16,   // 16-bit value stored sign-extended in 32 bits
    U16,   // 16-bit value stored zero-extended in 32 bits
    U8,    // byte stored zero-extended in 32 bits
    S8,    // byte stored sign-extended in 32 bits
    Float, // float widened to a double
    Text,  // NUL-terminated text, `length` bytes at most on both sides
};

struct Move {
    int to;
    int from;
    Conv conv;
    int length;
};

// Fields of the old header (formats 4 to 6) and where they go.
constexpr Move kHeaderMoves[] = {
    {0, 0, Conv::Bytes, 12}, // magic, format, creation and save times
    {12, 1914, Conv::Bytes, 4},
    {16, 2006, Conv::Bytes, 4},
    {24, 32, Conv::Bytes, 2},
    {26, 1823, Conv::Bytes, 2},
    {28, 1476, Conv::Bytes, 4},
    {32, 1362, Conv::Bytes, 4},
    {36, 955, Conv::U16, 0},
    {40, 673, Conv::Bytes, 4},
    {44, 485, Conv::I16, 0},
    {48, 487, Conv::I16, 0},
    {52, 489, Conv::Bytes, 10},
    {62, 499, Conv::Bytes, 10},
    {132, 509, Conv::Bytes, 8},
    {140, 517, Conv::Bytes, 8},
    {196, 525, Conv::I16, 0},
    {200, 529, Conv::I16, 0},
    {204, 533, Conv::Bytes, 4},
    {208, 537, Conv::Bytes, 4},
    {212, 541, Conv::Bytes, 2},
    {214, 553, Conv::Bytes, 4},
    {218, 557, Conv::Bytes, 4},
    {222, 569, Conv::I16, 0},
    {244, 589, Conv::I16, 0},
    {266, 609, Conv::I16, 0},
    {270, 611, Conv::I16, 0},
    {292, 631, Conv::I16, 0},
    {296, 633, Conv::I16, 0},
    {318, 653, Conv::I16, 0},
    {226, 571, Conv::Bytes, 4},
    {230, 575, Conv::Bytes, 4},
    {236, 581, Conv::Bytes, 4},
    {240, 585, Conv::Bytes, 4},
    {248, 591, Conv::Bytes, 4},
    {252, 595, Conv::Bytes, 4},
    {258, 601, Conv::Bytes, 4},
    {262, 605, Conv::Bytes, 4},
    {274, 613, Conv::Bytes, 4},
    {278, 617, Conv::Bytes, 4},
    {284, 623, Conv::Bytes, 4},
    {288, 627, Conv::Bytes, 4},
    {300, 635, Conv::Bytes, 4},
    {304, 639, Conv::Bytes, 4},
    {310, 645, Conv::Bytes, 4},
    {314, 649, Conv::Bytes, 4},
    {322, 655, Conv::Bytes, 4},
    {326, 659, Conv::Bytes, 4},
    {332, 665, Conv::Bytes, 4},
    {336, 669, Conv::Bytes, 4},
    {234, 579, Conv::Bytes, 2},
    {256, 599, Conv::Bytes, 2},
    {282, 621, Conv::Bytes, 2},
    {308, 643, Conv::Bytes, 2},
    {330, 663, Conv::Bytes, 2},
    {340, 1372, Conv::I16, 0},
    {344, 1374, Conv::Bytes, 4},
    {348, 1378, Conv::Bytes, 4},
    {352, 1382, Conv::Bytes, 2},
    {354, 1384, Conv::Bytes, 4},
    {358, 1388, Conv::Bytes, 4},
    {362, 1882, Conv::Bytes, 4},
    {366, 1886, Conv::Bytes, 4},
    {370, 1890, Conv::Bytes, 2},
    {372, 1892, Conv::Bytes, 4},
    {376, 1896, Conv::Bytes, 4},
    {380, 1480, Conv::Bytes, 1},
    {381, 176, Conv::Text, 6},
    {387, 182, Conv::Bytes, 8},
    {395, 913, Conv::Text, 6},
    {401, 919, Conv::Text, 6},
    {407, 925, Conv::Text, 6},
    {413, 931, Conv::Bytes, 24},
    {437, 190, Conv::U16, 0},
    {441, 192, Conv::U16, 0},
    {445, 194, Conv::U16, 0},
    {451, 1958, Conv::Bytes, 24}, // zoom centres, already 32-bit (PrepareOldHeader)
    {475, 1982, Conv::Bytes, 24},
    {685, 1543, Conv::Bytes, 12},
    {697, 1555, Conv::Bytes, 12},
    {709, 1567, Conv::I16, 0},
    {713, 1569, Conv::I16, 0},
    {717, 1571, Conv::I16, 0},
    {721, 1873, Conv::Bytes, 9},
    {5430, 2010, Conv::Text, 128},
    {5558, 1829, Conv::Text, 8},
    {5566, 1837, Conv::Text, 8},
    {5574, 1845, Conv::Bytes, 8},
    {5582, 1819, Conv::Bytes, 4},
    {5586, 1825, Conv::Bytes, 4},
    {5590, 1900, Conv::Bytes, 2},
    {5592, 1370, Conv::Bytes, 2},
    {5594, 1573, Conv::Float, 0},
    {5626, 1621, Conv::Float, 0},
    {5634, 1785, Conv::Bytes, 4},
    {5638, 1789, Conv::Bytes, 4},
    {5642, 1481, Conv::I16, 0},
    {5646, 1629, Conv::I16, 0},
    {5650, 1797, Conv::I16, 0},
    {5662, 912, Conv::S8, 0},
    // saved 3D view block
    {5814, 957, Conv::I16, 0},
    {5818, 959, Conv::I16, 0},
    {5822, 961, Conv::I16, 0},
    {5828, 965, Conv::Bytes, 16},
    {5844, 981, Conv::Bytes, 2},
    {5846, 983, Conv::Bytes, 2},
    // saved perspective camera
    {5888, 1073, Conv::U8, 0},
    {5892, 985, Conv::Bytes, 12},
    {5906, 997, Conv::Bytes, 12},
    {5920, 1009, Conv::Bytes, 4},
    {5924, 1013, Conv::Bytes, 4},
    {5928, 1065, Conv::I16, 0},
    {5932, 1017, Conv::Bytes, 12},
    {5946, 1029, Conv::Bytes, 12},
    {6072, 1049, Conv::Bytes, 16},
    // saved elevation camera
    {6432, 1162, Conv::U8, 0},
    {6472, 1154, Conv::I16, 0},
    {6616, 1138, Conv::Bytes, 16},
    // cursor 1
    {6976, 225, Conv::I16, 0},
    {6980, 227, Conv::I16, 0},
    {6984, 229, Conv::I16, 0},
    {6990, 233, Conv::Bytes, 28},
    {7018, 261, Conv::Bytes, 1},
    {7019, 262, Conv::Bytes, 1},
    {7020, 263, Conv::Bytes, 4},
    {7024, 267, Conv::Bytes, 2},
    // cursor 2
    {7100, 343, Conv::I16, 0},
    {7104, 345, Conv::I16, 0},
    {7108, 347, Conv::I16, 0},
    {7114, 351, Conv::Bytes, 28},
    {7142, 379, Conv::Bytes, 1},
    {7143, 380, Conv::Bytes, 1},
    {7144, 381, Conv::Bytes, 4},
    {7148, 385, Conv::Bytes, 2},
    // headers of the saved lists
    {11320 + 20 * 0, 12, Conv::Bytes, 20},
    {11320 + 20 * 1, 36, Conv::Bytes, 20},
    {11320 + 20 * 2, 56, Conv::Bytes, 40},
    {11320 + 20 * 4, 96, Conv::Bytes, 40},
    {11320 + 20 * 6, 156, Conv::Bytes, 20},
    {11320 + 20 * 13, 136, Conv::Bytes, 20},
    {11320 + 20 * 7, 1725, Conv::Bytes, 60},
    {11320 + 20 * 10, 1631, Conv::Bytes, 20},
    {11320 + 20 * 11, 1651, Conv::Bytes, 40},
    {11320 + 20 * 14, 1483, Conv::Bytes, 20},
    {11320 + 20 * 15, 1503, Conv::Bytes, 40},
    {11320 + 20 * 17, 1918, Conv::Bytes, 20},
    {11320 + 20 * 18, 1938, Conv::Bytes, 20},
};

// Parts of the estimate block and their places in the current header; the same table gives
// a block the estimate defaults of a new scene.
struct Span {
    int to;
    int from;
    int length;
};
constexpr Span kEstimateSpans[] = {
    {730, 24, 32},     // estimate internal number
    {762, 56, 2},      // estimate version
    {764, 58, 32},     // estimate number
    {796, 90, 9},      // user code
    {805, 99, 16},     //
    {821, 126, 6},     // language code
    {827, 132, 6},     //
    {833, 138, 6},     // acceptance date
    {839, 144, 46},    // delivery planning and comment
    {885, 190, 46},    // installation planning and comment
    {931, 276, 3576},  // status, topic, customer block and comments
    {4507, 3852, 140}, // extra-information choices and free texts
    {4647, 3992, 233}, // delivery contact, address, phone, extension and the byte after
};

// Old header offsets.
constexpr int kOldDataVersion = 1823;

void ApplyMove(uint8_t* to, const uint8_t* from, const Move& m) {
    uint8_t* t = to + m.to;
    const uint8_t* f = from + m.from;
    switch (m.conv) {
    case Conv::Bytes:
        std::memcpy(t, f, size_t(m.length));
        break;
    case Conv::I16:
        PutD(t, 0, W(f, 0));
        break;
    case Conv::U16:
        PutD(t, 0, int32_t(uint16_t(W(f, 0))));
        break;
    case Conv::U8:
        PutD(t, 0, f[0]);
        break;
    case Conv::S8:
        PutD(t, 0, int8_t(f[0]));
        break;
    case Conv::Float:
        PutQ(t, 0, double(F(f, 0)));
        break;
    case Conv::Text: {
        size_t n = strnlen(reinterpret_cast<const char*>(f), size_t(m.length));
        if (n > size_t(m.length - 1)) n = size_t(m.length - 1);
        std::memcpy(t, f, n);
        std::memset(t + n, 0, size_t(m.length) - n);
        break;
    }
    }
}

// A float VAT coefficient kept to five decimals.
double RoundVat(float f) {
    double x = double(f) * 100000.0 + 0.5;
    if (!std::isfinite(x) || std::fabs(x) > 9.0e15) return double(f);
    return double(int64_t(x)) * 0.00001;
}

DATE_STRUCT Date1901() {
    DATE_STRUCT d;
    d.year = 1901;
    d.month = 1;
    d.day = 1;
    return d;
}

// The estimate fields of a new scene, set on a zeroed record.
void SetEstimateDefaults(SCENE* s) {
    s->customer.title = 1;
    s->customerAddress.country = 1;
    s->deliveryContact.title = 1;
    s->deliveryAddress.country = 1;
    s->statusRank = 1;
    s->statusReason = 1;
    s->topic = 1;
    s->estimateVersion = 1;
    std::memcpy(s->decisionWeek, "999999", 7);
    s->InitExtraInfoChoices();
    const DATE_STRUCT d = Date1901();
    s->acceptanceDate = d;
    s->validityDate = d;
    // Begin and end dates of the delivery and installation plannings (after two bytes).
    for (uint8_t* planning : {s->deliveryPlanning, s->installationPlanning}) {
        std::memcpy(planning + 2, &d, sizeof d);
        std::memcpy(planning + 8, &d, sizeof d);
    }
}

VLIST* UseVList(SCENE* s, int member) {
    return reinterpret_cast<VLIST*>(s->UseMember(member));
}

// Every item of list n as a pointer, for in-place passes.
template <class Fn> void ForEachItem(LIST* l, Fn fn) {
    for (int i = 0; i < l->count; ++i)
        if (void* p = l->UseItem(i)) fn(p, i);
}

// Widens the list's items to newSize and converts each in place.
template <class Fn> int Widen(LIST* l, int newSize, Fn convert) {
    if (!l->SetItemSize(newSize)) return 0;
    ForEachItem(l, [&](void* p, int) { convert(p); });
    return 1;
}

// A heading's type from its first topic, without topic list: the topic's own type, or for a
// heading without topic 1 when it names a generic and 0 otherwise.
int32_t HeadingTypeFromTopics(const HEADING* h) {
    if (h->topics[0] == -1) return h->generic != -1 ? 1 : 0;
    return TopicTypeFromTopic(uint8_t(h->topics[0]));
}

bool IsFF(const char* currency) {
    return (currency[0] == 'F' || currency[0] == 'f') &&
           (currency[1] == 'F' || currency[1] == 'f') && currency[2] == 0;
}

} // namespace

void SCENE::PrepareOldHeader(uint8_t* old) {
    if (W(old, kOldDataVersion) > 10) return;
    int32_t values[12];
    for (int i = 0; i < 3; ++i) {
        values[4 * i + 0] = W(old, 461 + 4 * i);
        values[4 * i + 1] = W(old, 463 + 4 * i);
        values[4 * i + 2] = W(old, 473 + 4 * i);
        values[4 * i + 3] = W(old, 475 + 4 * i);
    }
    for (int i = 0; i < 3; ++i) {
        PutD(old, 1958 + 8 * i, values[4 * i + 0]);
        PutD(old, 1962 + 8 * i, values[4 * i + 1]);
        PutD(old, 1982 + 8 * i, values[4 * i + 2]);
        PutD(old, 1986 + 8 * i, values[4 * i + 3]);
    }
    // The perspective's values were kept at half scale.
    for (int off : {1974, 1978, 1998, 2002})
        PutD(old, off, int32_t(uint32_t(D(old, off)) * 2u));
}

void SCENE::InitOldEstimateBlock(uint8_t* block) {
    std::memset(block, 0, kOldEstimateBlockSize);
    // The defaults are set by name on a scratch record, then taken back through the same
    // spans the conversion uses.
    alignas(8) static thread_local uint8_t scratch[kSceneSize];
    std::memset(scratch, 0, sizeof scratch);
    SetEstimateDefaults(reinterpret_cast<SCENE*>(scratch));
    for (const Span& x : kEstimateSpans)
        std::memcpy(block + x.from, scratch + x.to, size_t(x.length));
}

void SCENE::ConvertOldHeader(const uint8_t* oldHeader, const uint8_t* estimateBlock,
                             const uint8_t* billbookLines, int lineCount) {
    auto* h = reinterpret_cast<uint8_t*>(this);
    std::memset(h, 0, kSceneSize);
    headerSize = kSceneSize;
    for (const Move& m : kHeaderMoves)
        ApplyMove(h, oldHeader, m);
    // The grid records: origin, three doubles, steps and the flag word.
    for (int g = 0; g < 3; ++g) {
        uint8_t* t = h + 523 + 54 * g;
        const int o = 1236 + 42 * g;
        for (int k = 0; k < 3; ++k) {
            PutD(t, 4 * k, W(oldHeader, o + 2 * k));
            PutD(t, 38 + 4 * k, W(oldHeader, o + 32 + 2 * k));
        }
        std::memcpy(t + 14, oldHeader + o + 8, 24);
        std::memcpy(t + 52, oldHeader + o + 40, 2);
    }
    for (int i = 0; i < 3; ++i)
        PutQ(h, 5602 + 8 * i, RoundVat(F(oldHeader, 1902 + 4 * i)));
    // The saved elevation camera's frame points.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) {
            PutD(h, 6504 + 14 * i + 4 * k, W(oldHeader, 1074 + 8 * i + 2 * k));
            PutD(h, 6560 + 14 * i + 4 * k, W(oldHeader, 1106 + 8 * i + 2 * k));
        }
    if (estimateBlock)
        for (const Span& x : kEstimateSpans)
            std::memcpy(h + x.to, estimateBlock + x.from, size_t(x.length));
    if (billbookLines && lineCount > 0) {
        const int n = lineCount < 10 ? lineCount : 10;
        std::memcpy(billbook, billbookLines, size_t(n) * kBillbookLineSize);
    }
}

void SCENE::ConvertOldGeneric(GENERIC* target, const void* oldRecord) {
    uint8_t old[kGenericOldSize];
    std::memcpy(old, oldRecord, sizeof old);
    std::memset(target, 0, sizeof *target);
    auto text = [](char* to, int toSize, const uint8_t* from, int fromSize) {
        int n = int(strnlen(reinterpret_cast<const char*>(from), size_t(fromSize)));
        if (n > toSize - 1) n = toSize - 1;
        std::memcpy(to, from, size_t(n));
    };
    text(target->name, sizeof target->name, old + 0, 31);
    text(target->catalogName, sizeof target->catalogName, old + 31, 9);
    target->key = W(old, 40);
    target->model = W(old, 42);
    text(target->modelCode, sizeof target->modelCode, old + 44, 9);
    target->catalogByte = old[53];
    target->flags = uint16_t(W(old, 54));
    target->modelNumber = W(old, 56);
    text(target->catalogCode, sizeof target->catalogCode, old + 58, 9);
    target->height = W(old, 67);
}

int SCENE::MigrateListItems() {
    LIST* objects = &savedLists[kMemberObjects];
    LIST* generics = &savedLists[kMemberGenerics];
    LIST* headings = &savedLists[kMemberHeadings];
    const int version = dataVersion;
    if (version <= 11 && objects->itemSize == OBJECT::kOldSize512) {
        if (!Widen(objects, OBJECT::kOldSize583, [](void* p) { OBJECT::ConvertFrom512(p, p); }))
            return 0;
    }
    if (version <= 14) {
        if (objects->itemSize == OBJECT::kOldSize583 &&
            !Widen(objects, int(sizeof(OBJECT)),
                   [](void* p) { static_cast<OBJECT*>(p)->ConvertFrom583(p); }))
            return 0;
        if (generics->itemSize == kGenericOldSize && !Widen(generics, kGenericSize, [](void* p) {
                ConvertOldGeneric(static_cast<GENERIC*>(p), p);
            }))
            return 0;
        if (headings->itemSize == kHeadingOldSize && !Widen(headings, kHeadingSize, [](void* p) {
                static_cast<HEADING*>(p)->FromOldRecord(p);
            }))
            return 0;
    }
    // Whatever the file said, the lists must now hold current records.
    if (objects->itemSize != int(sizeof(OBJECT)) || generics->itemSize != kGenericSize ||
        headings->itemSize != kHeadingSize)
        return 0;
    if (version <= 20)
        ForEachItem(objects, [](void* p, int) {
            auto* o = static_cast<OBJECT*>(p);
            std::memcpy(o->purchasePrice, o->costPrice, sizeof o->purchasePrice);
        });
    return 1;
}

void SCENE::RepairGenericChoices() {
    VLIST* v = UseVList(this, kMemberGenericChoiceClusters);
    const int n = v->clusters.count;
    if (n <= 0) return;
    auto* d = static_cast<INDEX*>(v->clusters.UseItems());
    if (!d) return;
    const int32_t items = v->items.count;
    // Sound descriptors are left alone; a first cluster at 0 with others spoiled is mended
    // too, so that no reader walks past the items.
    if (d[0].first == 0 && d[n - 1].count >= 0 && v->CheckClusters()) return;
    if (d[0].count == d[0].first || d[0].count < 0 || d[0].count > items) {
        d[0].first = 0;
        if (n == 1) {
            d[0].count = items;
        } else {
            const int32_t second = d[1].first;
            d[0].count = second < 0 || second >= n ? 0 : second;
        }
    }
    v->RepairClusters();
}

int SCENE::MigrateByDataVersion() {
    const int version = dataVersion;
    LIST* objects = &savedLists[kMemberObjects];
    LIST* headings = &savedLists[kMemberHeadings];
    auto eachObject = [&](auto fn) {
        ForEachItem(objects, [&](void* p, int rank) { fn(static_cast<OBJECT*>(p), rank); });
    };

    // 1. Extra data: surplus blob clusters at the end go; a key store or blob store that does
    // not hold together refuses the file rather than emptying the scene.
    VLIST* keys = UseVList(this, kMemberExtraKeyClusters);
    VLIST* blobs = UseVList(this, kMemberExtraBlobClusters);
    if (blobs->clusters.count > keys->items.count && keys->items.count >= 0)
        blobs->RemoveClusters(keys->items.count, blobs->clusters.count - keys->items.count);
    if (!keys->CheckClusters() || !blobs->CheckClusters() ||
        blobs->clusters.count != keys->items.count)
        return 2002;

    // 2. Generic choices.
    RepairGenericChoices();

    // 3. Currency rate.
    if (currencyRate == 0.0) {
        currencyRate = 1.0;
        char text[8] = {};
        GetProfileStringA("intl", "sCurrency", "", text, sizeof text);
        std::memset(currency2, 0, sizeof currency2);
        std::memcpy(currency2, text, strnlen(text, sizeof currency2 - 1));
    }

    // 4. The light of the 3D view followed the perspective's angle.
    if (version <= 5) {
        double angle;
        std::memcpy(&angle, savedViewBlock + 14, sizeof angle);
        angle += savedPerspective.h + kPi / 2;
        angle = std::fmod(angle, kTwoPi);
        if (angle < 0) angle += kTwoPi;
        if (!std::isfinite(angle)) angle = 0;
        std::memcpy(savedViewBlock + 14, &angle, sizeof angle);
        // The store took the saved block when the saved copies were valid: it follows.
        if (savedElevation.flags & 1)
            std::memcpy(&store3D.light, savedViewBlock, sizeof store3D.light);
        std::memset(viewBytes, 'F', sizeof viewBytes);
    }

    // 5.
    if (creationDataVersion == 0) creationDataVersion = int16_t(version);

    // 6. Per-view percentages from the old drawing flag 0x40.
    if (version <= 6)
        for (int i = 0; i < 3; ++i) {
            const uint8_t percent = (drawFlags[i] & 0x40) ? 100 : 0;
            viewPercentA[i] = percent;
            viewPercentB[i] = percent;
            drawFlags[i] &= ~uint32_t(0x2 | 0x40);
        }

    // 7. VAT coefficients of 0.
    // (The records are packed: each value is read and written by index, never by reference.)
    for (int i = 0; i < 3; ++i)
        if (vatCoefficients[i] == 0.0) vatCoefficients[i] = kDefaultVat;
    ForEachItem(headings, [](void* p, int) {
        auto* h = static_cast<HEADING*>(p);
        for (int i = 0; i < 3; ++i)
            if (h->vat[i] == 0.0) h->vat[i] = kDefaultVat;
    });

    // 8. Heading types; a scene being read has no topic list bound, so they come from the
    // topic numbers.
    if (version <= 8)
        ForEachItem(headings, [](void* p, int) {
            auto* h = static_cast<HEADING*>(p);
            h->type = HeadingTypeFromTopics(h);
        });

    // 9.
    if (version <= 9) eachObject([](OBJECT* o, int) { o->packSize = 1; });

    // 10. Units and the old franc code.
    if (version <= 10) {
        unitRank = uint8_t(MEASUREUNIT_RankFromStepSize(mmPerUnit));
        const uint8_t rank = unitRank;
        eachObject([rank](OBJECT* o, int) {
            o->displayUnit = rank;
            o->unit = (o->state & kObjCatalogued) ? 0 : rank;
        });
        for (char* c : {currency, currency2})
            if (IsFF(c)) {
                std::memset(c, 0, 8);
                std::memcpy(c, "FRF", 3);
            }
    }

    // 11. Ids.
    if (version <= 12) {
        nextObjectId = 0;
        eachObject([this](OBJECT* o, int) { o->id = nextObjectId++; });
    }

    // 12.
    if (version <= 13) eachObject([](OBJECT* o, int) { o->blockFlags4 &= 0x1007; });

    // 13. Path points: 8-byte points {x, y, z as 16 bits, 2 bytes} become POINT3D.
    if (version <= 14)
        for (int rank = 0; rank < objects->count; ++rank) {
            INDEX desc;
            auto* cluster = static_cast<const uint8_t*>(keys->UseCluster(&desc, rank));
            int blob = -1;
            for (int j = 0; cluster && j < desc.count; ++j)
                if (cluster[2 * j] == 0) blob = desc.first + j;
            if (blob < 0) continue;
            int32_t bytes = 0;
            const auto* old = static_cast<const uint8_t*>(blobs->UseCluster(blob, &bytes));
            if (!old || bytes <= 0) continue;
            const int n = bytes / 8;
            std::unique_ptr<POINT3D[]> widened(new (std::nothrow) POINT3D[size_t(n > 0 ? n : 1)]);
            if (!widened) return 2003;
            for (int i = 0; i < n; ++i) {
                widened[i].x = W(old, 8 * i);
                widened[i].y = W(old, 8 * i + 2);
                widened[i].z = W(old, 8 * i + 4);
                widened[i].flags = 0;
            }
            // Too short for one point: the path is dropped.
            if (!SetObjectExtraData(rank, 0, n > 0 ? widened.get() : nullptr, n) && n > 0)
                return 2003;
        }

    // 14. Objects placed by neither rule get the second one.
    if (version <= 15)
        eachObject([](OBJECT* o, int) {
            if (!(o->putFlags & (0x8 | 0x10))) o->putFlags |= 0x10;
        });

    // 15. Prices in points from their saved hundredths.
    if (version <= 17)
        eachObject([](OBJECT* o, int) {
            o->price = o->carried[2] == -100 ? -1.0 : o->carried[2] * 0.01;
            o->basePrice = o->carried[3] * 0.01;
        });

    // 16.
    if (version <= 19) {
        std::memset(oldFields, 0, sizeof oldFields);
        eachObject([](OBJECT* o, int) { o->amount = 0; });
    }

    // 17. A scene being read is bound to no supplier list; it is now current.
    if (UseSuplist()) SetConfig(UseIniPath(), UseTmem(), nullptr);
    format = int16_t(kSceneFormat);
    dataVersion = int16_t(kSceneDataVersion);
    compatibility = 1;
    return 0;
}
