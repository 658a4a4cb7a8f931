// The customer file's field map, read from its table, against the chain of switches it
// replaced: for every keyword id, on scenes that take each of the switches' branches, the
// answer, the field's address, its size and its type must be what the switches gave.
#include "tests/engine/api/keyword_fixture.h"

#include "engine/api/keyword_base.h"
#include "engine/base/plandate.h"
#include "engine/base/string.h"
#include "engine/base/typedvalue.h"
#include "engine/model/estimate/estimate_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The field map as the switches wrote it, kept word for word but for the scene passed in.
namespace before_table {

// Computes the address from the record's start and the member's offset, so no pointer of the
// member's own type is formed. The untyped result goes straight into a TYPEDVALUE.
#define FIELD_AT(record, Type, member)                                                             \
    static_cast<void*>(reinterpret_cast<char*>(record) + offsetof(Type, member))

// Answers readings of site fields when no site is found. CompareEveryField recognises addresses
// inside this record and compares them by offset instead of by address.
SITEINFO g_emptySite;

// The records one call works on, borrowed from the scene's tables and not owned. All three are
// null without tables; site is also null when there is no seller or when the seller's site code
// finds nothing.
struct Places {
    TMEM* tables = nullptr;
    TMEMUSER* seller = nullptr;
    SITEINFO* site = nullptr;
};

// Goes from the scene to its tables, from the scene's user code to the seller, and from the
// seller's site code to the site.
Places PlacesOf(const SCENE* scene) {
    Places p;
    p.tables = scene->UseTmem();
    if (!p.tables) return p;
    // An empty user code skips the search. Both an empty code and one that FindUser does not find
    // lead to the tables' current user, so a seller can be answered for a scene that names none.
    const std::string code = orvex::FieldText(scene->userCode, sizeof scene->userCode);
    const TMEMUSER* u = code.empty() ? nullptr : p.tables->FindUser(code.c_str(), nullptr, nullptr);
    if (!u) u = p.tables->UseCurUser();
    p.seller = const_cast<TMEMUSER*>(u);
    // The const is cast away because a TYPEDVALUE carries a writable address, through which a
    // caller in writing mode stores the new value.
    if (p.seller)
        p.site = const_cast<SITEINFO*>(p.tables->FindSite(
            orvex::FieldText(p.seller->siteCode, sizeof p.seller->siteCode).c_str()));
    return p;
}

// Finds an item by its id, not by its position. The range test comes before the narrowing to
// uint8_t: without it an id of 256 would become 0 and could match another item. Missing tables and
// unknown ids give null.
CODEDITEM* ItemById(TMEM* t, int table, int id) {
    if (!t || id < 0 || id > 255) return nullptr;
    const int r = t->FindItemById(table, uint8_t(id));
    return r < 0 ? nullptr : static_cast<CODEDITEM*>(t->UseList(table)->UseItem(r));
}

// Copies the two bytes instead of dereferencing an int16_t pointer, so it works at any alignment,
// such as the start of a planning byte array.
int16_t LoadShort(const void* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The length is in bytes and counts the terminating NUL, as the strlen + 1 passed for the scene's
// texts shows. The constant true lets callers return the call directly as the answer 1.
bool TextField(TYPEDVALUE* out, void* p, int n) {
    *out = {p, n, kTvText};
    return true;
}
bool Set(TYPEDVALUE* out, void* p, int size, int type) {
    *out = {p, size, type};
    return true;
}

// Gives the address of the item's code or name inside the table itself. That is why callers allow
// it in reading mode only: a write would change the entry for everything that refers to it. When
// the item is not found, out keeps what it held.
bool ItemField(TYPEDVALUE* out, TMEM* t, int table, int id, bool code) {
    CODEDITEM* c = ItemById(t, table, id);
    if (!c) return false;
    return code ? TextField(out, c->code, int(sizeof c->code))
                : TextField(out, c->name, int(sizeof c->name));
}

// The search for the NUL stops at n, so a field filled to its last byte without a terminator is
// not read past its end.
bool Filled(const char* p, size_t n) {
    return strnlen(p, n) > 0;
}
// An address counts as given only with both zip and city. Street lines with a zip but no city
// still let the fallback address take over.
bool UsesAddress(const POSTALADDRESS* a) {
    return Filled(a->zip, sizeof a->zip) && Filled(a->city, sizeof a->city);
}
// Only the name decides: a title or first name without a name does not count as a person.
bool UsesPerson(const PERSONNAME* p) {
    return Filled(p->name, sizeof p->name);
}

// Both range tests include their bounds. An id inside the range that has no case of its own is
// answered 0 by the default of the block's switch.
bool IsSiteField(int id) {
    return id >= kKeywordBaseSiteAddress1 && id <= kKeywordBaseSiteCity;
}
bool IsSellerField(int id) {
    return id >= kKeywordBaseSellerAddress1 && id <= kKeywordBaseSellerCity;
}

// A planning field begins with a 16-bit kind telling how the date was planned. A reading succeeds
// only if the keyword asks for that kind: with kWeek stored, the week keyword answers and the day,
// start and end keywords give false. Start and end both need kPeriod. Writing skips the test, so a
// plan of another kind can be replaced.
bool PlanField(TYPEDVALUE* out, uint8_t* plan, int type, int reading) {
    if (reading) {
        const int16_t kind = LoadShort(plan);
        const int16_t want = type == kTvPlanWeek  ? PLANDATE::kWeek
                             : type == kTvPlanDay ? PLANDATE::kDay
                                                  : PLANDATE::kPeriod;
        if (kind != want) return false;
    }
    // The whole PLANDATE is handed out whatever the keyword; the type alone tells the caller which
    // part is meant.
    return Set(out, plan, int(sizeof(PLANDATE)), type);
}

// Returns 1 with the field's address, size and type in out, or 0 when the keyword has no field in
// this mode. A nonzero reading allows fallbacks and table items; zero accepts only places that may
// be written. The index matters just for billbook lines and currencies and is ignored elsewhere.
int GetKeywordField(SCENE* s, int id, int index, TYPEDVALUE* out, int reading) {
    if (!out) return 0;
    *out = {nullptr, 0, kTvText};
    Places at = PlacesOf(s);
    TMEM* t = at.tables;

    // Scene keywords stored in the customer file.
    switch (id) {
    case kKeywordSceneWidth:
        // The room is three 4-byte lengths in a row: width at byte 0, depth at byte 4 and height
        // at byte 8. Each keyword gets only its own four bytes.
        return Set(out, FIELD_AT(s, SCENE, room), 4, kTvLong);
    case kKeywordSceneDepth:
        return Set(out, static_cast<char*>(FIELD_AT(s, SCENE, room)) + 4, 4, kTvLong);
    case kKeywordSceneHeight:
        return Set(out, static_cast<char*>(FIELD_AT(s, SCENE, room)) + 8, 4, kTvLong);
    case kKeywordSceneAcceptanceReason:
    case kKeywordBaseAcceptanceReason:
        // The same statusReason is an id in one of two tables, and statusRank says which: 2 for
        // accepting, 3 for refusing. Without this test a refused scene would show an acceptance
        // reason that merely has the same id.
        if (!reading || s->statusRank != 2) return 0;
        return ItemField(out, t, kTmemReasonsForAccepting, s->statusReason, false);
    case kKeywordSceneRefusalReason:
    case kKeywordBaseRefusalReason:
        if (!reading || s->statusRank != 3) return 0;
        return ItemField(out, t, kTmemReasonsForRefusing, s->statusReason, false);
    case kKeywordSceneAcceptanceDate:
    case kKeywordBaseAcceptanceDate:
        return Set(out, FIELD_AT(s, SCENE, acceptanceDate), int(sizeof(DATE_STRUCT)), kTvDate);
    case kKeywordSceneDDEIdent:
        return TextField(out, s->ddeIdent, int(sizeof s->ddeIdent));
    case kKeywordSceneVATType:
    case kKeywordBaseApplicableVATRate:
        return Set(out, FIELD_AT(s, SCENE, vatType), 2, kTvShort);
    case kKeywordSceneComment:
    case kKeywordSceneXml: {
        // The distance from the comment's id is the index of the text, 0 for the comment itself.
        // The length is that of the text now stored, not a fixed capacity: "Un commentaire" has 14
        // characters and gives 15.
        const char* text = s->UseText(id - kKeywordSceneComment);
        if (!text) return 0;
        return TextField(out, const_cast<char*>(text), int(std::strlen(text)) + 1);
    }
    default:
        break;
    }
    // If no case above took the id, only this span goes on, both bounds included. One past
    // kKeywordBaseSellerCity gives 0.
    if (id < kKeywordBaseCustomerAddress1 || id > kKeywordBaseSellerCity) return 0;

    // The customer.
    if (id >= kKeywordBaseCustomerAddress1 && id <= kKeywordBaseCustomerAddress3)
        return TextField(out, s->customerAddress.lines[id - kKeywordBaseCustomerAddress1], 31);
    // The ids of a numbered group follow each other, so the difference from the first one is the
    // array index: the second extension is phoneExts[1].
    if (id >= kKeywordBaseCustomerExt1 && id <= kKeywordBaseCustomerExt3)
        return TextField(out, s->phoneExts[id - kKeywordBaseCustomerExt1], 11);
    if (id >= kKeywordBaseCustomerPhone1 && id <= kKeywordBaseCustomerPhone3)
        return TextField(out, s->phones[id - kKeywordBaseCustomerPhone1], 21);
    BILLBOOK* line = orvex::GetBillbookLine(s, index);
    switch (id) {
    case kKeywordBaseCustomerTitle:
    case kKeywordBaseCustomerTitleCode:
        // Name and code come from the shared titles table and can only be read. To change the
        // title, a caller writes the number stored in the scene, through the next case.
        return reading && ItemField(out, t, kTmemTitles, s->customer.title,
                                    id == kKeywordBaseCustomerTitleCode);
    case kKeywordBaseCustomerTitleNumber:
        // Points at the first two bytes of customer without naming the title, which relies on the
        // title being the first member of that record.
        return Set(out, FIELD_AT(s, SCENE, customer), 2, kTvShort);
    case kKeywordBaseCustomerZIP:
        return TextField(out, s->customerAddress.zip, 11);
    case kKeywordBaseCustomerIntraEECVATNumber:
        return TextField(out, s->vatNumber, 31);
    case kKeywordBaseCustomerEmail:
        return TextField(out, s->email, 128);
    case kKeywordBaseCustomerFax:
        return TextField(out, s->fax, 21);
    case kKeywordBaseCustomerName:
        return TextField(out, s->customer.name, 31);
    case kKeywordBaseCustomerCountry:
    case kKeywordBaseCustomerCountryCode:
        return reading && ItemField(out, t, kTmemCountries, s->customerAddress.country,
                                    id == kKeywordBaseCustomerCountryCode);
    case kKeywordBaseCustomerFirstName:
        return TextField(out, s->customer.firstName, 31);
    case kKeywordBaseCustomerComment:
        return TextField(out, s->customerComment, int(sizeof s->customerComment));
    case kKeywordBaseCustomerCompany:
        return TextField(out, s->company, 31);
    case kKeywordBaseCustomerCity:
        return TextField(out, s->customerAddress.city, 31);
    case kKeywordBaseAbout:
        return TextField(out, s->about, 62);
    case kKeywordBaseCreationDate:
        return Set(out, FIELD_AT(s, SCENE, creationTime), 4, kTvLongDate);
    case kKeywordBaseUpdateDate:
        return Set(out, FIELD_AT(s, SCENE, saveTime), 4, kTvLongDate);
    case kKeywordBaseValidityDate:
        return Set(out, FIELD_AT(s, SCENE, validityDate), int(sizeof(DATE_STRUCT)), kTvDate);
    case kKeywordBaseCurrencyRate:
    case kKeywordBaseCurrencyIdentifier:
    case kKeywordBaseCurrencySymbol: {
        // The table's currencies are read; only the scene's own currency is ever written, by
        // its symbol (SetKeywordValue), never the table's items.
        if (!reading) return 0;
        LIST* l = t ? t->UseList(kTmemCurrencies) : nullptr;
        auto* c = l ? static_cast<CURRENCY*>(l->UseItem(index)) : nullptr;
        if (!c) return 0;
        // The three currency keywords read the same table row, picked by index, and differ only in
        // the field they hand out.
        if (id == kKeywordBaseCurrencyRate)
            return Set(out, FIELD_AT(c, CURRENCY, rate), 8, kTvDouble);
        if (id == kKeywordBaseCurrencyIdentifier) return TextField(out, c->name, 31);
        return TextField(out, c->symbol, 7);
    }
    case kKeywordBaseEstimateNumber:
        return TextField(out, s->estimateNumber, 32);
    case kKeywordBaseEstimateInternalNumber:
        return reading && TextField(out, s->estimateInternalNumber, 32);
    case kKeywordBaseEstimateVersion:
        return Set(out, FIELD_AT(s, SCENE, estimateVersion), 2, kTvShort2);
    case kKeywordBaseBillbookLineCode: {
        // Written by finding the code's item (SetKeywordValue), never into the item.
        if (!reading || !line || !t) return 0;
        // The stored code is a position counted from 1, unlike the ids ItemById takes: code 2
        // means item 1. Code 0 stands for no item and is refused by the code > 0 test below.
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
        // Reading first recomputes the billbook, so the address handed out holds a current amount.
        // This changes the scene even though the caller only reads. Writing skips it, as the
        // amount is about to be replaced.
        if (reading) orvex::UpdateBillbookTotal(s);
        return Set(out, FIELD_AT(line, BILLBOOK, amount), 4, kTvHundredths);
    case kKeywordBaseBillbookPercentage:
        return line && Set(out, FIELD_AT(line, BILLBOOK, percentage), 4, kTvLong);
    case kKeywordBaseStatusRank:
        return Set(out, FIELD_AT(s, SCENE, statusRank), 2, kTvShort);
    case kKeywordBaseInstallationComment:
        return TextField(out, s->installationComment, 32);
    case kKeywordBaseInstallationFrom:
        // The four installation keywords share one planning field, so a reading answers either
        // both start and end, or the day, or the week, according to the kind stored.
        return PlanField(out, s->installationPlanning, kTvPlanStart, reading);
    case kKeywordBaseInstallationTo:
        return PlanField(out, s->installationPlanning, kTvPlanEnd, reading);
    case kKeywordBaseInstallationDay:
        return PlanField(out, s->installationPlanning, kTvPlanDay, reading);
    case kKeywordBaseInstallationWeek:
        return PlanField(out, s->installationPlanning, kTvPlanWeek, reading);
    case kKeywordBaseDeliveryComment:
        return TextField(out, s->deliveryComment, 32);
    case kKeywordBaseDeliveryBegin:
        return PlanField(out, s->deliveryPlanning, kTvPlanStart, reading);
    case kKeywordBaseDeliveryEnd:
        return PlanField(out, s->deliveryPlanning, kTvPlanEnd, reading);
    case kKeywordBaseDeliveryDay:
        return PlanField(out, s->deliveryPlanning, kTvPlanDay, reading);
    case kKeywordBaseDeliveryWeek:
        return PlanField(out, s->deliveryPlanning, kTvPlanWeek, reading);
    case kKeywordBaseDecisionWeek:
        return Set(out, s->decisionWeek, 7, kTvWeekText);
    case kKeywordBaseTopicIdentifier:
        return Set(out, FIELD_AT(s, SCENE, topic), 2, kTvShort);
    default:
        break;
    }

    // The delivery block: in reading mode the customer's own address and person stand in.
    if (id >= kKeywordBaseDeliveryAddress1 && id <= kKeywordBaseDeliveryCity) {
        // The choice is made for the address as a whole, so lines, zip, city and country come from
        // the same record and are not mixed. Writing takes the delivery address even when it is
        // empty; otherwise a new delivery city would overwrite the customer's own.
        POSTALADDRESS* address = reading && !UsesAddress(&s->deliveryAddress) ? &s->customerAddress
                                                                              : &s->deliveryAddress;
        // The person is chosen apart from the address: a filled delivery address with no contact
        // name reads as that address with the customer's name.
        PERSONNAME* person =
            reading && !UsesPerson(&s->deliveryContact) ? &s->customer : &s->deliveryContact;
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
            // Extension and phone each fall back on their own. With a delivery phone but no
            // delivery extension, the reading pairs that phone with the customer's first
            // extension.
            if (reading && !Filled(s->deliveryExt, sizeof s->deliveryExt))
                return TextField(out, s->phoneExts[0], 11);
            return TextField(out, s->deliveryExt, 11);
        case kKeywordBaseDeliveryPhone:
            if (reading && !Filled(s->deliveryPhone, sizeof s->deliveryPhone))
                return TextField(out, s->phones[0], 21);
            return TextField(out, s->deliveryPhone, 21);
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
            // Zeroed again at each reading, since earlier calls gave out writable addresses into
            // it. Its text fields therefore read as empty strings with answer 1, not as a missing
            // keyword.
            std::memset(static_cast<void*>(&g_emptySite), 0, sizeof g_emptySite);
            site = &g_emptySite;
        }
        DELIVERYBLOCK* d = &site->delivery;
        // The rules of the customer's delivery block apply again, this time falling back on the
        // site's own address and person. With the empty record both choices stay inside it, which
        // the offset comparison depends on.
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
            // The site's code and identifier can be read but not written under their own keywords.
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
            // No fallback here, unlike the phone below: an empty delivery extension of the site is
            // answered as an empty text.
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
            // The false asks for the country's name; the site has no separate case for the
            // country's code.
            return reading &&
                   ItemField(out, t, kTmemCountries,
                             LoadShort(FIELD_AT(&site->address, POSTALADDRESS, country)), false);
        case kKeywordBaseSiteExt:
            // The site's fax under another name: read, never written (it would overwrite the fax).
            return reading && TextField(out, site->fax, 21);
        case kKeywordBaseSiteInternetSite:
            return TextField(out, site->internetSite, 51);
        case kKeywordBaseSiteCompany:
            // The site's company is kept as its person's name. A site delivery block without a
            // name of its own therefore reads as the company.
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
        // With no seller the answer is 0 in both modes; there is no empty record as there is for
        // the site.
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
            // This code is what PlacesOf uses to find the site, so writing it changes which site
            // the following calls answer from.
            return TextField(out, u->siteCode, 9);
        case kKeywordBaseSellerIdentifier:
            return TextField(out, u->identifier, 9);
        case kKeywordBaseSellerInitials:
            return TextField(out, u->initials, 3);
        case kKeywordBaseSellerName:
            return TextField(out, u->person.name, 31);
        case kKeywordBaseSellerSiteName:
            // Uses the site found by PlacesOf and not the empty record. With an unknown site this
            // keyword gives 0, while kKeywordBaseSiteIdentifier reads as an empty text.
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

#undef FIELD_AT

} // namespace before_table

// Runs the switches above and the engine's own map side by side on the same scene, and requires
// the same answer, address, length and type from both.
class KeywordFieldMap : public KeywordScene {
  protected:
    // The first item id of a coded table, added when the table is empty.
    int SomeItemId(int table, const char* name, const char* code) {
        // Reuses the first item's id when there is one, so the status reasons set by the scenarios
        // name an item that exists. Otherwise the id comes from AddCodedItem, and the test
        // requires it not to be negative.
        const LIST* l = tables.UseList(table);
        if (l && l->count > 0) return static_cast<const CODEDITEM*>(l->UseItem(0))->id;
        return tables.AddCodedItem(table, name, code);
    }
    static void Fill(char* field, size_t n, const char* text) {
        std::snprintf(field, n, "%s", text);
    }
    // Writes the two leading bytes that PlanField loads as the kind and leaves the rest of the
    // plan as it was.
    static void SetKind(uint8_t* plan, int16_t kind) { std::memcpy(plan, &kind, sizeof kind); }

    // The site's record as each map answers a reading of the site's code: the real site's
    // record, or each map's own empty one when the seller's site code names no site.
    static const char* SiteBase(const TYPEDVALUE& code) {
        // Steps back from the code field to the start of the record that holds it. This is how the
        // address of the engine map's empty site is learnt without access to it.
        return code.value ? static_cast<const char*>(code.value) - offsetof(SITEINFO, code)
                          : nullptr;
    }

    // Both maps for every id, line index and mode on the scene as it is now.
    void CompareEveryField(const char* scenario) {
        SCOPED_TRACE(scenario);
        TYPEDVALUE oldCode{}, newCode{};
        // In reading mode the switches answer the site code with or without a site, so its address
        // locates the record in use. It is fetched again for each scenario because the seller and
        // the site may have changed.
        before_table::GetKeywordField(s, kKeywordBaseSiteCode, 0, &oldCode, 1);
        orvex::GetKeywordField(s, kKeywordBaseSiteCode, 0, &newCode, 1);
        const char* oldSite = SiteBase(oldCode);
        const char* newSite = SiteBase(newCode);

        // Adds values far from the fields, then runs from two below the first system keyword to
        // two past the last seller keyword, so ids without a field and both ends are checked too.
        std::vector<int> ids = {-1, 0, kKeywordBase, kKeywordScene};
        for (int id = kKeywordSystemDate - 2; id <= kKeywordBaseSellerCity + 2; ++id)
            ids.push_back(id);
        int answered = 0;
        for (int id : ids) {
            // Covers a negative index, the first lines, index 3, whose code one scenario makes
            // unknown, the last line, the first index past the end and one far beyond.
            for (int index : {-1, 0, 1, 3, BILLBOOK::kLines - 1, BILLBOOK::kLines, 1000}) {
                for (int reading : {0, 1}) {
                    // The two results start with different nonsense values. If one map left a
                    // member unset, the difference would show, even when both maps answer 0.
                    TYPEDVALUE was{reinterpret_cast<void*>(1), -7, -7};
                    TYPEDVALUE now{reinterpret_cast<void*>(2), -9, -9};
                    const int wasAnswer =
                        before_table::GetKeywordField(s, id, index, &was, reading);
                    const int nowAnswer = orvex::GetKeywordField(s, id, index, &now, reading);
                    const std::string where = "id " + std::to_string(id) + " index " +
                                              std::to_string(index) + " reading " +
                                              std::to_string(reading);
                    // Fatal, because comparing addresses and sizes means little once the answers
                    // differ. It leaves only this function, so the caller has to check for it.
                    ASSERT_EQ(nowAnswer, wasAnswer) << where;
                    // The answers are 0 or 1, so the sum is the number of successful lookups,
                    // counted over ids, indexes and modes.
                    answered += wasAnswer;
                    EXPECT_EQ(now.maxLength, was.maxLength) << where;
                    EXPECT_EQ(now.type, was.type) << where;
                    const char* wasAt = static_cast<const char*>(was.value);
                    const char* nowAt = static_cast<const char*>(now.value);
                    const auto* empty = reinterpret_cast<const char*>(&before_table::g_emptySite);
                    // True when the old map answered from its empty site. The new map uses another
                    // record, so equal addresses cannot be expected and the distances from each
                    // record's start are compared.
                    if (wasAt >= empty && wasAt < empty + sizeof(SITEINFO)) {
                        // Each map reads its own empty site: the same field of it.
                        ASSERT_NE(newSite, nullptr) << where;
                        EXPECT_EQ(nowAt - newSite, wasAt - oldSite) << where;
                    } else {
                        // Outside the empty site both maps work on the same scene and tables, so
                        // they must give the very same address. The offsets printed help to find
                        // the scene field when they do not.
                        EXPECT_EQ(nowAt, wasAt) << where << " scene offset " << nowAt - (char*)s
                                                << " against " << wasAt - (char*)s;
                    }
                }
            }
        }
        // The scenario reached stored fields at all.
        EXPECT_GT(answered, 100);
    }
};

TEST_F(KeywordFieldMap, TableSaysWhatTheSwitchesSaidForEveryKeyword) {
    const int accepting = SomeItemId(kTmemReasonsForAccepting, "Prix", "PRX");
    const int refusing = SomeItemId(kTmemReasonsForRefusing, "Délai", "DEL");
    ASSERT_GE(accepting, 0);
    ASSERT_GE(refusing, 0);
    ASSERT_NE(Site(), nullptr);
    ASSERT_NE(Seller(), nullptr);

    // Each scenario takes other branches of the switches: the fallbacks of the delivery
    // blocks, the status reasons, the planned dates' kinds, the billbook codes, the texts,
    // the seller and its site.
    const struct {
        // A scenario is a label for the trace and a change made to the fixture's scene or tables.
        const char* name;
        std::function<void()> change;
    } scenarios[] = {
        {"as set up", [] {}},
        {"delivery blocks filled, accepted",
         [&] {
             // Zip and city are both filled because UsesAddress needs both before the customer's
             // address stops being used.
             Fill(s->deliveryAddress.zip, sizeof s->deliveryAddress.zip, "59000");
             Fill(s->deliveryAddress.city, sizeof s->deliveryAddress.city, "Lille");
             Fill(s->deliveryContact.name, sizeof s->deliveryContact.name, "Petit");
             Fill(s->deliveryPhone, sizeof s->deliveryPhone, "03 20");
             Fill(s->deliveryExt, sizeof s->deliveryExt, "12");
             s->customer.title = 2;
             s->customerAddress.country = 2;
             // Rank 2 opens the acceptance reason and closes the refusal reason; the next scenario
             // reverses this with rank 3.
             s->statusRank = 2;
             s->statusReason = int16_t(accepting);
             // One field takes the week kind and the other the day kind, so each reads through one
             // keyword and refuses the others. The next scenario gives both the period kind for
             // the start and end keywords.
             SetKind(s->installationPlanning, PLANDATE::kWeek);
             SetKind(s->deliveryPlanning, PLANDATE::kDay);
             BILLBOOK* line = orvex::GetBillbookLine(s, 0);
             // Code 2 means the second billbook code. Code 99 goes into line index 3 to try a
             // position that the table is not expected to hold. Both lines are among the indexes
             // compared.
             const int16_t code = 2, unknown = 99;
             std::memcpy(&line->code, &code, sizeof code);
             std::memcpy(&orvex::GetBillbookLine(s, 3)->code, &unknown, sizeof unknown);
             s->SetText(0, "Un commentaire");
             s->SetText(1, "<xml/>");
             // Filling the site's own delivery block turns off the fallbacks on the site's
             // address, person and phone that the first scenario goes through.
             SITEINFO* site = Site();
             Fill(site->delivery.address.zip, sizeof site->delivery.address.zip, "69002");
             Fill(site->delivery.address.city, sizeof site->delivery.address.city, "Lyon 2");
             Fill(site->delivery.person.name, sizeof site->delivery.person.name, "Dépôt");
             Fill(site->delivery.phone, sizeof site->delivery.phone, "04 78");
         }},
        {"refused, periods planned",
         [&] {
             s->statusRank = 3;
             s->statusReason = int16_t(refusing);
             SetKind(s->installationPlanning, PLANDATE::kPeriod);
             SetKind(s->deliveryPlanning, PLANDATE::kPeriod);
         }},
        {"a seller whose site code names no site",
         [&] { std::memcpy(Seller()->siteCode, "S99", 4); }},
        {"a seller the tables do not know", [&] { SetSeller("NOBODY"); }},
    };
    // Changes add up and are not undone between scenarios: the delivery address set in the second
    // is still there in the refused one. Moving a scenario changes what the later ones cover.
    for (const auto& scenario : scenarios) {
        scenario.change();
        CompareEveryField(scenario.name);
        // An ASSERT in CompareEveryField ends only that function. Without this check the loop
        // would go on to the later scenarios after a mismatch.
        if (HasFatalFailure()) return;
    }
}

} // namespace
