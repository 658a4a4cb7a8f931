// Numbering of textures, 3D drawings and geometry entries. Each numbered list has a 16-bit
// counter in the catalogue record; a counter's ten-thousands (counter / 10000) are the standard
// numbering level: entities numbered below level x 10000 come from base catalogues, those at
// or above it are the catalogue's own, and 0 means not numbered yet.
#pragma once

#include "engine/catalog/catalog.h"

// The counters, in the order the record keeps no trace of: textures, 3D drawings, then the
// first lists of geometry sets 0-4.
constexpr int kNumberingCounters = 7;
constexpr int kCounterTextures = 0;
constexpr int kCounter3DDrawings = 1;
constexpr int kCounterFirstSet = 2; // counter of geometry set k: kCounterFirstSet + k
constexpr int kNumberedSets = 5;    // geometry sets with a counter
constexpr int kRenumberedSets = 4;  // geometry sets numbered again before a save

// Record offsets of the counters: the texture counter is the numbering level at 1291; the
// others share the reserved run before it (1274: 3D drawings, 1276 + 2k: geometry set k).
constexpr int kTextureCounterOffset = 1291;
constexpr int k3DCounterOffset = 1274;
constexpr int kSetCounterOffset = 1276;

// Entity numbers are 16-bit: 30000 is the last level a counter can start.
constexpr int kLastNumberingLevel = 3;
constexpr int kNumberingStep = 10000;

// The list a counter numbers (4, 34 or 2000 + 5k); -1 for another counter.
int CATALOG_CounterList(int counter);
// The counter's value; 0 without catalogue or for another counter.
int CATALOG_GetNumberingCounter(const CATALOG* catalogue, int counter);
// Sets a counter (the value must fit 16 bits); 0 when it cannot.
int CATALOG_SetNumberingCounter(CATALOG* catalogue, int counter, int value);
// The standard numbering level: the texture counter / 10000.
int CATALOG_GetNumberingLevel(const CATALOG* catalogue);
// The entity number of item `rank` of a counter's list; 0 when the item does not exist.
int CATALOG_GetEntityNumber(const CATALOG* catalogue, int counter, int rank);
int CATALOG_SetEntityNumber(CATALOG* catalogue, int counter, int rank, int number);
