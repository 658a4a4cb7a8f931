// Services that low-level modules need from higher ones (messages, resource strings,
// translation). The low modules call these; the message and dictionary modules install
// themselves here when they start, so the container code does not depend on them.
#pragma once

#include "engine/base/api.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// Message box styles and answers used by the engine (the Windows values; file.h has the
// Yes/No ones).
constexpr unsigned kMbOk = 0x0000;
constexpr unsigned kMbOkCancel = 0x0001;
constexpr unsigned kMbYesNoCancel = 0x0003;
constexpr unsigned kMbIconError = 0x0010;
constexpr unsigned kMbIconWarning = 0x0030;
constexpr unsigned kMbIconInformation = 0x0040;
constexpr unsigned kMbSystemModal = 0x1000;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;

// Shows a message box: text, caption (may be null), style; returns the button pressed.
using MessageBoxHook = int (*)(const char* text, const char* caption, unsigned style);
// Copies the translated resource string `id` of `module` (0: the engine) into out (size
// bytes, NUL-terminated); returns its length, 0 when there is none.
using ResourceStringHook = int (*)(uint32_t module, int id, char* out, int size);

// Null restores the defaults: boxes through the window system (below); strings as stored in
// the module's string table, else the engine's (engine/base/resources/string_table.h),
// untranslated. At start the dictionary installs its translating loader (ILS, the engine's table
// when the module lacks the string).
void SetMessageBoxHook(MessageBoxHook hook);
void SetResourceStringHook(ResourceStringHook hook);

int ShowMessageBox(const char* text, const char* caption, unsigned style);
// The same, owned by that window (0, or a window that no longer exists: the active window, as
// for every other box). The hook is called as above; the default one gives the box that owner.
int ShowMessageBoxOwned(uint32_t owner, const char* text, const char* caption, unsigned style);
// The same without any owner window, whatever window is active: a box the engine shows from
// deep inside a build, which belongs to no window of the caller's.
int ShowMessageBoxWithoutOwner(const char* text, const char* caption, unsigned style);
int LoadResourceString(uint32_t module, int id, char* out, int size);

// "Mémoire insuffisante !" (string 101), translated and cut to 79 characters, in a box with
// the given style and no title.
void ReportOutOfMemory(unsigned style);

// ---- Message boxes and their log -------------------------------------------------------
// The default hook shows a box through the window system (MessageBoxA, owned by the active
// window): its headless back end answers with the next queued answer that is one of the
// box's buttons, else with the default button (MB_DEFBUTTON1-3), unless a front end shows it.
// Every box of the default hook is also logged here (caption as the engine gave it, text,
// style, answer), so that tests and headless clients can read what the engine said.

struct MessageBoxRecord {
    std::string caption; // empty for a null caption (nullCaption tells them apart)
    std::string text;
    unsigned style = 0;
    int answer = 0;
    bool nullCaption = false;
    uint32_t owner = 0; // the window that owned the box (0: none)
};

// The buttons of a style in their order on the box; empty for an unknown set.
std::vector<int> MessageBoxButtons(unsigned style);
// Queues an answer for a later box (first in, first out; the window system's queue, which
// platform::ui::Reset empties).
void QueueMessageBoxAnswer(int button);
// The boxes shown since the last clear, oldest first (the last 1000 are kept).
std::vector<MessageBoxRecord> MessageBoxLog();
// Forgets the log.
void ClearMessageBoxLog();
// Reads an INI value with the translation of the dictionary module (which installs itself
// here), returning the length read; until then values are read as they are written.
using TranslatedProfileHook = int (*)(const char* section, const char* key, const char* def,
                                      char* out, int size, const char* file);
// The rank of the engine dictionary's current language, -1 when it has none.
using CurrentLanguageHook = int (*)();

void SetTranslatedProfileHook(TranslatedProfileHook hook); // null restores the default
void SetCurrentLanguageHook(CurrentLanguageHook hook);     // null restores the default

int ReadTranslatedProfileString(const char* section, const char* key, const char* def, char* out,
                                int size, const char* file);
int CurrentLanguage();

} // namespace orvex
