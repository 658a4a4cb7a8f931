// Supplier list: the input read as veltura.sup (SUPLIST::Load, the look-ups, a transfer out
// and back, a save), then as a supplier text file (SUPLIST::UpdateFromTXTFile).
#include "engine/model/tables/suplist.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>

namespace {

// Adds one supplier, SUP1, with one catalogue and a REF record in both coefficient lists. The
// records go in cluster 0, the place of that sole catalogue. The local record is still destroyed
// here after the insertion.
void Fill(SUPLIST& list) {
    SUPPLIERDATA d;
    d.Create();
    std::strcpy(d.supplier.identifier, "SUP1");
    SUPPLIERDATA_AddCatalogOf(&d, "Demo", "DEMO.CAT", nullptr, 0);
    SUPCOEFF r;
    SUPCOEFF_Init(&r, "REF", 0, 0);
    d.references.AddItemInCluster(&r, 0);
    d.models.AddItemInCluster(&r, 0);
    SUPLIST_InsertSupplierData(&list, 0, &d);
    d.Destroy();
}

// The list is saved once empty and once filled. The text seed serves the second half of a run,
// where the same input is read as text.
void WriteSeeds(const std::string& dir) {
    SUPLIST list;
    list.Create();
    list.Save(fuzz::Eng("empty.sup").c_str());
    fuzz::SeedFromFile(dir, "empty.sup");
    Fill(list);
    list.Save(fuzz::Eng("one.sup").c_str());
    fuzz::SeedFromFile(dir, "one.sup");
    list.Destroy();
    fuzz::Seed(dir, "suppliers.txt", "SUP1\tC1\tName\t1 rue\r\nsup2\r\n\tnone\r\n");
}

// Most look-up results are dropped: the calls need only survive whatever the file gave.
void Walk(SUPLIST& list) {
    for (int i = 0; i < list.suppliers.count; ++i) {
        const char* id = list.GetSupplierIdentifier(i);
        int32_t n = 0;
        list.UseCatCluster(id, &n);
        list.IsCatalogInSupplier(id, "DEMO.CAT");
    }
    int vat = 0;
    list.GetObjectCoeffRecord("DEMO.CAT", "REF", -1, -1, &vat);
    list.GetObjectCoeffRecord("DEMO.CAT", nullptr, 0, -1, &vat);
    list.GetObjectCoeffRecord("DEMO.CAT", nullptr, -1, 3, &vat);
    if (list.suppliers.count > 0) {
        SUPPLIERDATA d;
        d.Create();
        // Supplier 0 is replaced with its own data, so the counts below must still agree
        // afterwards.
        if (SUPLIST_GetSupplierData(&list, 0, &d)) SUPLIST_ReplaceSupplierData(&list, 0, &d);
        d.Destroy();
    }
    // Catalogues are clustered by supplier and models by catalogue: one supplier with two
    // catalogues needs one catalogue cluster of two items, and two model clusters.
    FUZZ_CHECK(list.catalogs.clusters.count == list.suppliers.count);
    FUZZ_CHECK(list.models.clusters.count == list.catalogs.items.count);
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::HeapGuard heap;
    fuzz::WriteFile(fuzz::Host("veltura.sup"), data, size);
    SUPLIST list;
    list.Create();
    if (list.Load(fuzz::Eng("veltura.sup").c_str())) {
        Walk(list);
        list.Save(fuzz::Eng("again.sup").c_str());
    }
    // The text pass starts from SUP1 alone, whether or not the load succeeded, so a text can name
    // a supplier already present or a new one.
    list.Clear();
    Fill(list);
    list.UpdateFromTXTFile(fuzz::Eng("veltura.sup").c_str());
    Walk(list);
    list.Destroy();
    return 0;
}
