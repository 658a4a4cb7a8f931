// Outside libraries named by data (INI files, catalogue blocks): only a plain file name of the
// engine's own folder, loaded by its absolute path, so that no search path and no folder in the
// name picks the code that runs.
#pragma once

#include <string>

// A file name alone: no folder, drive or "..", no control character.
bool OUTSIDELIB_IsPlainName(const char* name);
// The engine path of the library of that plain name in the engine's folder ("name.dll" is
// found as "libname.so", "name.so" or the name itself, without regard to case), checked to stay
// in that folder; empty when there is none or the name is not plain.
std::string OUTSIDELIB_EnginePath(const char* name);
