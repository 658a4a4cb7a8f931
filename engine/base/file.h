// Opening files the engine's way: waiting, and asking the user, while another program holds
// the file.
#pragma once

#include "platform/kernel/types.h"

#include <string>

// Opens an existing file with _lopen's mode (OF_READ/OF_WRITE/OF_READWRITE | OF_SHARE_*).
// A missing file shows "Le fichier n'existe pas." titled with its name and gives -1 at once.
// While the file is in use (access denied, sharing or lock violation) it tries again every
// 100 ms; every 3 s it asks whether to go on waiting, and a No gives -1.
HFILE FILE_OpenMode(const char* name, int mode);

namespace orvex {

// Message-box buttons and answers used by the file functions (the Windows values).
constexpr unsigned kMbYesNo = 0x0004;
constexpr unsigned kMbIconQuestion = 0x0020;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// A resource text with its one "%s" replaced by argument ("%%" gives "%"; any other
// directive stays as written, so a translated text cannot upset the formatting).
std::string FormatResourceText(int id, const char* argument, int maxLength);

} // namespace orvex
