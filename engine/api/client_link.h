// The client-application link: a host hands the engine the module of a customer-file library,
// and the engine exchanges fields with it as the library's INI file (its path with the
// extension "ini") describes: texts with keyword expressions sent to it, its values taken into
// the current scene's keywords, and values collected for the Customer keywords.
#pragma once

#include "engine/base/api.h"
#include "engine/base/vlist.h"
#include "platform/kernel/types.h"

#include <cstdint>

// The entry points of a client library.
using CLIENTOPENFN = int (*)();
using CLIENTCLOSEFN = int (*)();
using CLIENTSETINFOFN = int (*)(const char* field, const char* text);
using CLIENTGETINFOFN = int (*)(const char* field, char* buffer); // 256 bytes

// Binds the client: 1 when the module has the four entry points "_CLIENT_Open",
// "_CLIENT_Close", "_CLIENT_SetInfo" and "_CLIENT_GetInfo", else 0 and nothing bound (a module
// lacking one would be called through a missing entry). A handle of 0 unbinds.
ORVEX_EXPORT int32_t SCSCL1(HMODULE client);
ORVEX_API int CLIENTAPP_IsBound();
// Sends the fields of [FieldsToClient], takes those of [FieldsFromClient] into the current
// scene, collects the values of [KeywordsFromClient]. Always 1; a failed field shows
// "Set error : Field%d=%s" or "Get error : Field%d=%s" with the INI path as caption and stops
// the exchange, the client being closed in every case.
ORVEX_API int CLIENTAPP_SetFields();
ORVEX_API int CLIENTAPP_GetFields();
ORVEX_API int CLIENTAPP_GetKeywords();
// Appends to the answer the value collected for the name (case ignored): 0 found, 1 not
// found, 3 out of memory.
ORVEX_API int CLIENTAPP_FindKeyword(const char* name, VLIST* answer);
// Engine start and end: the collected values, empty.
void CLIENTAPP_Init();
void CLIENTAPP_Exit();
