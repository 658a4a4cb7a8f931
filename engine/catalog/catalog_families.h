// The families table (list 44, with each family's block finish types in VLIST 45/46): the
// editing exports and the copy of a catalogue's families by name.
#pragma once

#include "engine/catalog/catalog.h"

constexpr int kFamilyRecordSize = 128;
// Family flags (bytes 40-41).
constexpr uint16_t FAMF_PRICE_PER_MODEL = 0x01;
constexpr uint16_t FAMF_MODEL_FRONT = 0x02;
constexpr uint16_t FAMF_MODEL_CARCASS = 0x04;
constexpr uint16_t FAMF_MODEL_DRAWER = 0x08;
constexpr uint16_t FAMF_MODEL_HANDLE = 0x10;
constexpr uint16_t FAMF_VENEERED_SIDE = 0x20;
constexpr uint16_t FAMF_GLASS_TYPE = 0x40;

// Appends a family with its finish types (ranks in list 18); 1 or 0.
ORVEX_EXPORT int CTF1(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes);
// Inserts a family at a rank.
ORVEX_EXPORT int CTF2(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes, int rank);
// Replaces a family; its blocks take the new finish types.
ORVEX_EXPORT int CTF3(CATALOG* catalogue, const void* record, const LSSHORT* finishTypes, int rank);
// Reads a family (either output may be null).
ORVEX_EXPORT int CTF4(const CATALOG* catalogue, void* record, LSSHORT* finishTypes, int rank);
// Removes a family; blocks of it are left without a family.
ORVEX_EXPORT int CTF5(CATALOG* catalogue, int rank);
// Moves a family before `target`; with merge, the family that was at the target is replaced
// by the moved one. In the unflat form the family's block finish types move first.
ORVEX_EXPORT int CTF6(CATALOG* catalogue, int rank, int target, int merge);
// The families of a catalogue of the spool, names translated; 1 or 0.
ORVEX_EXPORT int CATALOG_GetFamilies(const char* catalogueName, LIST* out);
