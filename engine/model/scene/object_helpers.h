// Object geometry helpers for dimensions, moves and paths: the supplier lookup they reach the
// session's supplier list through. The operations themselves are SCENE members (scene.h).
#pragma once

struct SUPLIST;

namespace orvex {
// How an object finds its supplier in the session's supplier list. The session layer
// installs its own; without one no object belongs to any supplier.
struct SUPPLIERLOOKUP {
    // Index of the first supplier whose catalogues hold the catalogue name (case ignored);
    // -1 when none does.
    int (*findSupplierOfCatalog)(SUPLIST* list, const char* catalog);
    // Index of the first supplier whose identifier equals the text (case ignored); -1 when
    // none does.
    int (*findSupplierById)(SUPLIST* list, const char* identifier);
};

// The lookup in force (never null).
const SUPPLIERLOOKUP* UseSupplierLookup();
// Installs a lookup (null: the one that finds none); returns the one it replaces.
const SUPPLIERLOOKUP* SetSupplierLookup(const SUPPLIERLOOKUP* lookup);
} // namespace orvex
