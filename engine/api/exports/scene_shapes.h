// The scene path (shape) family of the flat interface: the scene's paths, their points as
// points list texts, and the active path.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

ORVEX_EXPORT int SS2000(int32_t session);
ORVEX_EXPORT int SS2001(int32_t session, const char* points);
ORVEX_EXPORT int SS2002(int32_t session, int path, char* out, int size);
ORVEX_EXPORT int SS2003(int32_t session, int path, const char* points);
ORVEX_EXPORT int SS2004(int32_t session, int path);
ORVEX_EXPORT int SS2005(int32_t session);
ORVEX_EXPORT int SS2006(int32_t session);
ORVEX_EXPORT int SS2007(int32_t session, int path);
