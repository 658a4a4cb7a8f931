// The customer file read and written by keyword: the field map that ties each Base keyword
// (and the few Scene keywords stored the same way) to a stored field, the writer behind
// SCENE::SetInfo and the Base class's reader.
//
// The seller is the tables' user whose identifier is the scene's seller identifier, else the
// tables' current user; the site is the one whose code is the seller's site code. Writes never
// change a shared table item (a title, a country, a billbook code): they find the item and
// store its id. Writes to the installation's tables (the site, a seller other than the current
// user) need the current user's Administrator right and are saved at once.
#include "engine/api/keyword_engine.h"
#include "engine/api/keyword_table.h"
#include "engine/base/plandate.h"
#include "engine/model/scene/tmem.h"
#include "engine/base/dico.h"
#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/base/typedvalue.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

namespace {

constexpr int kReaderBuffer = 4096;
constexpr uint16_t kRightAdministrator = 0x0001;

// The address of a field of a packed record, without forming a misaligned pointer to it.
#define FIELD_AT(record, Type, member)                                                             \
    static_cast<void*>(reinterpret_cast<char*>(record) + offsetof(Type, member))

bool SameNoCase(const char* stored, size_t n, const char* value) {
    return platform::Cp1252EqualNoCase(orvex::FieldText(stored, n), value ? value : "");
}

void CopyOut(char* out, int size, const std::string& text) {
    if (!out || size <= 0) return;
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = 0;
}

// The record every scene reads when its seller's site code names no site: empty each time.
SITEINFO g_emptySite;

struct Places {
    TMEM* tables = nullptr;
    TMEMUSER* seller = nullptr;
    SITEINFO* site = nullptr; // null when no site has the seller's site code
};

Places PlacesOf(const SCENE* scene) {
    Places p;
    p.tables = scene->UseTmem();
    if (!p.tables) return p;
    const std::string code = orvex::FieldText(scene->userCode, sizeof scene->userCode);
    const TMEMUSER* u = code.empty() ? nullptr : p.tables->FindUser(code.c_str(), nullptr, nullptr);
    if (!u) u = p.tables->UseCurUser();
    p.seller = const_cast<TMEMUSER*>(u);
    if (p.seller)
        p.site = const_cast<SITEINFO*>(
            p.tables->FindSite(orvex::FieldText(p.seller->siteCode, sizeof p.seller->siteCode).c_str()));
    return p;
}

CODEDITEM* ItemById(TMEM* t, int table, int id) {
    if (!t || id < 0 || id > 255) return nullptr;
    const int r = t->FindItemById(table, uint8_t(id));
    return r < 0 ? nullptr : static_cast<CODEDITEM*>(t->UseList(table)->UseItem(r));
}

// The item of a coded table whose name (or code) is the value, case ignored; -1 for none.
int FindItemRank(const TMEM* t, int table, const char* value, bool byCode) {
    const LIST* l = t ? t->UseList(table) : nullptr;
    if (!l || !value || !*value || l->itemSize != int(sizeof(CODEDITEM))) return -1;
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
    const int r = FindItemRank(t, table, value, byCode);
    if (r < 0) return -1;
    return static_cast<const CODEDITEM*>(t->UseList(table)->UseItem(r))->id;
}

int16_t LoadShort(const void* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void StoreShort(void* p, int v) {
    const int16_t s = int16_t(v);
    std::memcpy(p, &s, sizeof s);
}

// A text descriptor of n bytes.
bool TextField(TYPEDVALUE* out, void* p, int n) {
    *out = {p, n, kTvText};
    return true;
}
bool Set(TYPEDVALUE* out, void* p, int size, int type) {
    *out = {p, size, type};
    return true;
}

// The name or code of a title or country item, reading only.
bool ItemField(TYPEDVALUE* out, TMEM* t, int table, int id, bool code) {
    CODEDITEM* c = ItemById(t, table, id);
    if (!c) return false;
    return code ? TextField(out, c->code, int(sizeof c->code))
                : TextField(out, c->name, int(sizeof c->name));
}

bool Filled(const char* p, size_t n) {
    return strnlen(p, n) > 0;
}
// The delivery address is used when both its zip code and its city are filled.
bool UsesAddress(const POSTALADDRESS* a) {
    return Filled(a->zip, sizeof a->zip) && Filled(a->city, sizeof a->city);
}
// The delivery person when its name is filled.
bool UsesPerson(const PERSONNAME* p) {
    return Filled(p->name, sizeof p->name);
}

bool IsSiteField(int id) {
    return id >= kKeywordBaseSiteAddress1 && id <= kKeywordBaseSiteCity;
}
bool IsSellerField(int id) {
    return id >= kKeywordBaseSellerAddress1 && id <= kKeywordBaseSellerCity;
}

// Planned-date fields: read only in the matching kind, written always.
bool PlanField(TYPEDVALUE* out, uint8_t* plan, int type, int reading) {
    if (reading) {
        const int16_t kind = LoadShort(plan);
        const int16_t want = type == kTvPlanWeek  ? PLANDATE::kWeek
                             : type == kTvPlanDay ? PLANDATE::kDay
                                                  : PLANDATE::kPeriod;
        if (kind != want) return false;
    }
    return Set(out, plan, int(sizeof(PLANDATE)), type);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Billbook lines

BILLBOOK* SCENE::GetBillbookLine(int index) {
    if (index < 0 || index >= BILLBOOK::kLines) return nullptr;
    return reinterpret_cast<BILLBOOK*>(billbook + size_t(index) * sizeof(BILLBOOK));
}

// ---------------------------------------------------------------------------------------
// The field map

int SCENE::GetKeywordField(int id, int index, TYPEDVALUE* out, int reading) {
    if (!out) return 0;
    *out = {nullptr, 0, kTvText};
    Places at = PlacesOf(this);
    TMEM* t = at.tables;

    // Scene keywords stored in the customer file.
    switch (id) {
    case kKeywordSceneWidth:
        return Set(out, FIELD_AT(this, SCENE, room), 4, kTvLong);
    case kKeywordSceneDepth:
        return Set(out, static_cast<char*>(FIELD_AT(this, SCENE, room)) + 4, 4, kTvLong);
    case kKeywordSceneHeight:
        return Set(out, static_cast<char*>(FIELD_AT(this, SCENE, room)) + 8, 4, kTvLong);
    case kKeywordSceneAcceptanceReason:
    case kKeywordBaseAcceptanceReason:
        if (!reading || statusRank != 2) return 0;
        return ItemField(out, t, kTmemReasonsForAccepting, statusReason, false);
    case kKeywordSceneRefusalReason:
    case kKeywordBaseRefusalReason:
        if (!reading || statusRank != 3) return 0;
        return ItemField(out, t, kTmemReasonsForRefusing, statusReason, false);
    case kKeywordSceneAcceptanceDate:
    case kKeywordBaseAcceptanceDate:
        return Set(out, FIELD_AT(this, SCENE, acceptanceDate), int(sizeof(DATE_STRUCT)), kTvDate);
    case kKeywordSceneDDEIdent:
        return TextField(out, ddeIdent, int(sizeof ddeIdent));
    case kKeywordSceneVATType:
    case kKeywordBaseApplicableVATRate:
        return Set(out, FIELD_AT(this, SCENE, vatType), 2, kTvShort);
    case kKeywordSceneComment:
    case kKeywordSceneXml: {
        const char* text = UseText(id - kKeywordSceneComment);
        if (!text) return 0;
        return TextField(out, const_cast<char*>(text), int(std::strlen(text)) + 1);
    }
    default:
        break;
    }
    if (id < kKeywordBaseCustomerAddress1 || id > kKeywordBaseSellerCity) return 0;

    // The customer.
    if (id >= kKeywordBaseCustomerAddress1 && id <= kKeywordBaseCustomerAddress3)
        return TextField(out, customerAddress.lines[id - kKeywordBaseCustomerAddress1], 31);
    if (id >= kKeywordBaseCustomerExt1 && id <= kKeywordBaseCustomerExt3)
        return TextField(out, phoneExts[id - kKeywordBaseCustomerExt1], 11);
    if (id >= kKeywordBaseCustomerPhone1 && id <= kKeywordBaseCustomerPhone3)
        return TextField(out, phones[id - kKeywordBaseCustomerPhone1], 21);
    BILLBOOK* line = GetBillbookLine(index);
    switch (id) {
    case kKeywordBaseCustomerTitle:
    case kKeywordBaseCustomerTitleCode:
        return reading &&
               ItemField(out, t, kTmemTitles, customer.title, id == kKeywordBaseCustomerTitleCode);
    case kKeywordBaseCustomerTitleNumber:
        return Set(out, FIELD_AT(this, SCENE, customer), 2, kTvShort);
    case kKeywordBaseCustomerZIP:
        return TextField(out, customerAddress.zip, 11);
    case kKeywordBaseCustomerIntraEECVATNumber:
        return TextField(out, vatNumber, 31);
    case kKeywordBaseCustomerEmail:
        return TextField(out, email, 128);
    case kKeywordBaseCustomerFax:
        return TextField(out, fax, 21);
    case kKeywordBaseCustomerName:
        return TextField(out, customer.name, 31);
    case kKeywordBaseCustomerCountry:
    case kKeywordBaseCustomerCountryCode:
        return reading && ItemField(out, t, kTmemCountries, customerAddress.country,
                                    id == kKeywordBaseCustomerCountryCode);
    case kKeywordBaseCustomerFirstName:
        return TextField(out, customer.firstName, 31);
    case kKeywordBaseCustomerComment:
        return TextField(out, customerComment, int(sizeof customerComment));
    case kKeywordBaseCustomerCompany:
        return TextField(out, company, 31);
    case kKeywordBaseCustomerCity:
        return TextField(out, customerAddress.city, 31);
    case kKeywordBaseAbout:
        return TextField(out, about, 62);
    case kKeywordBaseCreationDate:
        return Set(out, FIELD_AT(this, SCENE, creationTime), 4, kTvLongDate);
    case kKeywordBaseUpdateDate:
        return Set(out, FIELD_AT(this, SCENE, saveTime), 4, kTvLongDate);
    case kKeywordBaseValidityDate:
        return Set(out, FIELD_AT(this, SCENE, validityDate), int(sizeof(DATE_STRUCT)), kTvDate);
    case kKeywordBaseCurrencyRate:
    case kKeywordBaseCurrencyIdentifier:
    case kKeywordBaseCurrencySymbol: {
        // The table's currencies are read; only the scene's own currency is ever written, by
        // its symbol (SetKeywordValue), never the table's items.
        if (!reading) return 0;
        LIST* l = t ? t->UseList(kTmemCurrencies) : nullptr;
        auto* c = l ? static_cast<CURRENCY*>(l->UseItem(index)) : nullptr;
        if (!c) return 0;
        if (id == kKeywordBaseCurrencyRate)
            return Set(out, FIELD_AT(c, CURRENCY, rate), 8, kTvDouble);
        if (id == kKeywordBaseCurrencyIdentifier) return TextField(out, c->name, 31);
        return TextField(out, c->symbol, 7);
    }
    case kKeywordBaseEstimateNumber:
        return TextField(out, estimateNumber, 32);
    case kKeywordBaseEstimateInternalNumber:
        return reading && TextField(out, estimateInternalNumber, 32);
    case kKeywordBaseEstimateVersion:
        return Set(out, FIELD_AT(this, SCENE, estimateVersion), 2, kTvShort2);
    case kKeywordBaseBillbookLineCode: {
        // Written by finding the code's item (SetKeywordValue), never into the item.
        if (!reading || !line || !t) return 0;
        const int code = LoadShort(FIELD_AT(line, BILLBOOK, code));
        auto* c = static_cast<CODEDITEM*>(t->UseList(kTmemBillbookCodes)->UseItem(code - 1));
        return code > 0 && c && TextField(out, c->code, int(sizeof c->code));
    }
    case kKeywordBaseBillbookDeadline:
        return line &&
               Set(out, FIELD_AT(line, BILLBOOK, dueDate), int(sizeof(DATE_STRUCT)), kTvDate);
    case kKeywordBaseBillbookSettlement:
        return line &&
               Set(out, FIELD_AT(line, BILLBOOK, settled), int(sizeof(DATE_STRUCT)), kTvDate);
    case kKeywordBaseBillbookAppelation:
        return line && TextField(out, line->name, 31);
    case kKeywordBaseBillbookAmount:
        if (!line) return 0;
        if (reading) UpdateBillbookTotal();
        return Set(out, FIELD_AT(line, BILLBOOK, amount), 4, kTvHundredths);
    case kKeywordBaseBillbookPercentage:
        return line && Set(out, FIELD_AT(line, BILLBOOK, percentage), 4, kTvLong);
    case kKeywordBaseStatusRank:
        return Set(out, FIELD_AT(this, SCENE, statusRank), 2, kTvShort);
    case kKeywordBaseInstallationComment:
        return TextField(out, installationComment, 32);
    case kKeywordBaseInstallationFrom:
        return PlanField(out, installationPlanning, kTvPlanStart, reading);
    case kKeywordBaseInstallationTo:
        return PlanField(out, installationPlanning, kTvPlanEnd, reading);
    case kKeywordBaseInstallationDay:
        return PlanField(out, installationPlanning, kTvPlanDay, reading);
    case kKeywordBaseInstallationWeek:
        return PlanField(out, installationPlanning, kTvPlanWeek, reading);
    case kKeywordBaseDeliveryComment:
        return TextField(out, deliveryComment, 32);
    case kKeywordBaseDeliveryBegin:
        return PlanField(out, deliveryPlanning, kTvPlanStart, reading);
    case kKeywordBaseDeliveryEnd:
        return PlanField(out, deliveryPlanning, kTvPlanEnd, reading);
    case kKeywordBaseDeliveryDay:
        return PlanField(out, deliveryPlanning, kTvPlanDay, reading);
    case kKeywordBaseDeliveryWeek:
        return PlanField(out, deliveryPlanning, kTvPlanWeek, reading);
    case kKeywordBaseDecisionWeek:
        return Set(out, decisionWeek, 7, kTvWeekText);
    case kKeywordBaseTopicIdentifier:
        return Set(out, FIELD_AT(this, SCENE, topic), 2, kTvShort);
    default:
        break;
    }

    // The delivery block: in reading mode the customer's own address and person stand in.
    if (id >= kKeywordBaseDeliveryAddress1 && id <= kKeywordBaseDeliveryCity) {
        POSTALADDRESS* address =
            reading && !UsesAddress(&deliveryAddress) ? &customerAddress : &deliveryAddress;
        PERSONNAME* person =
            reading && !UsesPerson(&deliveryContact) ? &customer : &deliveryContact;
        switch (id) {
        case kKeywordBaseDeliveryAddress1:
        case kKeywordBaseDeliveryAddress2:
        case kKeywordBaseDeliveryAddress3:
            return TextField(out, address->lines[id - kKeywordBaseDeliveryAddress1], 31);
        case kKeywordBaseDeliveryTitle:
        case kKeywordBaseDeliveryTitleCode:
            return reading &&
                   ItemField(out, t, kTmemTitles, LoadShort(FIELD_AT(person, PERSONNAME, title)),
                             id == kKeywordBaseDeliveryTitleCode);
        case kKeywordBaseDeliveryZIP:
            return TextField(out, address->zip, 11);
        case kKeywordBaseDeliveryName:
            return TextField(out, person->name, 31);
        case kKeywordBaseDeliveryCountry:
        case kKeywordBaseDeliveryCountryCode:
            return reading && ItemField(out, t, kTmemCountries,
                                        LoadShort(FIELD_AT(address, POSTALADDRESS, country)),
                                        id == kKeywordBaseDeliveryCountryCode);
        case kKeywordBaseDeliveryExt:
            if (reading && !Filled(deliveryExt, sizeof deliveryExt))
                return TextField(out, phoneExts[0], 11);
            return TextField(out, deliveryExt, 11);
        case kKeywordBaseDeliveryPhone:
            if (reading && !Filled(deliveryPhone, sizeof deliveryPhone))
                return TextField(out, phones[0], 21);
            return TextField(out, deliveryPhone, 21);
        case kKeywordBaseDeliveryCity:
            return TextField(out, address->city, 31);
        default:
            return 0;
        }
    }

    // The site: no site, nothing to write; an empty record to read.
    if (IsSiteField(id)) {
        SITEINFO* site = at.site;
        if (!site) {
            if (!reading) return 0;
            std::memset(static_cast<void*>(&g_emptySite), 0, sizeof g_emptySite);
            site = &g_emptySite;
        }
        DELIVERYBLOCK* d = &site->delivery;
        POSTALADDRESS* dAddress =
            reading && !UsesAddress(&d->address) ? &site->address : &d->address;
        PERSONNAME* dPerson = reading && !UsesPerson(&d->person) ? &site->person : &d->person;
        switch (id) {
        case kKeywordBaseSiteAddress1:
        case kKeywordBaseSiteAddress2:
        case kKeywordBaseSiteAddress3:
            return TextField(out, site->address.lines[id - kKeywordBaseSiteAddress1], 31);
        case kKeywordBaseSiteCapital:
            return TextField(out, site->shareCapital, 21);
        case kKeywordBaseSiteCode:
            return reading && TextField(out, site->code, 9);
        case kKeywordBaseSiteActivityCode:
            return TextField(out, site->activityCode, 11);
        case kKeywordBaseSiteZIP:
            return TextField(out, site->address.zip, 11);
        case kKeywordBaseSiteEmail:
            return TextField(out, site->email, 107);
        case kKeywordBaseSiteFax:
            return TextField(out, site->fax, 21);
        case kKeywordBaseSiteCorporateStatus:
            return TextField(out, site->corporateStatus, 11);
        case kKeywordBaseSiteIdentifier:
            return reading && TextField(out, site->identifier, 31);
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
        case kKeywordBaseSiteDeliveryExt:
            return TextField(out, d->extension, 11);
        case kKeywordBaseSiteDeliveryPhone:
            if (reading && !Filled(d->phone, sizeof d->phone))
                return TextField(out, site->phone, 21);
            return TextField(out, d->phone, 21);
        case kKeywordBaseSiteDeliveryCity:
            return TextField(out, dAddress->city, 31);
        case kKeywordBaseSiteIntraEECVATNumber:
            return TextField(out, site->vatNumber, 31);
        case kKeywordBaseSiteRegistrationNumber:
            return TextField(out, site->registrationNumber, 31);
        case kKeywordBaseSiteCountry:
            return reading &&
                   ItemField(out, t, kTmemCountries,
                             LoadShort(FIELD_AT(&site->address, POSTALADDRESS, country)), false);
        case kKeywordBaseSiteExt:
            // The site's fax under another name: read, never written (it would overwrite the fax).
            return reading && TextField(out, site->fax, 21);
        case kKeywordBaseSiteInternetSite:
            return TextField(out, site->internetSite, 51);
        case kKeywordBaseSiteCompany:
            return TextField(out, site->person.name, 31);
        case kKeywordBaseSitePhone:
            return TextField(out, site->phone, 21);
        case kKeywordBaseSiteCity:
            return TextField(out, site->address.city, 31);
        default:
            return 0;
        }
    }

    // The seller.
    if (IsSellerField(id)) {
        TMEMUSER* u = at.seller;
        if (!u) return 0;
        switch (id) {
        case kKeywordBaseSellerAddress1:
        case kKeywordBaseSellerAddress2:
        case kKeywordBaseSellerAddress3:
            return TextField(out, u->address.lines[id - kKeywordBaseSellerAddress1], 31);
        case kKeywordBaseSellerTitle:
        case kKeywordBaseSellerTitleCode:
            return reading && ItemField(out, t, kTmemTitles,
                                        LoadShort(FIELD_AT(&u->person, PERSONNAME, title)),
                                        id == kKeywordBaseSellerTitleCode);
        case kKeywordBaseSellerZIP:
            return TextField(out, u->address.zip, 11);
        case kKeywordBaseSellerSiteCode:
            return TextField(out, u->siteCode, 9);
        case kKeywordBaseSellerIdentifier:
            return TextField(out, u->identifier, 9);
        case kKeywordBaseSellerInitials:
            return TextField(out, u->initials, 3);
        case kKeywordBaseSellerName:
            return TextField(out, u->person.name, 31);
        case kKeywordBaseSellerSiteName:
            return at.site && TextField(out, at.site->identifier, 31);
        case kKeywordBaseSellerCountry:
        case kKeywordBaseSellerCountryCode:
            return reading && ItemField(out, t, kTmemCountries,
                                        LoadShort(FIELD_AT(&u->address, POSTALADDRESS, country)),
                                        id == kKeywordBaseSellerCountryCode);
        case kKeywordBaseSellerFirstName:
            return TextField(out, u->person.firstName, 31);
        case kKeywordBaseSellerPhone:
            return TextField(out, u->phone, 21);
        case kKeywordBaseSellerCity:
            return TextField(out, u->address.city, 31);
        default:
            return 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Writing

int SCENE::SetKeywordValue(int id, int index, const char* value) {
    if (!value) value = "";
    Places at = PlacesOf(this);
    TMEM* t = at.tables;

    // The installation's tables change only for an existing site, and (the site, or a seller
    // other than the current user) with the current user's Administrator right.
    const bool site = IsSiteField(id) || id == kKeywordBaseSellerSiteName;
    const bool seller = IsSellerField(id);
    if (site || seller) {
        if (!t || (site && !at.site) || (seller && !at.seller)) return 1;
        const TMEMUSER* current = t->curUser > 0 ? t->UseCurUser() : nullptr;
        const bool admin = current && (current->rights & kRightAdministrator);
        if ((site || at.seller != current) && !admin) return 1;
    }

    bool save = site || seller;
    TMEM::Items before;
    if (save) t->TakeItems(&before);
    switch (id) {
    case kKeywordSceneWidth:
    case kKeywordSceneDepth:
    case kKeywordSceneHeight: {
        // A length text in the scene's measure unit, as the room size is read.
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
        int32_t v = 0;
        if (!unit || !unit->ValueFromText(value, &v, 0, 0, 0)) return 1;
        POINT3D size = room;
        if (id == kKeywordSceneWidth) size.x = v;
        if (id == kKeywordSceneDepth) size.y = v;
        if (id == kKeywordSceneHeight) size.z = v;
        SetRoomSize(&size);
        return 1;
    }
    case kKeywordSceneComment:
    case kKeywordSceneXml:
        SetText(id - kKeywordSceneComment, value);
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
        const int item = FindItemId(t, kTmemTitles, value, byCode);
        if (item < 0) return 1;
        void* title = id <= kKeywordBaseCustomerTitleCode   ? FIELD_AT(this, SCENE, customer)
                      : id <= kKeywordBaseDeliveryTitleCode ? FIELD_AT(this, SCENE, deliveryContact)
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
        POSTALADDRESS* a = id <= kKeywordBaseCustomerCountryCode       ? &customerAddress
                           : id <= kKeywordBaseDeliveryCountryCode     ? &deliveryAddress
                           : id <= kKeywordBaseSiteDeliveryCountryCode ? &at.site->delivery.address
                           : id == kKeywordBaseSiteCountry             ? &at.site->address
                                                                       : &at.seller->address;
        StoreShort(FIELD_AT(a, POSTALADDRESS, country), item);
        break;
    }
    case kKeywordBaseCurrencySymbol: {
        CURRENCY c{};
        if (t && t->GetCurrencyFromSymbol(value, &c))
            SetCurrency(orvex::FieldText(c.code, sizeof c.code).c_str());
        return 1;
    }
    case kKeywordBaseBillbookLineCode: {
        BILLBOOK* line = GetBillbookLine(index);
        const int rank = FindItemRank(t, kTmemBillbookCodes, value, true);
        if (line && rank >= 0) StoreShort(FIELD_AT(line, BILLBOOK, code), rank + 1);
        return 1;
    }
    default: {
        TYPEDVALUE field;
        if (!GetKeywordField(id, index, &field, 0)) return 1;
        field.FromText(value);
        break;
    }
    }
    if (save && t) t->SaveChanges(before);
    return 1;
}

// ---------------------------------------------------------------------------------------
// The Base reader

int SCENE::GetBaseKeywordText(TMEM* tmem, int id, const char* args, char* out, int size) {
    if (!out || size <= 0) return kKeywordUnknown;
    out[0] = 0;
    if (!args) args = "";
    char first[80] = "";
    ST4(args, first, sizeof first, ',', 0);
    auto numbered = [&](int last, int32_t* n) { return ST2(first, n, 1) && *n >= 1 && *n <= last; };

    const bool byId =
        (id >= kKeywordBaseCustomerAddress1 && id <= kKeywordBaseAbout) ||
        (id >= kKeywordBaseCreationDate && id <= kKeywordBaseApplicableVATRate) ||
        (id >= kKeywordBaseCurrencyRate && id <= kKeywordBaseEstimateVersion) ||
        id == kKeywordBaseStatusRank ||
        (id >= kKeywordBaseInstallationComment && id <= kKeywordBaseInstallationWeek) ||
        (id >= kKeywordBaseDeliveryAddress1 && id <= kKeywordBaseSiteCity) ||
        (id >= kKeywordBaseTopicIdentifier && id <= kKeywordBaseSellerCity);
    if (byId) {
        int index = 0;
        if (id >= kKeywordBaseCurrencyRate && id <= kKeywordBaseCurrencySymbol) {
            index = -1;
            const LIST* l = tmem ? tmem->UseList(kTmemCurrencies) : nullptr;
            const std::string code = orvex::FieldText(currency2, sizeof currency2);
            for (int i = 0; l && i < l->count; ++i) {
                auto* c = static_cast<const CURRENCY*>(l->UseItem(i));
                if (c && SameNoCase(c->code, sizeof c->code, code.c_str())) {
                    index = i;
                    break;
                }
            }
        }
        GetInfo(id, index, out, size);
    } else {
        switch (id) {
        case kKeywordBaseBillbookLineCode:
        case kKeywordBaseBillbookDeadline:
        case kKeywordBaseBillbookSettlement:
        case kKeywordBaseBillbookAppelation:
        case kKeywordBaseBillbookAmount:
        case kKeywordBaseBillbookPercentage:
            GetInfo(id, orvex::Atol32(first) - 1, out, size);
            break;
        case kKeywordBaseBillbookLine: {
            // The line whose code is the found code's rank + 1, and one of its keywords.
            char code[16] = "", name[80] = "";
            ST4(args, code, sizeof code, ',', 0);
            ST4(args, name, sizeof name, ',', 1);
            const int rank = FindItemRank(tmem, kTmemBillbookCodes, code, true);
            int index = -1;
            for (int i = 0; rank >= 0 && i < BILLBOOK::kLines; ++i)
                if (LoadShort(FIELD_AT(GetBillbookLine(i), BILLBOOK, code)) == rank + 1) {
                    index = i;
                    break;
                }
            const int field = KEYWORD_FindInRange(name, 5001, 126);
            if (index >= 0 && field) GetInfo(field, index, out, size);
            break;
        }
        case kKeywordBaseCountermark: {
            char title[256] = "";
            GetTitle(title, sizeof title);
            CopyOut(out, size, title);
            break;
        }
        case kKeywordBaseStatus: {
            const char* status = statusRank >= 1 && statusRank <= 3
                                     ? orvex::EngineString(850 + statusRank)
                                     : nullptr;
            CopyOut(out, size, status ? status : "");
            break;
        }
        case kKeywordBaseFileNameWithoutExt: {
            char path[MAX_PATH] = "", name[MAX_PATH] = "";
            GetFileName(path, sizeof path);
            ST8(path, name, sizeof name);
            CopyOut(out, size, name);
            break;
        }
        case kKeywordBaseExtraInfoChoice:
        case kKeywordBaseExtraInfoChoiceCode:
        case kKeywordBaseExtraInfoTitle: {
            int32_t n = 0;
            if (!numbered(8, &n)) return kKeywordNoMemory;
            if (id == kKeywordBaseExtraInfoTitle) {
                const LIST* l = tmem ? tmem->UseList(kTmemTitlesOfOptionsLists) : nullptr;
                auto* title = l ? static_cast<const char*>(l->UseItem(n - 1)) : nullptr;
                if (title) CopyOut(out, size, orvex::FieldText(title, size_t(l->itemSize)));
                break;
            }
            // The scene's choice n, 1-based (0 none), in the table ExtraLines n.
            const int c = LoadShort(static_cast<char*>(FIELD_AT(this, SCENE, extraInfoChoices)) +
                                    2 * (n - 1));
            const LIST* l = tmem ? tmem->UseList(kTmemExtraLines1 + n - 1) : nullptr;
            auto* item = c > 0 && l ? static_cast<const CODEDITEM*>(l->UseItem(c - 1)) : nullptr;
            if (item)
                CopyOut(out, size,
                        id == kKeywordBaseExtraInfoChoice ? orvex::FieldText(item->name, sizeof item->name)
                                                          : orvex::FieldText(item->code, sizeof item->code));
            break;
        }
        case kKeywordBaseFreeText:
        case kKeywordBaseFreeTextTitle: {
            int32_t n = 0;
            if (!numbered(4, &n)) return kKeywordNoMemory;
            if (id == kKeywordBaseFreeText) {
                CopyOut(out, size, orvex::FieldText(freeTexts[n - 1], sizeof freeTexts[0]));
                break;
            }
            const LIST* l = tmem ? tmem->UseList(kTmemTitlesOfTextBoxes) : nullptr;
            auto* title = l ? static_cast<const char*>(l->UseItem(n - 1)) : nullptr;
            if (title) CopyOut(out, size, orvex::FieldText(title, size_t(l->itemSize)));
            break;
        }
        case kKeywordBaseTopicDescription:
            if (CODEDITEM* c = ItemById(tmem, kTmemSubjects, topic))
                CopyOut(out, size, orvex::FieldText(c->name, sizeof c->name));
            break;
        default:
            return kKeywordUnknown;
        }
    }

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
            std::string raw(out);
            DICO_TranslateString(raw.c_str(), out, size);
            if (!out[0]) CopyOut(out, size, raw);
        }
        break;
    default:
        break;
    }
    return kKeywordAnswered;
}

int SCENE::GetBaseKeywordValue(int id, const char* args, VLIST* answer) {
    if (!answer) return kKeywordNoMemory;
    answer->Clear();
    std::string buffer(kReaderBuffer, '\0');
    const int code = GetBaseKeywordText(UseTmem(), id, args, buffer.data(), kReaderBuffer);
    if (code != kKeywordAnswered) return code;
    return KEYWORD_SetAnswer(answer, buffer.c_str()) ? kKeywordAnswered : kKeywordNoMemory;
}
