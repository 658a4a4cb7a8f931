// Elements and references.
#pragma once

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"

#include <functional>

// Element record fields used here.
constexpr int kElementWidthOffset = 34;     // int16 L
constexpr int kElementDepthOffset = 36;     // int16 P
constexpr int kElementHeightOffset = 38;    // int16 H
constexpr int kElementCodeSpillOffset = 58; // char[6]: the tail of a long code

// Option bit of the catalogue: the elements' sortedRank fields hold a valid reference index.
constexpr uint16_t CATOPT_REFERENCES_INDEXED = 0x0020;

// What the element services need from the scene and view subsystems, installed by them (or
// by a test). Every entry may be null: the service then fails with 0.
struct CATALOGSCENEHOOKS {
    // The element and block (global ranks) of a placed object's record.
    int (*objectElement)(const void* object, int32_t* element, int32_t* block);
    // Copies an object record, giving the copy another element (rank, flags, reference).
    int (*copyObjectWithElement)(const void* object, void* copy, int32_t element, uint16_t flags,
                                 const char* reference);
    // The scene life of an element image: the scene record is the caller's zeroed memory; the
    // catalogue comes with the name the spool knows it by.
    int (*loadCatalogScene)(void* scene, CATALOG* catalogue, const char* catalogueName);
    int (*setMeasureUnit)(void* scene, int unit);
    int (*exportBlockImage)(void* scene, CATALOG* catalogue, const char* catalogueName,
                            int32_t element, int objectFlags, int viewMode, const char* fileName,
                            int width, int height, const char* background, int setting1,
                            int setting2, int setting3);
    void (*destroyScene)(void* scene);
};
constexpr int kSceneRecordSize = 17701;
// Installs the hooks (null: none); returns the previous ones.
const CATALOGSCENEHOOKS* CATALOG_SetSceneHooks(const CATALOGSCENEHOOKS* hooks);

// The reference cut at its first '_' (the whole reference when it has none).
int CATALOG_ReferenceStem(const char* reference, char* out, int size);
// The first position of the reference index, among its `count` positions, whose element
// `compare` finds equal (0; below 0: the element sorts after), found by halving; -1 when none
// is, or a read fails on the way.
int CATALOG_FirstSortedElement(const CATALOG* c, int count,
                               const std::function<int(const ELEMENT&)>& compare, HFILE file);

ORVEX_EXPORT int CTI1(CATALOG* catalogue);
ORVEX_EXPORT int CTEL11(CATALOG* catalogue, int32_t n, int16_t* category, int16_t* rank,
                        int16_t* index);
ORVEX_EXPORT int CATALOG_BSearchFirstRef(CATALOG* catalogue, const char* reference, int32_t* rank,
                                         int32_t* position);
// The article of a reference with the element handing bits of `lookup` (0: any handing),
// exported as ExportElementImage does.
ORVEX_EXPORT int CATALOG_ExportArticleImage(const char* catalogueName, const char* reference,
                                            int lookup, int objectFlag, int viewMode,
                                            const char* fileName, int width, int height,
                                            const char* background, int setting1, int setting2,
                                            int setting3);
ORVEX_EXPORT int D2050(CATALOG* catalogue, const ELEMENT* element, int category, int rank);
ORVEX_EXPORT int D2051(CATALOG* catalogue, const ELEMENT* element, int category, int rank,
                       int index);
ORVEX_EXPORT int D2052(CATALOG* catalogue, const ELEMENT* element, int category, int rank,
                       int index);
ORVEX_EXPORT int D2053(CATALOG* catalogue, ELEMENT* element, int category, int rank, int index);
ORVEX_EXPORT int D2054(CATALOG* catalogue, int category, int rank, int index, int count);
ORVEX_EXPORT int CATALOG_MoveElement(CATALOG* catalogue, int fromCategory, int fromRank,
                                     int fromIndex, int toCategory, int toRank, int toIndex);
ORVEX_EXPORT int CTGBFH1(CATALOG* catalogue, int category, int rank);
ORVEX_EXPORT void CTRBFH1(CATALOG* catalogue, int category, int rank);
ORVEX_EXPORT int CTGBFF1(CATALOG* catalogue, int category, int rank);
