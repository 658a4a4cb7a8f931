// Catalogue texts and translation: the language of a catalogue's texts and its dictionary.
#pragma once

#include "engine/catalog/catalog.h"
