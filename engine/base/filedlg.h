// The Open and Save dialogs with the engine's conventions: filters written with "|", the
// folder last used remembered in an INI key, and the chosen filter's extension added to a
// typed name that has none.
#pragma once

#include "platform/kernel/types.h"

#include <cstdint>

// Option bits of STRING_DlgGetFileName2.
constexpr unsigned kFileDlgOpen = 1;      // Open dialog, the file must exist
constexpr unsigned kFileDlgSave = 2;      // Save dialog, when kFileDlgOpen is clear
constexpr unsigned kFileDlgOverwrite = 4; // ask before overwriting
constexpr unsigned kFileDlgExplorer = 8;  // Explorer-style dialog with long names

// Shows the Open or Save dialog. filter: description and pattern pairs separated by "|" (a
// trailing "|" ends the list; at most 2023 characters). The dialog starts in the folder
// remembered under section/key of iniFile (default defaultFolder) when an INI file is given,
// else in defaultFolder; the title loses its "." and "&". On success the full path goes to out
// (260 bytes), the filter index is kept for OPENFILENAME_GetLastFilterIndex and, with an INI
// file, the path's folder is remembered. Returns non-zero when a file was chosen; 0 without a
// dialog when neither option bit 1 nor 2 is set.
int STRING_DlgGetFileName2(char* out, const char* initialName, const char* filter, unsigned options,
                           HWND owner, const char* iniFile, const char* section, const char* key,
                           const char* defaultFolder, const char* title);

// STRING_DlgGetFileName2 with the filter taken from a translated resource string of a module.
int STGF1(char* out, const char* initialName, HINSTANCE module, int filterStringId,
          unsigned options, HWND owner, const char* iniFile, const char* section, const char* key,
          const char* defaultFolder, const char* title);

// The filter index (from 1) chosen in the last successful dialog; 0 before any.
int OPENFILENAME_GetLastFilterIndex();

namespace orvex {
// Forgets the last filter index (tests).
void ResetFileDialogs();
} // namespace orvex
