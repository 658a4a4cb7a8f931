// TMEM: the installation's 23 parameter tables (sites, users, currencies, titles, cities,
// countries, subjects, reasons, billbook codes and lines, extra lines). The 1,158-byte record
// is also the head of its file, veltura.cfg, written byte for byte; the items of the tables
// follow in schema order. An XML mirror beside it is rewritten on every save.
#pragma once

#include "engine/model/tables/billbook.h"
#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#pragma pack(push, 1)

// Items of tables 6 to 22.
struct CODEDITEM {
    char name[31];
    char code[6];
    uint8_t id; // 255: not a real choice (the "all" entry), skipped by the mirror
};

// Items of table 5.
struct BILLBOOKTEMPLATE {
    char name[31];
    int32_t percentage;
    int16_t codeRank; // 1-based rank in table 14, 0 none
};

struct CURRENCY {
    char code[6];
    int16_t rank;
    char name[31];
    char symbol[7];
    double rate; // units of this currency per unit of the reference currency
};

// A seller of the installation. Passwords are never kept in clear: the 16-byte field is
// zeroed once its text is turned into a salted hash, kept in the reserved bytes.
struct TMEMUSER {
    char identifier[9];
    PERSONNAME person;
    POSTALADDRESS address;
    char phone[21];
    char initials[3];
    char password[16]; // a clear password as older files hold it, zeroed once hashed
    int16_t discountType;
    uint16_t rights; // bit 0 Administrator ... bit 12 DiscountsDispatching
    uint8_t field254[4];
    char siteCode[9];
    char passwordHash[128]; // crypt(3) text, empty when the user has no password
    uint8_t reserved[110];
};

struct SITEINFO {
    char code[9];
    char identifier[31]; // the site's name
    PERSONNAME person;   // its name is the company name
    POSTALADDRESS address;
    char phone[21];
    char fax[21];
    DELIVERYBLOCK delivery;
    char corporateStatus[11];
    char shareCapital[21];
    char activityCode[11];
    char registrationNumber[31];
    char vatNumber[31];
    char internetSite[51];
    char email[107];
    uint8_t reserved[2];
};

// One item of TMEM::GetSites.
struct SITECODE {
    char code[9];
    char identifier[31];
};
// One item of TMEM::GetSitesSellers.
struct SITESELLER {
    char identifier[9];
    char siteCode[9];
};

enum TmemTable : int {
    kTmemSites = 0,
    kTmemUsers = 1,
    kTmemCurrencies = 2,
    kTmemTitlesOfOptionsLists = 3,
    kTmemTitlesOfTextBoxes = 4,
    kTmemBillbookLines = 5,
    kTmemTitles = 7,
    kTmemCities = 8,
    kTmemCountries = 10,
    kTmemSubjects = 11,
    kTmemReasonsForAccepting = 12,
    kTmemReasonsForRefusing = 13,
    kTmemBillbookCodes = 14,
    kTmemExtraLines1 = 15,
    kTmemTableCount = 23,
};

// TMEM::SaveChanges' last error when it cannot tell a renamed item from a look-alike made in
// the same save (an application's code: bit 29 set).
constexpr uint32_t kTmemRenameUncertain = 0x20000001;

struct ORVEX_API TMEM {
    int16_t version; // always 1
    uint16_t flags;  // bit 0: read from the tables' own file, not the default copy
    LIST lists[kTmemTableCount];
    int16_t curUser; // rank in table 1 (0 is the placeholder user)
    char tablesPath[144];
    char iniPath[144];
    int32_t zero754;
    uint8_t reserved[400];

    static constexpr int kRecordSize = 1158;
    static constexpr uint16_t kFlagOwnFile = 0x0001;

    TMEM();
    ~TMEM();
    TMEM(const TMEM&) = delete;
    TMEM& operator=(const TMEM&) = delete;

    void Clear();
    void SetDefaults();

    // Files. Load and Reload read into a scratch record that replaces the tables only when
    // whole: a failed read leaves them as they were. Save writes beside the file and renames.
    int Load(const char* tablesPath, const char* iniPath);
    int Save(const char* path = nullptr);
    int Reload();
    // Another program on the installation may have saved the tables since this copy was
    // read: a change is saved by reading the file again under its lock, putting into it only
    // the bytes that differ from `before` (the items as they were before the change) and
    // saving that; this copy then holds what the file holds. Items are matched by what
    // identifies them (a site's or currency's code, a user's identifier, a coded item's id; the
    // fixed slots of tables 3-5 by place), never by their place in the file.
    // 1: every change saved; last error ERROR_WRITE_FAULT when the file holds them but the
    // flush of its folder failed (they may not have reached the disk yet; this copy is the
    // file's all the same, and the next save starts from it). 0: nothing saved (no lock, a
    // full disk): this copy keeps its changes and the next SaveChanges saves them with its
    // own; last error kTmemRenameUncertain when an item was renamed and another made like it
    // in one save while another program changed or removed it, so that which of the two is
    // that item is not known (saving the rename and the addition apart, or a Reload, settles
    // it). -1: saved, but a change whose item is gone from the file (or is no longer one item)
    // was not made.
    struct Items {
        std::vector<std::string> items[kTmemTableCount];
    };
    void TakeItems(Items* out) const;
    int SaveChanges(const Items& before);
    int WriteXml(const char* path) const;
    int UpdateFromTablesTXTFile(const char* path);

    // Tables
    LIST* UseList(int table) {
        return table >= 0 && table < kTmemTableCount ? &lists[table] : nullptr;
    }
    const LIST* UseList(int table) const {
        return table >= 0 && table < kTmemTableCount ? &lists[table] : nullptr;
    }
    static int ItemSize(int table);
    static const char* XmlListTag(int table);
    static const char* XmlItemTag(int table);
    static bool IsCodedTable(int table);

    int FindItemById(int table, uint8_t id) const;
    int FindItemByCode(int table, const char* code) const;
    int AddCodedItem(int table, const char* name, const char* code);

    int GetCurrencyFromCode(const char* code, CURRENCY* out) const;
    int GetCurrencyFromSymbol(const char* symbol, CURRENCY* out) const;
    void GetCurrencyCode(int rank, char* out, int size) const;
    int GetCurrRank(const char* code) const;

    const SITEINFO* FindSite(const char* code) const;
    const TMEMUSER* FindUser(const char* identifier, const char* password, int* rank) const;
    int CheckUser(const char* identifier, const char* password) const;
    int GetCurUserRank() const;
    const TMEMUSER* UseCurUser() const;
    int SetCurUserFromIdent(const char* identifier);
    int GetUserIniFileName(const char* identifier, char* out, int size) const;
    int GetCurUserIniFileName(char* out, int size) const;
    int GetSites(LIST* out) const;
    int GetSitesSellers(const TLIST<SITEINFO>* sites, VLIST* out) const;
    int PrepareSiteSupplierFiles(const char* supplierListPath);
    int GetCurSupFileName(char* out, int size, const char* defaultPath);

    // Turns every clear password into its hash (the clear field zeroed).
    void SealPasswords();
    // Sets a user's password (hashed); 0 for a rank out of range.
    int SetUserPassword(int rank, const char* password);
};

#pragma pack(pop)

static_assert(sizeof(CODEDITEM) == 38);
static_assert(sizeof(BILLBOOKTEMPLATE) == 37);
static_assert(sizeof(CURRENCY) == 54);
static_assert(offsetof(CURRENCY, symbol) == 39);
static_assert(offsetof(CURRENCY, rate) == 46);
static_assert(sizeof(TMEMUSER) == 505);
static_assert(offsetof(TMEMUSER, phone) == 210);
static_assert(offsetof(TMEMUSER, password) == 234);
static_assert(offsetof(TMEMUSER, rights) == 252);
static_assert(offsetof(TMEMUSER, siteCode) == 258);
static_assert(sizeof(SITEINFO) == 781);
static_assert(offsetof(SITEINFO, address) == 104);
static_assert(offsetof(SITEINFO, delivery) == 283);
static_assert(offsetof(SITEINFO, email) == 672);
static_assert(sizeof(SITECODE) == 40);
static_assert(sizeof(TMEM) == 1158);
static_assert(offsetof(TMEM, curUser) == 464);
static_assert(offsetof(TMEM, tablesPath) == 466);
static_assert(offsetof(TMEM, iniPath) == 610);
static_assert(offsetof(TMEM, zero754) == 754);

// The engine-wide current tables.
ORVEX_API TMEM* TMEM_SetCurrent(TMEM* tables);
ORVEX_API TMEM* TMEM_GetCurrent();

// Scrambling helpers for hosts: upper case, then every odd position through a byte
// transform that is its own inverse; and whether a text is letters and digits only.
ORVEX_API char* TMEM_ScrambleText(char* text);
ORVEX_API char* TMEM_UnscrambleText(char* text);
ORVEX_API int TMEM_IsAlphanumeric(const char* text);
// Dialog helpers for hosts that show the tables: a coded table or the users in a list box
// (listBox 1) or combo box, item data the id (users: the rank).
ORVEX_API int TMEM_FillCodedControl(const TMEM* tables, int table, uint32_t dialog, int item,
                                    int listBox, int filter);
ORVEX_API int TMEM_FillUsersControl(const TMEM* tables, uint32_t dialog, int item, int listBox,
                                    int filter);

// What the scene asks of the current tables (null tables: nothing).
int TMEM_GetCurUserCode(TMEM* tables, char* out, int size);
int TMEM_GetCurUserIniFileName(TMEM* tables, char* out, int size);
