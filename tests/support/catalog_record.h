// A catalogue record on the heap that destroys its tables when it goes, for tests that read or
// build catalogues of their own.
#pragma once

#include "engine/catalog/catalog.h"

#include <cstdlib>
#include <memory>

namespace testsupport {

struct FreeCatalogRecord {
    void operator()(CATALOG* c) const {
        if (c) {
            c->Destroy();
            std::free(c);
        }
    }
};
using CatalogPtr = std::unique_ptr<CATALOG, FreeCatalogRecord>;

// A zeroed record: Destroy is safe on it whatever happens to it.
inline CatalogPtr NewCatalogRecord() {
    return CatalogPtr(static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG))));
}

} // namespace testsupport
