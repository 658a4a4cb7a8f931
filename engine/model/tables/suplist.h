// SUPLIST: the supplier list of a user context, file veltura.sup: the suppliers, their
// catalogues and, per catalogue, coefficient records by model, family and article reference.
// The 3,224-byte record is the head of the file, written byte for byte; the bodies follow.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"

#include <cstddef>
#include <cstdint>

struct CATINFO;
struct CATALOG;

#pragma pack(push, 1)

// A 128-byte coefficient record of the supplier list.
struct SUPCOEFF {
    char name[16];        // 0: model name, family name or article reference
    int32_t number;       // 16: the model's number in its catalogue, 0 for families
    uint8_t unused20[2];  // 20
    float coeffs[7];      // 22: point value, purchase, bottom sales, default sales, 3 more
    int32_t validFrom;    // 50: promotion start (seconds since 1970)
    int32_t validTo;      // 54: promotion end
    int32_t windowLow;    // 58: compared with the scene's first promotion value
    int32_t windowHigh;   // 62: compared with the scene's second promotion value
    int32_t percentage;   // 66: promotion percentage
    uint8_t unused70[58]; // 70
};

struct SUPPLIER {
    char name[32];
    char address1[48];
    char address2[48];
    char address3[48];
    char zipCode[8];
    char city[32];
    char country[32];
    char phone[32];
    char fax[32];
    char kept312[16]; // kept by the text-file update, as the fields marked so below
    char customerCode[16];
    int32_t kept344;
    char paper[128];
    int32_t kept476;
    int32_t kept480;
    char identifier[32]; // the key of every lookup
    int32_t kept516;
    char computerFile[128]; // order library, relative to the engine's folder
    char email[128];
    char code[8];
    char kept784[16];
    char kept800[32];
    char kept832[16];
    uint16_t availability; // order library entry points; reset after every load
    int16_t transmission;  // 1 in a new record
    uint16_t flags;        // 0x01 scene file, 0x02 worktop DXF files, 0x04 scene XML attached
    uint8_t reserved[170];
};

struct SUPCATALOG {
    char title[32];
    char name[32]; // as the catalogue list names it
    int32_t minus64;
    uint8_t reserved68[128];
    int32_t minus196;
    int32_t minus200;
    int16_t flags; // 0x01: the sales coefficients include VAT
    uint8_t reserved206[818];
};

struct ORVEX_API SUPLIST {
    uint16_t magic;   // 0x1FCA
    uint16_t version; // 1
    LIST suppliers;   // SUPPLIER
    VLIST catalogs;   // one cluster per supplier: SUPCATALOG
    VLIST models;     // one cluster per catalogue record: SUPCOEFF
    VLIST families;   // the same; item 0 the default family, family n is item n + 1
    VLIST references; // the same, by article reference
    VLIST extra;      // the same, 4-byte items (always empty clusters)
    char path[3000];

    static constexpr uint16_t kMagic = 0x1FCA;
    static constexpr int kRecordSize = 3224;

    void Create();
    void Destroy();
    void Clear();
    int Load(const char* path);
    int Save(const char* path);
    int WriteXml(const char* path) const;
    int UpdateFromTXTFile(const char* path);

    int GetSupplierNb() const { return suppliers.count; }
    SUPPLIER* UseSupplier(int n) const { return static_cast<SUPPLIER*>(suppliers.UseItem(n)); }
    int FindSupplierFromId(const char* identifier) const;
    SUPCATALOG* UseCatCluster(const char* identifier, int32_t* count) const;
    int IsCatalogInSupplier(const char* identifier, const char* catalog) const;
    int FindSupplierOfCatalog(const char* catalog) const;
    // The record for an article (reference, else model rank m, else family rank f; -1 none);
    // vat (may be null) gets the catalogue record's VAT flag. Null when there is none.
    const SUPCOEFF* GetObjectCoeffRecord(const char* catalog, const char* reference, int model,
                                         int family, int* vat) const;
    int RemoveSupplier(int n);
    // Index of the first catalogue record of supplier n among all catalogue records.
    int GetCatalogGlobalIndex(int n) const;

    // Helpers for outside hosts.
    const char* GetSupplierIdentifier(int n) const;
    const char* GetSupplierCustomerCode(int n) const;
};

#pragma pack(pop)

static_assert(sizeof(SUPCOEFF) == 128);
static_assert(offsetof(SUPCOEFF, coeffs) == 22);
static_assert(offsetof(SUPCOEFF, validFrom) == 50);
static_assert(offsetof(SUPCOEFF, percentage) == 66);

static_assert(sizeof(SUPPLIER) == 1024);
static_assert(offsetof(SUPPLIER, customerCode) == 328);
static_assert(offsetof(SUPPLIER, identifier) == 484);
static_assert(offsetof(SUPPLIER, computerFile) == 520);
static_assert(offsetof(SUPPLIER, code) == 776);
static_assert(offsetof(SUPPLIER, availability) == 848);
static_assert(offsetof(SUPPLIER, flags) == 852);
static_assert(sizeof(SUPCATALOG) == 1024);
static_assert(offsetof(SUPCATALOG, minus196) == 196);
static_assert(offsetof(SUPCATALOG, flags) == 204);
static_assert(sizeof(SUPLIST) == 3224);
static_assert(offsetof(SUPLIST, catalogs) == 24);
static_assert(offsetof(SUPLIST, extra) == 184);
static_assert(offsetof(SUPLIST, path) == 224);

// One supplier with its catalogues, out of and into a list.
struct ORVEX_API SUPPLIERDATA {
    SUPPLIER supplier;
    LIST catalogs; // SUPCATALOG
    VLIST models;  // one cluster per catalogue record
    VLIST families;
    VLIST references;
    VLIST extra; // 2-byte items

    void Create();
    void Destroy();
    void Clear(); // zeroed record, transmission mode 1, no catalogue
};

// One catalogue of a supplier, with its model, family, reference and 2-byte lists.
struct ORVEX_API SUPCATALOGDATA {
    SUPCATALOG catalog;
    LIST models;     // SUPCOEFF
    LIST families;   // SUPCOEFF
    LIST references; // SUPCOEFF
    LIST extra;      // 2-byte items

    void Create();
    void Destroy();
};

// Moves catalogue k of the supplier data into a catalogue record (removed from the data), and
// a catalogue record into the supplier data at k (past the end: appended).
ORVEX_API int SUPPLIERDATA_TakeCatalog(SUPPLIERDATA* data, int k, SUPCATALOGDATA* out);
ORVEX_API int SUPPLIERDATA_PutCatalog(SUPPLIERDATA* data, int k, const SUPCATALOGDATA* in);
ORVEX_API int SUPPLIERDATA_RemoveCatalog(SUPPLIERDATA* data, int k);

ORVEX_API int SUPLIST_GetSupplierData(const SUPLIST* list, int n, SUPPLIERDATA* out);
// Inserts the supplier at n (past the end: appended); its catalogues' clusters go at their
// global index, so the five lists stay aligned.
ORVEX_API int SUPLIST_InsertSupplierData(SUPLIST* list, int n, const SUPPLIERDATA* data);
ORVEX_API int SUPLIST_ReplaceSupplierData(SUPLIST* list, int n, const SUPPLIERDATA* data);
// Appends the catalogue of a catalogue-list record (opened through the spool by its file name)
// to the supplier data: its model cluster holds a record per user model of the catalogue, its
// family cluster the default family record then one per family in catalogue order; the
// reference and 2-byte clusters are empty. 0, with nothing appended, when the catalogue cannot
// be opened.
ORVEX_API int SUPPLIERDATA_AddCatalog(SUPPLIERDATA* data, const CATINFO* info);
// The same from a catalogue at hand (file: its on-demand read handle); without one, the model
// cluster is empty and the family cluster holds the default family record alone.
ORVEX_API int SUPPLIERDATA_AddCatalogOf(SUPPLIERDATA* data, const char* title, const char* name,
                                        const CATALOG* catalogue, HFILE file);
// Copies the coefficient fields chosen by twelve flag bits (seven coefficients, four times,
// the percentage) from one record to another.
ORVEX_API void SUPCOEFF_CopyFields(SUPCOEFF* to, const SUPCOEFF* from, uint32_t fields);
// A new coefficient record: coefficients 1, times now, percentage 0.
ORVEX_API void SUPCOEFF_Init(SUPCOEFF* record, const char* name, int32_t number, int32_t now);
// The 8-byte name of the default family record.
extern const char kSupDefaultFamilyName[8];
