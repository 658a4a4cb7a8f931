// The customer file read and written by keyword: the field map that ties each Base keyword
// (and the few Scene keywords stored the same way) to a stored field, the writer behind
// orvex::SetInfo and the Base class's reader.
//
// The seller is the tables' user whose identifier is the scene's seller identifier, else the
// tables' current user; the site is the one whose code is the seller's site code. Writes never
// change a shared table item (a title, a country, a billbook code): they find the item and
// store its id. Writes to the installation's tables (the site, a seller other than the current
// user) need the current user's Administrator right and are saved at once; a write the tables'
// file did not take answers 0.
#include "engine/api/keyword_base.h"

#include "engine/api/keyword_engine.h"
#include "engine/api/session.h"
#include "engine/api/keyword_table.h"
#include "engine/base/plandate.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/tables/tmem.h"
#include "engine/base/dico.h"
#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/base/typedvalue.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/text_encoding.h"
#include "engine/model/estimate/estimate_totals.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

// The size GetBaseKeywordValue gives GetBaseKeywordText to write in, so a longer answer has to be
// cut to it.
constexpr int kReaderBuffer = 4096;
// Tested as a mask on the current user's rights in SetKeywordValue, before a site or another
// user's record is changed.
constexpr uint16_t kRightAdministrator = 0x0001;

// The address of a field of a packed record, without forming a misaligned pointer to it.
#define FIELD_AT(record, Type, member)                                                             \
    static_cast<void*>(reinterpret_cast<char*>(record) + offsetof(Type, member))

// The stored text is taken through FieldText with the size of its field, so the comparison doesn't
// depend on the caller knowing where the text ends. A null value counts as an empty text and so
// equals an empty field.
bool SameNoCase(const char* stored, size_t n, const char* value) {
    return platform::Cp1252EqualNoCase(orvex::FieldText(stored, n), value ? value : "");
}

// The record every scene reads when its seller's site code names no site: empty each time.
SITEINFO g_emptySite;

// The records outside the scene that a keyword may lie in. The pointers lead into the tables' own
// items and nothing here owns them; PlacesOf looks them up anew for each call, and each of them
// may be null.
struct Places {
    TMEM* tables = nullptr;
    TMEMUSER* seller = nullptr;
    SITEINFO* site = nullptr; // null when no site has the seller's site code
};

// The seller has to be found before the site, because the site is reached through the seller's
// site code. Without tables all three pointers stay null, and a keyword lying in the scene itself
// can still be read and written.
Places PlacesOf(const SCENE* scene) {
    Places p;
    p.tables = scene->UseTmem();
    if (!p.tables) return p;
    const std::string code = orvex::FieldText(scene->userCode, sizeof scene->userCode);
    // An empty identifier isn't looked up at all. One that names no user ends in the same way,
    // with the current user taken as the seller.
    const TMEMUSER* u = code.empty() ? nullptr : p.tables->FindUser(code.c_str(), nullptr, nullptr);
    if (!u) u = p.tables->UseCurUser();
    // The lookups give const records, but the same Places serve reading and writing. The const is
    // dropped here, and SetKeywordValue decides whether the user may change the record.
    p.seller = const_cast<TMEMUSER*>(u);
    if (p.seller)
        p.site = const_cast<SITEINFO*>(
            p.tables->FindSite(orvex::FieldText(p.seller->siteCode, sizeof p.seller->siteCode).c_str()));
    return p;
}

// The bounds are tested before the id is narrowed to a byte: without them an id of 256 would
// become 0 and find another item. Null stands for no tables, an id out of range or an id no item
// has.
CODEDITEM* ItemById(TMEM* t, int table, int id) {
    if (!t || id < 0 || id > 255) return nullptr;
    // FindItemById answers a rank in the list, negative when the id is unknown, and UseItem takes
    // that rank. Ids and ranks must not be mixed.
    const int r = t->FindItemById(table, uint8_t(id));
    return r < 0 ? nullptr : static_cast<CODEDITEM*>(t->UseList(table)->UseItem(r));
}

// The item of a coded table whose name (or code) is the value, case ignored; -1 for none.
int FindItemRank(const TMEM* t, int table, const char* value, bool byCode) {
    const LIST* l = t ? t->UseList(table) : nullptr;
    // An empty value finds nothing, where it would otherwise match the first item whose name is
    // empty. The item size is compared because the loop casts each item to CODEDITEM, which would
    // misread a list of another record.
    if (!l || !value || !*value || l->itemSize != int(sizeof(CODEDITEM))) return -1;
    // The first match wins, so of two items with the same name only the one with the lower rank
    // can be chosen by a written text.
    for (int i = 0; i < l->count; ++i) {
        auto* c = static_cast<const CODEDITEM*>(l->UseItem(i));
        if (!c) continue;
        if (byCode ? SameNoCase(c->code, sizeof c->code, value)
                   : SameNoCase(c->name, sizeof c->name, value))
            return i;
    }
    return -1;
}

// The id of that item; -1 for none.
int FindItemId(const TMEM* t, int table, const char* value, bool byCode) {
    // The rank is only the item's present place in the list, while the id is kept in the item.
    // Titles and countries are stored in records by id, billbook codes by rank + 1, which is why
    // both functions exist.
    const int r = FindItemRank(t, table, value, byCode);
    if (r < 0) return -1;
    return static_cast<const CODEDITEM*>(t->UseList(table)->UseItem(r))->id;
}

// The fields of packed records can lie at odd addresses, so the two bytes are copied out instead
// of being read through an int16_t pointer.
int16_t LoadShort(const void* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// The counterpart of LoadShort for writing. The value is cut to 16 bits, so callers pass only what
// fits: an item's id, or a rank + 1.
void StoreShort(void* p, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(p, &s, sizeof s);
}

// A text descriptor of n bytes.
bool TextField(TYPEDVALUE* out, void* p, int n) {
    *out = {p, n, kTvText};
    // Always true, so that a caller can put the call after its own conditions with && and return
    // the whole as its answer, as BillbookCodeField does.
    return true;
}
// The descriptor points at the field itself and nothing is copied: whoever receives it reads or
// writes the record in place.
bool Set(TYPEDVALUE* out, void* p, int size, int type) {
    *out = {p, size, type};
    return true;
}

// The name or code of a title or country item, reading only.
bool ItemField(TYPEDVALUE* out, TMEM* t, int table, int id, bool code) {
    // The descriptor leads into an item that other records share by its id. Callers therefore ask
    // for it only when reading, and SetKeywordValue changes the stored id instead.
    CODEDITEM* c = ItemById(t, table, id);
    if (!c) return false;
    return code ? TextField(out, c->code, int(sizeof c->code))
                : TextField(out, c->name, int(sizeof c->name));
}

// The length is searched within the field only, so a text that fills its field with no NUL is
// still handled. A field of spaces counts as filled.
bool Filled(const char* p, size_t n) {
    return strnlen(p, n) > 0;
}
// The delivery address is used when both its zip code and its city are filled.
bool UsesAddress(const POSTALADDRESS* a) {
    // One of the two is not enough: a delivery address with a zip code and no city is passed over
    // as a whole, street lines included, and the other address is read in its place.
    return Filled(a->zip, sizeof a->zip) && Filled(a->city, sizeof a->city);
}
// The delivery person when its name is filled.
bool UsesPerson(const PERSONNAME* p) {
    // A first name or a title alone doesn't count, so the whole person is then replaced when
    // reading.
    return Filled(p->name, sizeof p->name);
}

// The test holds only while the ids of the site's keywords, its delivery block among them, lie
// together between these two. SetKeywordValue relies on it to ask for the Administrator right, so
// a site keyword numbered outside the range would escape that check.
bool IsSiteField(int id) {
    return id >= kKeywordBaseSiteAddress1 && id <= kKeywordBaseSiteCity;
}
// The same rule of neighbouring ids as for the site. In SetKeywordValue it decides that a write
// touches the tables and must be saved.
bool IsSellerField(int id) {
    return id >= kKeywordBaseSellerAddress1 && id <= kKeywordBaseSellerCity;
}

// Planned-date fields: read only in the matching kind, written always.
bool PlanField(TYPEDVALUE* out, uint8_t* plan, int type, int reading) {
    // When reading, the stored kind decides whether the keyword has anything to show: a date
    // planned as a week answers the week keyword and none of the day, start or end ones. When
    // writing, the kind already stored doesn't matter.
    if (reading) {
        // The kind is the first short of a PLANDATE, so it can be read from the record's address
        // without naming the field.
        const int16_t kind = LoadShort(plan);
        // Start and end are the two ends of one period, so both types fall to the last case and
        // want the same kind.
        const int16_t want = type == kTvPlanWeek  ? PLANDATE::kWeek
                             : type == kTvPlanDay ? PLANDATE::kDay
                                                  : PLANDATE::kPeriod;
        if (kind != want) return false;
    }
    // The descriptor covers the whole PLANDATE, its kind included, and its type says which form of
    // the date is meant.
    return Set(out, plan, int(sizeof(PLANDATE)), type);
}

// ---------------------------------------------------------------------------------------
// The fields stored at a fixed place

// The record a keyword's field lies in.
enum class FieldHome : uint8_t {
    kScene,    // the scene itself
    kLine,     // the billbook line the index names; none outside the scene's lines
    kCurrency, // the tables' currency the index names
    kSite,     // the seller's site: without one, nothing to write and an empty record to read
    kSeller,   // the seller
};

enum KeywordFieldFlag : uint8_t {
    kFieldReadOnly = 0x01, // the field is only read; writing it would change a shared record
    kFieldPlanned = 0x02,  // a planned date, read only when its stored kind is the type's
};

// A row gives a place relative to a record and not an address, because the scene, line, currency,
// site and seller change from call to call. StoredField finds the record and adds the offset.
struct KEYWORDFIELD {
    int32_t id;
    FieldHome home;
    // Held in 16 bits, so a field named in the table must start less than 65536 bytes into its
    // record.
    uint16_t offset; // in the home record
    uint16_t size;
    uint8_t type; // kTv*
    uint8_t flags;
};

// Narrows the values to the row's small types. Being constexpr, it lets the whole table be built,
// and its order checked, at compile time.
constexpr KEYWORDFIELD FieldAt(int id, FieldHome home, size_t offset, size_t size, int type,
                               uint8_t flags = 0) {
    return {id, home, uint16_t(offset), uint16_t(size), uint8_t(type), flags};
}
constexpr KEYWORDFIELD TextAt(int id, FieldHome home, size_t offset, size_t size,
                              uint8_t flags = 0) {
    return FieldAt(id, home, offset, size, kTvText, flags);
}

using enum FieldHome;
constexpr int kDateSize = int(sizeof(DATE_STRUCT));
// The four installation keywords share one PLANDATE of the scene, and the four delivery keywords
// another. Their rows differ only by id and type, and the type is what PlanField compares with the
// stored kind.
constexpr int kPlanSize = int(sizeof(PLANDATE));

// Every keyword whose field is a fixed place of a record, by id.
constexpr KEYWORDFIELD kKeywordFields[] = {
    FieldAt(kKeywordSceneWidth, kScene, offsetof(SCENE, room.x), 4, kTvLong),
    FieldAt(kKeywordSceneDepth, kScene, offsetof(SCENE, room.y), 4, kTvLong),
    FieldAt(kKeywordSceneHeight, kScene, offsetof(SCENE, room.z), 4, kTvLong),
    FieldAt(kKeywordSceneAcceptanceDate, kScene, offsetof(SCENE, acceptanceDate), kDateSize,
            kTvDate),
    TextAt(kKeywordSceneDDEIdent, kScene, offsetof(SCENE, ddeIdent), sizeof SCENE::ddeIdent),
    FieldAt(kKeywordSceneVATType, kScene, offsetof(SCENE, vatType), 2, kTvShort),
    TextAt(kKeywordBaseCustomerAddress1, kScene, offsetof(SCENE, customerAddress.lines[0]), 31),
    TextAt(kKeywordBaseCustomerAddress2, kScene, offsetof(SCENE, customerAddress.lines[1]), 31),
    TextAt(kKeywordBaseCustomerAddress3, kScene, offsetof(SCENE, customerAddress.lines[2]), 31),
    FieldAt(kKeywordBaseCustomerTitleNumber, kScene, offsetof(SCENE, customer.title), 2, kTvShort),
    TextAt(kKeywordBaseCustomerZIP, kScene, offsetof(SCENE, customerAddress.zip), 11),
    TextAt(kKeywordBaseCustomerIntraEECVATNumber, kScene, offsetof(SCENE, vatNumber), 31),
    TextAt(kKeywordBaseCustomerEmail, kScene, offsetof(SCENE, email), 128),
    TextAt(kKeywordBaseCustomerFax, kScene, offsetof(SCENE, fax), 21),
    TextAt(kKeywordBaseCustomerName, kScene, offsetof(SCENE, customer.name), 31),
    TextAt(kKeywordBaseCustomerExt1, kScene, offsetof(SCENE, phoneExts[0]), 11),
    TextAt(kKeywordBaseCustomerExt2, kScene, offsetof(SCENE, phoneExts[1]), 11),
    TextAt(kKeywordBaseCustomerExt3, kScene, offsetof(SCENE, phoneExts[2]), 11),
    TextAt(kKeywordBaseCustomerFirstName, kScene, offsetof(SCENE, customer.firstName), 31),
    TextAt(kKeywordBaseCustomerComment, kScene, offsetof(SCENE, customerComment),
           sizeof SCENE::customerComment),
    TextAt(kKeywordBaseCustomerCompany, kScene, offsetof(SCENE, company), 31),
    TextAt(kKeywordBaseCustomerPhone1, kScene, offsetof(SCENE, phones[0]), 21),
    TextAt(kKeywordBaseCustomerPhone2, kScene, offsetof(SCENE, phones[1]), 21),
    TextAt(kKeywordBaseCustomerPhone3, kScene, offsetof(SCENE, phones[2]), 21),
    TextAt(kKeywordBaseCustomerCity, kScene, offsetof(SCENE, customerAddress.city), 31),
    TextAt(kKeywordBaseAbout, kScene, offsetof(SCENE, about), 62),
    FieldAt(kKeywordBaseCreationDate, kScene, offsetof(SCENE, creationTime), 4, kTvLongDate),
    FieldAt(kKeywordBaseUpdateDate, kScene, offsetof(SCENE, saveTime), 4, kTvLongDate),
    FieldAt(kKeywordBaseValidityDate, kScene, offsetof(SCENE, validityDate), kDateSize, kTvDate),
    FieldAt(kKeywordBaseAcceptanceDate, kScene, offsetof(SCENE, acceptanceDate), kDateSize,
            kTvDate),
    FieldAt(kKeywordBaseApplicableVATRate, kScene, offsetof(SCENE, vatType), 2, kTvShort),
    // The tables' currencies are read; only the scene's own currency is ever written, by its
    // symbol (SetKeywordValue), never the table's items.
    FieldAt(kKeywordBaseCurrencyRate, kCurrency, offsetof(CURRENCY, rate), 8, kTvDouble,
            kFieldReadOnly),
    TextAt(kKeywordBaseCurrencyIdentifier, kCurrency, offsetof(CURRENCY, name), 31, kFieldReadOnly),
    TextAt(kKeywordBaseCurrencySymbol, kCurrency, offsetof(CURRENCY, symbol), 7, kFieldReadOnly),
    TextAt(kKeywordBaseEstimateNumber, kScene, offsetof(SCENE, estimateNumber), 32),
    TextAt(kKeywordBaseEstimateInternalNumber, kScene, offsetof(SCENE, estimateInternalNumber), 32,
           kFieldReadOnly),
    FieldAt(kKeywordBaseEstimateVersion, kScene, offsetof(SCENE, estimateVersion), 2, kTvShort2),
    FieldAt(kKeywordBaseBillbookDeadline, kLine, offsetof(BILLBOOK, dueDate), kDateSize, kTvDate),
    FieldAt(kKeywordBaseBillbookSettlement, kLine, offsetof(BILLBOOK, settled), kDateSize, kTvDate),
    TextAt(kKeywordBaseBillbookAppelation, kLine, offsetof(BILLBOOK, name), 31),
    FieldAt(kKeywordBaseBillbookPercentage, kLine, offsetof(BILLBOOK, percentage), 4, kTvLong),
    FieldAt(kKeywordBaseStatusRank, kScene, offsetof(SCENE, statusRank), 2, kTvShort),
    TextAt(kKeywordBaseInstallationComment, kScene, offsetof(SCENE, installationComment), 32),
    FieldAt(kKeywordBaseInstallationFrom, kScene, offsetof(SCENE, installationPlanning), kPlanSize,
            kTvPlanStart, kFieldPlanned),
    FieldAt(kKeywordBaseInstallationTo, kScene, offsetof(SCENE, installationPlanning), kPlanSize,
            kTvPlanEnd, kFieldPlanned),
    FieldAt(kKeywordBaseInstallationDay, kScene, offsetof(SCENE, installationPlanning), kPlanSize,
            kTvPlanDay, kFieldPlanned),
    FieldAt(kKeywordBaseInstallationWeek, kScene, offsetof(SCENE, installationPlanning), kPlanSize,
            kTvPlanWeek, kFieldPlanned),
    TextAt(kKeywordBaseDeliveryComment, kScene, offsetof(SCENE, deliveryComment), 32),
    FieldAt(kKeywordBaseDeliveryBegin, kScene, offsetof(SCENE, deliveryPlanning), kPlanSize,
            kTvPlanStart, kFieldPlanned),
    FieldAt(kKeywordBaseDeliveryEnd, kScene, offsetof(SCENE, deliveryPlanning), kPlanSize,
            kTvPlanEnd, kFieldPlanned),
    FieldAt(kKeywordBaseDeliveryDay, kScene, offsetof(SCENE, deliveryPlanning), kPlanSize,
            kTvPlanDay, kFieldPlanned),
    FieldAt(kKeywordBaseDeliveryWeek, kScene, offsetof(SCENE, deliveryPlanning), kPlanSize,
            kTvPlanWeek, kFieldPlanned),
    FieldAt(kKeywordBaseDecisionWeek, kScene, offsetof(SCENE, decisionWeek), 7, kTvWeekText),
    TextAt(kKeywordBaseSiteAddress1, kSite, offsetof(SITEINFO, address.lines[0]), 31),
    TextAt(kKeywordBaseSiteAddress2, kSite, offsetof(SITEINFO, address.lines[1]), 31),
    TextAt(kKeywordBaseSiteAddress3, kSite, offsetof(SITEINFO, address.lines[2]), 31),
    TextAt(kKeywordBaseSiteCapital, kSite, offsetof(SITEINFO, shareCapital), 21),
    TextAt(kKeywordBaseSiteCode, kSite, offsetof(SITEINFO, code), 9, kFieldReadOnly),
    TextAt(kKeywordBaseSiteActivityCode, kSite, offsetof(SITEINFO, activityCode), 11),
    TextAt(kKeywordBaseSiteZIP, kSite, offsetof(SITEINFO, address.zip), 11),
    TextAt(kKeywordBaseSiteEmail, kSite, offsetof(SITEINFO, email), 107),
    TextAt(kKeywordBaseSiteFax, kSite, offsetof(SITEINFO, fax), 21),
    TextAt(kKeywordBaseSiteCorporateStatus, kSite, offsetof(SITEINFO, corporateStatus), 11),
    TextAt(kKeywordBaseSiteIdentifier, kSite, offsetof(SITEINFO, identifier), 31, kFieldReadOnly),
    TextAt(kKeywordBaseSiteDeliveryExt, kSite, offsetof(SITEINFO, delivery.extension), 11),
    TextAt(kKeywordBaseSiteIntraEECVATNumber, kSite, offsetof(SITEINFO, vatNumber), 31),
    TextAt(kKeywordBaseSiteRegistrationNumber, kSite, offsetof(SITEINFO, registrationNumber), 31),
    // The site's fax under another name: read, never written (it would overwrite the fax).
    TextAt(kKeywordBaseSiteExt, kSite, offsetof(SITEINFO, fax), 21, kFieldReadOnly),
    TextAt(kKeywordBaseSiteInternetSite, kSite, offsetof(SITEINFO, internetSite), 51),
    TextAt(kKeywordBaseSiteCompany, kSite, offsetof(SITEINFO, person.name), 31),
    TextAt(kKeywordBaseSitePhone, kSite, offsetof(SITEINFO, phone), 21),
    TextAt(kKeywordBaseSiteCity, kSite, offsetof(SITEINFO, address.city), 31),
    FieldAt(kKeywordBaseTopicIdentifier, kScene, offsetof(SCENE, topic), 2, kTvShort),
    TextAt(kKeywordBaseSellerAddress1, kSeller, offsetof(TMEMUSER, address.lines[0]), 31),
    TextAt(kKeywordBaseSellerAddress2, kSeller, offsetof(TMEMUSER, address.lines[1]), 31),
    TextAt(kKeywordBaseSellerAddress3, kSeller, offsetof(TMEMUSER, address.lines[2]), 31),
    TextAt(kKeywordBaseSellerZIP, kSeller, offsetof(TMEMUSER, address.zip), 11),
    TextAt(kKeywordBaseSellerSiteCode, kSeller, offsetof(TMEMUSER, siteCode), 9),
    TextAt(kKeywordBaseSellerIdentifier, kSeller, offsetof(TMEMUSER, identifier), 9),
    TextAt(kKeywordBaseSellerInitials, kSeller, offsetof(TMEMUSER, initials), 3),
    TextAt(kKeywordBaseSellerName, kSeller, offsetof(TMEMUSER, person.name), 31),
    TextAt(kKeywordBaseSellerFirstName, kSeller, offsetof(TMEMUSER, person.firstName), 31),
    TextAt(kKeywordBaseSellerPhone, kSeller, offsetof(TMEMUSER, phone), 21),
    TextAt(kKeywordBaseSellerCity, kSeller, offsetof(TMEMUSER, address.city), 31),
};

// Equal ids fail as well as falling ones: rows with the ids 5, 7, 7 are refused at the third. A
// row out of order would otherwise go unnoticed until the binary search missed it.
constexpr bool SortedById() {
    for (size_t i = 1; i < std::size(kKeywordFields); ++i)
        if (kKeywordFields[i - 1].id >= kKeywordFields[i].id) return false;
    return true;
}
static_assert(SortedById(), "the field map is searched by id: rows in id order, one per id");

// lower_bound stops at the first row whose id isn't smaller, which may be a greater id or the end
// of the table, so both are tested. Null is no error: it sends GetKeywordField on to ChosenField.
const KEYWORDFIELD* FindKeywordField(int id) {
    const auto* end = std::end(kKeywordFields);
    const auto* row = std::lower_bound(std::begin(kKeywordFields), end, id,
                                       [](const KEYWORDFIELD& r, int v) { return r.id < v; });
    return row != end && row->id == id ? row : nullptr;
}

// The site's fields read: the seller's site, or an empty record (emptied each time) when
// its site code names none; for writing, null when there is none.
SITEINFO* SiteOf(const Places& at, int reading) {
    // The caller's mode matters only without a site. Reading can then go on as usual and find
    // empty fields, while writing must have no place to put the value.
    if (at.site) return at.site;
    if (!reading) return nullptr;
    // Emptied at each use because descriptors lead straight into this shared record, and something
    // may have been left in it through an earlier one. A descriptor into it shouldn't be kept
    // across calls.
    std::memset(static_cast<void*>(&g_emptySite), 0, sizeof g_emptySite);
    return &g_emptySite;
}

// The field of a row of the table.
int StoredField(const KEYWORDFIELD& row, SCENE* scene, const Places& at, int index, TYPEDVALUE* out,
                int reading) {
    // The refusal comes before any record is looked up. SetKeywordValue takes the 0 as nothing to
    // write and leaves the field as it was.
    if ((row.flags & kFieldReadOnly) && !reading) return 0;
    void* home = nullptr;
    switch (row.home) {
    case kScene:
        home = scene;
        break;
    case kLine:
        // The index counts from 0 here, and one outside the scene's lines gives null.
        home = orvex::GetBillbookLine(scene, index);
        break;
    case kCurrency: {
        // The index is a rank in the currency list, which GetBaseKeywordText finds from the
        // scene's currency code.
        LIST* l = at.tables ? at.tables->UseList(kTmemCurrencies) : nullptr;
        home = l ? l->UseItem(index) : nullptr;
        break;
    }
    case kSite:
        home = SiteOf(at, reading);
        break;
    case kSeller:
        home = at.seller;
        break;
    }
    // Several cases meet here: a line index out of range, no tables, no such currency, no seller,
    // and a site field to be written when the seller has no site.
    if (!home) return 0;
    // The offset counts bytes, so the record is taken as bytes before it is added.
    uint8_t* p = static_cast<uint8_t*>(home) + row.offset;
    if (row.flags & kFieldPlanned) return PlanField(out, p, row.type, reading);
    return Set(out, p, row.size, row.type);
}

// ---------------------------------------------------------------------------------------
// The fields a rule chooses

// A status reason: the item of the table the status rank chooses, read only under that rank.
int StatusReasonField(const SCENE* scene, TMEM* t, int id, TYPEDVALUE* out, int reading) {
    // The scene keeps a single statusReason for both outcomes, and only the rank tells which table
    // it belongs to: with rank 2 it is an id in the accepting table, with rank 3 in the refusing
    // one. Read under the other rank, the same id would name an unrelated reason, so the keyword
    // then answers 0.
    const bool accepting =
        id == kKeywordSceneAcceptanceReason || id == kKeywordBaseAcceptanceReason;
    if (!reading || scene->statusRank != (accepting ? 2 : 3)) return 0;
    return ItemField(out, t, accepting ? kTmemReasonsForAccepting : kTmemReasonsForRefusing,
                     scene->statusReason, false);
}

// The scene's comment and XML texts, held in a list of their own: the text with its NUL.
int SceneTextField(const SCENE* scene, int id, TYPEDVALUE* out) {
    // The text's number is the distance of the id from the comment's id. The two keywords must
    // therefore keep the order of the scene's texts, and SetKeywordValue counts them in the same
    // way.
    const char* text = scene->UseText(id - kKeywordSceneComment);
    if (!text) return 0;
    // A text of 3 characters gives a size of 4. The size is that of the present text and not of a
    // fixed field, so a new text is written with SetText and not through this descriptor.
    return TextField(out, const_cast<char*>(text), int(std::strlen(text)) + 1);
}

// The billbook line's code, read from the codes table: written by finding the code's item
// (SetKeywordValue), never into the item.
int BillbookCodeField(SCENE* scene, TMEM* t, int index, TYPEDVALUE* out, int reading) {
    // Nothing is given for writing: the descriptor would lead into the shared codes table, and
    // setting one line's code would rename it for every line that uses it.
    BILLBOOK* line = orvex::GetBillbookLine(scene, index);
    if (!reading || !line || !t) return 0;
    // The line stores the item's rank + 1, so 3 means the item of rank 2, and 0 means that the
    // line has no code.
    const int code = LoadShort(FIELD_AT(line, BILLBOOK, code));
    auto* c = static_cast<CODEDITEM*>(t->UseList(kTmemBillbookCodes)->UseItem(code - 1));
    return code > 0 && c && TextField(out, c->code, int(sizeof c->code));
}

// The billbook line's amount, the lines brought in step with the total before it is read.
int BillbookAmountField(SCENE* scene, int index, TYPEDVALUE* out, int reading) {
    BILLBOOK* line = orvex::GetBillbookLine(scene, index);
    if (!line) return 0;
    // Done only when reading, since the stored amounts may be out of date with the total. A write
    // is given the field as it stands.
    if (reading) orvex::UpdateBillbookTotal(scene);
    return Set(out, FIELD_AT(line, BILLBOOK, amount), 4, kTvHundredths);
}

// The delivery block: in reading mode the customer's own address and person stand in.
int DeliveryField(SCENE* scene, TMEM* t, int id, TYPEDVALUE* out, int reading) {
    // The address is replaced as a whole, never line by line, so that a street of one address
    // isn't shown with the city of the other. The person is chosen separately: a delivery contact
    // can appear with the customer's own address. When writing, the delivery block is always the
    // target, however empty it is.
    POSTALADDRESS* address = reading && !UsesAddress(&scene->deliveryAddress)
                                 ? &scene->customerAddress
                                 : &scene->deliveryAddress;
    PERSONNAME* person = reading && !UsesPerson(&scene->deliveryContact) ? &scene->customer
                                                                         : &scene->deliveryContact;
    switch (id) {
    case kKeywordBaseDeliveryAddress1:
    case kKeywordBaseDeliveryAddress2:
    case kKeywordBaseDeliveryAddress3:
        // The line is the distance from the first keyword, so the second address keyword reads
        // lines[1]. The three ids must stay consecutive.
        return TextField(out, address->lines[id - kKeywordBaseDeliveryAddress1], 31);
    case kKeywordBaseDeliveryTitle:
    case kKeywordBaseDeliveryTitleCode:
        // The title is that of the person chosen above, so it goes with the name shown. Writing is
        // refused here, because SetKeywordValue stores a title by its id.
        return reading &&
               ItemField(out, t, kTmemTitles, LoadShort(FIELD_AT(person, PERSONNAME, title)),
                         id == kKeywordBaseDeliveryTitleCode);
    case kKeywordBaseDeliveryZIP:
        return TextField(out, address->zip, 11);
    case kKeywordBaseDeliveryName:
        return TextField(out, person->name, 31);
    case kKeywordBaseDeliveryCountry:
    case kKeywordBaseDeliveryCountryCode:
        // The country is taken from the same address as the zip code and the city, whichever of
        // the two was chosen.
        return reading && ItemField(out, t, kTmemCountries,
                                    LoadShort(FIELD_AT(address, POSTALADDRESS, country)),
                                    id == kKeywordBaseDeliveryCountryCode);
    case kKeywordBaseDeliveryExt:
        // The extension and the phone each look only at their own field, not at the address or the
        // person. An empty one is replaced by the customer's first.
        if (reading && !Filled(scene->deliveryExt, sizeof scene->deliveryExt))
            return TextField(out, scene->phoneExts[0], 11);
        return TextField(out, scene->deliveryExt, 11);
    case kKeywordBaseDeliveryPhone:
        if (reading && !Filled(scene->deliveryPhone, sizeof scene->deliveryPhone))
            return TextField(out, scene->phones[0], 21);
        return TextField(out, scene->deliveryPhone, 21);
    case kKeywordBaseDeliveryCity:
        return TextField(out, address->city, 31);
    default:
        return 0;
    }
}

// The site's delivery block, the site's own address, person and phone standing in when
// reading, and the site's country.
int SiteDeliveryField(const Places& at, int id, TYPEDVALUE* out, int reading) {
    // Null comes back only for a write without a site. When reading, the record may be the empty
    // one, and the code below runs on it unchanged.
    SITEINFO* site = SiteOf(at, reading);
    if (!site) return 0;
    TMEM* t = at.tables;
    DELIVERYBLOCK* d = &site->delivery;
    // The same rules as in DeliveryField: an address needs its zip code and city, a person its
    // name, and each is replaced whole and only when reading.
    POSTALADDRESS* dAddress = reading && !UsesAddress(&d->address) ? &site->address : &d->address;
    PERSONNAME* dPerson = reading && !UsesPerson(&d->person) ? &site->person : &d->person;
    switch (id) {
    case kKeywordBaseSiteDeliveryAddress1:
    case kKeywordBaseSiteDeliveryAddress2:
    case kKeywordBaseSiteDeliveryAddress3:
        return TextField(out, dAddress->lines[id - kKeywordBaseSiteDeliveryAddress1], 31);
    case kKeywordBaseSiteDeliveryTitle:
    case kKeywordBaseSiteDeliveryTitleCode:
        return reading &&
               ItemField(out, t, kTmemTitles, LoadShort(FIELD_AT(dPerson, PERSONNAME, title)),
                         id == kKeywordBaseSiteDeliveryTitleCode);
    case kKeywordBaseSiteDeliveryZIP:
        return TextField(out, dAddress->zip, 11);
    case kKeywordBaseSiteDeliveryName:
        return TextField(out, dPerson->name, 31);
    case kKeywordBaseSiteDeliveryCountry:
    case kKeywordBaseSiteDeliveryCountryCode:
        return reading && ItemField(out, t, kTmemCountries,
                                    LoadShort(FIELD_AT(dAddress, POSTALADDRESS, country)),
                                    id == kKeywordBaseSiteDeliveryCountryCode);
    case kKeywordBaseSiteDeliveryPhone:
        // As in DeliveryField, the phone falls back on its own, whatever was chosen for the
        // address.
        if (reading && !Filled(d->phone, sizeof d->phone)) return TextField(out, site->phone, 21);
        return TextField(out, d->phone, 21);
    case kKeywordBaseSiteDeliveryCity:
        return TextField(out, dAddress->city, 31);
    case kKeywordBaseSiteCountry:
        // The only field here that doesn't belong to the delivery block: it always takes the
        // site's own address and gives the country's name, never its code.
        return reading &&
               ItemField(out, t, kTmemCountries,
                         LoadShort(FIELD_AT(&site->address, POSTALADDRESS, country)), false);
    default:
        return 0;
    }
}

// The seller's title and country, read from the shared tables, and its site's name.
int SellerField(const Places& at, int id, TYPEDVALUE* out, int reading) {
    // The seller is null without tables, or when neither the scene's identifier nor the tables'
    // current user gives one.
    TMEMUSER* u = at.seller;
    if (!u) return 0;
    switch (id) {
    case kKeywordBaseSellerTitle:
    case kKeywordBaseSellerTitleCode:
        return reading && ItemField(out, at.tables, kTmemTitles,
                                    LoadShort(FIELD_AT(&u->person, PERSONNAME, title)),
                                    id == kKeywordBaseSellerTitleCode);
    case kKeywordBaseSellerSiteName:
        // The field lies in the site's record and not in the seller's, so writing it changes the
        // site for everybody who belongs to it. SetKeywordValue therefore counts this keyword
        // among the site's when it checks the rights.
        return at.site && TextField(out, at.site->identifier, 31);
    case kKeywordBaseSellerCountry:
    case kKeywordBaseSellerCountryCode:
        return reading && ItemField(out, at.tables, kTmemCountries,
                                    LoadShort(FIELD_AT(&u->address, POSTALADDRESS, country)),
                                    id == kKeywordBaseSellerCountryCode);
    default:
        return 0;
    }
}

// A keyword the table has no row for: a field chosen by the scene's state, or none.
int ChosenField(SCENE* scene, const Places& at, int id, int index, TYPEDVALUE* out, int reading) {
    // Only ids without a row in the table reach this point. The named cases are tested first and
    // the ranges of ids after them, each range going to the function that knows its block.
    TMEM* t = at.tables;
    switch (id) {
    case kKeywordSceneAcceptanceReason:
    case kKeywordBaseAcceptanceReason:
    case kKeywordSceneRefusalReason:
    case kKeywordBaseRefusalReason:
        return StatusReasonField(scene, t, id, out, reading);
    case kKeywordSceneComment:
    case kKeywordSceneXml:
        return SceneTextField(scene, id, out);
    case kKeywordBaseCustomerTitle:
    case kKeywordBaseCustomerTitleCode:
        // The title and the country are stored as ids in the scene, and the text comes from the
        // shared item. That is why they can be read here and not written.
        return reading && ItemField(out, t, kTmemTitles, scene->customer.title,
                                    id == kKeywordBaseCustomerTitleCode);
    case kKeywordBaseCustomerCountry:
    case kKeywordBaseCustomerCountryCode:
        return reading && ItemField(out, t, kTmemCountries, scene->customerAddress.country,
                                    id == kKeywordBaseCustomerCountryCode);
    case kKeywordBaseBillbookLineCode:
        return BillbookCodeField(scene, t, index, out, reading);
    case kKeywordBaseBillbookAmount:
        return BillbookAmountField(scene, index, out, reading);
    default:
        break;
    }
    if (id >= kKeywordBaseDeliveryAddress1 && id <= kKeywordBaseDeliveryCity)
        return DeliveryField(scene, t, id, out, reading);
    // The plain site fields have rows and never get here, so what is left of the range is the
    // delivery block and the country. An id the function doesn't know answers 0.
    if (IsSiteField(id)) return SiteDeliveryField(at, id, out, reading);
    if (IsSellerField(id)) return SellerField(at, id, out, reading);
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Billbook lines

BILLBOOK* orvex::GetBillbookLine(SCENE* scene, int index) {
    // The index counts from 0, while the keywords' arguments count lines from 1;
    // GetBaseKeywordText subtracts the 1 before it calls.
    if (index < 0 || index >= BILLBOOK::kLines) return nullptr;
    return reinterpret_cast<BILLBOOK*>(scene->billbook + size_t(index) * sizeof(BILLBOOK));
}

// ---------------------------------------------------------------------------------------
// The field map

int orvex::GetKeywordField(SCENE* scene, int id, int index, TYPEDVALUE* out, int reading) {
    if (!out) return 0;
    *out = {nullptr, 0, kTvText};
    // The descriptor has been emptied by now, so a caller answered 0 holds a null pointer and not
    // the field of an earlier call.
    const Places at = PlacesOf(scene);
    // A row in the table settles the matter, even when it answers 0: ChosenField isn't tried after
    // a refusal, so a read-only field can't be reached by another way.
    if (const KEYWORDFIELD* row = FindKeywordField(id))
        return StoredField(*row, scene, at, index, out, reading);
    return ChosenField(scene, at, id, index, out, reading);
}

// ---------------------------------------------------------------------------------------
// Writing

int orvex::SetKeywordValue(SCENE* scene, int id, int index, const char* value) {
    if (!value) value = "";
    Places at = PlacesOf(scene);
    TMEM* t = at.tables;

    // The installation's tables change only for an existing site, and (the site, or a seller
    // other than the current user) with the current user's Administrator right.
    const bool site = IsSiteField(id) || id == kKeywordBaseSellerSiteName;
    const bool seller = IsSellerField(id);
    if (site || seller) {
        // With no record to change, the call ends with 1 and nothing written. Past this line the
        // code may use at.site for a site field and at.seller for a seller field without testing
        // them again.
        if (!t || (site && !at.site) || (seller && !at.seller)) return 1;
        // With no current user the pointer stays null. It then equals no seller and carries no
        // right, so every write to the tables stops below.
        const TMEMUSER* current = t->curUser > 0 ? t->UseCurUser() : nullptr;
        const bool admin = current && (current->rights & kRightAdministrator);
        // A user without the right can change their own phone, since the seller is then the
        // current user, but not the site's phone nor a colleague's. A refused write also answers
        // 1.
        if ((site || at.seller != current) && !admin) return 1;
    }

    // Only these writes touch the installation's tables. Changes to the scene stay in the scene
    // and aren't saved here.
    bool save = site || seller;
    TMEM::Items before;
    // The state of the tables must be taken before the switch changes anything, because
    // SaveChanges is given it at the end to go with the new one.
    if (save) t->TakeItems(&before);
    switch (id) {
    case kKeywordSceneWidth:
    case kKeywordSceneDepth:
    case kKeywordSceneHeight: {
        // A length text in the scene's measure unit, as the room size is read.
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(scene->unitRank);
        int32_t v = 0;
        // A text that can't be read as a length leaves the room as it was.
        if (!unit || !unit->ValueFromText(value, &v, 0, 0, 0)) return 1;
        // The room size has rows in the table, but writing through them would set the number
        // alone. The whole size is copied, one dimension replaced, and SetRoomSize called so that
        // the change goes through the scene's own way of resizing.
        POINT3D size = scene->room;
        if (id == kKeywordSceneWidth) size.x = v;
        if (id == kKeywordSceneDepth) size.y = v;
        if (id == kKeywordSceneHeight) size.z = v;
        orvex::SetRoomSize(scene, &size);
        return 1;
    }
    case kKeywordSceneComment:
    case kKeywordSceneXml:
        scene->SetText(id - kKeywordSceneComment, value);
        return 1;
    case kKeywordBaseCustomerTitle:
    case kKeywordBaseCustomerTitleCode:
    case kKeywordBaseDeliveryTitle:
    case kKeywordBaseDeliveryTitleCode:
    case kKeywordBaseSiteDeliveryTitle:
    case kKeywordBaseSiteDeliveryTitleCode:
    case kKeywordBaseSellerTitle:
    case kKeywordBaseSellerTitleCode: {
        const bool byCode =
            id == kKeywordBaseCustomerTitleCode || id == kKeywordBaseDeliveryTitleCode ||
            id == kKeywordBaseSiteDeliveryTitleCode || id == kKeywordBaseSellerTitleCode;
        // The text must match an existing title, by code for the code keywords and by name for the
        // others. An unknown one changes nothing, and no title is added to the table.
        const int item = FindItemId(t, kTmemTitles, value, byCode);
        if (item < 0) return 1;
        // The record is chosen by comparing ids, which works only while they rise in the order
        // customer, delivery, site delivery, seller. The site and the seller can be used untested,
        // as the checks above have returned when either was missing.
        void* title = id <= kKeywordBaseCustomerTitleCode ? FIELD_AT(scene, SCENE, customer)
                      : id <= kKeywordBaseDeliveryTitleCode
                          ? FIELD_AT(scene, SCENE, deliveryContact)
                      : id <= kKeywordBaseSiteDeliveryTitleCode
                          ? FIELD_AT(&at.site->delivery, DELIVERYBLOCK, person)
                          : FIELD_AT(at.seller, TMEMUSER, person);
        StoreShort(title, item); // the title id is the record's first field
        break;
    }
    case kKeywordBaseCustomerCountry:
    case kKeywordBaseCustomerCountryCode:
    case kKeywordBaseDeliveryCountry:
    case kKeywordBaseDeliveryCountryCode:
    case kKeywordBaseSiteDeliveryCountry:
    case kKeywordBaseSiteDeliveryCountryCode:
    case kKeywordBaseSiteCountry:
    case kKeywordBaseSellerCountry:
    case kKeywordBaseSellerCountryCode: {
        int item = -1;
        // This keyword has no twin for the code, so the value is tried as a country's name first
        // and then as its code.
        if (id == kKeywordBaseSiteCountry) {
            item = FindItemId(t, kTmemCountries, value, false);
            if (item < 0) item = FindItemId(t, kTmemCountries, value, true);
        } else {
            const bool byCode =
                id == kKeywordBaseCustomerCountryCode || id == kKeywordBaseDeliveryCountryCode ||
                id == kKeywordBaseSiteDeliveryCountryCode || id == kKeywordBaseSellerCountryCode;
            item = FindItemId(t, kTmemCountries, value, byCode);
        }
        if (item < 0) return 1;
        // As for the titles, the comparisons need the ids in this order. Only the country's id is
        // stored, in the address that the keyword belongs to.
        POSTALADDRESS* a = id <= kKeywordBaseCustomerCountryCode       ? &scene->customerAddress
                           : id <= kKeywordBaseDeliveryCountryCode     ? &scene->deliveryAddress
                           : id <= kKeywordBaseSiteDeliveryCountryCode ? &at.site->delivery.address
                           : id == kKeywordBaseSiteCountry             ? &at.site->address
                                                                       : &at.seller->address;
        StoreShort(FIELD_AT(a, POSTALADDRESS, country), item);
        break;
    }
    case kKeywordBaseCurrencySymbol: {
        CURRENCY c{};
        // The symbol only serves to find the currency; the scene is given its code. A symbol
        // unknown to the tables leaves the scene's currency as it was.
        if (t && t->GetCurrencyFromSymbol(value, &c))
            scene->SetCurrency(orvex::FieldText(c.code, sizeof c.code).c_str());
        return 1;
    }
    case kKeywordBaseBillbookLineCode: {
        BILLBOOK* line = GetBillbookLine(scene, index);
        const int rank = FindItemRank(t, kTmemBillbookCodes, value, true);
        // Stored as rank + 1 so that 0 is left for a line without a code: the table's first item
        // is stored as 1. BillbookCodeField subtracts the 1 again when reading.
        if (line && rank >= 0) StoreShort(FIELD_AT(line, BILLBOOK, code), rank + 1);
        return 1;
    }
    default: {
        TYPEDVALUE field;
        if (!GetKeywordField(scene, id, index, &field, 0)) return 1;
        field.FromText(value);
        break;
    }
    }
    if (save && t) {
        // A write the tables' file did not take is no write: not saved (kept, and saved with
        // the next one), or made to an item another program removed meanwhile (dropped).
        const int saved = t->SaveChanges(before);
        if (saved != 1) {
            SDK_Log(nullptr, "orvex::SetKeywordValue( ) tables not written",
                    saved == 0 ? "change kept for the next save" : "item gone, change dropped",
                    orvex::FieldText(t->tablesPath, sizeof t->tablesPath).c_str());
            // The only way to answer 0. Ignored values, unknown items and missing rights all
            // answer 1, so 0 tells the caller precisely that the tables were changed in memory and
            // not written.
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// The Base reader

namespace orvex {

// Works in three steps: keywords that need no argument are read through GetInfo, the others by a
// case of their own, and a few texts are then translated. The answer is a status code and the text
// is left in out; kKeywordAnswered with an empty text means a known keyword that has nothing to
// show.
int GetBaseKeywordText(SCENE* scene, TMEM* tmem, int id, const char* args, char* out, int size) {
    if (!out || size <= 0) return kKeywordUnknown;
    // Emptied first, so that each path that finds no item can simply stop and leave an empty
    // answer.
    out[0] = 0;
    if (!args) args = "";
    char first[80] = "";
    ST4(args, first, sizeof first, ',', 0);
    // Arguments count from 1: numbered(8, &n) takes 1 to 8 and refuses 0, 9 and a text that is no
    // number. The code after it can use n - 1 as an index with no further test.
    auto numbered = [&](int last, int32_t* n) { return ST2(first, n, 1) && *n >= 1 && *n <= last; };

    // The ranges cover the keywords whose id alone says what to read. The gaps between them are
    // those that take an argument or are worked out here, so a new keyword numbered inside a range
    // is read through GetInfo and never reaches the switch.
    const bool byId =
        (id >= kKeywordBaseCustomerAddress1 && id <= kKeywordBaseAbout) ||
        (id >= kKeywordBaseCreationDate && id <= kKeywordBaseApplicableVATRate) ||
        (id >= kKeywordBaseCurrencyRate && id <= kKeywordBaseEstimateVersion) ||
        id == kKeywordBaseStatusRank ||
        (id >= kKeywordBaseInstallationComment && id <= kKeywordBaseInstallationWeek) ||
        (id >= kKeywordBaseDeliveryAddress1 && id <= kKeywordBaseSiteCity) ||
        (id >= kKeywordBaseTopicIdentifier && id <= kKeywordBaseSellerCity);
    if (byId) {
        // Within these ranges the index counts only for the currency keywords, whose rows lie in
        // the currency list; the others keep 0.
        int index = 0;
        if (id >= kKeywordBaseCurrencyRate && id <= kKeywordBaseCurrencySymbol) {
            // The scene names its currency by code and the rows want a rank, so the list is
            // searched. The index stays -1 when the code isn't found, so that another currency's
            // rate isn't shown by mistake.
            index = -1;
            const LIST* l = tmem ? tmem->UseList(kTmemCurrencies) : nullptr;
            const std::string code = orvex::FieldText(scene->currency2, sizeof scene->currency2);
            for (int i = 0; l && i < l->count; ++i) {
                auto* c = static_cast<const CURRENCY*>(l->UseItem(i));
                if (c && SameNoCase(c->code, sizeof c->code, code.c_str())) {
                    index = i;
                    break;
                }
            }
        }
        GetInfo(scene, id, index, out, size);
    } else {
        switch (id) {
        case kKeywordBaseBillbookLineCode:
        case kKeywordBaseBillbookDeadline:
        case kKeywordBaseBillbookSettlement:
        case kKeywordBaseBillbookAppelation:
        case kKeywordBaseBillbookAmount:
        case kKeywordBaseBillbookPercentage:
            // The argument counts lines from 1: "3" reads index 2. An argument of "0" gives -1,
            // which GetBillbookLine refuses.
            GetInfo(scene, id, orvex::Atol32(first) - 1, out, size);
            break;
        case kKeywordBaseBillbookLine: {
            // The line whose code is the found code's rank + 1, and one of its keywords.
            char code[16] = "", name[80] = "";
            ST4(args, code, sizeof code, ',', 0);
            ST4(args, name, sizeof name, ',', 1);
            // The first argument is a billbook code and the second the name of the keyword to read
            // on the line that has it.
            const int rank = FindItemRank(tmem, kTmemBillbookCodes, code, true);
            int index = -1;
            // The rank is tested in the loop because an unknown code gives -1, and -1 + 1 is 0,
            // the value of a line without a code: the first such line would be taken for the one
            // wanted. A code of rank 4 is looked for as 5, and the first line that has it wins.
            for (int i = 0; rank >= 0 && i < BILLBOOK::kLines; ++i)
                if (LoadShort(FIELD_AT(GetBillbookLine(scene, i), BILLBOOK, code)) == rank + 1) {
                    index = i;
                    break;
                }
            const int field = KEYWORD_FindInRange(name, 5001, 126);
            // Without a matching line or a known keyword name the answer stays empty, yet the
            // keyword counts as answered.
            if (index >= 0 && field) GetInfo(scene, field, index, out, size);
            break;
        }
        case kKeywordBaseCountermark: {
            char title[256] = "";
            scene->GetTitle(title, sizeof title);
            orvex::CopyCut(out, size, title);
            break;
        }
        case kKeywordBaseStatus: {
            // The ranks 1, 2 and 3 take the strings 851, 852 and 853. A rank outside them gives an
            // empty text.
            const char* status = scene->statusRank >= 1 && scene->statusRank <= 3
                                     ? orvex::EngineString(850 + scene->statusRank)
                                     : nullptr;
            orvex::CopyCut(out, size, status ? status : "");
            break;
        }
        case kKeywordBaseFileNameWithoutExt: {
            char path[MAX_PATH] = "", name[MAX_PATH] = "";
            scene->GetFileName(path, sizeof path);
            ST8(path, name, sizeof name);
            orvex::CopyCut(out, size, name);
            break;
        }
        case kKeywordBaseExtraInfoChoice:
        case kKeywordBaseExtraInfoChoiceCode:
        case kKeywordBaseExtraInfoTitle: {
            int32_t n = 0;
            if (!numbered(8, &n)) return kKeywordNoMemory;
            if (id == kKeywordBaseExtraInfoTitle) {
                // The items of this list are plain texts as long as the list's item size, not
                // CODEDITEM records, so they are read with that length.
                const LIST* l = tmem ? tmem->UseList(kTmemTitlesOfOptionsLists) : nullptr;
                auto* title = l ? static_cast<const char*>(l->UseItem(n - 1)) : nullptr;
                if (title) orvex::CopyCut(out, size, orvex::FieldText(title, size_t(l->itemSize)));
                break;
            }
            // The scene's choice n, 1-based (0 none), in the table ExtraLines n.
            const int c = LoadShort(static_cast<char*>(FIELD_AT(scene, SCENE, extraInfoChoices)) +
                                    2 * (n - 1));
            // Each of the eight choices has a table of its own, and they must be numbered one
            // after the other: choice 3 is looked up in kTmemExtraLines1 + 2.
            const LIST* l = tmem ? tmem->UseList(kTmemExtraLines1 + n - 1) : nullptr;
            // The stored choice counts from 1, so 2 is the item of rank 1, and 0 reads nothing.
            auto* item = c > 0 && l ? static_cast<const CODEDITEM*>(l->UseItem(c - 1)) : nullptr;
            if (item)
                orvex::CopyCut(out, size,
                               id == kKeywordBaseExtraInfoChoice
                                   ? orvex::FieldText(item->name, sizeof item->name)
                                   : orvex::FieldText(item->code, sizeof item->code));
            break;
        }
        case kKeywordBaseFreeText:
        case kKeywordBaseFreeTextTitle: {
            int32_t n = 0;
            if (!numbered(4, &n)) return kKeywordNoMemory;
            // The text itself belongs to the scene, while its title comes from the installation's
            // tables and needs them to be there.
            if (id == kKeywordBaseFreeText) {
                orvex::CopyCut(
                    out, size,
                    orvex::FieldText(scene->freeTexts[n - 1], sizeof scene->freeTexts[0]));
                break;
            }
            const LIST* l = tmem ? tmem->UseList(kTmemTitlesOfTextBoxes) : nullptr;
            auto* title = l ? static_cast<const char*>(l->UseItem(n - 1)) : nullptr;
            if (title) orvex::CopyCut(out, size, orvex::FieldText(title, size_t(l->itemSize)));
            break;
        }
        case kKeywordBaseTopicDescription:
            // The topic is stored as an item's id, not its rank, and an id no subject has leaves
            // the answer empty.
            if (CODEDITEM* c = ItemById(tmem, kTmemSubjects, scene->topic))
                orvex::CopyCut(out, size, orvex::FieldText(c->name, sizeof c->name));
            break;
        default:
            return kKeywordUnknown;
        }
    }

    // These answers are names taken from the tables, from the engine's strings or from a billbook
    // line, and may have an entry in the dictionary. The others, such as addresses, numbers and
    // codes of countries, are given as stored.
    switch (id) {
    case kKeywordBaseCustomerTitle:
    case kKeywordBaseCustomerTitleCode:
    case kKeywordBaseBillbookAppelation:
    case kKeywordBaseBillbookLine:
    case kKeywordBaseStatus:
    case kKeywordBaseExtraInfoChoice:
    case kKeywordBaseExtraInfoTitle:
    case kKeywordBaseDeliveryTitle:
    case kKeywordBaseDeliveryTitleCode:
    case kKeywordBaseSiteDeliveryTitle:
    case kKeywordBaseSiteDeliveryTitleCode:
    case kKeywordBaseTopicDescription:
    case kKeywordBaseSellerTitle:
    case kKeywordBaseSellerTitleCode:
        if (out[0]) {
            // A copy is needed because the translation is written into out, which holds the text
            // to be translated.
            std::string raw(out);
            DICO_TranslateString(raw.c_str(), out, size);
            // When the translation comes back empty the stored text is put back, so a name is
            // never lost for want of an entry.
            if (!out[0]) orvex::CopyCut(out, size, raw);
        }
        break;
    default:
        break;
    }
    return kKeywordAnswered;
}

} // namespace orvex

int orvex::GetBaseKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer) {
    if (!answer) return kKeywordNoMemory;
    // Cleared before anything is read, so that a caller who gets another code than
    // kKeywordAnswered doesn't find an earlier answer in the list.
    answer->Clear();
    std::string buffer(kReaderBuffer, '\0');
    const int code =
        GetBaseKeywordText(scene, scene->UseTmem(), id, args, buffer.data(), kReaderBuffer);
    if (code != kKeywordAnswered) return code;
    // c_str() ends the answer at its first NUL; the string itself is always kReaderBuffer
    // characters long, most of them usually NULs.
    return KEYWORD_SetAnswer(answer, buffer.c_str()) ? kKeywordAnswered : kKeywordNoMemory;
}
