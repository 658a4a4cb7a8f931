// Conversion of a catalogue's finishes to the Tessark layout: every model owns one model finish
// type per kind and every family one block finish type per kind, each finish type owning its
// finishes, with the sample finish types of the base catalogue present as standard entities.
// Each side is rebuilt in a fresh catalogue record and swapped in only when it passes its
// consistency test; the user is told the outcome by a message box.
#pragma once

#include "engine/catalog/catalog.h"

// The base catalogue title whose catalogues need the preparation before the models' side.
constexpr const char* kTessarkPreparedBase = "#BASEQIR";
