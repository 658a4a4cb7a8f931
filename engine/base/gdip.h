// The binding to the optional outside image library "gdip", looked for in the engine's
// folder (EngineModuleFolder) the first time it is needed. A build or an installation without it is
// valid: each call then answers 0 and the engine uses its own writers.
#pragma once

#include "platform/gdi/gdi_types.h"

namespace orvex {

// Start-up: forgets any earlier attempt (the library is tried again on next use).
void GDIP_ResetState();
// Exit: calls the library's GDIP_Shutdown and unloads it, when it was loaded.
void GDIP_Shutdown();
// Non-zero when the library saved the section; quality -1 means its default.
int GDIP_SaveBitmapInFile(HBITMAP section, int transparent, COLORREF transparentColor, int quality,
                          const char* file);
int GDIP_LoadBitmapFromFile(const char* file);
int GDIP_ConvertBitmapFile(const char* source, const char* destination);

// Whether the library is loaded now.
bool GDIP_Loaded();

} // namespace orvex
