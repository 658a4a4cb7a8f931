/*
 * Tests the supplier list: saving and loading its file, looking suppliers and coefficient records
 * up, merging a text file into it, and moving catalogues between supplier records. The fixture
 * holds one live list, which tests fill through a helper that builds a complete supplier record
 * and inserts it. The lists inside are parallel: a supplier's index selects its cluster of
 * catalogues, and a catalogue's position selects the clusters of models, families, references and
 * extras. Files written in the test folder are read back as bytes or loaded into a second list,
 * and message boxes are checked through the recorded UI events.
 */
#include "engine/api/suplist.h"

#include "platform/user/ui_driver.h"
#include "tests/engine/api/session_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Copies the raw bytes of v over the string, so the offset need not be aligned. The string does
// not grow: offset plus the size of v must lie within it. The explicit template argument at the
// calls fixes how many bytes are overwritten.
template <class T> void Put(std::string& b, size_t offset, T v) {
    std::memcpy(b.data() + offset, &v, sizeof v);
}

// A fixed-size field may be full and have no terminator, so the scan stops after n characters.
std::string Text(const char* p, size_t n) {
    return std::string(p, strnlen(p, n));
}

class Suppliers : public sessiontest::SessionDataTest {
  protected:
    void SetUp() override {
        SessionDataTest::SetUp();
        list.Create();
        // Events are dropped before and after each test, so a message box found by LastEvent comes
        // from the test itself.
        platform::ui::ClearEvents();
    }
    void TearDown() override {
        list.Destroy();
        platform::ui::ClearEvents();
        SessionDataTest::TearDown();
    }
    // A supplier with one catalogue: two families, one model, one reference record.
    void AddSupplier(const char* id, const char* name, const char* catalog) {
        SUPPLIERDATA d;
        d.Create();
        std::strcpy(d.supplier.identifier, id);
        std::strcpy(d.supplier.name, name);
        std::strcpy(d.supplier.computerFile, "order.dll");
        d.supplier.flags = 0x05;
        // Adding the catalogue also makes its default family record, so the two families added
        // below become items 1 and 2 of cluster 0, and the cluster holds three.
        ASSERT_EQ(SUPPLIERDATA_AddCatalog(&d, " Demo ", catalog), 1);
        SUPCOEFF r;
        for (const char* family : {"F0", "F1"}) {
            SUPCOEFF_Init(&r, family, 0, 1000);
            d.families.AddItemInCluster(&r, 0);
        }
        SUPCOEFF_Init(&r, "MODEL", 3, 1000);
        d.models.AddItemInCluster(&r, 0);
        SUPCOEFF_Init(&r, "REF1", 0, 1000);
        // Of the records made here only REF1 gets 12, which lets a lookup test tell that the
        // reference record was chosen.
        r.percentage = 12;
        d.references.AddItemInCluster(&r, 0);
        // Inserting at the current count appends. The working record is destroyed afterwards,
        // while the tests go on reading the list.
        ASSERT_EQ(SUPLIST_InsertSupplierData(&list, list.suppliers.count, &d), 1);
        d.Destroy();
    }
    // Checks the parallel layout: one catalogue cluster per supplier, and one cluster per
    // catalogue in each of the four other lists. An insert or removal that missed one list would
    // shift every later catalogue's records. The unary plus hands the macro a plain value instead
    // of a reference to the field.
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
    ASSERT_EQ(b.size(), 3224u);
    // The length of 4 is given because the last byte is zero and would be lost from a plain C
    // string.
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
    // A value other than zero is saved so that the 0 found after loading shows that the field does
    // not survive the round trip.
    list.UseSupplier(0)->availability = 7;
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    // With the XML mirror deleted, its return after Load shows that naming the supplier made Load
    // save the list again.
    std::filesystem::remove(Host("veltura.sup.xml"));
    SUPLIST again;
    again.Create();
    ASSERT_EQ(again.Load(Eng("veltura.sup").c_str()), 1);
    EXPECT_EQ(Text(again.UseSupplier(0)->name, 32), "SUP1");
    EXPECT_EQ(again.UseSupplier(0)->availability, 0);
    EXPECT_TRUE(Exists("veltura.sup.xml"));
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
    // Identifiers and catalogue names match whatever their case; an index is returned, or -1 when
    // nothing matches.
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
    // The arguments after the catalogue are reference, model and family. With none of them given
    // the default family record comes back, in line with item f + 1 for f = -1. Its name is
    // compared as eight raw bytes.
    const SUPCOEFF* r = list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, -1, -1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::memcmp(r->name, "\x21\x23\x24\x2A\x5B\x9C\x5D\x15", 8), 0);
    EXPECT_EQ(vat, 1);
    r = list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, -1, 1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->name, 16), "F1") << "family f is item f + 1";
    r = list.GetObjectCoeffRecord("DEMO2.CAT", nullptr, 0, -1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->name, 16), "MODEL");
    // Model 0 would give MODEL, as just above, but a matching reference takes precedence; the
    // percentage of 12 identifies REF1.
    r = list.GetObjectCoeffRecord("demo2.cat", "ref1", 0, -1, &vat);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(+r->percentage, 12);
    EXPECT_EQ(list.GetObjectCoeffRecord("OTHER.CAT", nullptr, -1, -1, &vat), nullptr);

    SUPPLIERDATA d;
    d.Create();
    // The record must stand on its own, since supplier 0 is removed from the list before it is
    // inserted again. SUP2 moves to index 0 in between and back to 1 afterwards.
    ASSERT_EQ(SUPLIST_GetSupplierData(&list, 0, &d), 1);
    EXPECT_EQ(+d.catalogs.count, 1);
    EXPECT_EQ(d.families.GetClusterNb(0, 0), 3);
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
    // The rows cover each case: abc matches ABC despite its case, the blank row and the row with
    // an empty identifier are skipped, KEEP carries nothing but its identifier, and NEW is unknown
    // to the list. GONE has no row and is dropped with its catalogue, leaving three suppliers.
    Write("suppliers.txt", "abc\tC1\tNew name\t1 rue\t\t\t75000\tParis\tFrance\t01\t02\tCUST\r\n"
                           "\r\nKEEP\r\n\tNOID\tNo id\r\nNEW\tC9\r\n");
    ASSERT_EQ(list.UpdateFromTXTFile(Eng("suppliers.txt").c_str()), 1);
    ASSERT_EQ(+list.suppliers.count, 3);
    ExpectAligned();
    const SUPPLIER* abc = list.UseSupplier(0);
    EXPECT_EQ(Text(abc->identifier, 32), "abc");
    EXPECT_EQ(Text(abc->name, 32), "New name");
    EXPECT_EQ(Text(abc->city, 32), "Paris");
    EXPECT_EQ(Text(abc->customerCode, 16), "CUST");
    EXPECT_EQ(Text(abc->computerFile, 128), "order.dll") << "the order library stays";
    EXPECT_EQ(+abc->flags, 0x05);
    EXPECT_EQ(list.IsCatalogInSupplier("abc", "DEMO.CAT"), 1) << "its catalogues stay";
    EXPECT_EQ(list.FindSupplierFromId("GONE"), -1);
    EXPECT_EQ(list.FindSupplierOfCatalog("DEMO2.CAT"), -1);
    const SUPPLIER* keep = list.UseSupplier(1);
    // A matched row replaces the text fields even where it has no column for them, so the old name
    // is emptied.
    EXPECT_EQ(Text(keep->name, 32), "");
    EXPECT_EQ(Text(keep->address1, 48), "");
    const SUPPLIER* added = list.UseSupplier(2);
    EXPECT_EQ(Text(added->identifier, 32), "NEW");
    EXPECT_EQ(+added->transmission, 1);
    // A supplier without catalogues still owns a cluster, here an empty one, which keeps the
    // indexes aligned.
    EXPECT_EQ(list.catalogs.GetClusterNb(2, 0), 0);
    EXPECT_EQ(list.UpdateFromTXTFile(Eng("missing.txt").c_str()), 0);
}

TEST_F(Suppliers, MirrorListsTheElementsInOrder) {
    AddSupplier("SUP1", "One & Co", "DEMO.CAT");
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    const std::string py = Host("check.py");
    // A real XML parser reads the mirror, so the ampersand in the name must have been escaped.
    // Joining the child tags makes their order part of the comparison.
    testsupport::WriteHostFile(py, R"(
import sys, xml.etree.ElementTree as ET
r = ET.parse(sys.argv[1]).getroot()
s = r.find('Supplier')
print(r.tag, r.get('Version'), s.get('Identifier'), ','.join(e.tag for e in s),
      s.findtext('Name'), s.find('Catalogs/Catalog').findtext('Name'))
)");
    std::string out;
    // Error output is merged in, so a failing script shows its message in the mismatch.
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
    // The suppliers' list head follows the four leading bytes. Its item size is changed to 1000,
    // while a supplier record takes 1024 bytes.
    Put<int16_t>(size, 4 + 12, 1000);
    std::string count = good;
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
    // Counted once before the loop: each failed load must give back every block it took, and must
    // leave the supplier and the path of the last good save in place.
    const size_t blocks = platform::HeapLiveBlocks();
    for (const auto& [what, bytes] : damaged) {
        Write("bad.sup", bytes);
        platform::ui::ClearEvents();
        EXPECT_EQ(list.Load(Eng("bad.sup").c_str()), 0) << what;
        const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
        ASSERT_NE(box, nullptr) << what;
        EXPECT_EQ(box->text, "Lecture du fichier " + Eng("bad.sup") + " impossible !") << what;
        EXPECT_EQ(+list.suppliers.count, 1) << what;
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
    ASSERT_EQ(SUPPLIERDATA_AddCatalog(&d, "A", "A.CAT"), 1);
    ASSERT_EQ(SUPPLIERDATA_AddCatalog(&d, "B", "B.CAT"), 1);
    SUPCOEFF r;
    SUPCOEFF_Init(&r, "REF", 0, 5);
    // Cluster 1 belongs to B.CAT, the second catalogue added, so this record has to travel with
    // it.
    d.references.AddItemInCluster(&r, 1);
    SUPCATALOGDATA c;
    c.Create();
    ASSERT_EQ(SUPPLIERDATA_TakeCatalog(&d, 1, &c), 1);
    EXPECT_EQ(+d.catalogs.count, 1);
    EXPECT_EQ(+d.references.clusters.count, 1);
    EXPECT_EQ(Text(c.catalog.name, 32), "B.CAT");
    EXPECT_EQ(+c.references.count, 1);
    EXPECT_EQ(+c.families.count, 1) << "the default family record";
    // Putting B back at index 0 moves A to 1, and the clusters follow: REF is now in cluster 0,
    // and A's cluster 1 is empty.
    ASSERT_EQ(SUPPLIERDATA_PutCatalog(&d, 0, &c), 1);
    EXPECT_EQ(Text(static_cast<const SUPCATALOG*>(d.catalogs.UseItem(0))->name, 32), "B.CAT");
    EXPECT_EQ(d.references.GetClusterNb(0, 0), 1);
    EXPECT_EQ(d.references.GetClusterNb(1, 0), 0);
    ASSERT_EQ(SUPPLIERDATA_RemoveCatalog(&d, 0), 1);
    EXPECT_EQ(SUPPLIERDATA_RemoveCatalog(&d, 5), 0);
    c.Destroy();
    d.Destroy();

    SUPCOEFF a, b;
    SUPCOEFF_Init(&a, "A", 0, 1);
    SUPCOEFF_Init(&b, "B", 0, 2);
    b.coeffs[0] = 2.5f;
    b.coeffs[3] = 3.5f;
    b.percentage = 9;
    // Bits 0, 7 and 11 are set. The first coefficient, the percentage and validFrom come from b;
    // coeffs[3] and validTo keep the values a had.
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
    ASSERT_EQ(list.Save(Eng("veltura.sup").c_str()), 1);
    const std::string one = Read("veltura.sup");
    // By the sum below, one supplier with its catalogue adds 2728 bytes to the 3224 of the head,
    // 5952 in all.
    EXPECT_LT(one.size(), two);
    // Head, supplier, its catalogue, then models (1), families (3), references (1), extra (0).
    EXPECT_EQ(one.size(), 3224u + 1024 + (8 + 1024) + (8 + 128) + (8 + 3 * 128) + (8 + 128) + 8);
    platform::ui::ClearEvents();
    EXPECT_EQ(list.Save(Eng("no such folder/veltura.sup").c_str()), 0);
    const auto* box = platform::ui::LastEvent(platform::ui::EventKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->text.find("Ecriture dans le fichier"), std::string::npos);
    EXPECT_EQ(Read("veltura.sup"), one);
}

} // namespace
