// Thin helpers over the registry: one value of one key, opened and closed around the call.
// Results are the registry calls' error codes (ERROR_SUCCESS = 0).
#pragma once

#include "platform/kernel/registry.h"

// Reads value name of an existing key into buffer (size bytes). A text value (REG_SZ,
// REG_EXPAND_SZ, REG_MULTI_SZ) always ends with a NUL inside the buffer: one that has no room
// for it gives ERROR_MORE_DATA, so that no caller reads a text past its buffer.
LONG REG_ReadEntry(HKEY root, const char* subKey, const char* name, void* buffer, DWORD size);
// Writes a value of type, creating the key (and the keys above it) when missing.
LONG REG_WriteEntry(HKEY root, const char* subKey, const char* name, DWORD type, const void* data,
                    DWORD size);
// Deletes a value of an existing key.
LONG REG_DeleteEntry(HKEY root, const char* subKey, const char* name);
