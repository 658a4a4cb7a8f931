// The engine's flat exports, bound by name at their first call: liborvex.so is loaded by its
// absolute path from this library's own folder (never through a search path) and each export
// is looked up once; both stay bound for the process's life.
#pragma once

#include <cstdint>
#include <string>

namespace orvantis {

// An export's address, null when the library or the export is missing (*error says which).
void* BindExport(const char* name, std::string* error);

// Calls an export with up to kMaxExportArgs integer or address arguments, as the flat
// interface takes them (32-bit integers and 8-bit text addresses).
constexpr int kMaxExportArgs = 16;
intptr_t CallExport(void* fn, const intptr_t* args, int count);

// The folder this library was loaded from (its host path).
std::string OwnFolder();

} // namespace orvantis
