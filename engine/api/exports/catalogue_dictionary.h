// The catalogue's dictionary, additions to the working catalogue, finish-type searches and the
// object-wizard attributes of the flat interface.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Reads and edits the session's working catalogue: dictionary strings by line or by key, script
// blocks and their elements, finish-type ranks found from a code, and wizard attributes. Each call
// enters the session first and then checks that it has a catalogue. Without one, the CA and CR
// calls answer -1, since 0 can be a rank, and the others answer 0.
ORVEX_EXPORT int CD0000(int32_t session);
ORVEX_EXPORT int CD0001(int32_t session);
ORVEX_EXPORT int CD0002(int32_t session, int line, const char* language, const char* text);
// Lines run from 0 to CD0001 minus 1; outside that range, or for an unknown language, the result
// is 0.
ORVEX_EXPORT int CD0003(int32_t session, int line, const char* language, char* out, int size);
ORVEX_EXPORT int CD0004(int32_t session, const char* key, const char* language, const char* text);
ORVEX_EXPORT int CD0005(int32_t session, const char* key, const char* language, char* out, int size);
ORVEX_EXPORT int CA0000(int32_t session, const char* sectionCode, const char* blockCode, const char* script);
ORVEX_EXPORT int CA0001(int32_t session, const char* blockCode, const char* reference, int handing,
                        int width, int depth, int height, int price);
ORVEX_EXPORT int CR0000(int32_t session, int model, const char* code);
ORVEX_EXPORT int CR0001(int32_t session, int model, const char* code);
// Gives the rank in the family list as found, whereas CR0000 converts its rank to one within a
// sub-table.
ORVEX_EXPORT int CR0002(int32_t session, int family, const char* code);
ORVEX_EXPORT int CW0000(int32_t session, int wizard, const char* name, char* out, int size);
ORVEX_EXPORT int CW0001(int32_t session, int wizard, const char* name, const char* value);
ORVEX_EXPORT int CW0002(int32_t session, int wizard, int control, int index, const char* name, char* out, int size);
ORVEX_EXPORT int CW0003(int32_t session, int wizard, int control, int index, const char* name, const char* value);
ORVEX_EXPORT int CW0004(int32_t session, int wizard, int control, const char* name, char* out, int size);
ORVEX_EXPORT int CW0005(int32_t session, int wizard, int control, const char* name, const char* value);
// Reads the same field as CW0000, which passes -1 as the control.
ORVEX_EXPORT int CW0006(int32_t session, int wizard, int control, const char* name, char* out, int size);
ORVEX_EXPORT int CW0007(int32_t session, int wizard, int control, const char* name, const char* value);
ORVEX_EXPORT int CW0008(int32_t session, int wizard, int control, const char* name, char* out, int size);
ORVEX_EXPORT int CW0009(int32_t session, int wizard, int control, const char* name, const char* value);
