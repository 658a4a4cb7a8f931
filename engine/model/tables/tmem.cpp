// The parameter tables' record: its life, its look-ups (coded items, currencies, sites, users
// and their passwords) and the engine-wide calls. Its file steps are in tmem_files.cpp, the
// merge of a save in tmem_merge.cpp.
#include "engine/model/tables/tmem.h"

#include "engine/model/tables/tmem_internal.h"
#include "engine/base/dico.h"
#include "engine/base/file.h"
#include "engine/base/image_save.h"
#include "engine/base/resource_strings.h"
#include "engine/base/string.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialog.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"
#include "platform/kernel/path_parts.h"

#include <crypt.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace orvex::tmem_detail;

namespace {

// The tables the engine-wide calls hand out. The pointer does not own them; the destructor resets
// it when the current tables go away.
TMEM* g_current = nullptr;

// Identifiers and site codes become file names: letters, digits, "-" and "_" only.
bool IsSafeName(const std::string& s) {
    // An empty name is refused too, as it would leave a file name made of the extension alone.
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_'))
            return false;
    return true;
}

// ---- passwords ----

std::string HashPassword(const char* password) {
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    // With a null prefix, a count of 0 and no random bytes, the library picks its default method
    // and cost and draws the salt from the system. Two calls with the same password therefore give
    // different hashes.
    if (!crypt_gensalt_rn(nullptr, 0, nullptr, 0, setting, sizeof setting)) return {};
    // crypt_data is a large structure, so it goes on the heap instead of the stack.
    auto data = std::make_unique<crypt_data>();
    const char* h = crypt_r(password ? password : "", setting, data.get());
    // crypt_r reports a failure by null or by a text starting with '*', which must not be stored
    // as a hash.
    if (!h || h[0] == '*') return {};
    return h;
}

bool VerifyPassword(const char* password, const std::string& hash) {
    auto data = std::make_unique<crypt_data>();
    // The stored hash serves as the setting: its head carries the method, the cost and the salt,
    // so the right password yields the very same text.
    const char* h = crypt_r(password ? password : "", hash.c_str(), data.get());
    if (!h || h[0] == '*' || std::strlen(h) != hash.size()) return false;
    unsigned char diff = 0;
    // The differences of all bytes are gathered without leaving early, so the time taken does not
    // tell where the first one is.
    for (size_t i = 0; i < hash.size(); ++i)
        diff |= static_cast<unsigned char>(h[i] ^ hash[i]);
    return diff == 0;
}

std::string AdminPasswordSetting(const char* iniPath) {
    char value[128] = "";
    if (iniPath && *iniPath)
        GetPrivateProfileStringA("Veltura", "AdminPassword", "", value, sizeof value, iniPath);
    return value;
}

// A copy of the destination's existing file is written beside it and renamed.
int CopyFileSafely(const char* from, const char* to) {
    HFILE h = _lopen(from, OF_READ | OF_SHARE_DENY_NONE);
    if (h == HFILE_ERROR) return 0;
    // The source is read to its end before the destination is created, so a failed read leaves the
    // destination as it was.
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

namespace orvex::tmem_detail {

// Searches from rank first with an exact comparison. An empty or unknown identifier gives rank 1,
// the rank that Clear selects as well.
int16_t RankOfUser(const LIST& users, const std::string& identifier, int first) {
    for (int r = first; !identifier.empty() && r < users.count; ++r) {
        auto* u = static_cast<const TMEMUSER*>(users.UseItem(r));
        if (u && orvex::FieldText(u->identifier) == identifier) return int16_t(r);
    }
    return 1;
}

// The map is keyed by the address of the tables. Clear and the destructor erase the entry;
// otherwise a later TMEM at the same address would find the changes of the earlier one.
std::map<const TMEM*, TMEM::Items>& PendingChanges() {
    static std::map<const TMEM*, TMEM::Items> pending;
    return pending;
}

bool SameNoCase(const std::string& a, const char* b) {
    return platform::Cp1252CompareNoCase(a, b ? b : "") == 0;
}

// Replaces each plain password by its hash. Records whose plain password is empty are skipped and
// keep the hash they have, so a second call changes nothing.
void SealUserPasswords(LIST& users) {
    for (int i = 0; i < users.count; ++i) {
        auto* u = static_cast<TMEMUSER*>(users.UseItem(i));
        if (!u || !u->password[0]) continue;
        // The plain text is copied out first because the field is wiped before the hash is stored.
        const std::string clear = orvex::FieldText(u->password);
        const std::string h = HashPassword(clear.c_str());
        std::memset(u->password, 0, sizeof u->password);
        SetField(u->passwordHash, h.c_str());
    }
}

} // namespace orvex::tmem_detail

// ---- life ----

TMEM::TMEM() {
    // The raw fill also zeroes the lists, so it has to come before their Create calls. Clear comes
    // last, since it adds default records and needs the item sizes set by Create.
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

// Brings the tables back to their default records and drops the pending changes. iniPath is not
// touched, so the folder for the user files stays known.
void TMEM::Clear() {
    PendingChanges().erase(this);
    for (auto& l : lists)
        l.Clear();
    SetDefaults();
    version = 1;
    flags = 0;
    // Rank 1 is the ADMIN record, which SetDefaults adds right after the placeholder at rank 0.
    curUser = 1;
    zero754 = 0;
    std::memset(reserved, 0, sizeof reserved);
}

// Appends to the lists without emptying them, so they must be empty on entry. The order of the two
// users matters: the look-ups treat rank 0 as the placeholder and start the real users at 1.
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
    // Id 255 marks the entry for all subjects. AddCodedItem does not give it out, and
    // TMEM_FillCodedControl leaves it out when its filter is set.
    all.id = 255;
    lists[kTmemSubjects].AddItem(&all);

    CURRENCY eur{};
    SetField(eur.code, "EUR");
    SetField(eur.name, "EUR");
    SetField(eur.symbol, "€");
    eur.rate = 1.0;
    lists[kTmemCurrencies].AddItem(&eur);

    // Eight blank titles and ten blank templates are added, so these ranks exist from the start
    // and can be filled in place.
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
    // Tables from 6 on hold CODEDITEM records. The coded look-ups test this before they cast an
    // item, as the earlier tables have other record types.
    return table >= 6 && table < kTmemTableCount;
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
    // One mark per possible 8-bit id, so any stored id is a valid index.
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
    // With ids 1, 2 and 5 in use the new id is 6, and the gap at 3 stays. Once 254 is in use the
    // search starts again from 1 and takes 3.
    if (id > 254) {
        id = -1;
        for (int k = 1; k <= 254 && id < 0; ++k)
            if (!used[k]) id = k;
    }
    if (id < 0) return -1;
    CODEDITEM item{};
    char n[31] = {}, k[6] = {};
    // The name is cut to 30 characters and the code to 5. The last byte of each zeroed buffer
    // stays 0 and ends the text.
    if (name) std::memcpy(n, name, strnlen(name, 30));
    if (code) std::memcpy(k, code, strnlen(code, 5));
    std::memcpy(item.name, n, sizeof n);
    std::memcpy(item.code, k, sizeof k);
    item.id = uint8_t(id);
    // The result is the id of the new item, not its index in the list; -1 means that nothing was
    // added.
    return l.AddItem(&item) ? id : -1;
}

// Compares without regard to case. When the code is null or unknown, out is zeroed, so the caller
// does not keep an earlier currency.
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

// Several currencies may share a symbol; the first in table order is taken. A miss zeroes out, as
// in the search by code.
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

// Gives -1 for an empty table alone. A null or unknown code falls back to 0, the first currency:
// with the default table, "USD" gives the rank of EUR.
int TMEM::GetCurrRank(const char* code) const {
    const LIST& l = lists[kTmemCurrencies];
    if (l.count <= 0) return -1;
    for (int i = 0; code && i < l.count; ++i) {
        auto* c = static_cast<const CURRENCY*>(l.UseItem(i));
        if (c && SameNoCase(orvex::FieldText(c->code), code)) return i;
    }
    return 0;
}

// Returns the record inside the list, not a copy, or null when the code is null or unknown.
const SITEINFO* TMEM::FindSite(const char* code) const {
    const LIST& l = lists[kTmemSites];
    for (int i = 0; code && i < l.count; ++i) {
        auto* s = static_cast<const SITEINFO*>(l.UseItem(i));
        if (s && SameNoCase(orvex::FieldText(s->code), code)) return s;
    }
    return nullptr;
}

namespace {

// Tries three sources in order: the hash, the plain password of a record not yet sealed, then the
// default. A stored hash settles the answer, even when a plain password is present beside it.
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

// A null password skips the password check, while an empty one is checked like any other. The
// identifier must match exactly, including its case.
const TMEMUSER* TMEM::FindUser(const char* identifier, const char* password, int* rank) const {
    if (rank) *rank = -1;
    if (!identifier || !*identifier) return nullptr;
    const LIST& l = lists[kTmemUsers];
    // The search starts at 1 to pass over the placeholder user.
    for (int r = 1; r < l.count; ++r) {
        auto* u = static_cast<const TMEMUSER*>(l.UseItem(r));
        if (!u || orvex::FieldText(u->identifier) != identifier) continue;
        // A wrong password ends the search; a later record with the same identifier is not tried.
        if (password && !PasswordMatches(*u, password, iniPath)) return nullptr;
        // The rank handed out leaves the placeholder out of the count: ADMIN, at list rank 1, is
        // reported as 0. GetCurUserRank counts the same way.
        if (rank) *rank = r - 1;
        return u;
    }
    return nullptr;
}

int TMEM::CheckUser(const char* identifier, const char* password) const {
    // Null becomes an empty password here, because FindUser would take null as a request to skip
    // the check.
    return FindUser(identifier, password ? password : "", nullptr) ? 1 : 0;
}

int TMEM::GetCurUserRank() const {
    // With curUser 0, the placeholder, or a rank past the list, the answer is -1.
    return curUser >= 1 && curUser < lists[kTmemUsers].count ? curUser - 1 : -1;
}

const TMEMUSER* TMEM::UseCurUser() const {
    return static_cast<const TMEMUSER*>(lists[kTmemUsers].UseItem(curUser));
}

// Unlike FindUser, this ignores case and starts at rank 0, so the placeholder can be selected as
// well. An unknown identifier leaves the current user unchanged.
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

// The user's file lies in the folder of iniPath. The identifier may hold no dot, separator or
// colon, so it cannot lead to another folder; a refused one gives an empty text and 0.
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
    // The list passed in is destroyed and created again with the item size of SITECODE, so its
    // former content is lost.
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
        // The sort is stable: sites whose codes differ in case alone keep their table order.
        std::stable_sort(items, items + out->count, [](const SITECODE& a, const SITECODE& b) {
            return platform::Cp1252CompareNoCase(orvex::FieldText(a.code),
                                                 orvex::FieldText(b.code)) < 0;
        });
    }
    return 1;
}

// Fills one cluster per site, in the order of the given list, with the users whose site code is
// that of the site.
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
        // A site without sellers still gets an empty cluster, so cluster s goes on matching site
        // s.
        if (!out->AddCluster(sellers.empty() ? nullptr : sellers.data(), int(sellers.size())))
            return 0;
    }
    return 1;
}

// Gives each site its own supplier file beside the common one, then repairs the users' site codes.
// Codes that cannot serve as a file name are passed over.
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
        // A site file already there is kept, since it may hold the site's own coefficients.
        if (!FILE_Exists(target.c_str())) CopyFileSafely(supplierListPath, target.c_str());
    }
    std::string first;
    if (sites.count > 0)
        if (auto* s = static_cast<const SITEINFO*>(sites.UseItem(0)))
            first = orvex::FieldText(s->code);
    LIST& users = lists[kTmemUsers];
    for (int r = 1; r < users.count; ++r) {
        auto* u = static_cast<TMEMUSER*>(users.UseItem(r));
        // A user with an unknown site moves to the first site. Without any site the code becomes
        // empty, which GetCurSupFileName takes as the default list.
        if (u && !FindSite(orvex::FieldText(u->siteCode).c_str()))
            SetField(u->siteCode, first.c_str());
    }
    return 1;
}

// A user without a site works with the default list. Otherwise the file is the site code plus
// ".sup" in the folder of the default list, created as a copy of it when first asked for.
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
    // When the copy fails the result is 0, although out already holds the path.
    return CopyFileSafely(def.c_str(), path.c_str());
}

void TMEM::SealPasswords() {
    SealUserPasswords(lists[kTmemUsers]);
}

// The rank is the place in the list, placeholder included, so ADMIN is 1 here and not 0 as
// FindUser reports. A null or empty password clears both fields, and the user then counts as
// having none stored.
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
    // The former pointer is returned so that a caller can put it back later.
    TMEM* old = g_current;
    g_current = tables;
    return old;
}

TMEM* TMEM_GetCurrent() {
    return g_current;
}

namespace {
constexpr unsigned char kScrambleConstant = 0x2B;
// Changes every second byte, from index 1, to its negative minus the constant, modulo 256. The
// step undoes itself: 'A' (0x41) becomes 0x94, and 0x94 becomes 0x41 again, so both directions
// share this code.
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

// The text is put in upper case first, so unscrambling gives back the upper-case form and not the
// original case.
char* TMEM_ScrambleText(char* text) {
    return Scramble(text, true);
}

char* TMEM_UnscrambleText(char* text) {
    return Scramble(text, false);
}

// Null and empty texts give 0, and so do accented letters, since only the ASCII ranges are
// accepted.
int TMEM_IsAlphanumeric(const char* text) {
    if (!text || !*text) return 0;
    for (const char* p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return 0;
    }
    return 1;
}

// Empties the control and fills it with the translated names of a coded table; the result is the
// number of records gone through for display.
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
        // The id is attached at the index the control returned, not at the loop index: records may
        // be left out, and a sorted control chooses its own place.
        if (at >= 0) SendDlgItemMessageA(HWND(dialog), item, data, WPARAM(at), LPARAM(c->id));
        ++shown;
    }
    // With the filter, a table of one record disables the control, as with default subjects, where
    // the entry 255 is the single one. Without it, the control is disabled when nothing was shown.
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
        // The filter leaves out the placeholder, for controls that must name a real user.
        if (r == 0 && filter) continue;
        const std::string name = orvex::FieldText(u->person.name);
        // A real user without a name is shown by identifier. The placeholder keeps its name even
        // when blank, and its text alone is translated, as the others are names of people.
        std::string text = r == 0 || !name.empty() ? name : orvex::FieldText(u->identifier);
        if (r == 0) {
            char translated[256] = "";
            DICO_TranslateString(name.c_str(), translated, sizeof translated);
            text = translated;
        }
        LRESULT at = SendDlgItemMessageA(HWND(dialog), item, add, 0, text.c_str());
        // The item data is the rank in the list, which is what curUser holds, without the shift by
        // one of GetCurUserRank.
        if (at >= 0) SendDlgItemMessageA(HWND(dialog), item, data, WPARAM(at), LPARAM(r));
        ++shown;
    }
    return shown;
}

// The placeholder at rank 0 does not count as a user: out becomes empty and the result is 0, as
// with null tables.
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
