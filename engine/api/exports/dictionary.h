// The dictionary family of the flat interface: the session's edit dictionary, which a caller
// fills, loads, saves and queries to maintain an installation's translation files.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

ORVEX_EXPORT int D10000(int32_t session, const char* keyLanguage);
ORVEX_EXPORT int D10001(int32_t session, const char* path);
ORVEX_EXPORT int D10002(int32_t session, const char* path);
ORVEX_EXPORT int D10003(int32_t session, const char* ident, const char* key);
ORVEX_EXPORT int D10004(int32_t session, const char* key, const char* language, const char* text);
ORVEX_EXPORT int D10005(int32_t session, const char* key, const char* language, char* out, int size);

struct IDATA;
// The rank of a language code in the session's edit dictionary; -1 when the code matches none
// or the key language is not one of the dictionary's languages.
int IDATA_GetDicoLangRank(const IDATA* session, const char* code);
