// The object's configuration word, as the option filters read it. Stands in for the object
// geometry's own call until that is in this branch.
#pragma once

#include <cstdint>

struct OBJECT;

uint32_t GetPartsFlags(const OBJECT* object);
