// The reader of the Heading keyword class (a heading's texts, name and discounts, totals over
// a range of headings), which the keyword engine hands each request of that class.
#pragma once

#include "engine/base/api.h"

struct SCENE;
struct VLIST;

namespace orvex {

// The reader of the class, as GetSystemKeywordValue answers; without a heading argument, the
// default heading.
ORVEX_API int GetHeadingKeywordValue(SCENE* scene, int id, const char* args, VLIST* answer,
                                     int defaultHeading);

} // namespace orvex
