// The system's own folders and volumes, the Windows way: the temporary folder and temporary
// names, the Windows and system folders, volume serial numbers, drive types, and the shell's
// special folders (mapped to the XDG user folders). Every path given out is in engine form
// ("X:\..."), through the drive map of paths.h: a folder that no drive holds cannot be named.
#pragma once

#include "platform/kernel/types.h"

constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DIR_NOT_ROOT = 144;

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x1;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x2;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x4;

constexpr int CSIDL_PERSONAL = 0x05;
constexpr int CSIDL_MYDOCUMENTS = 0x0C;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x10;
constexpr int CSIDL_FONTS = 0x14;
constexpr int CSIDL_TEMPLATES = 0x15;
constexpr int CSIDL_APPDATA = 0x1A;
constexpr int CSIDL_LOCAL_APPDATA = 0x1C;
constexpr int CSIDL_COMMON_APPDATA = 0x23;
constexpr int CSIDL_WINDOWS = 0x24;
constexpr int CSIDL_SYSTEM = 0x25;
constexpr int CSIDL_PROGRAM_FILES = 0x26;
constexpr int CSIDL_MYPICTURES = 0x27;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

// Lengths without the NUL when the text fits in size bytes, else the size needed (NUL
// included) and nothing written; 0 on failure with last error set.
DWORD GetTempPathA(DWORD size, char* out); // with its final backslash
UINT GetWindowsDirectoryA(char* out, UINT size);
UINT GetSystemDirectoryA(char* out, UINT size); // <windows>\system32

// "<path>\<up to 3 prefix characters><hex>.TMP" into out (MAX_PATH bytes). With unique 0 a
// number is chosen so that the name is new, and the file is created empty; otherwise the
// name is only formed. Returns the number used, 0 on failure.
UINT GetTempFileNameA(const char* path, const char* prefix, UINT unique, char* out);

// Information of the volume whose root ("X:\") is given; null: the current directory's drive.
// Every output may be null.
BOOL GetVolumeInformationA(const char* root, char* volumeName, DWORD volumeNameSize,
                           DWORD* serialNumber, DWORD* maxComponentLength, DWORD* flags,
                           char* fileSystemName, DWORD fileSystemNameSize);
UINT GetDriveTypeA(const char* root);

// Special folders by CSIDL (CSIDL_FLAG_CREATE creates a missing folder). out holds MAX_PATH
// bytes. S_OK; S_FALSE when the folder does not exist; E_FAIL and an empty text for an
// unknown CSIDL or a folder that no drive holds.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, char* out);
// TRUE when the folder exists (or was created on request).
BOOL SHGetSpecialFolderPathA(HWND owner, char* out, int csidl, BOOL create);
