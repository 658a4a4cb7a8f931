// Catalogue tables: lists, clusters, items, codes and names, and the current-item state.
// The operations are CATALOG members (catalog.h); here the helpers on item records.
#pragma once

#include "engine/catalog/catalog.h"

// A category's code (4 characters, 0xFF read as a blank, trailing blanks removed) into out
// (5 bytes at least); its length.
int CATALOG_CategoryCode(const void* item, char* out);
// An element's code, packed behind its reference and in its spill, into out (33 bytes at
// least); its length.
int CATALOG_ElementCode(const void* item, char* out);
