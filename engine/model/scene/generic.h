// GENERIC and GENERICCHOICE: a generic is a scene-level choice of catalogue, model and finishes
// shared by the objects of that catalogue. The records are member list 10 (generics) and the
// VLIST of lists 11 and 12 (finish choices, one cluster per generic) of the scene, stored in the
// scene file as they are, so both layouts below are a file format: packed, little-endian, texts
// NUL-terminated inside their fields.
#pragma once

#include <cstddef>
#include <cstdint>

// Generic flags (offset 44).
constexpr uint16_t kGenericDefault = 0x0001;         // the default generic of its catalogue
constexpr uint16_t kGenericCatalogFlag = 0x0002;     // the catalogue's flag bit 0x08 was set
constexpr uint16_t kGenericHeightFromBlock = 0x0004; // the height comes from a block choice
constexpr uint16_t kGenericCatalogLoaded = 0x0008;   // the catalogue was fully loaded
constexpr uint16_t kGenericRemoveUnused = 0x0010;    // to be removed when no object uses it

// Origin of a generic choice item.
constexpr uint16_t kGenericChoiceModel = 1;
constexpr uint16_t kGenericChoiceBlock = 2;

// Sizes of the older generic record (scene files of data version 14 or less) and of the
// current one.
constexpr int kGenericOldSize = 128;
constexpr int kGenericSize = 136;
constexpr int kGenericChoiceSize = 31;
// Room for a built generic code: a code of 8 characters, a blank and a number.
constexpr int kGenericCodeRoom = 16;

#pragma pack(push, 1)

struct GENERIC {
    char name[31];        // 0: given by the user; empty means the built name
    char modelCode[9];    // 31: empty without model
    int16_t key;          // 40: -1 when initialised, then kept across rebuilds
    int16_t model;        // 42: model rank in the catalogue, -1 none
    uint16_t flags;       // 44
    int16_t modelNumber;  // 46: -1 without model
    char catalogCode[9];  // 48: the catalogue header's code
    uint8_t catalogByte;  // 57: the catalogue header's byte at offset 71
    int16_t height;       // 58: own unit of the catalogue, 0 none
    char catalogName[76]; // 60: the spool key
};

struct GENERICCHOICE {
    int16_t finishType; // 0: model or block finish-type rank
    int16_t choice;     // 2: choice rank, -1 unset
    char code[9];       // 4: the choice's code, empty when unset
    uint8_t kind;       // 13: the finish type's kind
    uint16_t origin;    // 14: 1 model line, 2 block line
    uint8_t reserved[15];
};

#pragma pack(pop)

static_assert(sizeof(GENERIC) == kGenericSize);
static_assert(offsetof(GENERIC, modelCode) == 31);
static_assert(offsetof(GENERIC, key) == 40);
static_assert(offsetof(GENERIC, model) == 42);
static_assert(offsetof(GENERIC, flags) == 44);
static_assert(offsetof(GENERIC, modelNumber) == 46);
static_assert(offsetof(GENERIC, catalogCode) == 48);
static_assert(offsetof(GENERIC, catalogByte) == 57);
static_assert(offsetof(GENERIC, height) == 58);
static_assert(offsetof(GENERIC, catalogName) == 60);
static_assert(sizeof(GENERICCHOICE) == kGenericChoiceSize);
static_assert(offsetof(GENERICCHOICE, choice) == 2);
static_assert(offsetof(GENERICCHOICE, code) == 4);
static_assert(offsetof(GENERICCHOICE, kind) == 13);
static_assert(offsetof(GENERICCHOICE, origin) == 14);
static_assert(offsetof(GENERICCHOICE, reserved) == 16);

struct LSSHORT;

// 1 when the finishes configuration is complete. 0 with reason 0 when the catalogue has user
// models and the model has no code, 1 when it has user models and a model choice is unset,
// 2 when a block choice is unset. 1 when the catalogue cannot be had.
int FINISHCONFIG_CheckComplete(const char* catalogName, int model, const LSSHORT* modelChoices,
                               const LSSHORT* blockChoices, int* reason);
