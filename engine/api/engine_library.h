// Outside libraries named by data (keyword calls, order libraries of the supplier list): a
// plain file name, without folder, drive or parent, found in the engine's own folder and
// loaded by its absolute path, so that no search path picks the code that runs.
#pragma once

#include <string>

// Whether a name is a file name alone.
bool ENGINE_IsPlainLibraryName(const char* name);
// The engine path of the library of that name in the engine's folder ("lib<title>.so",
// "<title>.so" or the name itself, case ignored when the exact name is missing); empty when
// the name is not plain or no such file is there.
std::string ENGINE_LibraryPath(const char* name);
