#include "engine/model/tables/tmem.h"

#include "engine/model/tables/tab_text.h"
#include "engine/base/dico.h"
#include "engine/base/file.h"
#include "engine/base/image_save.h"
#include "engine/base/module.h"
#include "engine/base/resource_strings.h"
#include "engine/base/string.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "platform/kernel/path_parts.h"

#include <crypt.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TableSchema {
    int16_t itemSize;
    const char* listTag;
    const char* itemTag;
};

constexpr TableSchema kSchema[kTmemTableCount] = {
    {781, "Sites", "Site"},
    {505, "Users", "User"},
    {54, "Currencies", "Currency"},
    {31, "TitlesOfOptionsLists", "TitleOfOptionsLists"},
    {31, "TitlesOfTextBoxes", "TitleOfTextBoxes"},
    {37, "BillbookLines", "BillbookLine"},
    {38, nullptr, nullptr},
    {38, "Titles", "Title"},
    {38, "Cities", "City"},
    {38, nullptr, nullptr},
    {38, "Countries", "Country"},
    {38, "Subjects", "Subject"},
    {38, "ReasonsForAccepting", "ReasonForAccepting"},
    {38, "ReasonsForRefusing", "ReasonForRefusing"},
    {38, "BillbookCodes", "BillbookCode"},
    {38, "ExtraLines1", "ExtraLine1"},
    {38, "ExtraLines2", "ExtraLine2"},
    {38, "ExtraLines3", "ExtraLine3"},
    {38, "ExtraLines4", "ExtraLine4"},
    {38, "ExtraLines5", "ExtraLine5"},
    {38, "ExtraLines6", "ExtraLine6"},
    {38, "ExtraLines7", "ExtraLine7"},
    {38, "ExtraLines8", "ExtraLine8"},
};

constexpr int kGrowStep = 2;
constexpr int kListsOffset = 4;
constexpr const char* kPlaceholderUser = "!-----";

const char* const kRightTags[13] = {"Administrator",          "AllScenes",
                                    "LinePriceModification",  "PriceDetails",
                                    "CommercialMargins",      "ManagementMargins",
                                    "DocumentsConfiguration", "ConfirmationOfCustomerOrders",
                                    "SuppliersOrders",        "SceneClassification",
                                    "ComplementaryCatalogs",  "ManagementDocuments",
                                    "DiscountsDispatching"};

struct CountryCurrency {
    int country;
    const char* code;
    const char* symbol;
    const char* name;
};
constexpr CountryCurrency kCountryCurrencies[] = {
    {0, "EUR", "EUR", "Euro"},     {1, "USD", "$", "Dollar"},     {54, "ARS", "ARS", "Peso"},
    {62, "AUD", "$", "Dollar"},    {55, "BRL", "BRL", "Real"},    {44, "GBP", "£", "Pound"},
    {2, "CAD", "$", "Dollar"},     {56, "CLP", "CLP", "Peso"},    {86, "CNY", "CNY", "Yuan"},
    {420, "CZK", "CZK", "Koruny"}, {45, "DKK", "DKK", "Kroner"},  {91, "INR", "INR", "Rupee"},
    {52, "MXN", "MXN", "Peso"},    {48, "PLN", "PLN", "Zlotych"},
};

TMEM* g_current = nullptr;

// The rank from `first` on of the user of that identifier (exactly); user 1 when none has it.
int16_t RankOfUser(const LIST& users, const std::string& identifier, int first) {
    for (int r = first; !identifier.empty() && r < users.count; ++r) {
        auto* u = static_cast<const TMEMUSER*>(users.UseItem(r));
        if (u && orvex::FieldText(u->identifier) == identifier) return int16_t(r);
    }
    return 1;
}

// The items as they were at the last save of each copy of the tables whose changes could not
// be saved since: a later save puts those changes into the file with its own.
std::map<const TMEM*, TMEM::Items>& PendingChanges() {
    static std::map<const TMEM*, TMEM::Items> pending;
    return pending;
}

void SetField(char* to, size_t size, const char* from) {
    std::memset(to, 0, size);
    if (from) std::memcpy(to, from, strnlen(from, size - 1));
}
template <size_t N> void SetField(char (&a)[N], const char* from) {
    SetField(a, N, from);
}

bool SameNoCase(const std::string& a, const char* b) {
    return platform::Cp1252CompareNoCase(a, b ? b : "") == 0;
}

// Identifiers and site codes become file names: letters, digits, "-" and "_" only.
bool IsSafeName(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

// Attribute values are written between byte-7 quotes: a byte 7 of their own is dropped.
std::string AttributeValue(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\a'), s.end());
    return s;
}

// ---- passwords ----

std::string HashPassword(const char* password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting)) return {};
    auto data = std::make_unique<crypt_data>();
    const char* h = crypt_r(password ? password : "", setting, data.get());
    if (!h || h[0] == '*') return {};
    return h;
}

bool VerifyPassword(const char* password, const std::string& hash) {
    auto data = std::make_unique<crypt_data>();
    const char* h = crypt_r(password ? password : "", hash.c_str(), data.get());
    if (!h || h[0] == '*' || std::strlen(h) != hash.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(h[i] ^ hash[i]);
    return diff == 0;
}

void SealUserPasswords(LIST& users) {
    for (int i = 0; i < users.count; ++i) {
        auto* u = static_cast<TMEMUSER*>(users.UseItem(i));
        if (!u || !u->password[0]) continue;
        const std::string clear = orvex::FieldText(u->password);
        const std::string h = HashPassword(clear.c_str());
        std::memset(u->password, 0, sizeof u->password);
        SetField(u->passwordHash, h.c_str());
    }
}

// ---- reading ----

// The 23 list headers and their items, read into a scratch head; replaced into the live
// tables only when whole.
struct ScratchTables {
    uint8_t head[TMEM::kRecordSize] = {};
    LIST* Lists() { return reinterpret_cast<LIST*>(head + kListsOffset); }
    bool owned = false;
    ~ScratchTables() {
        if (!owned) return;
        for (int i = 0; i < kTmemTableCount; ++i)
            Lists()[i].Destroy();
    }
};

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
        need += int64_t(l.count) * l.itemSize;
        if (need > itemBytes) return false;
    }
    return true;
}

bool ReadItems(HFILE h, ScratchTables& s) {
    LIST* lists = s.Lists();
    for (int i = 0; i < kTmemTableCount; ++i) {
        lists[i].data = 0;
        if (lists[i].growStep <= 0) lists[i].growStep = kGrowStep;
    }
    s.owned = true;
    for (int i = 0; i < kTmemTableCount; ++i) {
        // A stored capacity far beyond the items asks for nothing the file holds.
        if (lists[i].capacity > lists[i].count + 64) lists[i].capacity = lists[i].count;
        if (!lists[i].AllocAndRead(h)) return false;
    }
    return true;
}

bool ReadTablesFile(const char* path, ScratchTables& s) {
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return false;
    bool ok = _lread(h, s.head, TMEM::kRecordSize) == UINT(TMEM::kRecordSize);
    ok = ok && HeadersHold(s.Lists(), BytesLeft(h)) && ReadItems(h, s);
    _lclose(h);
    return ok;
}

std::string AdminPasswordSetting(const char* iniPath) {
    char value[128] = "";
    if (iniPath && *iniPath)
        GetPrivateProfileStringA("Veltura", "AdminPassword", "", value, sizeof value, iniPath);
    return value;
}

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

// A copy of the destination's existing file is written beside it and renamed.
int CopyFileSafely(const char* from, const char* to) {
    HFILE h = _lopen(from, OF_READ | OF_SHARE_DENY_NONE);
    if (h == HFILE_ERROR) return 0;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        UINT n = _lread(h, buffer, sizeof buffer);
        if (n == UINT(HFILE_ERROR)) {
            _lclose(h);
            return 0;
        }
        if (n == 0) break;
        bytes.append(buffer, n);
    }
    _lclose(h);
    orvex::ImageSaveFile out;
    if (!out.Create(to)) return 0;
    return out.Write(bytes.data(), bytes.size()) && out.Commit() ? 1 : 0;
}

} // namespace

// ---- life ----

TMEM::TMEM() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    for (int i = 0; i < kTmemTableCount; ++i)
        lists[i].Create(kGrowStep, kSchema[i].itemSize);
    Clear();
}

TMEM::~TMEM() {
    if (g_current == this) g_current = nullptr;
    PendingChanges().erase(this);
    for (auto& l : lists)
        l.Destroy();
}

void TMEM::Clear() {
    PendingChanges().erase(this);
    for (auto& l : lists)
        l.Clear();
    SetDefaults();
    version = 1;
    flags = 0;
    curUser = 1;
    zero754 = 0;
    std::memset(reserved, 0, sizeof reserved);
}

void TMEM::SetDefaults() {
    TMEMUSER u{};
    SetField(u.identifier, kPlaceholderUser);
    u.person.title = 1;
    u.address.country = 1;
    char text[64] = "";
    ST1(text, 10007, sizeof text);
    SetField(u.person.name, text);
    lists[kTmemUsers].AddItem(&u);
    u = TMEMUSER{};
    SetField(u.identifier, "ADMIN");
    SetField(u.person.name, "ADMIN");
    u.person.title = 1;
    u.address.country = 1;
    u.rights = 0x0001;
    lists[kTmemUsers].AddItem(&u);

    CODEDITEM all{};
    text[0] = 0;
    ST1(text, 10008, sizeof text);
    SetField(all.name, text);
    all.id = 255;
    lists[kTmemSubjects].AddItem(&all);

    CURRENCY eur{};
    SetField(eur.code, "EUR");
    SetField(eur.name, "EUR");
    SetField(eur.symbol, "€");
    eur.rate = 1.0;
    lists[kTmemCurrencies].AddItem(&eur);

    char empty[31] = {};
    for (int i = 0; i < 8; ++i)
        lists[kTmemTitlesOfOptionsLists].AddItem(empty);
    BILLBOOKTEMPLATE t{};
    for (int i = 0; i < 10; ++i)
        lists[kTmemBillbookLines].AddItem(&t);
}

int TMEM::ItemSize(int table) {
    return table >= 0 && table < kTmemTableCount ? kSchema[table].itemSize : 0;
}
const char* TMEM::XmlListTag(int table) {
    return table >= 0 && table < kTmemTableCount ? kSchema[table].listTag : nullptr;
}
const char* TMEM::XmlItemTag(int table) {
    return table >= 0 && table < kTmemTableCount ? kSchema[table].itemTag : nullptr;
}
bool TMEM::IsCodedTable(int table) {
    return table >= 6 && table < kTmemTableCount;
}

// ---- files ----

int TMEM::Load(const char* path, const char* ini) {
    if (!path || !*path) return 0;
    // The record keeps both names for its later saves and merges: one it would have to cut
    // would send them to another file, so it is refused.
    if (std::strlen(path) >= sizeof tablesPath || (ini && std::strlen(ini) >= sizeof iniPath))
        return 0;
    const bool exists = FILE_Exists(path) != 0;
    std::string readPath = path;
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
    if (!ReadTablesFile(readPath.c_str(), s)) return 0;

    LIST* read = s.Lists();
    SealUserPasswords(read[kTmemUsers]);
    if (!exists && read[kTmemCurrencies].count == 1) {
        auto* c = static_cast<CURRENCY*>(read[kTmemCurrencies].UseItem(0));
        const int country = int(GetProfileIntA("intl", "iCountry", 0));
        char money[16] = "";
        GetProfileStringA("intl", "sCurrency", "", money, sizeof money);
        int row = 0;
        bool matched = false;
        for (int r = 13; r >= 0 && !matched; --r)
            if (kCountryCurrencies[r].country == country) {
                row = r;
                matched = true;
            }
        SetField(c->code, kCountryCurrencies[row].code);
        SetField(c->name, kCountryCurrencies[row].name);
        if (matched || static_cast<unsigned char>(money[0]) == 0x80)
            SetField(c->symbol, money);
        else
            SetField(c->symbol, kCountryCurrencies[row].symbol);
    }

    for (auto& l : lists)
        l.Destroy();
    std::memcpy(static_cast<void*>(this), s.head, kRecordSize);
    s.owned = false;
    PendingChanges().erase(this); // what this copy held unsaved is replaced
    zero754 = 0;
    version = 1;
    if (curUser < 0 || curUser >= lists[kTmemUsers].count)
        curUser = lists[kTmemUsers].count > 1 ? 1 : 0;
    SetField(tablesPath, path);
    SetField(iniPath, ini);
    if (exists)
        flags |= kFlagOwnFile;
    else
        flags &= uint16_t(~kFlagOwnFile);
    const std::string mirror = std::string(path) + ".xml";
    if (!FILE_Exists(mirror.c_str())) WriteXml(mirror.c_str());
    return 1;
}

namespace {

// The tables written whole to `target`; with replaceOnly >= 0, only over the file open there
// (the one a merge read under its lock): otherwise 0 with last error ERROR_FILE_INVALID.
int WriteTables(TMEM& t, const std::string& target, int replaceOnly) {
    t.SealPasswords();
    uint8_t head[TMEM::kRecordSize];
    std::memcpy(head, &t, TMEM::kRecordSize);
    LIST* stored = reinterpret_cast<LIST*>(head + kListsOffset);
    for (int i = 0; i < kTmemTableCount; ++i)
        stored[i].data = 0; // a handle means nothing in the file
    // The sellers' password hashes are in it: the file is its owner's alone.
    orvex::ImageSaveFile out;
    if (!out.Create(target.c_str(), platform::SaveAccess::OwnerOnly)) return 0;
    if (replaceOnly >= 0) out.ReplaceOnly(replaceOnly);
    if (!out.Write(head, sizeof head)) return 0;
    for (auto& l : t.lists)
        if (l.count > 0 && !l.Write(out.handle())) return 0;
    return out.Commit() ? 1 : 0;
}

} // namespace

int TMEM::Save(const char* path) {
    std::string target = path && *path ? path : orvex::FieldText(tablesPath);
    if (target.empty()) return 0;
    if (!WriteTables(*this, target, -1)) return 0;
    if (!path || !*path || target == orvex::FieldText(tablesPath))
        PendingChanges().erase(this); // the tables' file holds them all now
    // The tables renamed into place with the folder's flush failed stay said (ERROR_WRITE_FAULT)
    // whatever the mirror's own save then gives.
    const bool durable = GetLastError() != ERROR_WRITE_FAULT;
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
            out->items[i].emplace_back(item ? item : "", item ? size_t(lists[i].itemSize) : 0);
        }
    }
}

namespace {

// ---- merging one program's changes into the tables another program saved meanwhile ----

// One field of an item: the unit a merge takes whole from one program, never a mix of two.
struct ItemField {
    uint16_t at;
    uint16_t size;
};

void AddPersonFields(std::vector<ItemField>& f, size_t base) {
    f.push_back({uint16_t(base + offsetof(PERSONNAME, title)), sizeof(int16_t)});
    f.push_back({uint16_t(base + offsetof(PERSONNAME, name)), sizeof PERSONNAME::name});
    f.push_back({uint16_t(base + offsetof(PERSONNAME, firstName)), sizeof PERSONNAME::firstName});
}
void AddAddressFields(std::vector<ItemField>& f, size_t base) {
    for (int i = 0; i < 3; ++i)
        f.push_back({uint16_t(base + offsetof(POSTALADDRESS, lines) + size_t(i) * 31), 31});
    f.push_back({uint16_t(base + offsetof(POSTALADDRESS, zip)), sizeof POSTALADDRESS::zip});
    f.push_back({uint16_t(base + offsetof(POSTALADDRESS, city)), sizeof POSTALADDRESS::city});
    f.push_back({uint16_t(base + offsetof(POSTALADDRESS, country)), sizeof(int16_t)});
}
#define TMEM_FIELD(T, m) ItemField{uint16_t(offsetof(T, m)), uint16_t(sizeof(T::m))}

std::vector<ItemField> BuildFields(int table) {
    std::vector<ItemField> f;
    switch (table) {
    case kTmemSites:
        f = {TMEM_FIELD(SITEINFO, code), TMEM_FIELD(SITEINFO, identifier)};
        AddPersonFields(f, offsetof(SITEINFO, person));
        AddAddressFields(f, offsetof(SITEINFO, address));
        f.push_back(TMEM_FIELD(SITEINFO, phone));
        f.push_back(TMEM_FIELD(SITEINFO, fax));
        AddPersonFields(f, offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, person));
        AddAddressFields(f, offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, address));
        f.push_back({uint16_t(offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, phone)),
                     sizeof DELIVERYBLOCK::phone});
        f.push_back({uint16_t(offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, extension)),
                     sizeof DELIVERYBLOCK::extension});
        for (ItemField x : {TMEM_FIELD(SITEINFO, corporateStatus), TMEM_FIELD(SITEINFO, shareCapital),
                            TMEM_FIELD(SITEINFO, activityCode), TMEM_FIELD(SITEINFO, registrationNumber),
                            TMEM_FIELD(SITEINFO, vatNumber), TMEM_FIELD(SITEINFO, internetSite),
                            TMEM_FIELD(SITEINFO, email), TMEM_FIELD(SITEINFO, reserved)})
            f.push_back(x);
        break;
    case kTmemUsers:
        f = {TMEM_FIELD(TMEMUSER, identifier)};
        AddPersonFields(f, offsetof(TMEMUSER, person));
        AddAddressFields(f, offsetof(TMEMUSER, address));
        for (ItemField x : {TMEM_FIELD(TMEMUSER, phone), TMEM_FIELD(TMEMUSER, initials),
                            TMEM_FIELD(TMEMUSER, password), TMEM_FIELD(TMEMUSER, discountType),
                            TMEM_FIELD(TMEMUSER, rights), TMEM_FIELD(TMEMUSER, field254),
                            TMEM_FIELD(TMEMUSER, siteCode), TMEM_FIELD(TMEMUSER, passwordHash),
                            TMEM_FIELD(TMEMUSER, reserved)})
            f.push_back(x);
        break;
    case kTmemCurrencies:
        f = {TMEM_FIELD(CURRENCY, code), TMEM_FIELD(CURRENCY, rank), TMEM_FIELD(CURRENCY, name),
             TMEM_FIELD(CURRENCY, symbol), TMEM_FIELD(CURRENCY, rate)};
        break;
    case kTmemBillbookLines:
        f = {TMEM_FIELD(BILLBOOKTEMPLATE, name), TMEM_FIELD(BILLBOOKTEMPLATE, percentage),
             TMEM_FIELD(BILLBOOKTEMPLATE, codeRank)};
        break;
    case kTmemTitlesOfOptionsLists:
    case kTmemTitlesOfTextBoxes:
        f = {{0, 31}};
        break;
    default:
        f = {TMEM_FIELD(CODEDITEM, name), TMEM_FIELD(CODEDITEM, code), TMEM_FIELD(CODEDITEM, id)};
        break;
    }
    // The fields lie end to end over the whole item; were they ever not to, the item is one field.
    size_t next = 0;
    for (const ItemField& x : f) {
        if (x.at != next) return {{0, uint16_t(TMEM::ItemSize(table))}};
        next += x.size;
    }
    if (next != size_t(TMEM::ItemSize(table))) return {{0, uint16_t(TMEM::ItemSize(table))}};
    return f;
}
#undef TMEM_FIELD

const std::vector<ItemField>& FieldsOf(int table) {
    static const std::vector<std::vector<ItemField>> fields = [] {
        std::vector<std::vector<ItemField>> all;
        for (int i = 0; i < kTmemTableCount; ++i)
            all.push_back(BuildFields(i));
        return all;
    }();
    return fields[size_t(table)];
}

// The field that identifies an item (users: identifier; sites and currencies: code; coded items:
// id); none for the fixed slots of tables 3 to 5, which are told apart by their place.
bool FixedSlots(int table) {
    return table == kTmemTitlesOfOptionsLists || table == kTmemTitlesOfTextBoxes ||
           table == kTmemBillbookLines;
}
ItemField KeyField(int table) {
    switch (table) {
    case kTmemSites:
        return {offsetof(SITEINFO, code), sizeof SITEINFO::code};
    case kTmemUsers:
        return {offsetof(TMEMUSER, identifier), sizeof TMEMUSER::identifier};
    case kTmemCurrencies:
        return {offsetof(CURRENCY, code), sizeof CURRENCY::code};
    default:
        return {offsetof(CODEDITEM, id), 1};
    }
}

// What identifies an item, as the tables' look-ups find it: the user's identifier, the site's
// and the currency's code (letter case ignored), a coded item's id.
std::string ItemKey(int table, const std::string& item) {
    const ItemField k = KeyField(table);
    if (item.size() < size_t(k.at) + k.size) return {};
    if (table >= 6) return item.substr(k.at, 1);
    std::string t(item.data() + k.at, strnlen(item.data() + k.at, k.size));
    if (table != kTmemUsers)
        for (char& c : t)
            c = char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
    return t;
}

bool SameField(const std::string& a, const std::string& b, ItemField f) {
    return std::memcmp(a.data() + f.at, b.data() + f.at, f.size) == 0;
}

// Whether an item of this copy with a new key is the item `was` renamed: besides the key, the
// fields it kept that hold something are at least as many as those it changed (a rename with a
// change or two), where an item removed and another added share no text.
bool RenamedFrom(int table, const std::string& was, const std::string& now) {
    const ItemField k = KeyField(table);
    int kept = 0, changed = 0;
    for (const ItemField& x : FieldsOf(table)) {
        if (x.at == k.at) continue;
        if (!SameField(was, now, x))
            ++changed;
        else if (std::any_of(was.data() + x.at, was.data() + x.at + x.size, [](char c) { return c != 0; }))
            ++kept;
    }
    return kept >= changed;
}

// Pairs each item of this copy with the item it was when the change began (-1: added here).
// An item is the one it was when its bytes are as they were, else when it has the same key,
// else when its key changed and most of what it held stayed (a rename); the fixed slots by
// their place. Never by place
// otherwise: a removal and an addition in one save must not pass for a change. A rename is
// paired only when it is the one item that looks renamed from that one item; `uncertain` gets
// the items left unpaired although one item or more of this copy looks renamed from them
// (an item renamed and another made from it in one save): whether they were renamed or
// removed is not known.
std::vector<int> PairWithBefore(int table, const std::vector<std::string>& before,
                                const std::vector<std::string>& now,
                                std::vector<size_t>* uncertain = nullptr) {
    std::vector<int> was(now.size(), -1);
    std::vector<bool> taken(before.size(), false);
    const size_t size = size_t(TMEM::ItemSize(table));
    auto usable = [&](size_t b) { return !taken[b] && before[b].size() == size; };
    if (FixedSlots(table)) {
        for (size_t j = 0; j < now.size() && j < before.size(); ++j)
            if (usable(j)) {
                was[j] = int(j);
                taken[j] = true;
            }
        return was;
    }
    // Items as they were.
    for (size_t j = 0; j < now.size(); ++j)
        for (size_t b = 0; b < before.size(); ++b)
            if (usable(b) && before[b] == now[j]) {
                was[j] = int(b);
                taken[b] = true;
                break;
            }
    // The one item of that key on both sides, changed here.
    auto pairUnique = [&](auto&& same) {
        for (size_t j = 0; j < now.size(); ++j) {
            if (was[j] >= 0) continue;
            int found = -1, count = 0;
            for (size_t b = 0; b < before.size(); ++b)
                if (usable(b) && same(before[b], now[j])) {
                    found = int(b);
                    ++count;
                }
            if (count != 1) continue;
            int rivals = 0;
            for (size_t k = 0; k < now.size(); ++k)
                if (was[k] < 0 && same(before[size_t(found)], now[k])) ++rivals;
            if (rivals != 1) continue;
            was[j] = found;
            taken[size_t(found)] = true;
        }
    };
    pairUnique([&](const std::string& b, const std::string& n) {
        return ItemKey(table, b) == ItemKey(table, n);
    });
    auto renamed = [&](const std::string& b, const std::string& n) {
        return ItemKey(table, b) != ItemKey(table, n) && RenamedFrom(table, b, n);
    };
    pairUnique(renamed);
    if (uncertain)
        for (size_t b = 0; b < before.size(); ++b) {
            if (!usable(b)) continue;
            for (size_t j = 0; j < now.size(); ++j)
                if (was[j] < 0 && now[j].size() == size && renamed(before[b], now[j])) {
                    uncertain->push_back(b);
                    break;
                }
        }
    return was;
}

std::vector<std::string> ItemsOf(const LIST& l) {
    std::vector<std::string> items;
    for (int i = 0; i < l.count; ++i) {
        const auto* item = static_cast<const char*>(l.UseItem(i));
        items.emplace_back(item ? std::string(item, size_t(l.itemSize)) : std::string());
    }
    return items;
}

// One merge of a table: this copy's items paired with what they were, and the file's rows as
// the merge changes them, each with the item of this copy it is (-1: none) and whether it goes.
struct TABLEMERGE {
    const int table;
    const std::vector<std::string>& before; // the items when this copy's change began
    const size_t size;                      // an item's bytes; a row of another size is left out
    const bool fixed;                       // the table's items are fixed slots, paired by place
    int* dropped;                           // the changes not made

    std::vector<std::string> now = {}; // this copy's items
    std::vector<int> was = {};         // by item of this copy, the item it was (-1: added here)
    std::vector<int> nowOf = {};       // by item before, the item of this copy it is (-1: removed)
    std::vector<size_t> unsure = {};   // items before that look renamed into more than one

    std::vector<std::string> rows = {}; // the file's rows, as merged so far
    std::vector<int> rowNow = {};       // by row, the item of this copy it is
    std::vector<bool> claimed = {};     // by row, paired with an item before already
    std::vector<bool> removed = {};     // by row, removed here

    void PairItems(const LIST& nowList);
    bool RenamesAreSure() const;
    int Locate(size_t b) const;
    bool KeyTaken(const std::string& key, int except) const;
    void MergeItem(size_t b);
    void AddItem(size_t j);
    bool Reordered() const;
    void TakeOrder();
    bool WriteRows(LIST& file) const;
};

// This copy's items, each paired with the item it was, both ways.
void TABLEMERGE::PairItems(const LIST& nowList) {
    now = ItemsOf(nowList);
    was = PairWithBefore(table, before, now, &unsure);
    nowOf.assign(before.size(), -1);
    for (size_t j = 0; j < now.size(); ++j)
        if (was[j] >= 0) nowOf[size_t(was[j])] = int(j);
}

// An item renamed here beside another made like it can be merged only while the file still
// holds it as it was, once: else which of the two is the renamed one decides what is lost.
bool TABLEMERGE::RenamesAreSure() const {
    for (size_t b : unsure) {
        const std::string key = ItemKey(table, before[b]);
        int same = 0, other = 0;
        for (const std::string& row : rows)
            if (row.size() == size && ItemKey(table, row) == key) ++(row == before[b] ? same : other);
        if (same != 1 || other != 0) return false;
    }
    return true;
}

// The row of the file that was item `b` when this copy read it: its slot, or the one row of its
// key (of several, the one still as it was); -1 when the file has none.
int TABLEMERGE::Locate(size_t b) const {
    if (fixed) return b < rows.size() ? int(b) : -1;
    const std::string key = ItemKey(table, before[b]);
    int found = -1, count = 0, exact = -1;
    for (size_t f = 0; f < rows.size(); ++f) {
        if (claimed[f] || rows[f].size() != size || ItemKey(table, rows[f]) != key) continue;
        ++count;
        found = int(f);
        if (exact < 0 && rows[f] == before[b]) exact = int(f);
    }
    return count == 1 ? found : exact;
}

// Whether a row other than `except` that stays holds the key.
bool TABLEMERGE::KeyTaken(const std::string& key, int except) const {
    for (size_t f = 0; f < rows.size(); ++f)
        if (int(f) != except && !removed[f] && ItemKey(table, rows[f]) == key) return true;
    return false;
}

// What this copy did to item `b`, put into its row: a removal takes the row whatever it holds
// now; a change to a row the other removed is dropped, not brought back; a change takes each
// field this copy changed where the other left it (or wrote the same), and is dropped whole
// when the other changed one of those fields too, or when a rename takes a key another row
// holds.
void TABLEMERGE::MergeItem(size_t b) {
    const int f = Locate(b);
    if (f >= 0) claimed[size_t(f)] = true;
    const int n = nowOf[b];
    if (n < 0) {
        if (f >= 0) removed[size_t(f)] = true;
        return;
    }
    const std::string& mine = now[size_t(n)];
    if (f < 0) {
        if (mine != before[b]) ++*dropped;
        return;
    }
    rowNow[size_t(f)] = n;
    if (mine == before[b]) return;
    std::string merged = rows[size_t(f)];
    bool clash = false;
    for (const ItemField& x : FieldsOf(table)) {
        if (SameField(mine, before[b], x)) continue;
        if (SameField(rows[size_t(f)], before[b], x) || SameField(rows[size_t(f)], mine, x))
            std::memcpy(&merged[x.at], mine.data() + x.at, x.size);
        else
            clash = true;
    }
    if (!fixed && ItemKey(table, mine) != ItemKey(table, before[b]) &&
        KeyTaken(ItemKey(table, mine), f))
        clash = true; // two items of one key
    if (clash)
        ++*dropped;
    else
        rows[size_t(f)] = merged;
}

// An item added here, after the row of the item it follows in this copy (before the row of the
// first that follows it, when none comes before it); a fixed slot at the end. The other's item
// of its key is kept: the same item is not added twice, another one is dropped.
void TABLEMERGE::AddItem(size_t j) {
    if (!fixed) {
        const std::string key = ItemKey(table, now[j]);
        bool same = false, other = false;
        for (size_t f = 0; f < rows.size(); ++f) {
            if (removed[f] || ItemKey(table, rows[f]) != key) continue;
            (rows[f] == now[j] ? same : other) = true;
        }
        if (same) return;
        if (other) {
            ++*dropped;
            return;
        }
    }
    size_t at = rows.size();
    int after = -1;
    for (size_t f = 0; f < rows.size(); ++f)
        if (rowNow[f] >= 0 && rowNow[f] < int(j) &&
            (after < 0 || rowNow[f] > rowNow[size_t(after)]))
            after = int(f);
    if (after >= 0) {
        at = size_t(after) + 1;
    } else {
        for (size_t f = 0; f < rows.size(); ++f)
            if (rowNow[f] > int(j)) {
                at = f;
                break;
            }
    }
    if (fixed) at = rows.size();
    rows.insert(rows.begin() + long(at), now[j]);
    rowNow.insert(rowNow.begin() + long(at), int(j));
    removed.insert(removed.begin() + long(at), false);
}

// Whether this copy put the items it kept in another order (fixed slots keep theirs).
bool TABLEMERGE::Reordered() const {
    int last = -1;
    for (size_t j = 0; j < now.size() && !fixed; ++j) {
        if (was[j] < 0) continue;
        if (was[j] < last) return true;
        last = was[j];
    }
    return false;
}

// This copy's order taken by its items, in the places their rows have in the file: rows the
// other added stay where they are.
void TABLEMERGE::TakeOrder() {
    std::vector<size_t> slots;
    for (size_t f = 0; f < rows.size(); ++f)
        if (rowNow[f] >= 0 && !removed[f]) slots.push_back(f);
    std::vector<size_t> order = slots;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rowNow[a] < rowNow[b]; });
    std::vector<std::string> placed;
    for (size_t f : order)
        placed.push_back(rows[f]);
    for (size_t i = 0; i < slots.size(); ++i)
        rows[slots[i]] = placed[i];
}

// The merged rows that stay, written as the table; false when memory runs out.
bool TABLEMERGE::WriteRows(LIST& file) const {
    if (!file.Clear()) return false;
    for (size_t f = 0; f < rows.size(); ++f)
        if (!removed[f] && rows[f].size() == size && !file.AddItem(rows[f].data())) return false;
    return true;
}

// Puts into `file` (the tables as another program may have saved them since `before` was
// taken) what this copy changed from `before` to `now` in one table, item by item by their
// identity, field by field. A change meets another program's as follows:
// - both added an item of one key: kept when the two are the same, else this one is not made;
// - one removed an item, the other added another: both made;
// - one changed an item the other removed since: the change is not made, and the item is not
//   brought back; one removes an item the other changed since: the item goes (a removal is of
//   the whole item, whatever it holds);
// - both changed one field of one item: this item's change is not made (unless both wrote the
//   same value), the other's value stays whole;
// - both changed other fields of one item, or one renamed it (its key) and the other changed
//   another field: both made on the same item;
// - this copy put items in another order: the items it holds take that order in the places
//   they have in the file; items the other added keep their places.
// A change not made is counted in *dropped (the save then answers -1).
// - this copy renamed an item and made another like it in the same save, so that which of the
//   two is the renamed one is not known, and the other program changed or removed that item:
//   nothing is merged (false with *uncertain set). Were the item as it was, taking it as
//   removed and both as added would give the same rows.
bool MergeTable(int table, const std::vector<std::string>& before, const LIST& nowList, LIST& file,
                int* dropped, bool* uncertain) {
    TABLEMERGE m{.table = table,
                 .before = before,
                 .size = size_t(nowList.itemSize),
                 .fixed = FixedSlots(table),
                 .dropped = dropped};
    m.PairItems(nowList);
    m.rows = ItemsOf(file);
    if (!m.RenamesAreSure()) {
        *uncertain = true;
        return false;
    }
    m.rowNow.assign(m.rows.size(), -1);
    m.claimed.assign(m.rows.size(), false);
    m.removed.assign(m.rows.size(), false);
    for (size_t b = 0; b < before.size(); ++b)
        if (before[b].size() == m.size) m.MergeItem(b);
    for (size_t j = 0; j < m.now.size(); ++j)
        if (m.was[j] < 0 && m.now[j].size() == m.size) m.AddItem(j);
    if (m.Reordered()) m.TakeOrder();
    return m.WriteRows(file);
}

} // namespace

int TMEM::SaveChanges(const Items& changedFrom) {
    const auto waiting = PendingChanges().find(this);
    const Items before = waiting != PendingChanges().end() ? waiting->second : changedFrom;
    // Not saved: kept for the next save, which puts them into the file with its own.
    auto keep = [&] {
        PendingChanges()[this] = before;
        return 0;
    };
    const std::string target = orvex::FieldText(tablesPath);
    if (target.empty()) return keep();
    const std::string host = platform::HostPath(target);
    if (host.empty()) return keep();
    // Held until the save has renamed its file over the tables: no other program reads or
    // writes them in between. Another program may still rename a file over the name without
    // the lock (an editor, a restore): the save then refuses to replace it, and the merge is
    // made again with what that file holds.
    for (int attempt = 0;; ++attempt) {
        platform::FileUpdateLock lock(host, false);
        if (!lock.Locked() && lock.Error() != ENOENT) return keep(); // never written unlocked
        ScratchTables s;
        if (!lock.Locked() || !ReadTablesFile(target.c_str(), s)) {
            // Nothing to merge with: no file yet, or one too damaged to read.
            if (WriteTables(*this, target, lock.Descriptor())) {
                // The file holds this copy now: nothing of it waits any more, whatever the
                // mirror and the folder's flush give (the merge below does the same).
                const bool durable = GetLastError() != ERROR_WRITE_FAULT;
                PendingChanges().erase(this);
                WriteXml((target + ".xml").c_str());
                SetLastError(durable ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
                return 1;
            }
            if (GetLastError() == ERROR_FILE_INVALID && attempt < 16) continue;
            return keep();
        }
        LIST* file = s.Lists();
        SealUserPasswords(file[kTmemUsers]);
        int dropped = 0;
        bool uncertain = false;
        for (int i = 0; i < kTmemTableCount; ++i)
            if (!MergeTable(i, before.items[i], lists[i], file[i], &dropped, &uncertain)) {
                keep();
                if (uncertain) SetLastError(kTmemRenameUncertain);
                return 0;
            }
        // The current user is who it was, wherever the merge put it.
        std::string current;
        if (const TMEMUSER* u = UseCurUser()) current = orvex::FieldText(u->identifier);
        const int16_t currentRank = curUser;
        for (int i = 0; i < kTmemTableCount; ++i)
            std::swap(lists[i], file[i]); // the scratch now holds this copy, freed with it
        curUser = RankOfUser(lists[kTmemUsers], current, 0);
        if (!WriteTables(*this, target, lock.Descriptor())) {
            const bool replaced = GetLastError() == ERROR_FILE_INVALID;
            // This copy stays as it was, its changes waiting.
            for (int i = 0; i < kTmemTableCount; ++i)
                std::swap(lists[i], file[i]);
            curUser = currentRank;
            if (replaced && attempt < 16) continue;
            return keep();
        }
        // Renamed over the tables: this copy is the file's, even when the folder's flush failed
        // (said by last error ERROR_WRITE_FAULT), so that the next save starts from it.
        const bool durable = GetLastError() != ERROR_WRITE_FAULT;
        PendingChanges().erase(this);
        WriteXml((target + ".xml").c_str());
        SetLastError(durable ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
        return dropped ? -1 : 1;
    }
}

int TMEM::Reload() {
    const std::string path = orvex::FieldText(tablesPath);
    if (path.empty()) return 0;
    std::string kept;
    if (const TMEMUSER* u = UseCurUser()) kept = orvex::FieldText(u->identifier);
    ScratchTables s;
    if (!ReadTablesFile(path.c_str(), s)) return 0;
    SealUserPasswords(s.Lists()[kTmemUsers]);
    for (int i = 0; i < kTmemTableCount; ++i) {
        lists[i].Destroy();
        lists[i] = s.Lists()[i];
    }
    s.owned = false;
    PendingChanges().erase(this);
    curUser = RankOfUser(lists[kTmemUsers], kept, 1);
    return 1;
}

int TMEM::WriteXml(const char* path) const {
    if (!path || !*path) return 0;
    LSXML xml;
    xml.Create(256, 1);
    bool ok = xml.AddTagBegin("Setup", "Version=\a1\a", 0, 1) != 0;
    for (int t = 0; t < kTmemTableCount && ok; ++t) {
        const TableSchema& sc = kSchema[t];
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
                if (id == kPlaceholderUser) continue;
                const std::string attrs = "Identifier=\a" + AttributeValue(id) + "\a";
                ok = xml.AddTagBegin(sc.itemTag, attrs.c_str(), 2, 1) &&
                     xml.AddSimpleLineElement(3, "Initials",
                                              orvex::FieldText(u->initials).c_str()) &&
                     xml.AddSimpleLineElement(3, "Phone", orvex::FieldText(u->phone).c_str()) &&
                     xml.AddSimpleLineElement(3, "SiteCode",
                                              orvex::FieldText(u->siteCode).c_str()) &&
                     xml.AddSimpleLineElement(3, "DiscountType", int32_t(u->discountType));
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
                ok = xml.AddSimpleLineElement(
                    2, sc.itemTag, orvex::FieldText(static_cast<const char*>(item), 31).c_str());
            } else if (t == kTmemBillbookLines) {
                auto* b = static_cast<const BILLBOOKTEMPLATE*>(item);
                if (b->codeRank <= 0) continue;
                ok = xml.AddTagBegin(sc.itemTag, nullptr, 2, 1) &&
                     xml.AddSimpleLineElement(3, "BillbookCodeRank", int32_t(b->codeRank)) &&
                     xml.AddSimpleLineElement(3, "Name", orvex::FieldText(b->name).c_str()) &&
                     xml.AddSimpleLineElement(3, "Percentage", b->percentage) &&
                     xml.AddTagEnd(sc.itemTag, 2, 1);
            } else {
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
    xml.Destroy();
    return ok ? 1 : 0;
}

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
        if (!cleared[table]) {
            cleared[table] = true;
            for (int i = l.count - 1; i >= 0; --i) {
                auto* c = static_cast<const CODEDITEM*>(l.UseItem(i));
                if (c && c->id != 255) l.RemoveItem(i);
            }
        }
        CODEDITEM item{};
        SetField(item.name, fields.size() > 1 ? fields[1].substr(0, 30).c_str() : "");
        SetField(item.code, fields.size() > 2 ? fields[2].substr(0, 5).c_str() : "");
        item.id = uint8_t(fields.size() > 3 ? std::atoi(fields[3].c_str()) : 0);
        const int same = FindItemById(table, item.id);
        if (same >= 0)
            l.PutItem(&item, same, 0);
        else
            l.AddItem(&item);
    }
    return 1;
}

// ---- lookups ----

int TMEM::FindItemById(int table, uint8_t id) const {
    if (!IsCodedTable(table)) return -1;
    const LIST& l = lists[table];
    for (int i = 0; i < l.count; ++i) {
        auto* c = static_cast<const CODEDITEM*>(l.UseItem(i));
        if (c && c->id == id) return i;
    }
    return -1;
}

int TMEM::FindItemByCode(int table, const char* code) const {
    if (!IsCodedTable(table) || !code) return -1;
    const LIST& l = lists[table];
    for (int i = 0; i < l.count; ++i) {
        auto* c = static_cast<const CODEDITEM*>(l.UseItem(i));
        if (c && SameNoCase(orvex::FieldText(c->code), code)) return i;
    }
    return -1;
}

int TMEM::AddCodedItem(int table, const char* name, const char* code) {
    if (!IsCodedTable(table)) return -1;
    LIST& l = lists[table];
    bool used[256] = {};
    int highest = 0;
    for (int i = 0; i < l.count; ++i) {
        auto* c = static_cast<const CODEDITEM*>(l.UseItem(i));
        if (!c) continue;
        used[c->id] = true;
        if (c->id != 255) highest = std::max(highest, int(c->id));
    }
    // Id 255 is reserved and ids never wrap: past 254 the lowest free id is taken.
    int id = highest + 1;
    if (id > 254) {
        id = -1;
        for (int k = 1; k <= 254 && id < 0; ++k)
            if (!used[k]) id = k;
    }
    if (id < 0) return -1;
    CODEDITEM item{};
    char n[31] = {}, k[6] = {};
    if (name) std::memcpy(n, name, strnlen(name, 30));
    if (code) std::memcpy(k, code, strnlen(code, 5));
    std::memcpy(item.name, n, sizeof n);
    std::memcpy(item.code, k, sizeof k);
    item.id = uint8_t(id);
    return l.AddItem(&item) ? id : -1;
}

int TMEM::GetCurrencyFromCode(const char* code, CURRENCY* out) const {
    const LIST& l = lists[kTmemCurrencies];
    for (int i = 0; code && i < l.count; ++i) {
        auto* c = static_cast<const CURRENCY*>(l.UseItem(i));
        if (c && SameNoCase(orvex::FieldText(c->code), code)) {
            if (out) *out = *c;
            return 1;
        }
    }
    if (out) std::memset(out, 0, sizeof *out);
    return 0;
}

int TMEM::GetCurrencyFromSymbol(const char* symbol, CURRENCY* out) const {
    const LIST& l = lists[kTmemCurrencies];
    for (int i = 0; symbol && i < l.count; ++i) {
        auto* c = static_cast<const CURRENCY*>(l.UseItem(i));
        if (c && SameNoCase(orvex::FieldText(c->symbol), symbol)) {
            if (out) *out = *c;
            return 1;
        }
    }
    if (out) std::memset(out, 0, sizeof *out);
    return 0;
}

void TMEM::GetCurrencyCode(int rank, char* out, int size) const {
    auto* c = static_cast<const CURRENCY*>(lists[kTmemCurrencies].UseItem(rank));
    orvex::CopyCut(out, size, c ? orvex::FieldText(c->code) : std::string());
}

int TMEM::GetCurrRank(const char* code) const {
    const LIST& l = lists[kTmemCurrencies];
    if (l.count <= 0) return -1;
    for (int i = 0; code && i < l.count; ++i) {
        auto* c = static_cast<const CURRENCY*>(l.UseItem(i));
        if (c && SameNoCase(orvex::FieldText(c->code), code)) return i;
    }
    return 0;
}

const SITEINFO* TMEM::FindSite(const char* code) const {
    const LIST& l = lists[kTmemSites];
    for (int i = 0; code && i < l.count; ++i) {
        auto* s = static_cast<const SITEINFO*>(l.UseItem(i));
        if (s && SameNoCase(orvex::FieldText(s->code), code)) return s;
    }
    return nullptr;
}

namespace {

bool PasswordMatches(const TMEMUSER& u, const char* password, const char* iniPath) {
    const std::string hash = orvex::FieldText(u.passwordHash);
    if (!hash.empty()) return VerifyPassword(password, hash);
    if (u.password[0]) return orvex::FieldText(u.password) == (password ? password : "");
    // No password stored: ADMIN's is a setting of the engine INI, empty when absent.
    const std::string expected =
        orvex::FieldText(u.identifier) == "ADMIN" ? AdminPasswordSetting(iniPath) : std::string();
    return expected == (password ? password : "");
}

} // namespace

const TMEMUSER* TMEM::FindUser(const char* identifier, const char* password, int* rank) const {
    if (rank) *rank = -1;
    if (!identifier || !*identifier) return nullptr;
    const LIST& l = lists[kTmemUsers];
    for (int r = 1; r < l.count; ++r) {
        auto* u = static_cast<const TMEMUSER*>(l.UseItem(r));
        if (!u || orvex::FieldText(u->identifier) != identifier) continue;
        if (password && !PasswordMatches(*u, password, iniPath)) return nullptr;
        if (rank) *rank = r - 1;
        return u;
    }
    return nullptr;
}

int TMEM::CheckUser(const char* identifier, const char* password) const {
    return FindUser(identifier, password ? password : "", nullptr) ? 1 : 0;
}

int TMEM::GetCurUserRank() const {
    return curUser >= 1 && curUser < lists[kTmemUsers].count ? curUser - 1 : -1;
}

const TMEMUSER* TMEM::UseCurUser() const {
    return static_cast<const TMEMUSER*>(lists[kTmemUsers].UseItem(curUser));
}

int TMEM::SetCurUserFromIdent(const char* identifier) {
    if (!identifier) return 0;
    const LIST& l = lists[kTmemUsers];
    for (int r = 0; r < l.count; ++r) {
        auto* u = static_cast<const TMEMUSER*>(l.UseItem(r));
        if (u && SameNoCase(orvex::FieldText(u->identifier), identifier)) {
            curUser = int16_t(r);
            return 1;
        }
    }
    return 0;
}

int TMEM::GetUserIniFileName(const char* identifier, char* out, int size) const {
    const std::string id = identifier ? identifier : "";
    if (!IsSafeName(id)) {
        orvex::CopyCut(out, size, "");
        return 0;
    }
    orvex::CopyCut(
        out, size,
        platform::FolderOf(orvex::FieldText(iniPath), platform::kEngineSeparatorsAndDrive) + id +
            ".ini");
    return 1;
}

int TMEM::GetCurUserIniFileName(char* out, int size) const {
    const TMEMUSER* u = UseCurUser();
    if (!u) {
        orvex::CopyCut(out, size, "");
        return 0;
    }
    return GetUserIniFileName(orvex::FieldText(u->identifier).c_str(), out, size);
}

int TMEM::GetSites(LIST* out) const {
    if (!out) return 0;
    out->Destroy();
    out->Create(kGrowStep, int(sizeof(SITECODE)));
    const LIST& l = lists[kTmemSites];
    for (int i = 0; i < l.count; ++i) {
        auto* s = static_cast<const SITEINFO*>(l.UseItem(i));
        if (!s) continue;
        SITECODE c{};
        SetField(c.code, orvex::FieldText(s->code).c_str());
        SetField(c.identifier, orvex::FieldText(s->identifier).c_str());
        if (!out->AddItem(&c)) return 0;
    }
    if (out->count > 1) {
        auto* items = static_cast<SITECODE*>(out->UseItems());
        std::stable_sort(items, items + out->count, [](const SITECODE& a, const SITECODE& b) {
            return platform::Cp1252CompareNoCase(orvex::FieldText(a.code),
                                                 orvex::FieldText(b.code)) < 0;
        });
    }
    return 1;
}

int TMEM::GetSitesSellers(const TLIST<SITEINFO>* sites, VLIST* out) const {
    if (!sites || !out) return 0;
    out->Destroy();
    out->Create(kGrowStep, int(sizeof(SITESELLER)), 10);
    const LIST& users = lists[kTmemUsers];
    for (int s = 0; s < sites->count; ++s) {
        const SITEINFO* site = sites->Use(s);
        std::vector<SITESELLER> sellers;
        for (int r = 1; site && r < users.count; ++r) {
            auto* u = static_cast<const TMEMUSER*>(users.UseItem(r));
            if (!u || orvex::FieldText(u->siteCode) != orvex::FieldText(site->code)) continue;
            SITESELLER v{};
            SetField(v.identifier, orvex::FieldText(u->identifier).c_str());
            SetField(v.siteCode, orvex::FieldText(u->siteCode).c_str());
            sellers.push_back(v);
        }
        if (!out->AddCluster(sellers.empty() ? nullptr : sellers.data(), int(sellers.size())))
            return 0;
    }
    return 1;
}

int TMEM::PrepareSiteSupplierFiles(const char* supplierListPath) {
    if (!supplierListPath || !*supplierListPath) return 0;
    const std::string folder =
        platform::FolderOf(supplierListPath, platform::kEngineSeparatorsAndDrive);
    const LIST& sites = lists[kTmemSites];
    for (int i = 0; i < sites.count; ++i) {
        auto* s = static_cast<const SITEINFO*>(sites.UseItem(i));
        if (!s) continue;
        const std::string code = orvex::FieldText(s->code);
        if (!IsSafeName(code)) continue;
        const std::string target = folder + code + ".sup";
        if (!FILE_Exists(target.c_str())) CopyFileSafely(supplierListPath, target.c_str());
    }
    std::string first;
    if (sites.count > 0)
        if (auto* s = static_cast<const SITEINFO*>(sites.UseItem(0)))
            first = orvex::FieldText(s->code);
    LIST& users = lists[kTmemUsers];
    for (int r = 1; r < users.count; ++r) {
        auto* u = static_cast<TMEMUSER*>(users.UseItem(r));
        if (u && !FindSite(orvex::FieldText(u->siteCode).c_str()))
            SetField(u->siteCode, first.c_str());
    }
    return 1;
}

int TMEM::GetCurSupFileName(char* out, int size, const char* defaultPath) {
    const std::string def = defaultPath ? defaultPath : "";
    const TMEMUSER* u = UseCurUser();
    const std::string site = u ? orvex::FieldText(u->siteCode) : std::string();
    if (site.empty()) {
        orvex::CopyCut(out, size, def);
        return 1;
    }
    if (!IsSafeName(site)) {
        orvex::CopyCut(out, size, "");
        return 0;
    }
    const std::string path =
        platform::FolderOf(def.c_str(), platform::kEngineSeparatorsAndDrive) + site + ".sup";
    orvex::CopyCut(out, size, path);
    if (FILE_Exists(path.c_str())) return 1;
    return CopyFileSafely(def.c_str(), path.c_str());
}

void TMEM::SealPasswords() {
    SealUserPasswords(lists[kTmemUsers]);
}

int TMEM::SetUserPassword(int rank, const char* password) {
    auto* u = static_cast<TMEMUSER*>(lists[kTmemUsers].UseItem(rank));
    if (!u) return 0;
    std::memset(u->password, 0, sizeof u->password);
    const std::string h = password && *password ? HashPassword(password) : std::string();
    SetField(u->passwordHash, h.c_str());
    return 1;
}

// ---- engine-wide ----

TMEM* TMEM_SetCurrent(TMEM* tables) {
    TMEM* old = g_current;
    g_current = tables;
    return old;
}

TMEM* TMEM_GetCurrent() {
    return g_current;
}

namespace {
constexpr unsigned char kScrambleConstant = 0x2B;
char* Scramble(char* text, bool upper) {
    if (!text) return text;
    if (upper) platform::Cp1252UpperInPlace(text);
    const size_t n = std::strlen(text);
    for (size_t i = 1; i < n; i += 2) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned char t = static_cast<unsigned char>(-int(c) - kScrambleConstant);
        // A byte turning into NUL would cut the text: it stays as it is.
        if (t != 0) text[i] = char(t);
    }
    return text;
}
} // namespace

char* TMEM_ScrambleText(char* text) {
    return Scramble(text, true);
}

char* TMEM_UnscrambleText(char* text) {
    return Scramble(text, false);
}

int TMEM_IsAlphanumeric(const char* text) {
    if (!text || !*text) return 0;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return 0;
    }
    return 1;
}

int TMEM_FillCodedControl(const TMEM* tables, int table, uint32_t dialog, int item, int listBox,
                          int filter) {
    if (!tables || !TMEM::IsCodedTable(table)) return 0;
    const UINT reset = listBox ? LB_RESETCONTENT : CB_RESETCONTENT;
    const UINT add = listBox ? LB_ADDSTRING : CB_ADDSTRING;
    const UINT data = listBox ? LB_SETITEMDATA : CB_SETITEMDATA;
    SendDlgItemMessageA(HWND(dialog), item, reset, 0, LPARAM(0));
    const LIST& l = tables->lists[table];
    int shown = 0;
    for (int i = 0; i < l.count; ++i) {
        auto* c = static_cast<const CODEDITEM*>(l.UseItem(i));
        if (!c || (filter && c->id == 255)) continue;
        char translated[256] = "";
        DICO_TranslateString(orvex::FieldText(c->name).c_str(), translated, sizeof translated);
        LRESULT at = SendDlgItemMessageA(HWND(dialog), item, add, 0, translated);
        if (at >= 0) SendDlgItemMessageA(HWND(dialog), item, data, WPARAM(at), LPARAM(c->id));
        ++shown;
    }
    const bool disable = filter ? l.count == 1 : shown == 0;
    EnableWindow(GetDlgItem(HWND(dialog), item), disable ? FALSE : TRUE);
    return shown;
}

int TMEM_FillUsersControl(const TMEM* tables, uint32_t dialog, int item, int listBox, int filter) {
    if (!tables) return 0;
    const UINT reset = listBox ? LB_RESETCONTENT : CB_RESETCONTENT;
    const UINT add = listBox ? LB_ADDSTRING : CB_ADDSTRING;
    const UINT data = listBox ? LB_SETITEMDATA : CB_SETITEMDATA;
    SendDlgItemMessageA(HWND(dialog), item, reset, 0, LPARAM(0));
    const LIST& l = tables->lists[kTmemUsers];
    int shown = 0;
    for (int r = 0; r < l.count; ++r) {
        auto* u = static_cast<const TMEMUSER*>(l.UseItem(r));
        if (!u) continue;
        if (r == 0 && filter) continue;
        const std::string name = orvex::FieldText(u->person.name);
        std::string text = r == 0 || !name.empty() ? name : orvex::FieldText(u->identifier);
        if (r == 0) {
            char translated[256] = "";
            DICO_TranslateString(name.c_str(), translated, sizeof translated);
            text = translated;
        }
        LRESULT at = SendDlgItemMessageA(HWND(dialog), item, add, 0, text.c_str());
        if (at >= 0) SendDlgItemMessageA(HWND(dialog), item, data, WPARAM(at), LPARAM(r));
        ++shown;
    }
    return shown;
}

int TMEM_GetCurUserCode(TMEM* tables, char* out, int size) {
    const TMEMUSER* u = tables ? tables->UseCurUser() : nullptr;
    orvex::CopyCut(out, size,
                   u && tables->curUser > 0 ? orvex::FieldText(u->identifier) : std::string());
    return u && tables->curUser > 0 ? 1 : 0;
}

int TMEM_GetCurUserIniFileName(TMEM* tables, char* out, int size) {
    if (!tables) {
        orvex::CopyCut(out, size, "");
        return 0;
    }
    return tables->GetCurUserIniFileName(out, size);
}
