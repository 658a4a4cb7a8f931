// The engine's string table: its French (and a few Hungarian) resource texts by number, as
// Windows-1252 bytes, and the tables of other modules (host programs, plug-ins) that register
// theirs, so that a string can be loaded from a named module as the resource loader would.
#pragma once

#include "platform/kernel/types.h"

namespace orvex {

struct StringEntry {
    int id;
    const char* text;
};

// The engine's text of id as stored (not translated); null when the table has none.
const char* EngineString(int id);

// Gives a module (a non-zero handle other than the engine's) a string table; entries sorted
// by id or not, kept by address (static tables). A null table forgets the module's strings.
void RegisterModuleStrings(HMODULE module, const StringEntry* entries, int count);

// The text of id in a module: 0 and the engine module name the engine's table; another module
// its registered table. Null when the module has no such string.
const char* ModuleString(HMODULE module, int id);

// Copies the string id of a module (as stored) into out, cut to size - 1 characters; returns
// the length copied, 0 (out empty) when the module has no such string.
int LoadStringA(HMODULE module, UINT id, LPSTR out, int size);

} // namespace orvex
