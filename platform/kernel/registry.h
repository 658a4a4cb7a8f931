// The registry: keys and typed values under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, kept
// in one readable text file, "registry.dat" of the settings folder. Each key is a line
// [its\full\path] followed by its values; a key whose path would be long is written
// [depth\name] instead, a child of the key of depth - 1 above it (roots have depth 0).
//
// Every call reads the file as it is now and every change replaces it whole (temporary file
// renamed over it, under a lock shared with other processes), so two programs sharing the
// settings folder see each other's values at once. Key names are compared without regard to
// Windows-1252 letter case and keep the case they were created with; sub-key paths are
// separated by '\'. Value data are bytes kept exactly as given: a REG_SZ value holds its
// terminating NUL when the size given to RegSetValueExA counts it, as on Windows.
//
// Opened keys are ids of a handle table; the predefined roots have bit 31 set, so the two
// never meet. The calls return their error code (ERROR_SUCCESS = 0) and leave the last
// error alone, as the Windows calls do.
#pragma once

#include "platform/kernel/last_error.h"
#include "platform/kernel/types.h"

#include <cstddef>
#include <string>

constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Access rights of an opened key.
constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_CREATE_LINK = 0x0020;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_EXECUTE = KEY_READ;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

// Options and dispositions of RegCreateKeyExA.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// A key deleted while a handle to it was still open.
constexpr DWORD ERROR_KEY_DELETED = 1018;

// Opens subKey of key, creating every missing key on the way (the parent needs
// KEY_CREATE_SUB_KEY then). disposition, when given, tells which happened. security is
// ignored; an empty subKey opens key itself again. Keys lie at most 512 levels below their
// root: a deeper one is refused with ERROR_INVALID_PARAMETER (and a store file naming one
// is damaged there).
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPCSTR keyClass, DWORD options,
                     DWORD access, const void* security, HKEY* out, DWORD* disposition);
// Opens an existing key (ERROR_FILE_NOT_FOUND when missing; *out is then 0). A null or
// empty subKey opens key itself again.
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, DWORD access, HKEY* out);
LONG RegCloseKey(HKEY key);
// Reads a value (null or empty name: the key's default value). With data null only the
// type and the size are given; a buffer smaller than the value gives ERROR_MORE_DATA with
// the size needed.
LONG RegQueryValueExA(HKEY key, LPCSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED when it has); an empty subKey
// deletes key itself. The roots cannot be deleted.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// The value of rank index, in the order the values were created: nameSize is the name
// buffer's size in characters on entry and the name's length on return. ERROR_NO_MORE_ITEMS
// past the last one.
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved, DWORD* type,
                   BYTE* data, DWORD* dataSize);
// The sub-key of rank index, in the order of their names (case ignored); its class and last
// write time when asked for.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameSize, DWORD* reserved,
                   LPSTR keyClass, DWORD* classSize, FILETIME* lastWriteTime);

namespace platform {

// Host path of the store file.
std::string RegistryPath();
// Closes every opened key (tests, shutdown).
void RegistryCloseAll();
// Number of opened keys (leak checks in tests).
size_t RegistryOpenKeys();

} // namespace platform
