// Option identifiers, option lines and their cascade, and the look-ups of finishes and models
// by name and code.
//
// One identifier space mixes the model (kind 0), the model finish types and choices (kind 1,
// offset 10000) and the block finish types and choices (kind 2, offset 20000). Option lines
// are two parallel LSSHORT lists: finish-type ranks and the chosen choice's rank (-1 none).
#pragma once

#include "engine/catalog/catalog.h"

constexpr int kOptionIdModelOffset = 10000;
constexpr int kOptionIdBlockOffset = 20000;
constexpr int kMaxOptionLines = 16;

// Finish-type flags (byte 31 of lists 18 and 29).
constexpr uint8_t FTF_GENERIC = 0x01;
constexpr uint8_t FTF_MODE_A = 0x02;
constexpr uint8_t FTF_CODE_IN_REFERENCE = 0x04;
constexpr uint8_t FTF_MODE_B = 0x08;
constexpr uint8_t FTF_CHAINED = 0x10;
constexpr uint8_t FTF_STANDARD = 0x40;
constexpr uint8_t FTF_SAMPLE = 0x80;

// The file to read a catalogue's items from: its own while it is read on demand, none (0) while
// its items are in memory.
inline HFILE CATALOG_ItemFile(const CATALOG* c) {
    return c->IsOnDemand() ? c->fileHandle : 0;
}

// The choice mode of a finish type's flags: 0 ask every time, 1 ask the first time, 2 first
// finish always, 3 first finish the first time.
int FINISHCONFIG_ChoiceMode(uint8_t flags);

// Decodes a finish-type and/or finish identifier in place: the kind comes from the finish when
// given, else from the type, else 0; the kind's offset is taken off both given values.
void FINISHCONFIG_DecodeOptionId(int16_t* type, int16_t* finish, int* kind);
// Adds the kind's offset (kind 1: 10000, kind 2: 20000, else 0) to count entries of each
// given list.
void FINISHCONFIG_EncodeOptionIds(int16_t* types, int16_t* finishes, int count, int kind);
// Splits a finish configuration into the model rank and the model and block lines. The types
// list may be null (lines are then decoded by their finish); a null model-types list leaves
// both type outputs alone. Returns 0 when a list cannot grow.
int FINISHCONFIG_Split(const LSSHORT* types, const LSSHORT* finishes, int16_t* model,
                       LSSHORT* modelTypes, LSSHORT* modelFinishes, LSSHORT* blockTypes,
                       LSSHORT* blockFinishes);
// Joins them back: the model line (when model != -1), the model lines, the block lines.
int FINISHCONFIG_Join(LSSHORT* types, LSSHORT* finishes, int16_t model, const LSSHORT* modelTypes,
                      const LSSHORT* modelFinishes, const LSSHORT* blockTypes,
                      const LSSHORT* blockFinishes);

// The block finish type named `name` (case ignored) at ranks from `from` on; -1.
ORVEX_EXPORT int CTSBON1(const CATALOG* catalogue, const char* name, int from);

