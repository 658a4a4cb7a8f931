/*
 * Exercises the supplier list: its binary file and XML mirror, its look-ups, the update from a
 * text file and the moves of catalogues between records. The records are tied by position: the
 * catalogue list has one cluster per supplier, and the model, family, reference and extra lists
 * have one cluster per catalogue. A supplier is built or edited in a SUPPLIERDATA and then
 * inserted into the SUPLIST. The first fixture uses made-up catalogue names, the second the demo
 * installation, where coefficient records can be compared with a real catalogue. What a test
 * creates it must also destroy.
 */
#include "engine/model/tables/suplist.h"

#include "engine/catalog/catalog_families.h"
#include "engine/catalog/catalog_list.h"
#include "platform/kernel/paths.h"
#include "platform/user/ui_driver.h"
#include "tests/engine/api/session_test_util.h"
#include "tests/engine/model/scene/demo_spool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Overwrites bytes in place, so offset plus the size of T must lie within the string. Callers name
// T outright because it fixes how many bytes are written. The copy also works at offsets that are
// not aligned for T.
template <class T> void Put(std::string& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// Reads a fixed-width field: it stops at the first zero byte or after n bytes, so a name that
// fills its field with no terminator is still read correctly.
std::string Text(const char* p, size_t n) {
    return std::string(p, strnlen(p, n));
}

class Suppliers : public sessiontest::SessionDataTest {
  protected:
    // The session comes up before the list and goes down after it. Interface events are recorded
    // globally, so they are cleared at both ends; otherwise LastEvent could return a message box
    // of another test.
    void SetUp() override {
        SessionDataTest::SetUp();
        list.Create();
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        list.Destroy();
        platform::ui::ClearEvents();
        SessionDataTest::TearDown();
    }
    // A supplier with one catalogue: two families, one model, one reference record.
    void AddSupplier(const char* id, const char* name, const char* catalog) {
        // The order library and the flags 0x05 serve as marks: the text update test checks that
        // they survive.
        SUPPLIERDATA d;
        d.Create();
        std::strcpy(d.supplier.identifier, id);
        std::strcpy(d.supplier.name, name);
        std::strcpy(d.supplier.computerFile, "order.dll");
        d.supplier.flags = 0x05;
        // The title carries blanks on purpose, as the look-up test expects it back as "Demo". This
        // call also opens the catalogue's cluster 0 in the four coefficient lists and puts the
        // default family record in the families, so it must come before the AddItemInCluster
        // calls. F0 and F1 then become items 1 and 2.
        ASSERT_EQ(SUPPLIERDATA_AddCatalogOf(&d, " Demo ", catalog, nullptr, 0), 1);
        SUPCOEFF r;
        for (const char* family : {"F0", "F1"}) {
            SUPCOEFF_Init(&r, family, 0, 1000);
            d.families.AddItemInCluster(&r, 0);
        }
        SUPCOEFF_Init(&r, "MODEL", 3, 1000);
        d.models.AddItemInCluster(&r, 0);
        SUPCOEFF_Init(&r, "REF1", 0, 1000);
        // Only the reference record gets 12, which lets a test tell it from the model and family
        // records.
        r.percentage = 12;
        d.references.AddItemInCluster(&r, 0);
        // Inserting at the current count appends. The working copy is destroyed right after, so
        // the list must not rely on its memory.
        ASSERT_EQ(SUPLIST_InsertSupplierData(&list, list.suppliers.count, &d), 1);
        d.Destroy();
    }
    // Checks the counts that positional links depend on. A supplier without catalogues still needs
    // its empty catalogue cluster, and a catalogue without references its empty reference cluster;
    // one cluster too few would make later records belong to the wrong owner.
    void ExpectAligned() {
        EXPECT_EQ(+list.catalogs.clusters.count, +list.suppliers.count);
        for (const VLIST* v : {&list.models, &list.families, &list.references, &list.extra})
            EXPECT_EQ(+v->clusters.count, +list.catalogs.items.count);
    }
    SUPLIST list;
};

TEST_F(Suppliers, EmptyListFileAndReload) {
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    const std::string b = Read("veltura.sup");
    // An empty list still writes its full head of 3224 bytes. The damaged-file and file-size tests
    // count their offsets from this figure.
    ASSERT_EQ(b.size(), 3224u);
    // The length is given because the fourth byte is zero and would otherwise end the string
    // early.
    EXPECT_EQ(b.substr(0, 4), std::string("\xCA\x1F\x01\x00", 4));
    SUPLIST again;
    again.Create();
    ASSERT_EQ(again.Load(Eng("veltura.sup").c_str()), 1);
    EXPECT_EQ(+again.suppliers.count, 0);
    EXPECT_EQ(Text(again.path, sizeof again.path), Eng("veltura.sup"));
    again.Destroy();
}

TEST_F(Suppliers, NamelessSupplierIsNamedAndSavedAgain) {
    AddSupplier("SUP1", "", "DEMO.CAT");
    // A non-zero value that must be 0 after loading: availability does not come back from the
    // file.
    list.UseSupplier(0)->availability = 7;
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    // With the mirror deleted, finding it again after Load shows that Load itself made a save.
    std::filesystem::remove(Host("veltura.sup.xml"));
    SUPLIST again;
    again.Create();
    ASSERT_EQ(again.Load(Eng("veltura.sup").c_str()), 1);
    EXPECT_EQ(Text(again.UseSupplier(0)->name, 32), "SUP1");
    EXPECT_EQ(again.UseSupplier(0)->availability, 0);
    EXPECT_TRUE(Exists("veltura.sup.xml"));
    // A third list reads the file afresh, because the name in the second could have been mended in
    // memory only.
    SUPLIST third;
    third.Create();
    ASSERT_EQ(third.Load(Eng("veltura.sup").c_str()), 1);
    EXPECT_EQ(Text(third.UseSupplier(0)->name, 32), "SUP1") << "the file was saved again";
    third.Destroy();
    again.Destroy();
}

TEST_F(Suppliers, LookupsAndCoefficientRecords) {
    AddSupplier("SUP1", "One", "DEMO.CAT");
    AddSupplier("SUP2", "Two", "DEMO2.CAT");
    ExpectAligned();
    // Identifiers and catalogue names are matched without regard to case, here and in the calls
    // with "demo.cat" and "ref1". An identifier that is not found gives -1, and an empty catalogue
    // name matches nothing.
    EXPECT_EQ(list.FindSupplierFromId("sup2"), 1);
    EXPECT_EQ(list.FindSupplierFromId("SUP9"), -1);
    EXPECT_EQ(list.IsCatalogInSupplier("SUP1", "demo.cat"), 1);
    EXPECT_EQ(list.IsCatalogInSupplier("SUP1", ""), 0);
    EXPECT_EQ(list.IsCatalogInSupplier("SUP9", "DEMO.CAT"), 0);
    EXPECT_EQ(list.FindSupplierOfCatalog("DEMO2.CAT"), 1);
    int32_t n = 0;
    const SUPCATALOG* c = list.UseCatCluster("SUP2", &n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(Text(c->title, 32), "Demo");
    EXPECT_EQ(+c->flags, 1);

    int vat = 0;
    // With no reference, model or family given (nullptr, -1, -1) the answer is the default family,
    // item 0 of the catalogue's family cluster. It is recognised by its fixed name bytes.
    const SUPCOEFF* r = list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, -1, -1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r->name, "\x21\x23\x24\x2A\x5B\x9C\x5D\x15", 8), 0);
    EXPECT_EQ(vat, 1);
    r = list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, -1, 1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->name, 16), "F1") << "family f is item f + 1";
    // Model 0 yields the first model record although that record was given number 3.
    r = list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, 0, -1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->name, 16), "MODEL");
    // A model is passed along with the reference, and the reference's own record wins: 12 is the
    // percentage set on REF1 alone.
    r = list.GetObjectCoeffRecord("demo2.cat", "ref1", 0, -1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(+r->percentage, 12);
    EXPECT_EQ(list.GetObjectCoeffRecord("OTHER.CAT", nullptr, -1, -1, &vat), nullptr);

    SUPPLIERDATA d;
    d.Create();
    ASSERT_EQ(SUPLIST_GetSupplierData(&list, 0, &d), 1);
    EXPECT_EQ(+d.catalogs.count, 1);
    // The default family, F0 and F1 make three.
    EXPECT_EQ(d.families.GetClusterNb(0, 0), 3);
    // Supplier 0 is taken out and put back in front of the other one, so the clusters of SUP2 have
    // to move down and up again with it. The copy in d was made first and is what gets reinserted.
    ASSERT_EQ(list.RemoveSupplier(0), 1);
    ExpectAligned();
    ASSERT_EQ(SUPLIST_InsertSupplierData(&list, 0, &d), 1);
    ExpectAligned();
    EXPECT_EQ(list.FindSupplierOfCatalog("DEMO.CAT"), 0);
    d.Destroy();
}

TEST_F(Suppliers, TextUpdateMergesByIdentifier) {
    AddSupplier("ABC", "Old name", "DEMO.CAT");
    AddSupplier("GONE", "Gone", "DEMO2.CAT");
    AddSupplier("KEEP", "Keep", "DEMO3.CAT");
    // The fields are separated by tabs: identifier first, name third, city eighth, customer code
    // twelfth. The other lines are edge cases: a blank line, a bare identifier, a line whose
    // identifier is empty, and a supplier not yet in the list.
    Write("suppliers.txt", "abc\tC1\tNew name\t1 rue\t\t\t75000\tParis\tFrance\t01\t02\tCUST\r\n"
                           "\r\nKEEP\r\n\tNOID\tNo id\r\nNEW\tC9\r\n");
    ASSERT_EQ(list.UpdateFromTXTFile(Eng("suppliers.txt").c_str()), 1);
    // Three before and three after: GONE is not in the text and is dropped, NEW is added, and the
    // blank line and the one without identifier are skipped. The order here is abc, KEEP, NEW.
    ASSERT_EQ(+list.suppliers.count, 3);
    ExpectAligned();
    const SUPPLIER* abc = list.UseSupplier(0);
    // The match ignores case, and the record then takes the spelling used in the text.
    EXPECT_EQ(Text(abc->identifier, 32), "abc");
    EXPECT_EQ(Text(abc->name, 32), "New name");
    EXPECT_EQ(Text(abc->city, 32), "Paris");
    EXPECT_EQ(Text(abc->customerCode, 16), "CUST");
    EXPECT_EQ(Text(abc->computerFile, 128), "order.dll") << "the order library stays";
    EXPECT_EQ(+abc->flags, 0x05);
    EXPECT_EQ(list.IsCatalogInSupplier("abc", "DEMO.CAT"), 1) << "its catalogues stay";
    EXPECT_EQ(list.FindSupplierFromId("GONE"), -1);
    // A dropped supplier takes its catalogues along, so DEMO2.CAT no longer has an owner.
    EXPECT_EQ(list.FindSupplierOfCatalog("DEMO2.CAT"), -1);
    const SUPPLIER* keep = list.UseSupplier(1);
    // Fields missing from the line are emptied and do not keep their old value: the name "Keep" is
    // gone.
    EXPECT_EQ(Text(keep->name, 32), "");
    EXPECT_EQ(Text(keep->address1, 48), "");
    const SUPPLIER* added = list.UseSupplier(2);
    EXPECT_EQ(Text(added->identifier, 32), "NEW");
    EXPECT_EQ(+added->transmission, 1);
    // The new supplier has no catalogue, but its empty cluster must exist for the lists to stay
    // aligned.
    EXPECT_EQ(list.catalogs.GetClusterNb(2, 0), 0);
    EXPECT_EQ(list.UpdateFromTXTFile(Eng("missing.txt").c_str()), 0);
}

TEST_F(Suppliers, MirrorListsTheElementsInOrder) {
    AddSupplier("SUP1", "One & Co", "DEMO.CAT");
    // The mirror is read with Python's own XML parser, so the test does not depend on the engine's
    // idea of XML. The "&" in the name matters: unescaped it would make the parse fail.
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    const std::string py = Host("check.py");
    testsupport::WriteHostFile(py, R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
s = r.find('Supplier')
print(r.tag, r.get('Version'), s.get('Identifier'), ','.join(e.tag for e in s),
      s.findtext('Name'), s.find('Catalogs/Catalog').findtext('Name'))
)");
    std::string out;
    // Error output is joined to the normal output, so a Python traceback shows up in the failed
    // comparison below. If the command cannot be started, the text stays empty and the comparison
    // fails as well.
    const std::string command = "python3 '" + py + "' '" + Host("veltura.sup.xml") + "' 2>&1";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    EXPECT_EQ(out, "Suppliers 1 SUP1 Name,ComputerFile,TransmissionBy,AttachedSceneFile,"
                   "AttachedSceneXmlFile,Catalogs One & Co DEMO.CAT\n");
}

TEST_F(Suppliers, DamagedFilesWarnAndKeepTheList) {
    AddSupplier("SUP1", "One", "DEMO.CAT");
    ASSERT_EQ(list.Save(Eng("good.sup").c_str()), 1);
    const std::string good = Read("good.sup");
    std::string size = good;
    // The list head follows the 4 magic bytes, with the count at its start and the item size 12
    // bytes in. An item size of 1000 does not fit the 1024 bytes a supplier takes in the file.
    Put<int16_t>(size, 4 + 12, 1000);
    std::string count = good;
    // Two figures of the head are raised together so that they agree with each other; what gives
    // the damage away is that the file cannot hold 5000 suppliers.
    Put<int32_t>(count, 4, 5000);
    Put<int32_t>(count, 4 + 8, 5000);
    std::string descriptor = good;
    // The supplier's catalogue cluster claims more records than the list holds.
    Put<int32_t>(descriptor, 3224 + 1024 + 4, 7);
    std::string foreign = good;
    foreign[0] = 'X';
    // The cut at 4000 falls inside the supplier record, which runs from 3224 to 4248.
    const std::pair<const char*, std::string> damaged[] = {{"cut", good.substr(0, 4000)},
                                                           {"item size", size},
                                                           {"count", count},
                                                           {"descriptor", descriptor},
                                                           {"magic", foreign}};
    // Counted once the good list is in place. A failed Load has to release whatever it had
    // allocated by then and leave the old list's blocks alone, so the number must be the same
    // after each damaged file.
    const size_t blocks = platform::HeapLiveBlocks();
    for (const auto& [what, bytes] : damaged) {
        Write("bad.sup", bytes);
        // Cleared in each round, so that the box found below was raised by this file and not by
        // the one before.
        platform::ui::ClearEvents();
        EXPECT_EQ(list.Load(Eng("bad.sup").c_str()), 0) << what;
        const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
        ASSERT_NE(box, nullptr) << what;
        EXPECT_EQ(box->text, "Lecture du fichier " + Eng("bad.sup") + " impossible !") << what;
        EXPECT_EQ(+list.suppliers.count, 1) << what;
        // The path stays that of the last good file, so list and path still belong together after
        // a failure.
        EXPECT_EQ(Text(list.path, sizeof list.path), Eng("good.sup")) << what;
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << what;
    }
    platform::ui::ClearEvents();
    EXPECT_EQ(list.Load(Eng("missing.sup").c_str()), 0);
    EXPECT_EQ(platform::ui::LastEvent(platform::ui::EventKind::MessageBox), nullptr)
        << "a missing file says nothing";
}

TEST_F(Suppliers, CataloguesMoveBetweenSupplierAndCatalogueRecords) {
    SUPPLIERDATA d;
    d.Create();
    ASSERT_EQ(SUPPLIERDATA_AddCatalogOf(&d, "A", "A.CAT", nullptr, 0), 1);
    ASSERT_EQ(SUPPLIERDATA_AddCatalogOf(&d, "B", "B.CAT", nullptr, 0), 1);
    SUPCOEFF r;
    SUPCOEFF_Init(&r, "REF", 0, 5);
    // The record goes to cluster 1, that of B.CAT, so that the moves below can be followed by
    // where this reference turns up.
    d.references.AddItemInCluster(&r, 1);
    SUPCATALOGDATA c;
    c.Create();
    // Taking removes the catalogue from the supplier along with its cluster in the coefficient
    // lists: one catalogue and one reference cluster are left, and the reference is now in c.
    ASSERT_EQ(SUPPLIERDATA_TakeCatalog(&d, 1, &c), 1);
    EXPECT_EQ(+d.catalogs.count, 1);
    EXPECT_EQ(+d.references.clusters.count, 1);
    EXPECT_EQ(Text(c.catalog.name, 32), "B.CAT");
    EXPECT_EQ(+c.references.count, 1);
    EXPECT_EQ(+c.families.count, 1) << "the default family record";
    // Put back at 0, B.CAT comes before A.CAT. Its reference must arrive in cluster 0 while the
    // cluster of A.CAT, now 1, stays empty.
    ASSERT_EQ(SUPPLIERDATA_PutCatalog(&d, 0, &c), 1);
    EXPECT_EQ(Text(static_cast<const SUPCATALOG*>(d.catalogs.UseItem(0))->name, 32), "B.CAT");
    EXPECT_EQ(d.references.GetClusterNb(0, 0), 1);
    EXPECT_EQ(d.references.GetClusterNb(1, 0), 0);
    ASSERT_EQ(SUPPLIERDATA_RemoveCatalog(&d, 0), 1);
    // An index past the end is refused with 0.
    EXPECT_EQ(SUPPLIERDATA_RemoveCatalog(&d, 5), 0);
    c.Destroy();
    d.Destroy();

    SUPCOEFF a, b;
    // Coefficients start at 1.0 and the last argument sets the validity, so a and b differ in
    // their dates from the start.
    SUPCOEFF_Init(&a, "A", 0, 1);
    SUPCOEFF_Init(&b, "B", 0, 2);
    b.coeffs[0] = 2.5f;
    b.coeffs[3] = 3.5f;
    b.percentage = 9;
    // Each bit of the mask selects a field to copy from b to a. Bit 0 is the first coefficient;
    // the other two bits bring over percentage and validFrom. The fourth coefficient and validTo
    // are not selected and keep a's values, 1.0 and 1.
    SUPCOEFF_CopyFields(&a, &b, 0x1u | (1u << 11) | (1u << 7));
    EXPECT_FLOAT_EQ(+a.coeffs[0], 2.5f);
    EXPECT_FLOAT_EQ(+a.coeffs[3], 1.0f);
    EXPECT_EQ(+a.percentage, 9);
    EXPECT_EQ(+a.validFrom, 2);
    EXPECT_EQ(+a.validTo, 1);
}

// A shorter list leaves no stale bytes, and a save that cannot be made keeps the old file.
TEST_F(Suppliers, SavesReplaceTheWholeFile) {
    AddSupplier("SUP1", "One", "DEMO.CAT");
    AddSupplier("SUP2", "Two", "DEMO2.CAT");
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    const size_t two = Read("veltura.sup").size();
    ASSERT_EQ(list.RemoveSupplier(1), 1);
    // Saved over the longer file of two suppliers: if the old file were only overwritten from its
    // start, the tail of the second supplier would remain and the size would not shrink.
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    const std::string one = Read("veltura.sup");
    EXPECT_LT(one.size(), two);
    // Head, supplier, its catalogue, then models (1), families (3), references (1), extra (0).
    EXPECT_EQ(one.size(), 3224u + 1024 + (8 + 1024) + (8 + 128) + (8 + 3 * 128) + (8 + 128) + 8);
    platform::ui::ClearEvents();
    // The folder does not exist, so the save must fail, return 0 and tell the user.
    EXPECT_EQ(list.Save(Eng("no such folder/veltura.sup").c_str()), 0);
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("Ecriture dans le fichier"), std::string::npos);
    EXPECT_EQ(Read("veltura.sup"), one);
}

} // namespace

// The supplier helpers that read the catalogue itself, on the demo installation.
namespace {

class SupplierCatalogues : public DemoSpool {
  protected:
    void SetUp() override {
        DemoSpool::SetUp();
        // A failed ASSERT in the base only leaves the base's own function, so the failure has to
        // be asked for here before going on.
        if (HasFatalFailure()) return;
        data.Create();
        list.Create();
    }
    void TearDown() override {
        data.Destroy();
        list.Destroy();
        DemoSpool::TearDown();
    }
    static CATINFO Info(const char* title, const char* file) {
        CATINFO info{};
        // Titles and file names too long for their field are cut and still end in a zero byte.
        std::snprintf(info.title, sizeof info.title, "%s", title);
        std::snprintf(info.fileName, sizeof info.fileName, "%s", file);
        return info;
    }
    // The names of a cluster's records.
    static std::vector<std::string> Names(const VLIST& v, int cluster) {
        // A cluster without records, or a null pointer from UseCluster, gives an empty vector.
        std::vector<std::string> out;
        int32_t n = 0;
        const auto* r = static_cast<const SUPCOEFF*>(v.UseCluster(cluster, &n));
        for (int i = 0; r && i < n; ++i)
            out.push_back(Text(r[i].name, sizeof r[i].name));
        return out;
    }
    // The demo catalogue loaded whole, with at least two families (added in memory).
    CATALOG* DemoWithFamilies() {
        // By the name the supplier list gives, so that its look-ups are served this record.
        CATALOG* c = LoadWhole("DEMO.CAT");
        // Null when the catalogue cannot be loaded; the tests assert on it before going on.
        if (!c) return nullptr;
        LSSHORT none{};
        none.Create(kLsShortStep, 2);
        for (const char* name : {"Meubles bas", "Meubles hauts et colonnes"}) {
            // Families are added only until there are two, so a catalogue that already has enough
            // is left unchanged.
            if (c->UseList(kCatListFamilies)->count >= 2) break;
            // The record is zeroed first, so the name copied without its terminator still ends
            // properly. The second name has 25 characters, more than the 16 a coefficient record
            // holds, which brings the shortened form into the comparisons.
            uint8_t family[128] = {};
            std::memcpy(family, name, std::strlen(name));
            EXPECT_EQ(CTF1(c, family, &none), 1);
        }
        none.Destroy();
        return c;
    }
    // Callers pass 24 with a model's rank and 44 with a family's. The name is cut to 16 bytes
    // because coefficient records hold no more, so both sides of a comparison are shortened alike.
    static std::string Name(const CATALOG* c, int list, int rank) {
        uint8_t rec[128] = {};
        EXPECT_NE(c->GetItemInList(list, rec, -1, rank, 0), 0);
        return Text(reinterpret_cast<const char*>(rec), 16); // as a 16-byte record name
    }

    SUPPLIERDATA data;
    SUPLIST list;
};

TEST_F(SupplierCatalogues, CatalogueFromTheListTakesItsModelsAndFamilies) {
    CATALOG* c = DemoWithFamilies();
    ASSERT_NE(c, nullptr);
    LSSHORT ranks{};
    // Fills ranks with the rank of each model to be priced and returns how many there are. The
    // list belongs to the test, which destroys it after the comparison.
    const int models = c->GetUserModels(nullptr, &ranks);
    ASSERT_GT(models, 0) << "the demo catalogue prices by model";
    const int families = c->UseList(kCatListFamilies)->count;
    ASSERT_GT(families, 0);

    // The title has blanks to be trimmed and the file name has no extension, which the stored
    // record must have gained.
    const CATINFO info = Info("  Cuisine  ", "DEMO");
    ASSERT_EQ(SUPPLIERDATA_AddCatalog(&data, &info), 1);
    ASSERT_EQ(+data.catalogs.count, 1);
    const auto* record = static_cast<const SUPCATALOG*>(data.catalogs.UseItem(0));
    EXPECT_EQ(Text(record->title, 32), "Cuisine");
    EXPECT_EQ(Text(record->name, 32), "DEMO.CAT") << "named as the spool serves the file";
    EXPECT_EQ(+record->flags, 1);
    EXPECT_EQ(+record->minus64, -1);

    const std::vector<std::string> modelNames = Names(data.models, 0);
    ASSERT_EQ(int(modelNames.size()), models);
    int32_t n = 0;
    const auto* m = static_cast<const SUPCOEFF*>(data.models.UseCluster(0, &n));
    // Model records stand in the order of the ranks, so record i is compared with the catalogue's
    // model at ranks[i]; i itself is not a model rank.
    for (int i = 0; i < models; ++i) {
        const int16_t rank = *static_cast<const int16_t*>(ranks.UseItem(i));
        EXPECT_EQ(modelNames[size_t(i)], Name(c, 24, rank));
        EXPECT_EQ(+m[i].number, rank) << "a model record carries the model's number";
        EXPECT_FLOAT_EQ(m[i].coeffs[0], 1.0f);
    }
    ranks.Destroy();

    const std::vector<std::string> familyNames = Names(data.families, 0);
    // One more than the catalogue has, for the default family in front. That is why family i is
    // compared with record i + 1.
    ASSERT_EQ(int(familyNames.size()), families + 1);
    const auto* f = static_cast<const SUPCOEFF*>(data.families.UseCluster(0, &n));
    EXPECT_EQ(std::memcmp(f[0].name, "\x21\x23\x24\x2A\x5B\x9C\x5D\x15", 8), 0);
    for (int i = 0; i < families; ++i)
        EXPECT_EQ(familyNames[size_t(i) + 1], Name(c, 44, i)) << "family " << i;
    // A newly added catalogue has no reference or extra records, but the clusters themselves must
    // be there.
    EXPECT_EQ(data.references.GetClusterNb(0, 0), 0);
    EXPECT_EQ(data.extra.GetClusterNb(0, 0), 0);
    EXPECT_EQ(+data.extra.clusters.count, 1);
}

TEST_F(SupplierCatalogues, MissingCatalogueAppendsNothing) {
    // An unknown file, an empty name and a null record are all refused with 0. Neither a catalogue
    // nor a cluster may be left behind, since a stray one would put the lists out of step.
    for (const char* file : {"NOPE", ""}) {
        const CATINFO info = Info("Missing", file);
        EXPECT_EQ(SUPPLIERDATA_AddCatalog(&data, &info), 0) << file;
    }
    EXPECT_EQ(SUPPLIERDATA_AddCatalog(&data, nullptr), 0);
    EXPECT_EQ(+data.catalogs.count, 0);
    for (const VLIST* v : {&data.models, &data.families, &data.references, &data.extra})
        EXPECT_EQ(+v->clusters.count, 0);
}

// A record at its rank's position counts only while it still bears that family's or model's
// name: a list written before the catalogue changed finds the record by name, or none.
TEST_F(SupplierCatalogues, CoefficientRecordsAreCheckedAgainstTheCatalogue) {
    CATALOG* c = DemoWithFamilies();
    ASSERT_NE(c, nullptr);
    ASSERT_GE(c->UseList(kCatListFamilies)->count, 2) << "two families to swap";
    const CATINFO info = Info("Demo", "DEMO");
    ASSERT_EQ(SUPPLIERDATA_AddCatalog(&data, &info), 1);
    ASSERT_EQ(SUPLIST_InsertSupplierData(&list, 0, &data), 1);
    int32_t n = 0;
    // Both pointers lead straight into the list's own records, so the changes below alter what the
    // look-ups see. They hold only as long as nothing is inserted or removed. The count is
    // overwritten by the second call, so the check after it is about the models.
    auto* f = static_cast<SUPCOEFF*>(list.families.UseCluster(0, &n));
    auto* m = static_cast<SUPCOEFF*>(list.models.UseCluster(0, &n));
    ASSERT_GE(n, 1);
    const std::string family0 = Name(c, 44, 0), family1 = Name(c, 44, 1);

    int vat = 0;
    const SUPCOEFF* r = list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, 1, &vat);
    ASSERT_EQ(r, &f[2]) << "in step with the catalogue: the record at f + 1";
    EXPECT_EQ(vat, 1);
    r = list.GetObjectCoeffRecord("DEMO.CAT", nullptr, m[0].number, -1, &vat);
    EXPECT_EQ(r, &m[0]);

    // The two families' records swapped: each family still finds its own record.
    std::swap(f[1], f[2]);
    // After the swap f[1] is the record of family 1, which is looked for at f[2] first. The name
    // there does not match, so it is searched by name, and the coefficient 3.0 proves that the
    // right record came back.
    f[1].coeffs[1] = 3.0f;
    r = list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, 0, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->name, 16), family0);
    r = list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, 1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->name, 16), family1);
    EXPECT_FLOAT_EQ(r->coeffs[1], 3.0f);
    // Renamed out of the list: no record at all, never another family's.
    std::memset(f[2].name, 0, sizeof f[2].name);
    // Since the swap f[2] is the record of family 0. Its name is cleared before the four letters
    // are written so that no end of the old name remains.
    std::memcpy(f[2].name, "GONE", 4);
    EXPECT_EQ(list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, 0, &vat), nullptr);
    // The default family is taken as it stands.
    r = list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, -1, &vat);
    EXPECT_EQ(r, &f[0]);

    // A model record of another number at the model's position: the matching one is searched.
    const int32_t number = m[0].number;
    // No other record bears the wanted number either, so the search ends with none and does not
    // fall back on the record at that position.
    m[0].number = number + 100;
    EXPECT_EQ(list.GetObjectCoeffRecord("DEMO.CAT", nullptr, number, -1, &vat), nullptr);
    m[0].number = number;
}

TEST_F(SupplierCatalogues, DemoSuppliersMatchTheirCatalogues) {
    // Reads the supplier list that comes with the demo installation, from the test's copy of it,
    // instead of one built here.
    ASSERT_EQ(list.Load(platform::EnginePath(copy_.Path("veltura.sup")).c_str()), 1);
    CATALOG* c = LoadWhole("DEMO");
    ASSERT_NE(c, nullptr);
    const int k = list.FindSupplierOfCatalog("DEMO.CAT");
    ASSERT_GE(k, 0);
    // Turns the supplier's position into the position of its catalogue among those of all
    // suppliers, which is the cluster number in the family and model lists.
    const int global = list.GetCatalogGlobalIndex(k);
    EXPECT_EQ(list.families.GetClusterNb(global, 0), c->UseList(kCatListFamilies)->count + 1);
    LSSHORT ranks{};
    EXPECT_EQ(list.models.GetClusterNb(global, 0), c->GetUserModels(nullptr, &ranks));
    ranks.Destroy();
    for (int f = 0; f < c->UseList(kCatListFamilies)->count; ++f) {
        // The last argument may be null when the caller has no use for the VAT figure.
        const SUPCOEFF* r = list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, f, nullptr);
        ASSERT_NE(r, nullptr) << "family " << f;
        EXPECT_EQ(Text(r->name, 16), Name(c, 44, f));
    }
}

} // namespace
