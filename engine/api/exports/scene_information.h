// The scene information family of the flat interface: keyword texts, the numbered scene
// information fields, lengths in the scene's unit, the comment and custom texts, generics, the
// scene's script, countable objects, prices and layer sets. Each export enters the session and
// works on its scene.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Keyword texts and scene information
ORVEX_EXPORT int SS0001(int32_t session, const char* text, char* out, int size);
ORVEX_EXPORT int SS0002(int32_t session, const char* keyword, const char* value);
ORVEX_EXPORT int SS0003(int32_t session, int id, char* out, int size);
ORVEX_EXPORT int SS0004(int32_t session, int id, const char* value);
// Lengths
ORVEX_EXPORT int SS0005(int32_t session, const char* length);
ORVEX_EXPORT int SS0006(int32_t session, int increments, char* out);
// Comment and custom texts
ORVEX_EXPORT int SS0007(int32_t session, int kind, const char* key, char* out, int size);
ORVEX_EXPORT int SS0008(int32_t session, int kind, const char* key, const char* value);
// Generics and the scene's script
ORVEX_EXPORT int SS1000(int32_t session);
ORVEX_EXPORT int SS1001(int32_t session, int generic);
ORVEX_EXPORT int SS1002(int32_t session, const char* catalogFile);
ORVEX_EXPORT int SS1003(int32_t session, int components, char* out, int size);
ORVEX_EXPORT int SS1004(int32_t session, int generic, const char* catalogFile);
// Countable objects, prices, layer sets
ORVEX_EXPORT int SS0009(int32_t session);
ORVEX_EXPORT int SS0010(int32_t session, const char* layersFile, const char* setName);
ORVEX_EXPORT int SS0011(int32_t session, int rank);
ORVEX_EXPORT int SS0012(int32_t session);
