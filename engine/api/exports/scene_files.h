// The scene exports of files and state: a new scene, loading and saving scene files and the
// catalogues' own scenes, the session catalogue, building, the XML and order files, the
// generics' catalogues and finishes, and the active object.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

struct SCENE;

ORVEX_EXPORT int SI0000(int32_t session);
ORVEX_EXPORT int SF1016(int32_t session, int measureUnit, int width, int depth, int height);
ORVEX_EXPORT int SF1000(int32_t session, const char* sceneFile);
ORVEX_EXPORT int SF1001(int32_t session, const char* sceneFile);
ORVEX_EXPORT int SF1002(int32_t session, const char* catalogFile, const char* password);
ORVEX_EXPORT int SF1003(int32_t session, const char* catalogFile);
ORVEX_EXPORT int SF1004(int32_t session, const char* catalogFile);
ORVEX_EXPORT int SS0000(int32_t session);
ORVEX_EXPORT int SCN_FileExportXml(int32_t session, int factorized, const char* xmlFile);
ORVEX_EXPORT int SCN_FileExportOrderFile(int32_t session, const char* supplierId, int year,
                                         int week, const char* orderFile);
// Generics: the catalogue file name (260 bytes), the finish-type and finish texts (32,768
// bytes each).
ORVEX_EXPORT int SG0000(int32_t session, int generic, char* out);
ORVEX_EXPORT int SG0001(int32_t session, int generic, const char* catalogFile);
ORVEX_EXPORT int SG0002(int32_t session, int generic, char* finishTypes, char* finishes);
ORVEX_EXPORT int SG0003(int32_t session, int generic, const char* finishList);
ORVEX_EXPORT int SG0004(int32_t session, int generic, char* finishTypes, char* finishes, int line,
                        int finish, int modify);
ORVEX_EXPORT int32_t SG1001(int32_t session);

// A session's scene made anew from the INI file with the session's tables and suppliers
// (the state a failed load leaves behind instead of a destroyed record).
void SCN_MakeNewScene(SCENE* scene);
