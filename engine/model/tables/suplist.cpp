/*
 * Keeps the suppliers, their catalogues and the coefficients of each catalogue in lists that must
 * stay in step: cluster n of catalogs belongs to supplier n, and cluster g of models, families,
 * references and extra belongs to the catalogue at global position g. Load checks a file in a
 * scratch head before replacing the list; Save writes the image and its XML mirror. To edit one
 * supplier, SUPLIST_GetSupplierData copies it into a created SUPPLIERDATA, the SUPPLIERDATA
 * functions change that copy, and SUPLIST_ReplaceSupplierData puts it back.
 */
#include "engine/model/tables/suplist.h"

#include "engine/base/string.h"
#include "engine/catalog/catalog_name.h"

#include "engine/model/tables/tab_text.h"
#include "engine/base/file.h"
#include "engine/base/image_save.h"
#include "engine/base/msg.h"
#include "engine/base/resource_strings.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

// Eight bytes with no closing zero: copy it by its size, never as a C string.
const char kSupDefaultFamilyName[8] = {0x21, 0x23, 0x24, 0x2A, 0x5B, char(0x9C), 0x5D, 0x15};

namespace {

constexpr int kSupplierStep = 2;
constexpr int kClusterStep = 2;
constexpr int kPerCluster = 10;
constexpr int kReadError = 205;
constexpr int kWriteError = 206;
constexpr int kGeneralError = 381;
constexpr int kAttention = 215;
// The catalogue's models and families: 128-byte records named by their first 31 bytes.
constexpr int kModelFamilyRecordSize = 128;
constexpr int kCatalogNameSize = 31;

// Cuts the text to N - 1 bytes so the field keeps a closing zero: a 31-byte field takes at most 30
// characters. Clearing first leaves no old bytes behind a shorter text, which matters since
// records are saved whole.
template <size_t N> void SetField(char (&a)[N], const std::string& v) {
    std::memset(a, 0, N);
    std::memcpy(a, v.data(), std::min(v.size(), N - 1));
}
bool SameNoCase(const std::string& a, const std::string& b) {
    return platform::Cp1252CompareNoCase(a, b) == 0;
}
// Folds case byte by byte so that identifiers differing only in case share one entry of the index
// map.
std::string UpperKey(std::string s) {
    for (char& c : s)
        c = char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
    return s;
}

// The order is a contract: kItemSizes is indexed by the same k, and the file stores the lists in
// this order. List 0 has one cluster per supplier, lists 1 to 4 one per catalogue, which is why
// many loops start at 1.
VLIST* Lists(SUPLIST& l, int k) {
    VLIST* v[5] = {&l.catalogs, &l.models, &l.families, &l.references, &l.extra};
    return v[k];
}
const VLIST* Lists(const SUPLIST& l, int k) {
    const VLIST* v[5] = {&l.catalogs, &l.models, &l.families, &l.references, &l.extra};
    return v[k];
}
constexpr int16_t kItemSizes[5] = {1024, 128, 128, 128, 4};

void CreateLists(SUPLIST& l) {
    l.suppliers.Create(kSupplierStep, int(sizeof(SUPPLIER)));
    for (int k = 0; k < 5; ++k)
        Lists(l, k)->Create(kClusterStep, kItemSizes[k], kPerCluster);
}

void Warn(int id, const char* path, int caption = 0) {
    MSG_Warning(0, UINT(caption), nullptr, UINT(id), path ? path : "");
}

// Counts from the current position, so call it after the head is read. A failed size or position
// gives -1, which HeadHolds refuses.
int64_t BytesLeft(HFILE h) {
    const int64_t size = orvex::FileSizeOf(h);
    const int64_t at = orvex::FileTell(h);
    return size < 0 || at < 0 ? -1 : size - at;
}

// Adds the list's bytes to need. The product is made in 64 bits, so a huge count from a damaged
// file cannot wrap round to a small size and pass.
bool HeaderHolds(const LIST& l, int16_t itemSize, int64_t* need) {
    if (l.itemSize != itemSize || l.count < 0 || l.capacity < l.count) return false;
    *need += int64_t(l.count) * l.itemSize;
    return true;
}

// Every size and count of the head checked against the schema and the file before allocating.
bool HeadHolds(SUPLIST& s, int64_t left) {
    int64_t need = 0;
    if (!HeaderHolds(s.suppliers, int16_t(sizeof(SUPPLIER)), &need)) return false;
    for (int k = 0; k < 5; ++k) {
        VLIST* v = Lists(s, k);
        if (!HeaderHolds(v->clusters, int16_t(sizeof(INDEX)), &need) ||
            !HeaderHolds(v->items, kItemSizes[k], &need))
            return false;
    }
    // The needs of all the lists are summed before this test, since each could fit in the file
    // alone while together they exceed it. Bytes left over at the end are accepted.
    return left >= 0 && need <= left;
}

// Each descriptor inside its item list, the clusters back to back, and the five lists aligned.
bool Aligned(SUPLIST& s) {
    for (int k = 0; k < 5; ++k) {
        VLIST* v = Lists(s, k);
        const auto* d = static_cast<const INDEX*>(v->clusters.UseItems());
        // end is where the next cluster must start. With five items and descriptors {first 0,
        // count 3} and {first 3, count 2}, it goes 0, 3, 5 and matches the item count; a gap, an
        // overlap or an uncovered item fails.
        int64_t end = 0;
        for (int i = 0; i < v->clusters.count; ++i) {
            if (!d || d[i].first != end || d[i].count < 0 ||
                int64_t(d[i].first) + d[i].count > v->items.count)
                return false;
            end = int64_t(d[i].first) + d[i].count;
        }
        if (end != v->items.count) return false;
    }
    // One catalogue cluster per supplier, then one cluster per catalogue in each other list: two
    // suppliers with five catalogues in all need 2 catalogue clusters and 5 clusters in each of
    // lists 1 to 4.
    if (s.catalogs.clusters.count != s.suppliers.count) return false;
    for (int k = 1; k < 5; ++k)
        if (Lists(s, k)->clusters.count != s.catalogs.items.count) return false;
    return true;
}

void DestroyLists(SUPLIST& l) {
    l.suppliers.Destroy();
    for (int k = 0; k < 5; ++k)
        Lists(l, k)->Destroy();
}

bool ReadList(HFILE h, SUPLIST& s) {
    // The data fields came from the file and mean nothing in this process. Zeroing all of them
    // before the first read also lets DestroyLists run after a failure halfway, when some lists
    // have no memory yet.
    s.suppliers.data = 0;
    for (int k = 0; k < 5; ++k) {
        Lists(s, k)->clusters.data = 0;
        Lists(s, k)->items.data = 0;
    }
    if (!s.suppliers.AllocAndRead(h)) return false;
    for (int k = 0; k < 5; ++k)
        if (!Lists(s, k)->AllocAndRead(h)) return false;
    return true;
}

} // namespace

// ---- life ----

void SUPLIST::Create() {
    // Wipes the list headers without releasing them, so a list already in use needs Destroy first.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    magic = kMagic;
    version = 1;
    CreateLists(*this);
}

void SUPLIST::Destroy() {
    DestroyLists(*this);
}

void SUPLIST::Clear() {
    suppliers.Clear();
    for (int k = 0; k < 5; ++k)
        Lists(*this, k)->Clear();
}

// ---- files ----

int SUPLIST::Load(const char* file) {
    if (!file || !*file) return 0;
    HFILE h = _lopen(file, OF_READ | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return 0;
    // Read into a scratch head: the list in memory changes only when the file was whole.
    SUPLIST s;
    std::memset(static_cast<void*>(&s), 0, sizeof s);
    // The order counts: the magic is tested only on a complete head, and the counts are measured
    // against the bytes that follow it.
    bool ok = _lread(h, &s, kRecordSize) == UINT(kRecordSize) && s.magic == kMagic &&
              HeadHolds(s, BytesLeft(h));
    bool owned = false;
    if (ok) {
        // Set before ReadList, because from then on the data fields are zero or real memory. Until
        // that point they are raw file bytes and must not be passed to DestroyLists.
        owned = true;
        ok = ReadList(h, s) && Aligned(s);
    }
    _lclose(h);
    if (!ok) {
        if (owned) DestroyLists(s);
        Warn(kReadError, file);
        return 0;
    }
    // The old lists are released only now that the new ones are whole. The byte copy then hands
    // the memory of s to this object, so s must not be destroyed afterwards.
    DestroyLists(*this);
    std::memcpy(static_cast<void*>(this), &s, sizeof s);
    // Availability does not survive a reload: whatever the file held, it starts again at 0.
    for (int i = 0; i < suppliers.count; ++i)
        UseSupplier(i)->availability = 0;
    // The copied head brought the path stored in the file; it is replaced by the path actually
    // opened, which a later Save may be given.
    std::memset(path, 0, sizeof path);
    std::memcpy(path, file, std::min(std::strlen(file), sizeof path - 1));
    bool nameless = false;
    for (int i = 0; i < suppliers.count; ++i) {
        SUPPLIER* p = UseSupplier(i);
        // A supplier without a name takes its identifier as name, and the file is then rewritten
        // so that the next load finds the name in place.
        if (!p->name[0]) {
            SetField(p->name, orvex::FieldText(p->identifier));
            nameless = true;
        }
    }
    const std::string mirror = std::string(file) + ".xml";
    // Save also writes the mirror, so WriteXml is called directly only when nothing was renamed
    // and the mirror does not exist. The load counts as successful whatever these writes return.
    if (nameless)
        Save(file);
    else if (!FILE_Exists(mirror.c_str()))
        WriteXml(mirror.c_str());
    return 1;
}

int SUPLIST::Save(const char* file) {
    if (!file || !*file) return 0;
    // Compares addresses, not texts: a caller may pass the path member itself, and clearing it
    // first would erase the name about to be copied.
    if (file != path) {
        std::memset(path, 0, sizeof path);
        std::memcpy(path, file, std::min(std::strlen(file), sizeof path - 1));
    }
    const std::string target = path;
    // The head is written from a copy so that its data fields can be zeroed for the file while the
    // live lists keep their memory.
    SUPLIST head;
    std::memcpy(static_cast<void*>(&head), this, sizeof head);
    head.magic = kMagic;
    head.version = 1;
    head.suppliers.data = 0;
    for (int k = 0; k < 5; ++k) {
        Lists(head, k)->clusters.data = 0;
        Lists(head, k)->items.data = 0;
    }
    orvex::ImageSaveFile out;
    if (!out.Create(target.c_str())) {
        Warn(kWriteError, target.c_str(), kAttention);
        return 0;
    }
    // Head, suppliers, then clusters and items of each list: ReadList expects the lists in this
    // same order. Empty lists write nothing, their zero count in the head says so.
    bool ok = out.Write(&head, kRecordSize);
    ok = ok && (suppliers.count == 0 || suppliers.Write(out.handle()));
    for (int k = 0; k < 5 && ok; ++k) {
        const VLIST* v = Lists(*this, k);
        ok = (v->clusters.count == 0 || v->clusters.Write(out.handle())) &&
             (v->items.count == 0 || v->items.Write(out.handle()));
    }
    // Commit is reached only when every write succeeded; a single failure skips it and ends in the
    // warning below.
    ok = ok && out.Commit();
    if (!ok) {
        Warn(kWriteError, target.c_str(), kGeneralError);
        return 0;
    }
    // The result is the mirror's: 0 here can follow an image that was already committed.
    return WriteXml((target + ".xml").c_str());
}

int SUPLIST::WriteXml(const char* file) const {
    if (!file || !*file) return 0;
    // The \a character delimits attribute values in the text given to LSXML, so it is removed from
    // the values; one left inside would end the attribute early.
    auto attr = [](std::string v) {
        v.erase(std::remove(v.begin(), v.end(), '\a'), v.end());
        return v;
    };
    LSXML xml;
    xml.Create(256, 1);
    bool ok = xml.AddTagBegin("Suppliers", "Version=\a1\a", 0, 1) != 0;
    for (int i = 0; i < suppliers.count && ok; ++i) {
        const SUPPLIER* p = UseSupplier(i);
        const std::string attrs = "Code=\a" + attr(orvex::FieldText(p->code)) + "\a Identifier=\a" +
                                  attr(orvex::FieldText(p->identifier)) + "\a";
        const std::pair<const char*, std::string> fields[] = {
            {"Name", orvex::FieldText(p->name)},
            {"Address1", orvex::FieldText(p->address1)},
            {"Address2", orvex::FieldText(p->address2)},
            {"Address3", orvex::FieldText(p->address3)},
            {"ZipCode", orvex::FieldText(p->zipCode)},
            {"City", orvex::FieldText(p->city)},
            {"Country", orvex::FieldText(p->country)},
            {"Phone", orvex::FieldText(p->phone)},
            {"Fax", orvex::FieldText(p->fax)},
            {"CustomerCode", orvex::FieldText(p->customerCode)},
            {"Paper", orvex::FieldText(p->paper)},
            {"ComputerFile", orvex::FieldText(p->computerFile)},
            {"Email", orvex::FieldText(p->email)},
            {"TransmissionBy", std::to_string(p->transmission)},
            {"AttachedSceneFile", (p->flags & 0x01) ? "1" : ""},
            {"AttachedWorktopDxfFiles", (p->flags & 0x02) ? "1" : ""},
            {"AttachedSceneXmlFile", (p->flags & 0x04) ? "1" : ""},
        };
        // The flag bits become separate elements, left empty when unset: flags 5 (bits 0x01 and
        // 0x04) gives "1" for the scene file and the scene XML file, and an empty DXF element.
        ok = xml.AddTagBegin("Supplier", attrs.c_str(), 1, 1) != 0;
        for (const auto& [tag, value] : fields)
            ok = ok && xml.AddSimpleLineElement(2, tag, value.c_str());
        ok = ok && xml.AddTagBegin("Catalogs", nullptr, 2, 1);
        int32_t n = 0;
        const auto* c = static_cast<const SUPCATALOG*>(catalogs.UseCluster(i, &n));
        for (int k = 0; c && k < n && ok; ++k)
            ok = xml.AddTagBegin("Catalog", nullptr, 3, 1) &&
                 xml.AddSimpleLineElement(4, "Name", orvex::FieldText(c[k].name).c_str()) &&
                 xml.AddSimpleLineElement(4, "SalesCoefficientsIncludeVAT",
                                          (c[k].flags & 0x01) ? "1" : "") &&
                 xml.AddTagEnd("Catalog", 3, 1);
        ok = ok && xml.AddTagEnd("Catalogs", 2, 1) && xml.AddTagEnd("Supplier", 1, 1);
    }
    ok = ok && xml.AddTagEnd("Suppliers", 0, 1) && xml.Save(file);
    xml.Destroy();
    return ok ? 1 : 0;
}

// Makes the list match a text file in three passes: read the records, update or remove the
// suppliers already present, then append the new ones. Suppliers that remain keep their position
// and their catalogues.
int SUPLIST::UpdateFromTXTFile(const char* file) {
    if (!file || !*file) return 0;
    std::string text;
    if (!TABTEXT_ReadFile(file, &text)) return 0;
    std::vector<SUPPLIER> records;
    for (const std::string& line : TABTEXT_Lines(text, 1023)) {
        std::vector<std::string> f = TABTEXT_Fields(line, 127);
        // Short lines are padded with empty fields and long ones cut, so f[0] to f[11] exist for
        // any line.
        f.resize(12);
        SUPPLIER r{};
        r.transmission = 1;
        SetField(r.identifier, f[0]);
        SetField(r.code, f[1]);
        SetField(r.name, f[2]);
        SetField(r.address1, f[3]);
        SetField(r.address2, f[4]);
        SetField(r.address3, f[5]);
        SetField(r.zipCode, f[6]);
        SetField(r.city, f[7]);
        SetField(r.country, f[8]);
        SetField(r.phone, f[9]);
        SetField(r.fax, f[10]);
        SetField(r.customerCode, f[11]);
        // A line without identifier is dropped, since nothing could match it later.
        if (r.identifier[0]) records.push_back(r);
    }
    // Identifiers are found through an index, not a search per supplier.
    std::unordered_map<std::string, size_t> byKey;
    // emplace leaves an existing entry alone, so among records sharing an identifier the first
    // line of the file updates the supplier.
    for (size_t i = 0; i < records.size(); ++i)
        byKey.emplace(UpperKey(orvex::FieldText(records[i].identifier)), i);
    // Runs backwards because RemoveSupplier shifts the later suppliers down; going forwards would
    // skip the one after each removal.
    for (int i = suppliers.count - 1; i >= 0; --i) {
        SUPPLIER* p = UseSupplier(i);
        const std::string id = orvex::FieldText(p->identifier);
        // A supplier with an empty identifier counts as not found and is removed with the
        // unmatched ones.
        auto found = id.empty() ? byKey.end() : byKey.find(UpperKey(id));
        if (found == byKey.end()) {
            RemoveSupplier(i);
            continue;
        }
        // Starts from the text's record and takes back every field the text does not carry, such
        // as paper, e-mail, transmission and flags. A field added to SUPPLIER must be copied here
        // too, or each import resets it.
        SUPPLIER r = records[found->second];
        std::memcpy(r.kept312, p->kept312, sizeof r.kept312);
        r.kept344 = p->kept344;
        std::memcpy(r.paper, p->paper, sizeof r.paper);
        r.kept476 = p->kept476;
        r.kept480 = p->kept480;
        r.kept516 = p->kept516;
        std::memcpy(r.computerFile, p->computerFile, sizeof r.computerFile);
        std::memcpy(r.email, p->email, sizeof r.email);
        std::memcpy(r.kept784, p->kept784, sizeof r.kept784);
        std::memcpy(r.kept800, p->kept800, sizeof r.kept800);
        std::memcpy(r.kept832, p->kept832, sizeof r.kept832);
        r.availability = p->availability;
        r.transmission = p->transmission;
        r.flags = p->flags;
        std::memcpy(r.reserved, p->reserved, sizeof r.reserved);
        *p = r;
    }
    std::unordered_map<std::string, int> present;
    for (int i = 0; i < suppliers.count; ++i)
        present.emplace(orvex::FieldText(UseSupplier(i)->identifier), i);
    for (const SUPPLIER& r : records) {
        const std::string id = orvex::FieldText(r.identifier);
        if (present.count(id)) continue;
        // Each new supplier gets an empty catalogue cluster at once; without it, cluster n would
        // no longer belong to supplier n and Aligned would refuse the saved file.
        if (!suppliers.AddItem(&r) || !catalogs.AddCluster(nullptr, 0)) return 0;
        // Recorded as present so that a repeated line does not append the same identifier twice.
        present.emplace(id, suppliers.count - 1);
    }
    return 1;
}

// ---- lookups ----

int SUPLIST::FindSupplierFromId(const char* identifier) const {
    // Compares without case and returns the first match, or -1 for none or a null identifier.
    if (!identifier) return -1;
    for (int i = 0; i < suppliers.count; ++i)
        if (SameNoCase(orvex::FieldText(UseSupplier(i)->identifier), identifier)) return i;
    return -1;
}

// Gives null with a count of 0 both for an unknown supplier and for one without catalogues, so
// callers need a single test.
SUPCATALOG* SUPLIST::UseCatCluster(const char* identifier, int32_t* count) const {
    if (count) *count = 0;
    const int n = FindSupplierFromId(identifier);
    if (n < 0) return nullptr;
    int32_t c = 0;
    auto* p = static_cast<SUPCATALOG*>(catalogs.UseCluster(n, &c));
    if (!p || c <= 0) return nullptr;
    if (count) *count = c;
    return p;
}

int SUPLIST::IsCatalogInSupplier(const char* identifier, const char* catalog) const {
    if (!catalog || !*catalog) return 0;
    int32_t n = 0;
    const SUPCATALOG* c = UseCatCluster(identifier, &n);
    for (int i = 0; c && i < n; ++i)
        if (orvex::SameCatalogName(orvex::FieldText(c[i].name), catalog)) return 1;
    return 0;
}

int SUPLIST::FindSupplierOfCatalog(const char* catalog) const {
    if (!catalog || !*catalog) return -1;
    for (int s = 0; s < suppliers.count; ++s) {
        int32_t n = 0;
        const auto* c = static_cast<const SUPCATALOG*>(catalogs.UseCluster(s, &n));
        for (int i = 0; c && i < n; ++i)
            if (orvex::SameCatalogName(orvex::FieldText(c[i].name), catalog)) return s;
    }
    return -1;
}

// Turns a supplier rank into the position of its first catalogue among all catalogues, which is
// also the cluster number in lists 1 to 4. If supplier 0 has three catalogues, supplier 1 starts
// at 3. Since clusters lie back to back, a supplier without catalogues still gives the place where
// its first one would go.
int SUPLIST::GetCatalogGlobalIndex(int n) const {
    if (n < 0 || n >= catalogs.clusters.count) return -1;
    const auto* d = static_cast<const INDEX*>(catalogs.clusters.UseItem(n));
    return d ? d->first : -1;
}

// The family cluster lists the default family then the catalogue's families in order, the model
// cluster the user models: the record at the rank's position is taken when it still bears the
// name (and, for a model, the number) of that family or model of the catalogue; otherwise the
// last record that does. A catalogue the spool cannot open leaves the positional record.
const SUPCOEFF* SUPLIST::GetObjectCoeffRecord(const char* catalog, const char* reference, int model,
                                              int family, int* vat) const {
    if (!catalog || !*catalog) return nullptr;
    int global = -1;
    for (int i = 0; i < catalogs.items.count && global < 0; ++i) {
        auto* c = static_cast<const SUPCATALOG*>(catalogs.items.UseItem(i));
        if (c && orvex::SameCatalogName(orvex::FieldText(c->name), catalog)) {
            global = i;
            // Written as soon as the catalogue is found, so it can be set even if no record is
            // returned; it stays untouched when the catalogue is unknown.
            if (vat) *vat = c->flags & 0x01;
        }
    }
    if (global < 0) return nullptr;
    // A coefficient set for the reference itself wins over those of its family or model, which are
    // consulted only when no reference matches.
    if (reference && *reference) {
        int32_t n = 0;
        const auto* r = static_cast<const SUPCOEFF*>(references.UseCluster(global, &n));
        for (int i = 0; r && i < n; ++i)
            if (SameNoCase(orvex::FieldText(r[i].name), reference)) return &r[i];
    }
    // The family wins when both ranks are given, and with neither the default family is used:
    // family 2, model 5 reads families; family -1, model 5 reads models; both -1 reads record 0 of
    // families.
    const bool byFamily = family >= 0 || model < 0;
    int32_t n = 0;
    const auto* r =
        static_cast<const SUPCOEFF*>((byFamily ? families : models).UseCluster(global, &n));
    if (!r || n <= 0) return nullptr;
    // Record 0 of the family cluster is the default family, so family 2 is looked for at position
    // 3.
    const int at = byFamily ? family + 1 : model;
    // A model's rank is only a first guess, as the cluster may hold fewer models than the
    // catalogue. With records for ranks 3 and 5, asking for model 5 exceeds the two records and
    // starts from record 0; its number 3 does not match, and the search below finds record 1.
    const SUPCOEFF* found = at >= 0 && at < n ? &r[at] : &r[0];
    if (byFamily && family < 0) return found; // the default family
    int handle = 0;
    const CATALOG* c = LCUCS1(catalog, &handle);
    uint8_t rec[kModelFamilyRecordSize];
    const int rank = byFamily ? family : model;
    if (!c || !c->GetItemInList(byFamily ? kCatListFamilies : kCatListModels, rec, -1, rank,
                                HFILE(handle)))
        return found;
    // Names are kept cut to the record's 16 bytes.
    const std::string name = orvex::FieldText(reinterpret_cast<const char*>(rec), kCatalogNameSize)
                                 .substr(0, sizeof r->name);
    const int32_t number = byFamily ? 0 : model;
    auto same = [&](const SUPCOEFF& x) {
        return orvex::FieldText(x.name) == name && (byFamily || x.number == number);
    };
    if (same(*found)) return found;
    for (int i = n - 1; i >= 0; --i)
        if (same(r[i])) return &r[i];
    return nullptr;
}

// Removes the supplier from all the lists. The position and number of its catalogues must be read
// before its catalogue cluster goes, since that cluster is what locates the clusters of lists 1 to
// 4.
int SUPLIST::RemoveSupplier(int n) {
    if (n < 0 || n >= suppliers.count) return 0;
    const int first = GetCatalogGlobalIndex(n);
    const int count = catalogs.GetClusterNb(n, 0);
    if (first >= 0 && count > 0)
        for (int k = 1; k < 5; ++k)
            Lists(*this, k)->RemoveClusters(first, count);
    catalogs.RemoveCluster(n);
    return suppliers.RemoveItem(n) ? 1 : 0;
}

const char* SUPLIST::GetSupplierIdentifier(int n) const {
    const SUPPLIER* p = UseSupplier(n);
    return p ? p->identifier : nullptr;
}

const char* SUPLIST::GetSupplierCustomerCode(int n) const {
    const SUPPLIER* p = UseSupplier(n);
    return p ? p->customerCode : nullptr;
}

// ---- transfer ----

void SUPPLIERDATA::Create() {
    // As with SUPLIST, the wipe forgets any lists held, so call it on a new or destroyed object.
    // Clear is the way to reuse a live one.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    supplier.transmission = 1;
    catalogs.Create(10, int(sizeof(SUPCATALOG)));
    models.Create(50, int(sizeof(SUPCOEFF)), 10);
    families.Create(50, int(sizeof(SUPCOEFF)), 10);
    references.Create(50, int(sizeof(SUPCOEFF)), 10);
    // Items are 2 bytes here but 4 in SUPLIST, so transfers between the two pass only empty extra
    // clusters.
    extra.Create(50, 2, 10);
}

void SUPPLIERDATA::Destroy() {
    catalogs.Destroy();
    models.Destroy();
    families.Destroy();
    references.Destroy();
    extra.Destroy();
}

void SUPPLIERDATA::Clear() {
    std::memset(&supplier, 0, sizeof supplier);
    supplier.transmission = 1;
    catalogs.Clear();
    models.Clear();
    families.Clear();
    references.Clear();
    extra.Clear();
}

// Copies supplier n and its catalogues into out, which must have been created. In the copy,
// catalogue clusters are numbered from 0, not from the supplier's global position.
int SUPLIST_GetSupplierData(const SUPLIST* list, int n, SUPPLIERDATA* out) {
    if (!list || !out || n < 0 || n >= list->suppliers.count) return 0;
    out->Clear();
    out->supplier = *list->UseSupplier(n);
    int32_t count = 0;
    const void* c = list->catalogs.UseCluster(n, &count);
    if (count > 0 && !out->catalogs.AddItems(c, count)) return 0;
    const int first = list->GetCatalogGlobalIndex(n);
    VLIST* targets[4] = {&out->models, &out->families, &out->references, &out->extra};
    for (int i = 0; i < count; ++i)
        for (int k = 1; k < 5; ++k) {
            int32_t m = 0;
            const void* items = Lists(*list, k)->UseCluster(first + i, &m);
            if (k == 4) m = 0; // the 4-byte clusters are always empty
            // Empty clusters are added too: cluster i of each target must belong to catalogue i.
            if (!targets[k - 1]->AddCluster(m > 0 ? items : nullptr, m)) return 0;
        }
    return 1;
}

int SUPLIST_InsertSupplierData(SUPLIST* list, int n, const SUPPLIERDATA* data) {
    if (!list || !data) return 0;
    // A rank out of range is brought to the nearest end: with four suppliers, 9 appends at 4 and
    // -2 inserts at 0.
    n = std::clamp(n, 0, list->suppliers.count);
    // Read before anything is inserted: it is the global position of the supplier now at n, and
    // the new catalogues take its place. When appending there is no such supplier, so the total
    // number of catalogues is used.
    const int global =
        n < list->suppliers.count ? list->GetCatalogGlobalIndex(n) : list->catalogs.items.count;
    const int count = data->catalogs.count;
    if (!list->suppliers.InsertItem(&data->supplier, n)) return 0;
    if (!list->catalogs.InsertCluster(count > 0 ? data->catalogs.UseItems() : nullptr, count, n))
        return 0;
    const VLIST* sources[3] = {&data->models, &data->families, &data->references};
    for (int i = 0; i < count; ++i) {
        for (int k = 1; k < 4; ++k) {
            int32_t m = 0;
            const void* items = sources[k - 1]->UseCluster(i, &m);
            // Inserting at global + i keeps the catalogues in order and pushes those of later
            // suppliers up by one each time, in step with the items inserted in catalogs.
            if (!Lists(*list, k)->InsertCluster(m > 0 ? items : nullptr, m, global + i)) return 0;
        }
        if (!list->extra.InsertCluster(nullptr, 0, global + i)) return 0;
    }
    return 1;
}

// After the removal the following supplier stands at n, so inserting there restores the rank; for
// the last supplier n then equals the count and the insertion appends.
int SUPLIST_ReplaceSupplierData(SUPLIST* list, int n, const SUPPLIERDATA* data) {
    if (!list || !data || n < 0 || n >= list->suppliers.count) return 0;
    return list->RemoveSupplier(n) && SUPLIST_InsertSupplierData(list, n, data) ? 1 : 0;
}

void SUPCOEFF_Init(SUPCOEFF* r, const char* name, int32_t number, int32_t now) {
    if (!r) return;
    std::memset(r, 0, sizeof *r);
    // The name may fill the whole field without a closing zero, so read it back with a length
    // limit, as FieldText does elsewhere here.
    if (name) std::memcpy(r->name, name, strnlen(name, sizeof r->name));
    r->number = number;
    // The record is packed: its coefficients are set by index, never through a reference.
    for (size_t i = 0; i < sizeof r->coeffs / sizeof r->coeffs[0]; ++i)
        r->coeffs[i] = 1.0f;
    r->validFrom = r->validTo = r->windowLow = r->windowHigh = now;
}

// Appends one catalogue with fresh coefficient records: one per user model, the default family,
// then one per family of the catalogue. With a null catalogue only the default family is made.
int SUPPLIERDATA_AddCatalogOf(SUPPLIERDATA* data, const char* title, const char* name,
                              const CATALOG* catalogue, HFILE file) {
    if (!data || !name || !*name) return 0;
    SUPCATALOG c{};
    std::string t = title ? title : "";
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    while (!t.empty() && t.front() == ' ')
        t.erase(0, 1);
    SetField(c.title, t);
    SetField(c.name, name);
    c.minus64 = c.minus196 = c.minus200 = -1;
    // The bit GetObjectCoeffRecord reports through vat and WriteXml exports as
    // SalesCoefficientsIncludeVAT: a new catalogue starts with it set.
    c.flags = 0x01;
    const int32_t now = int32_t(platform::UnixTimeNow());
    // The clusters are built first, so that a failure appends nothing.
    std::vector<SUPCOEFF> models;
    // Slot 0 is filled with the default family before any other, so family f of the catalogue
    // lands at f + 1, where GetObjectCoeffRecord looks for it.
    std::vector<SUPCOEFF> families(1);
    SUPCOEFF_Init(&families[0], nullptr, 0, now);
    std::memcpy(families[0].name, kSupDefaultFamilyName, sizeof kSupDefaultFamilyName);
    if (catalogue) {
        // A coefficient record named after record `rank` of a catalogue list.
        auto add = [&](std::vector<SUPCOEFF>& out, int list, int rank, int32_t number) {
            uint8_t rec[kModelFamilyRecordSize];
            if (!catalogue->GetItemInList(list, rec, -1, rank, file)) return false;
            SUPCOEFF r;
            SUPCOEFF_Init(
                &r, orvex::FieldText(reinterpret_cast<const char*>(rec), kCatalogNameSize).c_str(),
                number, now);
            out.push_back(r);
            return true;
        };
        LSSHORT ranks{};
        catalogue->GetUserModels(nullptr, &ranks);
        bool ok = true;
        for (int i = 0; ok && i < ranks.count; ++i) {
            const int16_t rank = *static_cast<const int16_t*>(ranks.UseItem(i));
            // The model's rank is stored as the record's number; look-ups need it because a
            // record's position in the cluster is not its rank in the catalogue. Families get 0,
            // as their number is not compared.
            ok = add(models, kCatListModels, rank, rank);
        }
        ranks.Destroy();
        const LIST* list = catalogue->UseList(kCatListFamilies);
        for (int f = 0; ok && list && f < list->count; ++f)
            ok = add(families, kCatListFamilies, f, 0);
        if (!ok) return 0;
    }
    // k is the index the new catalogue gets in all five lists, and the mark from which a failed
    // addition is undone.
    const int k = data->catalogs.count;
    const bool ok = data->catalogs.AddItem(&c) &&
                    data->models.AddCluster(models.data(), int(models.size())) &&
                    data->families.AddCluster(families.data(), int(families.size())) &&
                    data->references.AddCluster(nullptr, 0) && data->extra.AddCluster(nullptr, 0);
    if (!ok) {
        // Put the five lists back in step: a half-added catalogue is not kept.
        if (data->catalogs.count > k) data->catalogs.RemoveItem(k);
        for (VLIST* v : {&data->models, &data->families, &data->references, &data->extra})
            if (v->clusters.count > k) v->RemoveCluster(k);
        return 0;
    }
    return 1;
}

// Adds a catalogue under its file name, so "OAK" is listed as "OAK.CAT". Fails without changing
// data when the name is empty or the catalogue cannot be opened.
int SUPPLIERDATA_AddCatalog(SUPPLIERDATA* data, const CATINFO* info) {
    if (!data || !info) return 0;
    const std::string file = orvex::FieldText(info->fileName);
    if (file.empty()) return 0;
    // The list names the catalogue by its file; the spool adds ".cat" when it has no extension.
    std::string name = file;
    if (name.find('.') == std::string::npos) name += ".CAT";
    int handle = 0;
    const CATALOG* c = LCUCS1(name.c_str(), &handle); // served as the look-ups will ask it
    if (!c) return 0;
    return SUPPLIERDATA_AddCatalogOf(data, orvex::FieldText(info->title).c_str(), name.c_str(), c,
                                     HFILE(handle));
}

// Each bit of fields selects one value: bits 0 to 6 the coefficients, 7 to 10 the dates, 11 the
// percentage. For example 0x881 (bits 0, 7 and 11) copies coeffs[0], validFrom and percentage.
// Name and number are never copied, so the target still stands for the same model or family.
void SUPCOEFF_CopyFields(SUPCOEFF* to, const SUPCOEFF* from, uint32_t fields) {
    if (!to || !from) return;
    for (int i = 0; i < 7; ++i)
        if (fields & (1u << i)) to->coeffs[i] = from->coeffs[i];
    if (fields & (1u << 7)) to->validFrom = from->validFrom;
    if (fields & (1u << 8)) to->validTo = from->validTo;
    if (fields & (1u << 9)) to->windowLow = from->windowLow;
    if (fields & (1u << 10)) to->windowHigh = from->windowHigh;
    if (fields & (1u << 11)) to->percentage = from->percentage;
}

// ---- one catalogue ----

void SUPCATALOGDATA::Create() {
    // Holds a single catalogue, so its coefficients sit in plain lists with no clusters. The item
    // sizes match those of SUPPLIERDATA, as TakeCatalog and PutCatalog copy items between the two.
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    models.Create(10, int(sizeof(SUPCOEFF)));
    families.Create(10, int(sizeof(SUPCOEFF)));
    references.Create(10, int(sizeof(SUPCOEFF)));
    extra.Create(10, 2);
}

void SUPCATALOGDATA::Destroy() {
    models.Destroy();
    families.Destroy();
    references.Destroy();
    extra.Destroy();
}

// Index k means the same catalogue in all five lists, so it is removed from each; later catalogues
// move down by one.
int SUPPLIERDATA_RemoveCatalog(SUPPLIERDATA* data, int k) {
    if (!data || k < 0 || k >= data->catalogs.count) return 0;
    data->catalogs.RemoveItem(k);
    data->models.RemoveCluster(k);
    data->families.RemoveCluster(k);
    data->references.RemoveCluster(k);
    data->extra.RemoveCluster(k);
    return 1;
}

// Moves catalogue k into out, which must have been created. The source is removed only after every
// copy succeeded, so a failed copy leaves data as it was.
int SUPPLIERDATA_TakeCatalog(SUPPLIERDATA* data, int k, SUPCATALOGDATA* out) {
    if (!data || !out || k < 0 || k >= data->catalogs.count) return 0;
    out->catalog = *static_cast<const SUPCATALOG*>(data->catalogs.UseItem(k));
    const VLIST* from[4] = {&data->models, &data->families, &data->references, &data->extra};
    LIST* to[4] = {&out->models, &out->families, &out->references, &out->extra};
    for (int i = 0; i < 4; ++i) {
        to[i]->Clear();
        int32_t n = 0;
        const void* items = from[i]->UseCluster(k, &n);
        if (n > 0 && !to[i]->AddItems(items, n)) return 0;
    }
    return SUPPLIERDATA_RemoveCatalog(data, k);
}

// The reverse of TakeCatalog; the two together move a catalogue. k counts positions after the
// removal: to move the first of three catalogues to the end, take 0 and put at 2. Values out of
// range go to the nearest end.
int SUPPLIERDATA_PutCatalog(SUPPLIERDATA* data, int k, const SUPCATALOGDATA* in) {
    if (!data || !in) return 0;
    k = std::clamp(k, 0, data->catalogs.count);
    if (!data->catalogs.InsertItem(&in->catalog, k)) return 0;
    VLIST* to[4] = {&data->models, &data->families, &data->references, &data->extra};
    const LIST* from[4] = {&in->models, &in->families, &in->references, &in->extra};
    // A cluster is inserted even when its list is empty, otherwise the clusters of the following
    // catalogues would answer for the wrong ones.
    for (int i = 0; i < 4; ++i)
        if (!to[i]->InsertCluster(from[i]->count > 0 ? from[i]->UseItems() : nullptr,
                                  from[i]->count, k))
            return 0;
    return 1;
}
