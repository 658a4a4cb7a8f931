// The catalogue family of the flat interface (files, information, tables, finish types): each
// export enters the session and works on its working catalogue.
#pragma once

#include "engine/base/api.h"

#include <cstdint>

// Files
ORVEX_EXPORT int CF0000(int32_t session, const char* baseFile, int measureUnit, int type);
ORVEX_EXPORT int CF0001(int32_t session, const char* file, const char* password);
ORVEX_EXPORT int CF0003(int32_t session, int article, int openState, int viewMode, const char* imageFile,
                        int xResolution, int yResolution, const char* background, int transparent,
                        int jpegQuality, int antiAliasing);
// Finish types and finishes come as text here, while CF0005 and CF0006 take one finish type and
// one finish as integers.
ORVEX_EXPORT int CF0004(int32_t session, const char* finishTypes, const char* finishes,
                        const char* imageFile, int xResolution, int yResolution, int antiAliasing);
ORVEX_EXPORT int CF0005(int32_t session, int finishType, int finish, int texture, int width,
                        int depth, const char* imageFile, int xResolution, int yResolution,
                        int antiAliasing);
// The parameter list is the same as that of CF0005, so the compiler cannot catch a call to the
// wrong one of the two.
ORVEX_EXPORT int CF0006(int32_t session, int finishType, int finish, int texture, int width,
                        int depth, const char* imageFile, int xResolution, int yResolution,
                        int antiAliasing);
ORVEX_EXPORT int CF0007(int32_t session, int line, const char* file);
// Information
ORVEX_EXPORT int C10000(int32_t session, char* out, int id);
// The id follows the text here. C10000 takes its buffer without a size, so its caller has to know
// how much room is needed.
ORVEX_EXPORT int C10001(int32_t session, const char* text, int id);
// Tables
ORVEX_EXPORT int CT0000(int32_t session, int table, int line);
// The second integer is a cluster here but a line in CT0000; the types agree, so a mix-up
// compiles.
ORVEX_EXPORT int CT0001(int32_t session, int table, int cluster);
ORVEX_EXPORT int CT0002(int32_t session, int table);
// The five integers after the session convert silently: mind that the column count comes before
// the column, and that CT0008 takes no count.
ORVEX_EXPORT int CT0003(int32_t session, int table, int cluster, int line, int columns, int column,
                        char* out, int size);
ORVEX_EXPORT int CT0004(int32_t session, int table, int cluster);
ORVEX_EXPORT int CT0005(int32_t session, int table, int cluster, int count);
ORVEX_EXPORT int CT0006(int32_t session, int table, int cluster, int line, int count);
ORVEX_EXPORT int CT0007(int32_t session, int table, int cluster, int line, int count);
ORVEX_EXPORT int CT0008(int32_t session, int table, int cluster, int line, int column, char* out, int size);
// The text has no length argument, unlike the buffer of CT0008, which comes with its size.
ORVEX_EXPORT int CT0009(int32_t session, int table, int cluster, int line, int column, const char* text);
ORVEX_EXPORT int CT0010(int32_t session, int table, int cluster, int line, char* out, int size);
ORVEX_EXPORT int CT0011(int32_t session, int table, int cluster, int line, const char* code, int backwards);
// Only the meaning of the text separates this from CT0011, a name here and a code there; the types
// are identical.
ORVEX_EXPORT int CT0012(int32_t session, int table, int cluster, int line, const char* name, int backwards);
ORVEX_EXPORT int CT0013(int32_t session, int table, int cluster, int line, int id, char* out, int size);
// The id comes before the text, the reverse of C10001.
ORVEX_EXPORT int CT0014(int32_t session, int table, int cluster, int line, int id, const char* text);
