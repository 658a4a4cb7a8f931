// The store's operations: objects and materials behind entries
// (engine/model/view/draw_materials.cpp).
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

struct CATALOG;
struct DRAWPRIM;
struct MATERIALEX;
struct OBJECT;
struct SCENE2D;

namespace orvex {

// The object an entry was built from, and its catalogue.
OBJECT* UseEntryObject(const SCENE2D* store, int entry);
CATALOG* UseEntryCatalog(const SCENE2D* store, int entry, int* handle);
// The catalogue holding the primitive's rendering material; rank -1 and null when none.
// name (nameSize bytes) receives the catalogue name when given.
CATALOG* UseEntryMaterialCatalog(const SCENE2D* store, int entry, const DRAWPRIM* primitive,
                                 int* rank, char* name, int nameSize, int* handle);
int GetEntryPrimitiveMaterial(const SCENE2D* store, int entry, int index, int layer,
                              MATERIALEX* out);
COLORREF GetEntryBackColor(const SCENE2D* store, int entry, uint32_t drawFlags);
int EntryHasMaterialContrast(const SCENE2D* store, int entry, uint32_t drawFlags);

} // namespace orvex
