// The catalogue-file queries of the flat interface: a catalogue named by the caller, opened
// through the spool, and the catalogue list of the catalogues folder as formatted text.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Exposes catalogue queries through plain C types: numbers, character pointers and an int status.
// Apart from AA1003, each call begins with the session id. A call that concerns one catalogue
// takes its file name each time, so the caller holds no catalogue handle between calls. Text
// answers go into buffers that the caller owns; CG0008 and AA1001 are also told the size of
// theirs.
ORVEX_EXPORT int CG0000(int32_t session, const char* file, int list);
ORVEX_EXPORT int CG0001(int32_t session, int list, const char* file, int rank, char* out);
ORVEX_EXPORT int CG0002(int32_t session, int list, const char* file, int rank, char* out);
ORVEX_EXPORT int CG0003(int32_t session, const char* file, char* types, char* finishes, int line, int finish);
ORVEX_EXPORT int CG0004(int32_t session, const char* file, int16_t finishType, char* out);
ORVEX_EXPORT int CG0005(int32_t session, const char* file, int16_t finishType);
ORVEX_EXPORT int CG0006(int32_t session, const char* file, int16_t finishType, char* out);
ORVEX_EXPORT int CG0007(int32_t session, const char* file, int16_t finishType, int rank, char* code, char* name);
ORVEX_EXPORT int CG0008(int32_t session, const char* file, int linearType, char* out, int size);
ORVEX_EXPORT int AA1000(int32_t session, int allItems, const char* format, char* out);
ORVEX_EXPORT int AA1001(int32_t session, const char* file, int table, int cluster, int allItems,
                        const char* finishTypes, const char* finishes, const char* format,
                        char* out, int size);
ORVEX_EXPORT int AA1002(int32_t session, const char* file, const char* reference, int handing,
                        int openState, int viewMode, const char* imageFile, int xResolution,
                        int yResolution, const char* background, int transparent, int jpegQuality,
                        int antiAliasing);
// The one call here without a session id, so its arguments tie it to no particular session.
ORVEX_EXPORT int AA1003();
