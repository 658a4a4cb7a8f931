// The scene object family of the flat interface: one object of the session scene, named by its
// id (-2: the active object), read and changed through its information fields, keywords,
// texts, script, path, finishes, relations, walls, selection, wizard and image.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Keywords and information fields
ORVEX_EXPORT int SO1000(int32_t session, int32_t object, const char* keyword, char* out, int size);
ORVEX_EXPORT int SO1001(int32_t session, int32_t object, const char* keyword, const char* value);
ORVEX_EXPORT int SO1002(int32_t session, int32_t object, int info, char* out, int size);
ORVEX_EXPORT int SO1003(int32_t session, int32_t object, int info, const char* value);
// Lengths
ORVEX_EXPORT int SO1004(int32_t session, int32_t object, const char* length);
ORVEX_EXPORT int SO1005(int32_t session, int32_t object, int32_t increments, char* out);
// Script and wizard
ORVEX_EXPORT int SO1006(int32_t session, int32_t object, char* out, int size);
ORVEX_EXPORT int SO1007(int32_t session, int32_t object, const char* script);
ORVEX_EXPORT int SO1008(int32_t session, int32_t object);
// Texts
ORVEX_EXPORT int SO1009(int32_t session, int32_t object, int kind, const char* key, char* out,
                        int size);
ORVEX_EXPORT int SO1010(int32_t session, int32_t object, int kind, const char* key,
                        const char* value);
// Path
ORVEX_EXPORT int SO1011(int32_t session, int32_t object, char* out, int size);
ORVEX_EXPORT int SO1012(int32_t session, int32_t object, const char* points);
// Relations
ORVEX_EXPORT int32_t SO1013(int32_t session, int32_t object);
ORVEX_EXPORT int SO1014(int32_t session, int32_t object, int allLevels);
ORVEX_EXPORT int32_t SO1015(int32_t session, int32_t object, int rank, int allLevels);
// Walls and selection
ORVEX_EXPORT int SO1016(int32_t session, int32_t object, int32_t wall, int32_t maxDistance);
ORVEX_EXPORT int SO1017(int32_t session, int32_t wall, int32_t maxDistance, char* out, int size);
ORVEX_EXPORT int SO1018(int32_t session, int32_t object, int multipleSelection);
// Finishes
ORVEX_EXPORT int SO1019(int32_t session, int32_t object, char* finishTypes, char* finishes);
ORVEX_EXPORT int SO1020(int32_t session, int32_t object, const char* finishes);
ORVEX_EXPORT int SO1021(int32_t session, int32_t object, char* finishTypes, char* finishes,
                        int line, int finish, int modify);
ORVEX_EXPORT int SO1022(int32_t session, int32_t object, int16_t finishType, int finish, char* code,
                        char* name);
// Image
ORVEX_EXPORT int SO1023(int32_t session, int32_t object, int opened, int viewMode,
                        const char* imageFile, int xResolution, int yResolution,
                        const char* background, int transparent, int jpegQuality, int antiAliasing);
// Hosts
ORVEX_EXPORT int32_t SO1024(int32_t session, int32_t object);
ORVEX_EXPORT int SO1025(int32_t session, int32_t object, int allLevels);
ORVEX_EXPORT int32_t SO1026(int32_t session, int32_t object, int rank, int allLevels);
ORVEX_EXPORT int32_t SO1027(int32_t session, int32_t object, int32_t maxDistance);
