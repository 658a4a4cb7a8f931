/*
 * Reads, writes and deletes single registry values. Each call opens its own key and closes it
 * before returning, and the first error code ends the work and goes back to the caller.
 */
#include "engine/base/registry.h"

#include <cstring>

LONG REG_ReadEntry(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size) {
    if (!buffer && size) return LONG(ERROR_INVALID_PARAMETER);
    HKEY key = 0;
    LONG result = RegOpenKeyExA(root, subKey, 0, KEY_READ, &key);
    if (result != LONG(ERROR_SUCCESS)) return result;
    // done goes in as the buffer size and comes back as the number of bytes stored.
    DWORD type = REG_NONE, done = size;
    result = RegQueryValueExA(key, name, nullptr, &type, static_cast<BYTE*>(buffer), &done);
    RegCloseKey(key);
    if (result != LONG(ERROR_SUCCESS)) return result;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
        char* text = static_cast<char*>(buffer);
        // "abc" stored as 3 bytes gets its NUL at index 3 of a larger buffer; in a 3-byte buffer
        // it is cut to "ab" and reported.
        if (done == 0 || text[done - 1] != 0) {
            // Stored without its NUL: add one when there is room, else say it does not fit.
            if (done >= size) {
                if (size) text[size - 1] = 0;
                return LONG(ERROR_MORE_DATA);
            }
            text[done] = 0;
        }
    }
    return result;
}

LONG REG_WriteEntry(HKEY root, const char* subKey, const char* name, DWORD type, const void* data,
                    DWORD size) {
    if (!data && size) return LONG(ERROR_INVALID_PARAMETER);
    HKEY key = 0;
    LONG result = RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (result != LONG(ERROR_SUCCESS)) return result;
    // The size is stored as given; REG_ReadEntry copes with a text written without its NUL.
    result = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    RegCloseKey(key);
    return result;
}

LONG REG_DeleteEntry(HKEY root, const char* subKey, const char* name) {
    HKEY key = 0;
    LONG result = RegOpenKeyExA(root, subKey, 0, KEY_ALL_ACCESS, &key);
    if (result != LONG(ERROR_SUCCESS)) return result;
    result = RegDeleteValueA(key, name);
    RegCloseKey(key);
    return result;
}
