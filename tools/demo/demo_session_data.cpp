// The demo installation's session data, written through the engine's own records: the
// parameter tables (veltura.cfg) with their default copy (veltura.cf0) and the supplier list
// (veltura.sup), one supplier per demo catalogue.
#include "tools/demo/demo.h"

#include "engine/model/tables/suplist.h"
#include "engine/model/tables/tmem.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"
#include "platform/kernel/paths.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace demo {
namespace {

constexpr char kInstallDrive = 'V';
// A supplier's catalogue record: its sales coefficients apply to prices with VAT.
constexpr int16_t kCoefficientsWithVAT = 0x01;

template <size_t N> void Set(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, N - 1));
}

void AddCoded(TMEM& t, int table, const char* name, const char* code, uint8_t id) {
    CODEDITEM item{};
    Set(item.name, name);
    Set(item.code, code);
    item.id = id;
    t.lists[table].AddItem(&item);
}

// The demo shop, its two sellers and the tables a customer file chooses from.
void FillTables(TMEM& t, Texts& texts) {
    SITEINFO site{};
    Set(site.code, "S01");
    Set(site.identifier, texts.Use("Magasin de démonstration", "Demo shop"));
    site.person.title = 1;
    Set(site.person.name, "Cuisines Veltura");
    site.address.country = 1;
    Set(site.address.lines[0], "12 rue des Artisans");
    Set(site.address.zip, "69003");
    Set(site.address.city, "Lyon");
    Set(site.phone, "04 72 00 00 00");
    Set(site.fax, "04 72 00 00 01");
    Set(site.email, "contact@example.com");
    t.lists[kTmemSites].AddItem(&site);

    auto* admin = static_cast<TMEMUSER*>(t.lists[kTmemUsers].UseItem(1));
    Set(admin->siteCode, "S01");
    TMEMUSER seller{};
    Set(seller.identifier, "MDURAND");
    seller.person.title = 2;
    Set(seller.person.name, "Durand");
    Set(seller.person.firstName, "Marie");
    seller.address.country = 1;
    Set(seller.address.lines[0], "5 place Bellecour");
    Set(seller.address.zip, "69002");
    Set(seller.address.city, "Lyon");
    Set(seller.phone, "06 12 34 56 78");
    Set(seller.initials, "MD");
    Set(seller.siteCode, "S01");
    seller.rights = 0x000E; // all scenes, line prices, price details
    t.lists[kTmemUsers].AddItem(&seller);

    AddCoded(t, kTmemTitles, texts.Use("Monsieur", "Mister"), "M", 1);
    AddCoded(t, kTmemTitles, texts.Use("Madame", "Madam"), "MME", 2);
    AddCoded(t, kTmemCountries, texts.Use("France", "France"), "FR", 1);
    AddCoded(t, kTmemCountries, texts.Use("Belgique", "Belgium"), "BE", 2);
    AddCoded(t, kTmemSubjects, texts.Use("Cuisine", "Kitchen"), "CUI", 1);
    AddCoded(t, kTmemBillbookCodes, texts.Use("Acompte", "Deposit"), "ACO", 1);
    AddCoded(t, kTmemBillbookCodes, texts.Use("Livraison", "Delivery"), "LIV", 2);
    AddCoded(t, kTmemBillbookCodes, texts.Use("Solde", "Balance"), "SOL", 3);

    const struct {
        const char* name;
        int32_t percentage;
    } lines[] = {{"Acompte", 30}, {"Livraison", 30}, {"Solde", 40}};
    for (int i = 0; i < 3; ++i) {
        auto* b = static_cast<BILLBOOKTEMPLATE*>(t.lists[kTmemBillbookLines].UseItem(i));
        Set(b->name, lines[i].name);
        b->percentage = lines[i].percentage;
        b->codeRank = int16_t(i + 1);
    }

    auto* eur = static_cast<CURRENCY*>(t.lists[kTmemCurrencies].UseItem(0));
    Set(eur->name, texts.Use("Euro", "Euro"));
    CURRENCY usd{};
    Set(usd.code, "USD");
    usd.rank = 1;
    Set(usd.name, texts.Use("Dollar", "Dollar"));
    Set(usd.symbol, "$");
    usd.rate = 1.08;
    t.lists[kTmemCurrencies].AddItem(&usd);
}

// One supplier of a demo catalogue: the catalogue written before is read back, so that its
// model and family records are those of the catalogue itself, plus one reference record.
bool AddSupplier(SUPLIST& list, const Output& out, const char* identifier, const char* name,
                 const char* catalog, const char* reference) {
    SUPPLIERDATA d;
    d.Create();
    Set(d.supplier.identifier, identifier);
    Set(d.supplier.code, identifier);
    Set(d.supplier.name, name);
    Set(d.supplier.city, "Lyon");
    Set(d.supplier.country, "France");
    Set(d.supplier.customerCode, "C-0042");
    d.supplier.flags = 0x01;
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    bool ok = c && D2003(c, out.Path(catalog).c_str()) == 1 &&
              SUPPLIERDATA_AddCatalogOf(&d, name, catalog, c, 0) == 1;
    if (c) {
        c->Destroy();
        std::free(c);
    }
    // The catalogue's prices include VAT, and so do the prices its coefficients apply to.
    auto* entries = static_cast<SUPCATALOG*>(d.catalogs.UseItems());
    for (int i = 0; ok && entries && i < d.catalogs.count; ++i)
        entries[i].flags = int16_t(entries[i].flags | kCoefficientsWithVAT);
    SUPCOEFF r;
    SUPCOEFF_Init(&r, reference, 0, int32_t(kFixedClockMillis / 1000));
    r.percentage = 5;
    ok = ok && d.references.AddItemInCluster(&r, 0);
    ok = ok && SUPLIST_InsertSupplierData(&list, list.suppliers.count, &d) == 1;
    d.Destroy();
    return ok;
}

} // namespace

std::string WriteSessionData(Output& out) {
    const std::string cf0 = platform::EnginePath(out.Path("veltura.cf0"));
    const std::string cfg = platform::EnginePath(out.Path("veltura.cfg"));
    const std::string sup = std::string(1, kInstallDrive) + ":\\veltura.sup";
    {
        TMEM defaults; // the default copy holds one currency, adapted at first installation
        if (defaults.Save(cf0.c_str()) != 1) return "veltura.cf0: could not be written";
    }
    TMEM tables;
    FillTables(tables, out.texts);
    if (tables.Save(cfg.c_str()) != 1) return "veltura.cfg: could not be written";

    // The list keeps the path it was saved to: saved through a drive of its own, the file is
    // the same whichever folder the installation is written into.
    SUPLIST list;
    list.Create();
    bool ok = AddSupplier(list, out, "VELTURA", "Cuisines Veltura", kDemoFile, "MB1P060") &&
              AddSupplier(list, out, "ELECTRA", "Electra", kSecondFile, "FOUR");
    const std::string formerRoot = platform::DriveRoot(kInstallDrive);
    platform::SetDriveRoot(kInstallDrive, out.folder);
    ok = ok && list.Save(sup.c_str()) == 1;
    platform::SetDriveRoot(kInstallDrive, formerRoot);
    list.Destroy();
    return ok ? std::string() : "veltura.sup: could not be written";
}

} // namespace demo
