// The parameter tables' file steps: veltura.cfg read whole before it replaces the tables (or its
// default copy, veltura.cf0, for an installation's first run), written whole through the safe
// save, its XML mirror, and the coded items taken from a tab-separated text file.
#include "engine/model/tables/tmem.h"

#include "engine/model/tables/tmem_internal.h"
#include "engine/model/tables/tab_text.h"
#include "engine/base/dico.h"
#include "engine/base/file.h"
#include "engine/base/image_save.h"
#include "engine/base/module.h"
#include "engine/base/string.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace orvex::tmem_detail;

namespace {

// The index is the bit number in TMEMUSER::rights, so the order must follow the bits: rights
// 0x0005 (bits 0 and 2) is mirrored as Administrator and LinePriceModification. Moving an entry
// would give a user another right in the mirror.
const char* const kRightTags[13] = {"Administrator",          "AllScenes",
                                    "LinePriceModification",  "PriceDetails",
                                    "CommercialMargins",      "ManagementMargins",
                                    "DocumentsConfiguration", "ConfirmationOfCustomerOrders",
                                    "SuppliersOrders",        "SceneClassification",
                                    "ComplementaryCatalogs",  "ManagementDocuments",
                                    "DiscountsDispatching"};

// One currency that Load can put in place of the default copy's single one, chosen by the country
// in the Windows regional settings.
struct CountryCurrency {
    // Compared with iCountry of the profile's [intl] section.
    int country;
    const char* code;
    const char* symbol;
    const char* name;
};
// Row 0 is also the fallback for a country not listed here. Load's search starts at the fixed
// index 13, the last row, so a row added here needs that index moved too.
constexpr CountryCurrency kCountryCurrencies[] = {
    {0, "EUR", "EUR", "Euro"},     {1, "USD", "$", "Dollar"},     {54, "ARS", "ARS", "Peso"},
    {62, "AUD", "$", "Dollar"},    {55, "BRL", "BRL", "Real"},    {44, "GBP", "£", "Pound"},
    {2, "CAD", "$", "Dollar"},     {56, "CLP", "CLP", "Peso"},    {86, "CNY", "CNY", "Yuan"},
    {420, "CZK", "CZK", "Koruny"}, {45, "DKK", "DKK", "Kroner"},  {91, "INR", "INR", "Rupee"},
    {52, "MXN", "MXN", "Peso"},    {48, "PLN", "PLN", "Zlotych"},
};

// Attribute values are written between byte-7 quotes: a byte 7 of their own is dropped.
std::string AttributeValue(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\a'), s.end());
    return s;
}

// Bytes between the current position and the end of the file, or -1 when either cannot be had.
// HeadersHold then refuses the file even if its tables are all empty, since a need of 0 is already
// more than -1.
int64_t BytesLeft(HFILE h) {
    const int64_t size = orvex::FileSizeOf(h);
    const int64_t at = orvex::FileTell(h);
    return size < 0 || at < 0 ? -1 : size - at;
}

// Checks every header against the schema and the bytes after the head before allocating.
bool HeadersHold(const LIST* lists, int64_t itemBytes) {
    int64_t need = 0;
    for (int i = 0; i < kTmemTableCount; ++i) {
        const LIST& l = lists[i];
        if (l.itemSize != kSchema[i].itemSize || l.count < 0 || l.capacity < l.count) return false;
        // Summed in 64 bits so that a huge stored count cannot wrap round to a small need. Three
        // sites and two users, for example, need 3 * 781 + 2 * 505 = 3353 bytes. Bytes beyond the
        // sum are accepted; a shortage is not.
        need += int64_t(l.count) * l.itemSize;
        if (need > itemBytes) return false;
    }
    return true;
}

bool ReadItems(HFILE h, ScratchTables& s) {
    LIST* lists = s.Lists();
    // The handles stored in the file mean nothing in this process. All of them must be zero before
    // `owned` is set, because the scratch's destructor then destroys all the lists, including
    // those not yet read.
    for (int i = 0; i < kTmemTableCount; ++i) {
        lists[i].data = 0;
        if (lists[i].growStep <= 0) lists[i].growStep = kGrowStep;
    }
    // Set before the first allocation, so that a read failing halfway still frees the lists
    // already filled.
    s.owned = true;
    for (int i = 0; i < kTmemTableCount; ++i) {
        // A stored capacity far beyond the items asks for nothing the file holds.
        if (lists[i].capacity > lists[i].count + 64) lists[i].capacity = lists[i].count;
        // Each list takes its items from where the previous one stopped in the file, so this loop
        // must keep the table order in which WriteTables wrote them.
        if (!lists[i].AllocAndRead(h)) return false;
    }
    return true;
}

// Ten decimals, then the trailing zeros and a bare point removed: 6.55957 gives "6.5595700000" and
// then "6.55957"; 1.0 gives "1". Text without a point is left whole, otherwise the zeros of a
// whole number would be stripped.
std::string FormatRate(double rate) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", rate);
    std::string s = text;
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    return s;
}

} // namespace

namespace orvex::tmem_detail {

bool ReadTablesFile(const char* path, ScratchTables& s) {
    // Other programs cannot open the file for writing while it is read, so the head and the items
    // come from the same save.
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return false;
    bool ok = _lread(h, s.head, TMEM::kRecordSize) == UINT(TMEM::kRecordSize);
    // The order matters: the bytes left are measured once the head is read, and ReadItems
    // allocates by counts that HeadersHold has just accepted. On failure the scratch may be partly
    // filled; its destructor frees it.
    ok = ok && HeadersHold(s.Lists(), BytesLeft(h)) && ReadItems(h, s);
    _lclose(h);
    return ok;
}

int WriteTables(TMEM& t, const std::string& target, int replaceOnly) {
    // Done on the live record before anything is copied or written, so that no clear password
    // reaches the file. The caller's tables are therefore changed even if the save then fails.
    t.SealPasswords();
    uint8_t head[TMEM::kRecordSize];
    // The handles are zeroed in this copy only; the live lists still need theirs, both for the
    // item writes below and afterwards.
    std::memcpy(head, &t, TMEM::kRecordSize);
    LIST* stored = reinterpret_cast<LIST*>(head + kListsOffset);
    for (int i = 0; i < kTmemTableCount; ++i)
        stored[i].data = 0; // a handle means nothing in the file
    // The sellers' password hashes are in it: the file is its owner's alone.
    orvex::ImageSaveFile out;
    if (!out.Create(target.c_str(), platform::SaveAccess::OwnerOnly)) return 0;
    // A negative value, as Save passes, sets no condition on which file is replaced.
    if (replaceOnly >= 0) out.ReplaceOnly(replaceOnly);
    if (!out.Write(head, sizeof head)) return 0;
    // Items go out in table order, right behind the head, as ReadItems expects them. An empty
    // table writes nothing; its zero count in the head is enough.
    for (auto& l : t.lists)
        if (l.count > 0 && !l.Write(out.handle())) return 0;
    // The returns above leave before Commit, so a failed write does not put a partial file in the
    // target's place.
    return out.Commit() ? 1 : 0;
}

} // namespace orvex::tmem_detail

int TMEM::Load(const char* path, const char* ini) {
    if (!path || !*path) return 0;
    // The record keeps both names for its later saves and merges: one it would have to cut
    // would send them to another file, so it is refused.
    if (std::strlen(path) >= sizeof tablesPath || (ini && std::strlen(ini) >= sizeof iniPath))
        return 0;
    // Asked once and kept: it decides which file is read, whether the regional currency applies
    // and how kFlagOwnFile ends up.
    const bool exists = FILE_Exists(path) != 0;
    std::string readPath = path;
    // On a first run the default copy comes from the engine module's folder, but tablesPath is
    // still set to `path` below, so the first Save creates the installation's own file.
    if (!exists) {
        char folder[260] = "";
        orvex::EngineModuleFolder(folder, sizeof folder);
        char base[260] = "";
        ST8(path, base, sizeof base);
        std::string b = base;
        if (b.size() > 79) b.resize(79);
        readPath = std::string(folder) + b + ".cf0";
    }
    ScratchTables s;
    // A tables file that exists but cannot be read whole makes Load fail; the default copy does
    // not stand in for it. Nothing in the live record has changed up to here.
    if (!ReadTablesFile(readPath.c_str(), s)) return 0;

    LIST* read = s.Lists();
    SealUserPasswords(read[kTmemUsers]);
    // Only a default copy with exactly one currency is adapted to the Windows settings. An
    // installation's own file keeps the currencies it holds.
    if (!exists && read[kTmemCurrencies].count == 1) {
        auto* c = static_cast<CURRENCY*>(read[kTmemCurrencies].UseItem(0));
        const int country = int(GetProfileIntA("intl", "iCountry", 0));
        char money[16] = "";
        GetProfileStringA("intl", "sCurrency", "", money, sizeof money);
        int row = 0;
        bool matched = false;
        // The countries in the table are distinct, so the direction of the search does not change
        // the result. With no match `row` stays 0, the euro.
        for (int r = 13; r >= 0 && !matched; --r)
            if (kCountryCurrencies[r].country == country) {
                row = r;
                matched = true;
            }
        SetField(c->code, kCountryCurrencies[row].code);
        SetField(c->name, kCountryCurrencies[row].name);
        // The symbol set in Windows is taken when the country was found, or when it starts with
        // byte 0x80; otherwise the row's own is used. Country 44 gives GBP, Pound and the user's
        // symbol; an unlisted country gives EUR and normally the symbol "EUR".
        if (matched || static_cast<unsigned char>(money[0]) == 0x80)
            SetField(c->symbol, money);
        else
            SetField(c->symbol, kCountryCurrencies[row].symbol);
    }

    // From here on nothing can fail the load. The old items must go before the copy below
    // overwrites the only handles to them.
    for (auto& l : lists)
        l.Destroy();
    std::memcpy(static_cast<void*>(this), s.head, kRecordSize);
    // The handles now belong to this record; left owned, the scratch's destructor would free the
    // items just taken over.
    s.owned = false;
    PendingChanges().erase(this); // what this copy held unsaved is replaced
    zero754 = 0;
    version = 1;
    // The rank came with the file and may not fit its users: rank 5 with three users becomes 1,
    // and with only the placeholder it becomes 0.
    if (curUser < 0 || curUser >= lists[kTmemUsers].count)
        curUser = lists[kTmemUsers].count > 1 ? 1 : 0;
    // Both paths replace those read with the head, which may name the place of an earlier save. A
    // null `ini` leaves iniPath blank.
    SetField(tablesPath, path);
    SetField(iniPath, ini);
    if (exists)
        flags |= kFlagOwnFile;
    else
        flags &= uint16_t(~kFlagOwnFile);
    // Load only creates a missing mirror and ignores the outcome: the tables are loaded even if
    // the mirror cannot be written.
    const std::string mirror = std::string(path) + ".xml";
    if (!FILE_Exists(mirror.c_str())) WriteXml(mirror.c_str());
    return 1;
}

int TMEM::Save(const char* path) {
    std::string target = path && *path ? path : orvex::FieldText(tablesPath);
    if (target.empty()) return 0;
    if (!WriteTables(*this, target, -1)) return 0;
    // A save to another path is only a copy: changes still waiting to reach the tables' own file
    // stay pending.
    if (!path || !*path || target == orvex::FieldText(tablesPath))
        PendingChanges().erase(this); // the tables' file holds them all now
    // The tables renamed into place with the folder's flush failed stay said (ERROR_WRITE_FAULT)
    // whatever the mirror's own save then gives.
    const bool durable = GetLastError() != ERROR_WRITE_FAULT;
    // The result is the mirror's: 0 can also mean that the tables were saved and only the XML
    // failed. The last error was read before this call because WriteXml may change it.
    const int mirrored = WriteXml((target + ".xml").c_str());
    if (mirrored && !durable) SetLastError(ERROR_WRITE_FAULT);
    return mirrored;
}

void TMEM::TakeItems(Items* out) const {
    if (!out) return;
    for (int i = 0; i < kTmemTableCount; ++i) {
        out->items[i].clear();
        for (int j = 0; j < lists[i].count; ++j) {
            const auto* item = static_cast<const char*>(lists[i].UseItem(j));
            // The length is given explicitly because items are raw records with zero bytes inside.
            // An item that cannot be had becomes an empty string, so that positions still match
            // the ranks in the list.
            out->items[i].emplace_back(item ? item : "", item ? size_t(lists[i].itemSize) : 0);
        }
    }
}

// Replaces the lists and the current user only; the paths, flags and version of the live record
// stay. A failed read returns before any of them is touched.
int TMEM::Reload() {
    const std::string path = orvex::FieldText(tablesPath);
    if (path.empty()) return 0;
    std::string kept;
    // The identifier is copied out now, since the user's record is destroyed with the old lists
    // and the rank may differ in the new file.
    if (const TMEMUSER* u = UseCurUser()) kept = orvex::FieldText(u->identifier);
    ScratchTables s;
    if (!ReadTablesFile(path.c_str(), s)) return 0;
    SealUserPasswords(s.Lists()[kTmemUsers]);
    for (int i = 0; i < kTmemTableCount; ++i) {
        lists[i].Destroy();
        // Copies the header with its handle, so for a moment both records name the same items.
        // Nothing may return between this loop and the release of `owned`, or they would be freed
        // under the live tables.
        lists[i] = s.Lists()[i];
    }
    s.owned = false;
    PendingChanges().erase(this);
    // Finds the same person again wherever the file now has them: a user at rank 3 who moved to 2
    // gives 2. The search skips the placeholder at 0 and falls back to 1 if the user is gone.
    curUser = RankOfUser(lists[kTmemUsers], kept, 1);
    return 1;
}

// Builds the whole document in memory, with `ok` carrying the first failure: it ends the loops and
// skips the save, so an incomplete mirror is not written over the previous one.
int TMEM::WriteXml(const char* path) const {
    if (!path || !*path) return 0;
    LSXML xml;
    xml.Create(256, 1);
    bool ok = xml.AddTagBegin("Setup", "Version=\a1\a", 0, 1) != 0;
    for (int t = 0; t < kTmemTableCount && ok; ++t) {
        const TableSchema& sc = kSchema[t];
        // Tables 6 and 9 have no tags in the schema and are left out of the mirror.
        if (!sc.listTag) continue;
        ok = xml.AddTagBegin(sc.listTag, nullptr, 1, 1) != 0;
        const LIST& l = lists[t];
        for (int i = 0; i < l.count && ok; ++i) {
            const void* item = l.UseItem(i);
            if (!item) continue;
            if (t == kTmemSites) {
                auto* s = static_cast<const SITEINFO*>(item);
                const std::string attrs = "Code=\a" + AttributeValue(orvex::FieldText(s->code)) +
                                          "\a Identifier=\a" +
                                          AttributeValue(orvex::FieldText(s->identifier)) + "\a";
                ok = xml.AddTagBegin(sc.itemTag, attrs.c_str(), 2, 1) &&
                     xml.AddSimpleLineElement(3, "Company",
                                              orvex::FieldText(s->person.name).c_str()) &&
                     xml.AddSimpleLineElement(3, "Phone", orvex::FieldText(s->phone).c_str()) &&
                     xml.AddSimpleLineElement(3, "Fax", orvex::FieldText(s->fax).c_str()) &&
                     xml.AddSimpleLineElement(3, "CorporateStatus",
                                              orvex::FieldText(s->corporateStatus).c_str()) &&
                     xml.AddSimpleLineElement(3, "ShareCapital",
                                              orvex::FieldText(s->shareCapital).c_str()) &&
                     xml.AddSimpleLineElement(3, "ActivityCode",
                                              orvex::FieldText(s->activityCode).c_str()) &&
                     xml.AddSimpleLineElement(3, "CompanyRegistrationNumber",
                                              orvex::FieldText(s->registrationNumber).c_str()) &&
                     xml.AddSimpleLineElement(3, "IntracommunityVATNumber",
                                              orvex::FieldText(s->vatNumber).c_str()) &&
                     xml.AddSimpleLineElement(3, "InternetSite",
                                              orvex::FieldText(s->internetSite).c_str()) &&
                     xml.AddSimpleLineElement(3, "Email", orvex::FieldText(s->email).c_str()) &&
                     s->address.WriteXml(&xml, 3, "Address") &&
                     s->delivery.WriteXml(&xml, 3, "DeliveryAddress") &&
                     xml.AddTagEnd(sc.itemTag, 2, 1);
            } else if (t == kTmemUsers) {
                auto* u = static_cast<const TMEMUSER*>(item);
                const std::string id = orvex::FieldText(u->identifier);
                // The placeholder is no real seller. For the others neither the password nor its
                // hash is written, so the mirror cannot serve to restore the users in full.
                if (id == kPlaceholderUser) continue;
                const std::string attrs = "Identifier=\a" + AttributeValue(id) + "\a";
                ok = xml.AddTagBegin(sc.itemTag, attrs.c_str(), 2, 1) &&
                     xml.AddSimpleLineElement(3, "Initials",
                                              orvex::FieldText(u->initials).c_str()) &&
                     xml.AddSimpleLineElement(3, "Phone", orvex::FieldText(u->phone).c_str()) &&
                     xml.AddSimpleLineElement(3, "SiteCode",
                                              orvex::FieldText(u->siteCode).c_str()) &&
                     xml.AddSimpleLineElement(3, "DiscountType", int32_t(u->discountType));
                // Only rights that are held get an element; a missing one means the right is not
                // held.
                for (int b = 0; b < 13 && ok; ++b)
                    if (u->rights & (1u << b)) ok = xml.AddSimpleLineElement(3, kRightTags[b], "1");
                ok = ok && u->person.WriteXml(&xml, 3) && u->address.WriteXml(&xml, 3, "Address") &&
                     xml.AddTagEnd(sc.itemTag, 2, 1);
            } else if (t == kTmemCurrencies) {
                auto* c = static_cast<const CURRENCY*>(item);
                const std::string attrs =
                    "Code=\a" + AttributeValue(orvex::FieldText(c->code)) + "\a";
                ok = xml.AddTagBegin(sc.itemTag, attrs.c_str(), 2, 1) &&
                     xml.AddSimpleLineElement(3, "Rank", int32_t(c->rank)) &&
                     xml.AddSimpleLineElement(3, "Name", orvex::FieldText(c->name).c_str()) &&
                     xml.AddSimpleLineElement(3, "Symbol", orvex::FieldText(c->symbol).c_str()) &&
                     xml.AddSimpleLineElement(3, "Rate", FormatRate(c->rate).c_str()) &&
                     xml.AddTagEnd(sc.itemTag, 2, 1);
            } else if (t == kTmemTitlesOfOptionsLists || t == kTmemTitlesOfTextBoxes) {
                // These items are bare 31-byte texts, not structures, so the field size has to be
                // passed. Empty titles are written too: the slots are known by their place, and
                // skipping one would shift those after it.
                ok = xml.AddSimpleLineElement(
                    2, sc.itemTag, orvex::FieldText(static_cast<const char*>(item), 31).c_str());
            } else if (t == kTmemBillbookLines) {
                auto* b = static_cast<const BILLBOOKTEMPLATE*>(item);
                // A line tied to no billbook code is an unused slot. BillbookCodeRank is written
                // as stored, counted from 1.
                if (b->codeRank <= 0) continue;
                ok = xml.AddTagBegin(sc.itemTag, nullptr, 2, 1) &&
                     xml.AddSimpleLineElement(3, "BillbookCodeRank", int32_t(b->codeRank)) &&
                     xml.AddSimpleLineElement(3, "Name", orvex::FieldText(b->name).c_str()) &&
                     xml.AddSimpleLineElement(3, "Percentage", b->percentage) &&
                     xml.AddTagEnd(sc.itemTag, 2, 1);
            } else {
                // Every table left with tags holds CODEDITEM records, which this cast relies on. A
                // table with another layout needs a branch of its own above.
                auto* c = static_cast<const CODEDITEM*>(item);
                if (c->id == 255) continue;
                const std::string attrs = "Code=\a" + AttributeValue(orvex::FieldText(c->code)) +
                                          "\a Identifier=\a" + std::to_string(c->id) + "\a";
                ok = xml.AddTagBegin(sc.itemTag, attrs.c_str(), 2, 1) &&
                     xml.AddSimpleLineElement(3, "Name", orvex::FieldText(c->name).c_str()) &&
                     xml.AddTagEnd(sc.itemTag, 2, 1);
            }
        }
        ok = ok && xml.AddTagEnd(sc.listTag, 1, 1);
    }
    ok = ok && xml.AddTagEnd("Setup", 0, 1);
    ok = ok && xml.Save(path);
    // Reached on failure as well, since errors only clear `ok` and do not return early.
    xml.Destroy();
    return ok ? 1 : 0;
}

// Each line holds a table's item tag, a name, a code and an id, separated by tabs: "City", "Lyon",
// "LY", "7" puts id 7 in table 8. Lines with another tag are ignored, and 1 means the file was
// read, not that something changed. Only the tables in memory change; saving is left to the
// caller.
int TMEM::UpdateFromTablesTXTFile(const char* path) {
    if (!path || !*path) return 0;
    std::string text;
    if (!TABTEXT_ReadFile(path, &text)) return 0;

    bool cleared[kTmemTableCount] = {};
    for (const std::string& line : TABTEXT_Lines(text, 1023)) {
        const std::vector<std::string> fields = TABTEXT_Fields(line, 0);
        int table = -1;
        for (int t = 0; t < kTmemTableCount && table < 0; ++t)
            if (kSchema[t].itemTag && SameNoCase(fields[0], kSchema[t].itemTag)) table = t;
        // Only coded tables take these lines: a site, user, currency, title or billbook line
        // record has no room for a name, code and id.
        if (table < 0 || !IsCodedTable(table)) continue;
        LIST& l = lists[table];
        // A table is emptied at its first line only, so the file replaces the whole content of the
        // tables it names and leaves the others as they are.
        if (!cleared[table]) {
            cleared[table] = true;
            // Goes from the end so that removing an item does not shift those still to be looked
            // at. The "all" entry, id 255, stays.
            for (int i = l.count - 1; i >= 0; --i) {
                auto* c = static_cast<const CODEDITEM*>(l.UseItem(i));
                if (c && c->id != 255) l.RemoveItem(i);
            }
        }
        CODEDITEM item{};
        // Name and code are cut to 30 and 5 bytes, which leaves room for the closing zero in their
        // fields.
        SetField(item.name, fields.size() > 1 ? fields[1].substr(0, 30).c_str() : "");
        SetField(item.code, fields.size() > 2 ? fields[2].substr(0, 5).c_str() : "");
        // The id is one byte: 258 becomes 2, and a missing or non-numeric field gives 0.
        item.id = uint8_t(fields.size() > 3 ? std::atoi(fields[3].c_str()) : 0);
        // Ids stay unique within the table: a later line with the same id takes the earlier one's
        // place, and a line with id 255 overwrites the "all" entry that was kept.
        const int same = FindItemById(table, item.id);
        if (same >= 0)
            l.PutItem(&item, same, 0);
        else
            l.AddItem(&item);
    }
    return 1;
}
