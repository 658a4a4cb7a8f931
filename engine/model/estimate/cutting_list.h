// The detailed cutting list: the panels of the scene's leaf constituents as lines, with the texts
// of a section of an INI file, identical lines merged.
#pragma once

#include "engine/base/list.h"

struct DETAILEDLISTLINE;
struct SCENE;

namespace orvex {

// The cutting list of the scene's leaf constituents (panels only: component types 2 and 3)
// with texts from the section of the INI file; merged lines add their quantities. 1, or 0
// when the list cannot grow.
int GetDetailedListLines(SCENE* scene, TLIST<struct DETAILEDLISTLINE>* out, int panelsOnly,
                         int mergeLines, const char* iniFile, const char* section);

} // namespace orvex
