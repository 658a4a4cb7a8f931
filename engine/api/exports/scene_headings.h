// The heading and supplier family of the flat interface: the estimate's object lists by
// heading (-1 all headings, -2 all catalogued objects, -3 and less all objects), their parent
// lists, the lists by supplier, and the headings' discounts.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Object lists of a heading
ORVEX_EXPORT int SH0000(int32_t session, int heading, int factorized);
ORVEX_EXPORT int SH0001(int32_t session, int heading, int factorized, int entry);
ORVEX_EXPORT int SH0002(int32_t session, int heading, int factorized, int entry);
// Parent lists of a heading
ORVEX_EXPORT int SH1000(int32_t session, int heading, int factorized);
ORVEX_EXPORT int SH1001(int32_t session, int heading, int factorized, int entry);
ORVEX_EXPORT int SH1002(int32_t session, int heading, int factorized, int entry);
// Heading information (heading -1: the scene)
ORVEX_EXPORT int SH0003(int32_t session, int heading, int id, char* out, int size);
ORVEX_EXPORT int SH0004(int32_t session, int heading, int id, const char* value);
// Object lists of a supplier
ORVEX_EXPORT int SSP000(int32_t session, const char* supplier, int heading, int factorized);
ORVEX_EXPORT int SSP001(int32_t session, const char* supplier, int heading, int factorized,
                        int entry);
