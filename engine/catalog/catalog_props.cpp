// Catalogue properties, price type and measure unit. A property with a place in the record is
// converted through the typed values; the computed ones (topic and subtype positions, unit
// display rank, languages, price type, XML text) are produced here; flags are "1" or "0".
#include "engine/catalog/catalog_props.h"

#include "engine/base/inifile.h"
#include "engine/base/measureunit.h"
#include "engine/base/typedvalue.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_components.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_embedded.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Marks a property with no field of its own: GetInfo and SetInfo test for offset >= 0 and send the
// rest to their switch.
constexpr int kComputed = -1;

// Each row is id, record offset, width and kind. Ids 19 and 25 read the same four bytes at offset
// 4, once as a date and once as a time, and 20 and 26 do so at offset 8. A width must stay below
// 64, since GetInfo and SetInfo work on a 64-byte copy and GetInfo needs one more byte for the
// NUL.
const CATPROPERTY kProperties[] = {
    {0, 18, 31, kTvText},          {1, 49, 9, kTvText},         {2, 1320, 8, kTvText},
    {3, 58, 2, kTvShort},          {4, 60, 2, kTvShort},        {5, 71, 1, kTvChar},
    {6, kComputed, 0, kTvShort},   {7, 1329, 1, kTvChar},       {8, kComputed, 0, kTvShort},
    {9, 228, 4, kTvFloat},         {10, 1096, 16, kTvText},     {11, 1272, 2, kTvShort},
    {13, 1290, 1, kTvByte},        {14, 1319, 1, kTvChar},      {15, kComputed, 0, kTvShort},
    {16, 1328, 1, kTvByte},        {17, kComputed, 0, kTvText}, {18, kComputed, 0, kTvShort},
    {19, 4, 4, kTvLongDateYMD},    {20, 8, 4, kTvLongDateYMD},  {21, 1342, 4, kTvLongDateYMD},
    {22, 1346, 4, kTvLongDateYMD}, {23, kComputed, 0, kTvText}, {24, kComputed, 0, kTvText},
    {25, 4, 4, kTvTime},           {26, 8, 4, kTvTime},         {2008, 84, 32, kTvText},
};

// Flag properties: the record offset of the flag word and the bit.
bool FlagOf(int id, int* offset, uint32_t* bit) {
    // The bit is the id less the base of its range: 1003 gives 1 << 3, or 0x0008, in the word at
    // offset 14.
    if (id >= 1000 && id <= 1015) {
        *offset = 14;
        *bit = 1u << (id - 1000);
        return true;
    }
    // 2008 is left out because it is a text property in kProperties; taking it here would hide
    // that row, as flags are tried first.
    if ((id >= 2000 && id <= 2007) || (id >= 2010 && id <= 2012)) {
        *offset = 242;
        *bit = 1u << (id - 2000);
        return true;
    }
    if (id >= 3001 && id <= 3003) {
        *offset = 1330;
        *bit = 1u << (id - 3001);
        return true;
    }
    return false;
}

// The word at offset 14 is 16 bits wide; reading or writing 32 there would take in bytes 16 and
// 17, which belong to something else.
uint32_t FlagWord(const CATALOG* c, int offset) {
    const auto* p = reinterpret_cast<const uint8_t*>(c);
    return offset == 14 ? ItemGet<uint16_t>(p, 14) : ItemGet<uint32_t>(p, offset);
}

void SetFlagWord(CATALOG* c, int offset, uint32_t value) {
    auto* p = reinterpret_cast<uint8_t*>(c);
    if (offset == 14)
        ItemPut<uint16_t>(p, 14, uint16_t(value));
    else
        ItemPut<uint32_t>(p, offset, value);
}

// Cuts the text to the buffer and still terminates it.
void Copy(char* buffer, int size, const std::string& text) {
    if (buffer && size > 0) std::snprintf(buffer, size_t(size), "%s", text.c_str());
}

// The numbered list of a section (null file: the engine's INI file).
struct StrItems {
    LSSTRITEM list{};
    StrItems(const char* section, const char* prefix) {
        list.Create(kLsStrItemStep, int(sizeof(STRITEM)));
        SI1(nullptr, section, prefix, &list);
    }
    ~StrItems() { list.Destroy(); }
    // The destructor frees the list, so a copy would lead to the same storage being destroyed
    // twice.
    StrItems(const StrItems&) = delete;
    StrItems& operator=(const StrItems&) = delete;
    // Gives null for an index outside the list, which lets SetInfo pass a number parsed from text
    // without checking it first.
    const STRITEM* At(int i) const {
        return i >= 0 && i < list.count ? static_cast<const STRITEM*>(list.UseItem(i)) : nullptr;
    }
};

// The section that lists a topic's subtypes: the name of the topic's entry in "Topics".
std::string TopicSection(int topic) {
    // The name is returned as a string of its own because the list that holds it is destroyed on
    // return.
    StrItems topics("Topics", "Topic");
    const STRITEM* item = topics.At(topics.list.FindNumber(topic));
    return item ? std::string(item->name) : std::string();
}

// Accepts a decimal number followed by nothing but spaces: "12 " gives 12, while "12x" and "" fail
// and leave *value as it was.
bool ParseLong(const char* text, long* value) {
    if (!text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || end == text) return false;
    while (*end == ' ')
        ++end;
    if (*end) return false;
    *value = v;
    return true;
}

} // namespace

// Flag ids have no row here, so null does not by itself mean an unknown property; callers ask
// FlagOf first.
const CATPROPERTY* CATALOG_FindProperty(int id) {
    for (const CATPROPERTY& p : kProperties)
        if (p.id == id) return &p;
    return nullptr;
}

int CATALOG_GetPriceType(const CATALOG* catalogue) {
    return catalogue ? catalogue->GetPriceType() : 0;
}

// The purchase flag is tested first and wins if both flags are set.
int CATALOG::GetPriceType() const {
    if (catalogFlags & CATFLAG_PURCHASE) return 2;
    return (optionFlags & CATOPT_PRICE_TYPE1) ? 1 : 0;
}

// Both flags are cleared before one is set, so they never end up set together, and a type other
// than 1 or 2 leaves sale prices alone. The price lists are resized last, when the flags already
// hold the new type.
int CATALOG::SetPriceType(int type) {
    optionFlags &= uint16_t(~CATOPT_PRICE_TYPE1);
    catalogFlags &= ~CATFLAG_PURCHASE;
    if (type == 2) catalogFlags |= CATFLAG_PURCHASE;
    if (type == 1) optionFlags |= CATOPT_PRICE_TYPE1;
    return SetPriceRefListsItemSize();
}

// Tries the flags, then the table, then the computed cases. An unknown id gives empty text and
// still returns 1; 0 means there was no buffer to write to.
int CATALOG::GetInfo(int id, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    int offset = 0;
    uint32_t bit = 0;
    if (FlagOf(id, &offset, &bit)) {
        Copy(buffer, size, (FlagWord(this, offset) & bit) ? "1" : "0");
        return 1;
    }
    const CATPROPERTY* p = CATALOG_FindProperty(id);
    if (!p) return 1;
    // The password is compared, never handed out.
    if (id == 10) return 1;
    if (p->offset >= 0) {
        // A copy of the field, so a text field without its NUL still ends.
        char field[64] = {};
        std::memcpy(field, reinterpret_cast<const char*>(this) + p->offset, size_t(p->width));
        TYPEDVALUE value{field, p->width + 1, p->kind};
        value.ToText(buffer, size);
        return 1;
    }
    std::string text;
    switch (id) {
    // The record stores the topic's number, but the text is its position in the INI list: with
    // entries numbered 10, 20 and 30, topic 20 reads as "1". SetInfo makes the opposite
    // conversion.
    case 6: {
        StrItems topics("Topics", "Topic");
        text = std::to_string(topics.list.FindNumber(topic));
        break;
    }
    // Subtypes are listed per topic, so the topic's section is found first; a topic without an
    // entry gives "-1".
    case 8: {
        const std::string section = TopicSection(topic);
        if (section.empty()) {
            text = "-1";
            break;
        }
        StrItems subtypes(section.c_str(), "Subtype");
        text = std::to_string(subtypes.list.FindNumber(subtype));
        break;
    }
    case 15:
        text = std::to_string(MEASUREUNIT_DisplayRankFromRank(unitRank));
        break;
    // Language codes are read up to 8 characters, as a full-length code may have no NUL after it.
    case 17:
        if (dico.keyLang >= 0 && dico.keyLang < dico.langs.count) {
            const char* code = dico.UseLangCode(dico.keyLang);
            text = code ? std::string(code, strnlen(code, 8)) : std::string();
        }
        break;
    case 18:
        text = std::to_string(GetPriceType());
        break;
    // Needs a valid key language as well as a valid current one; otherwise the text stays empty.
    case 23:
        if (dico.keyLang >= 0 && dico.keyLang < dico.langs.count && language >= 0 &&
            language < dico.langs.count) {
            const char* code = dico.UseLangCode(language);
            text = code ? std::string(code, strnlen(code, 8)) : std::string();
        }
        break;
    // The list holds the text as single characters, so its count bounds the search for the NUL.
    case 24: {
        const LIST* xml = UseList(kCatListXmlText);
        if (xml && xml->count > 0 && xml->UseItems())
            text.assign(static_cast<const char*>(xml->UseItems()),
                        strnlen(static_cast<const char*>(xml->UseItems()), size_t(xml->count)));
        break;
    }
    default:
        break;
    }
    Copy(buffer, size, text);
    return 1;
}

// Counterpart of GetInfo, with the same order of cases. Null text counts as empty. Unknown ids,
// unparsable numbers and ranks outside their list change nothing and still return 1; 0 comes from
// the XML text alone, when its list is absent or cannot take the text.
int CATALOG::SetInfo(int id, const char* text) {
    if (!text) text = "";
    int offset = 0;
    uint32_t bit = 0;
    if (FlagOf(id, &offset, &bit)) {
        const uint32_t word = FlagWord(this, offset);
        // Just the exact text "0" clears a flag; other texts, the empty one included, set it.
        const bool on = std::strcmp(text, "0") != 0;
        // A flag that already has the wanted state returns here, which spares the updates of
        // blocks and price lists below.
        if (((word & bit) != 0) == on) return 1;
        // The word is stored before the follow-up calls, so that they work from the new flags.
        SetFlagWord(this, offset, on ? word | bit : word & ~bit);
        if (id == 1008) SetAllBlocksFlag(on);
        if (id == 1002 || id == 1003 || id == 2007) SetPriceRefListsItemSize();
        return 1;
    }
    const CATPROPERTY* p = CATALOG_FindProperty(id);
    if (!p) return 1;
    if (p->offset >= 0) {
        char field[64] = {};
        // The field's present bytes are loaded first, so whatever FromText does not write goes
        // back unchanged.
        std::memcpy(field, reinterpret_cast<const char*>(this) + p->offset, size_t(p->width));
        // Texts are cut to the field, which keeps its terminating NUL.
        TYPEDVALUE value{field, p->width, p->kind};
        value.FromText(text);
        std::memcpy(reinterpret_cast<char*>(this) + p->offset, field, size_t(p->width));
        return 1;
    }
    long v = 0;
    switch (id) {
    case 6: {
        StrItems topics("Topics", "Topic");
        if (ParseLong(text, &v))
            if (const STRITEM* item = topics.At(int(v))) topic = uint8_t(item->number);
        break;
    }
    case 8: {
        // The rank is looked up among the subtypes of the current topic, so a caller setting both
        // must set property 6 before property 8.
        const std::string section = TopicSection(topic);
        if (section.empty() || !ParseLong(text, &v)) break;
        StrItems subtypes(section.c_str(), "Subtype");
        if (const STRITEM* item = subtypes.At(int(v))) subtype = uint8_t(item->number);
        break;
    }
    case 15: {
        if (!ParseLong(text, &v)) break;
        const int rank = MEASUREUNIT_RankFromDisplayRank(int(v));
        if (rank >= 0) SetMeasureUnit(rank);
        break;
    }
    case 17:
        dico.SetCurLangFromCode(text);
        break;
    case 18:
        if (ParseLong(text, &v)) SetPriceType(int(v));
        break;
    case 23: {
        const int rank = dico.GetLangRankFromCode(text);
        if (rank >= 0) language = int16_t(rank);
        break;
    }
    case 24: {
        LIST* xml = UseList(kCatListXmlText);
        if (!xml) return 0;
        xml->Clear();
        // The terminating NUL is stored with the text; empty text leaves the list empty.
        if (*text && !xml->AddItems(text, int(std::strlen(text)) + 1)) return 0;
        break;
    }
    default:
        break;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Measure unit

int CATALOG::SetMeasureUnit(int rank) {
    // Changes the unit's rank, label and scale but converts no length; ConvertToMeasureUnit does
    // that and calls this at its end. An unknown rank leaves the record untouched.
    MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(rank);
    if (!unit) return 0;
    unitRank = uint8_t(rank);
    std::memset(unitText, 0, sizeof unitText);
    std::memcpy(unitText, unit->names[0], sizeof unitText - 1);
    unitScale = unit->mmPerStep;
    return 1;
}

// Property 16 decides unless it is 255; then the caller's unit if the catalogue asks for it, else
// the catalogue's own. Rank 0 becomes 1: with property 16 at 255, the caller flag set and 0 given,
// the result is 1.
int CATALOG::GetEffectiveMeasureUnit(int given) const {
    int unit = property16 != 255                      ? property16
               : (catalogFlags & CATFLAG_UNIT_CALLER) ? given
                                                      : unitRank;
    return unit == 0 ? 1 : unit;
}

// A kind of 0 or a property 13 of 255 matches anything, so 1 needs two definite kinds that differ,
// in a catalogue without the per-line option.
int CATALOG::IsOtherKind(int kind) const {
    return !(optionFlags & CATOPT_PER_LINE) && kind != 0 && property13 != 255 && property13 != kind
               ? 1
               : 0;
}

namespace {

// Lengths the whole catalogue converts beside those of ConvertItemLengths (which keeps to the
// lengths one item is known by): a component's size is parametric like its points, with an
// offset in the catalogue's unit; a model choice's size limits and margins are lengths too,
// the horizontal margin only on a handle (elsewhere those bytes are a finish-type rank).
void ConvertOtherLengths(const CATALOG* c, int list, uint8_t* item, int itemSize, int toRank) {
    // The source unit is read from the catalogue, so this has to run before SetMeasureUnit
    // replaces unitRank.
    const MEASUREUNIT* from = MEASUREUNIT_UseFromRank(c->unitRank);
    if (!from) return;
    if (list == 17 && itemSize >= int(offsetof(COMPONENT, size) + sizeof(VPOINT3D))) {
        VPOINT3D size;
        std::memcpy(&size, item + offsetof(COMPONENT, size), sizeof size);
        size.ConvertOffsets(c->unitRank, toRank);
        std::memcpy(item + offsetof(COMPONENT, size), &size, sizeof size);
    }
    if (list == 32 && itemSize == int(sizeof(MODELCHOICE))) {
        const bool handle = ItemGet<uint16_t>(item, offsetof(MODELCHOICE, flags)) & MCF_HANDLE;
        // These are the byte offsets of 16-bit lengths in the model choice; 108 is the one that
        // needs the handle flag.
        for (int at : {88, 90, 94, 96, 122, 108}) {
            if (at == 108 && !handle) continue;
            int16_t v = ItemGet<int16_t>(item, at);
            from->ConvertShortTo(&v, toRank);
            ItemPut<int16_t>(item, at, v);
        }
    }
}

} // namespace

int CATALOG::ConvertToMeasureUnit(int rank) {
    // Nothing to do when the unit is already in use, and the refusals on the next line come before
    // any item is changed, so a 0 from there leaves the catalogue as it was.
    if (rank == unitRank) return 1;
    if (!MEASUREUNIT_UseFromRank(rank) || IsOnDemand()) return 0;
    // Items are converted in place, once each; a second pass with the same source unit would scale
    // them again.
    for (int list : {67, 39, 32, 21, 9, 15, 17}) {
        LIST* l = UseList(list);
        for (int i = 0; l && i < l->count; ++i) {
            auto* item = static_cast<uint8_t*>(l->UseItem(i));
            ConvertItemLengths(list, item, rank);
            ConvertOtherLengths(this, list, item, l->itemSize, rank);
        }
    }
    // The drawings convert from the catalogue's unit, which changes last.
    const LIST* sets = UseList(kCatListGeometrySets);
    // Each geometry set has its own group of five list numbers from 2000 on, so set 3 keeps its
    // drawings in list 2015.
    for (int set = 0; sets && set < sets->count; ++set) {
        const LIST* drawings = UseList(2000 + 5 * set);
        for (int d = 0; drawings && d < drawings->count; ++d)
            Convert2DDrawingUnit(set, d, rank);
    }
    for (int d = 0; d < UseList(kCatListDrawings3D)->count; ++d)
        Convert3DDrawingUnit(d, rank);
    return SetMeasureUnit(rank);
}
