// Path building for the engine's Windows-form paths: single-byte texts of at most 259
// characters (MAX_PATH with the NUL), folders separated by backslashes.
#pragma once

#include "platform/kernel/types.h"

// Appends name to path with exactly one backslash between them: no backslash is added when
// path already ends with one, and a leading backslash of name is skipped. An empty path takes
// the name as it is. path must hold MAX_PATH bytes. Returns path, or null when the result
// would reach MAX_PATH characters; the name is then not appended, but the separating
// backslash is, when it fits. The name is taken as given: a name from data that may hold
// ".." or separators is checked by the caller (orvex::IsPlainFileName).
char* PN1(char* path, const char* name);

// path with its file name (after the last backslash; the whole text when there is none)
// replaced by name, joined as PN1 joins, into out (MAX_PATH bytes). Null (out empty) when
// the result would not fit.
char* PN2(const char* path, const char* name, char* out);

// The folder of a module's file, up to and including its last backslash or colon, with
// relative appended by PN1 when given, into out (size bytes). Module 0 is the engine. Out is
// empty (and the result null) when relative alone fills size, when the whole does not fit,
// or when the module's file is not known (only the engine's is, until the platform keeps a
// table of loaded modules).
char* ML0(HMODULE module, const char* relative, char* out, int size);

// Sets the extension of a name (MAX_PATH bytes): replaces the text after a last dot that
// follows the last backslash, else appends "." and the extension. Returns name; null, with
// the name unchanged, when the result would not fit.
char* FL14(char* name, const char* extension);

// Renames an existing file to its name with the extension of its file-name part (from the
// last dot after the last backslash; the whole name when there is none) replaced by
// newExtension, which starts with its dot. A file of the new name is deleted first. 1 when
// the rename succeeded; 0 when the file is missing, the rename failed, or newExtension
// holds a separator or a colon (it would move the file elsewhere).
int FL8(const char* name, const char* newExtension);

// "X:\" for a path with a drive letter; for a network path ("\\server\share\...") the part
// up to and including the backslash after the share name; else the path with a backslash
// appended. out holds MAX_PATH bytes; returns out.
char* PATH_GetRootName(const char* path, char* out);
// The Windows drive type (DRIVE_*) of the path's root.
UINT PATH_GetDriveType(const char* path);

// Checks and normalises a folder path in place (MAX_PATH bytes): blanks at both ends and
// trailing backslashes go; a path starting with a single backslash takes the drive of the
// Windows folder; a drive root keeps its backslash ("C:\"), any other folder loses it and
// must exist. An empty path is valid and left as it is. 1 when valid (path normalised),
// else 0 (path unchanged).
int PATH_IsValid(char* path);

// 1 when the folder holds no file (sub-folders do not count) or cannot be listed.
int PATH_IsEmpty(const char* folder);

// 1 when the file exists, or when its bare name (without folder and extension) holds no
// blank and a file of that name can be created in the current folder (it is deleted again;
// a file already there is left alone). 0 for names of MAX_PATH characters or more.
int FILE_IsValid(const char* name);
// 1 when the file exists or can be created (it is then deleted again).
int FL13A(const char* name);

// 1 for the extension dxf, 2 for 3ds, 3 for alk or ealk (case ignored), else 0.
int FILE_GetTypeFromExt(const char* name);

// A new unique file name with the prefix (up to 3 characters used) in the Windows
// temporary folder, into out (MAX_PATH bytes); the file is created empty. Non-zero on
// success, 0 (out empty) on failure.
int FILE_GetTempFileName(const char* prefix, char* out);

// The path of a special folder by its CSIDL number into path (MAX_PATH bytes); 1, or 0 and
// an empty path on failure.
int PATHNAME_SHGetFolderPath(char* path, int folderId);

// The folder-browsing dialog (file-system folders only), opened on initialFolder when
// given, with the current drive kept across the dialog: 1 and the chosen path, or 0 when
// cancelled.
int PN3(const char* initialFolder, const char* title, char* path, HWND owner);

namespace orvex {

// Whether a name taken from data can be joined to a folder without leaving it: not empty,
// not "." or "..", and without '\', '/' or ':'.
bool IsPlainFileName(const char* name);

// Whether two names are one existing file (the same text, another letter case, another
// drive letter over the same folder).
bool IsSameFile(const char* a, const char* b);

} // namespace orvex
