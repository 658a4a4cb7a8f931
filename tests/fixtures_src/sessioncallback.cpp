// A library that calls the engine back through its flat exports, as plug-ins and wizards do:
// loaded beside the program, it links liborvex.so itself and must meet the program's sessions,
// not an engine of its own.
#include "engine/api/exports/application.h"

#include <cstdint>

#define CALLBACK_EXPORT extern "C" __attribute__((visibility("default")))

CALLBACK_EXPORT int32_t CB_StartSession(const char* ini) {
    return A10001(ini);
}

CALLBACK_EXPORT int CB_EndSession(int32_t session) {
    return A10003(session);
}

CALLBACK_EXPORT int32_t CB_SessionFromBlock(int32_t block) {
    return A10011(block);
}

CALLBACK_EXPORT int CB_ReadInfo(int32_t session, int id, char* out) {
    return A10013(session, out, id);
}

CALLBACK_EXPORT int CB_WriteAnswer(int32_t session, const char* text) {
    return A10014(session, text, 7);
}

CALLBACK_EXPORT int CB_SetLanguage(int32_t session, const char* language) {
    return A10007(session, language);
}

CALLBACK_EXPORT int CB_Language(int32_t session, char* out) {
    return A10008(session, out);
}
