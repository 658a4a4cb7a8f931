// Catalogue texts and translation: item texts in their text lists, translation of names and
// texts through the catalogue's dictionary and those of its bases, the switch of the stored
// texts to another language and the keyed entries of the catalogue dictionary. The
// operations are CATALOG members (catalog.h).
#pragma once

#include "engine/catalog/catalog.h"

// Reads a catalogue file's dictionary into out (an initialised, empty dictionary): 1, or 0
// when the file is no readable catalogue.
int CATALOG_LoadDictionary(const char* path, DICO* out);
