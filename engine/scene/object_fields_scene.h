// The supplier of a catalogue, as the object information fields show it. The session layer owns
// the supplier list and installs its own finder; without one no catalogue has a supplier.
#pragma once

struct SUPLIST;

namespace orvex {
// Writes the identifier of the first supplier of the list whose catalogues hold the catalogue
// name (case ignored) into out (size bytes) and returns 1; 0 with out emptied when none does.
using SupplierOfCatalogFinder = int (*)(SUPLIST* list, const char* catalog, char* out, int size);
// Installs a finder (null: the one that finds none); returns the one it replaces.
SupplierOfCatalogFinder SetSupplierOfCatalogFinder(SupplierOfCatalogFinder finder);
} // namespace orvex
