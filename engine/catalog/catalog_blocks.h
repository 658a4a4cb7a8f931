// Categories and blocks.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/geometry/point3d.h"

#include <functional>
#include <string>

// Block record fields used here.
constexpr int kBlockFamilyOffset = 40; // int16 rank in list 44
constexpr int kBlockCodeOffset = 112;  // char[10]
// Component record fields (list 17): the block it calls, by category and rank in it.
constexpr int kComponentCategoryOffset = 31; // int16
constexpr int kComponentBlockOffset = 33;    // int16

// The code of the category that holds the user-script blocks; references generated in it
// keep only their stem.
constexpr const char* kUserScriptCategoryCode = "U_S_";

// The block record of built-in block i (0-15, the pseudo-blocks -2 .. -17); null otherwise.
const void* CATALOG_UseBuiltinBlock(int i);

// The global rank (list 9) of block `rank` of a category, -1 when either is out of range or
// the category has bit 0x8000.
int CATALOG_BlockRank(const CATALOG* catalogue, int category, int rank);
// The first item (global rank) of a cluster of a VLIST; the item count for the cluster just
// past the last; -1 out of range.
int CATALOG_ClusterStart(const VLIST* v, int cluster, HFILE file = 0);
// The number of elements of a block (global rank); 0 when out of range.
int CATALOG_BlockElementCount(const CATALOG* catalogue, int block, HFILE file = 0);
// Whether a block finish type has a finish with prices per article (byte 40 top bit).
int CATALOG_TypeHasArticlePrices(const CATALOG* catalogue, int type);
// Runs f on the price lists that carry one row per element: kind 0 every model and every
// model choice with prices per article; kind 1 every finish of the block finish type `type`
// with prices per article. The LIST is an aligned copy written back after f; stops at the
// first f that returns 0.
int CATALOG_ForEachPriceList(CATALOG* catalogue, int kind, int type,
                             const std::function<int(LIST&)>& f);

// The visible rank of a component (its rank among the block's components whose flag 0x0100
// at byte 75 is clear), -1 when it is not visible or out of range.
int CATALOG_ComponentVisibleRank(const CATALOG* catalogue, int block, int index);
// Keeps the block's constraint records (list 48) in step with a component just inserted at
// `index`, or about to be removed from it.
int CATALOG_ComponentInserted(CATALOG* catalogue, int block, int index);
int CATALOG_ComponentRemoving(CATALOG* catalogue, int block, int index);

// Reorders the three coordinates of a point by the flags (taken from the old values); returns
// the flags.
int DIM_OrderRedir(POINT3D* point, int flags);

// Flat editing of the blocks and categories tables.
ORVEX_EXPORT int D2041(CATALOG* catalogue, const void* name, const BLOCK* block, const LIST* texts,
                       int category, int rank);
ORVEX_EXPORT int D2042(CATALOG* catalogue, const void* name, const BLOCK* block, const LIST* texts,
                       int category, int rank, int ask);
ORVEX_EXPORT int D2043(CATALOG* catalogue, void* name, BLOCK* block, LIST* texts, int category,
                       int rank);
ORVEX_EXPORT int D2044(CATALOG* catalogue, int category, int rank);
ORVEX_EXPORT int D2045(CATALOG* catalogue, int fromCategory, int fromRank, int toCategory,
                       int toRank);
ORVEX_EXPORT int D2024(CATALOG* catalogue, int category);
ORVEX_EXPORT int CTMCA1(CATALOG* catalogue, int from, int to);

// The name of an item as the catalogue lists show it (cut at its first '@') and the height
// number of its line there (catalog_blocks.cpp).
std::string CATALOG_GetItemDisplayName(const CATALOG* catalogue, int list, int rank, int translate);
int CATALOG_GetItemDisplayHeight(const CATALOG* catalogue, int list, int rank);
