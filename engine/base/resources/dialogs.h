// The engine's dialog templates: a text source (dialogs.rc, embedded by the build) read into
// window-system templates and registered for the engine module.
#pragma once

#include "platform/user/dialog.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The embedded text of dialogs.rc (Windows-1252 bytes).
const char* EngineDialogSource();

// Reads templates from their text form (dialogs.rc explains it). False, with the line and the
// reason in error, at the first fault; templates read before it are kept in out.
bool ParseDialogTemplates(std::string_view source, std::vector<platform::DialogTemplate>* out,
                          std::string* error);

// Registers every engine template for the engine module (again after the window system was
// reset); the number registered, -1 when the embedded text can't be read.
int RegisterEngineDialogs();

} // namespace orvex
