// The element-per-line form of a catalogue: every element of the catalogue's own categories
// gets a category, a block and a family of its own, a value repeated from the line above
// being written "="; and the way back to grouped categories, blocks and families.
#pragma once

#include "engine/catalog/catalog.h"

// The text that stands for "the same as the line above".
constexpr const char* kPerLineSame = "=";
