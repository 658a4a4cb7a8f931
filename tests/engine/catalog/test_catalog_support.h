// Helpers of the catalogue tests: a fresh catalogue record on the heap, files in the test's
// own folder, and the spool pointed at that folder.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_spool.h"
#include "tests/support/test_folder.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace cattest {

struct FreeRecord {
    void operator()(CATALOG* c) const {
        if (c) {
            c->Destroy();
            std::free(c);
        }
    }
};
using CatalogPtr = std::unique_ptr<CATALOG, FreeRecord>;

// A zeroed record; Destroy is safe on it whatever happens to it.
inline CatalogPtr Blank() {
    return CatalogPtr(static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG))));
}

inline CatalogPtr NewCatalogue() {
    CatalogPtr c = Blank();
    c->Create();
    return c;
}

// The host folder's engine form: the platform layer takes '/' paths as they are.
inline std::string Slash(const std::string& folder) {
    return folder.back() == '/' ? folder : folder + "/";
}

// Points the spool at a folder through an INI file there.
inline void UseCatalogueFolder(const std::string& folder) {
    std::string ini = Slash(folder) + "engine.ini";
    testsupport::WriteHostFile(ini, "[Catalogs]\nDir=" + folder + "\n");
    D2012(ini.c_str());
}

// The spool from scratch.
inline void ResetSpool() {
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
}

inline int32_t Int32At(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

} // namespace cattest
