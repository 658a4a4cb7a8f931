// Engine paths and host paths. The engine names files the Windows way ("C:\DATA\Dico.LNG",
// "..\x", "\x"; any letter case, '\' or '/') in Windows-1252; the host wants UTF-8 names in
// a POSIX tree. Each drive letter maps to a host folder (by default only C: -> "/"), and each
// component of a path is found without regard to case when the exact name is missing, since
// the data written for Windows never cared about case.
#pragma once

#include "platform/kernel/types.h"

#include <string>
#include <string_view>

constexpr DWORD ERROR_DIRECTORY = 267; // the name is not a folder

namespace platform {

// The host path of an engine path, relative names taken against the current directory.
// Empty when the path cannot name a host file (unmapped drive, network path, empty text).
std::string HostPath(std::string_view enginePath);

// The engine form "X:\dir\file" of an absolute host path, through the drive whose root is
// the longest prefix; empty when no drive holds it.
std::string EnginePath(std::string_view hostAbsolutePath);

// Drive map. Letters are taken without regard to case; an empty folder unmaps the drive.
void SetDriveRoot(char letter, const std::string& hostFolder);
std::string DriveRoot(char letter); // empty when unmapped
// Back to the default map (only C: -> "/") and to the process's own current directory.
void ResetDriveRoots();

// One name (no separator) between the engine's Windows-1252 and the host's UTF-8.
std::string HostName(std::string_view engineName);
std::string EngineName(std::string_view hostName);
// Names compared as the Windows file system does: Windows-1252 letters without case.
bool SameNameNoCase(std::string_view a, std::string_view b);

// '\\' or '/': the engine's paths take either.
bool IsPathSeparator(char c);

// Copies a path into a caller's buffer the Windows way: its length when it fits (NUL added),
// else the size needed including the NUL, out untouched.
DWORD CopyPathOut(const std::string& text, DWORD size, char* out);

} // namespace platform

// Current directory, in engine form. Setting it also moves the process's own working
// directory, so that host code that opens relative names sees the same folder.
DWORD GetCurrentDirectoryA(DWORD size, char* out);
BOOL SetCurrentDirectoryA(const char* path);
// The absolute engine form of a name (textual: the file need not exist). filePart, when
// given, receives the address of the file name inside out (null when out ends with '\').
DWORD GetFullPathNameA(const char* name, DWORD size, char* out, char** filePart);
