/*
 * Routes message boxes, resource strings, translated INI reads and the language query through four
 * replaceable function pointers, each starting at a default defined here and returning to it when
 * null is set. The box functions differ only in the thread-local owner settings they hold during
 * the call. DefaultMessageBox reads those, shows the box and appends the answer to a mutex-guarded
 * log. A replacement box hook therefore bypasses both the owner choice and the log.
 */
#include "engine/base/hooks.h"

#include "engine/base/resources/string_table.h"
#include "platform/user/message_box.h"
#include "platform/user/ui_driver.h"
#include "platform/user/window.h"
#include "platform/kernel/profile.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>

namespace orvex {
namespace {

constexpr size_t kLogLimit = 1000;

struct BoxState {
    std::mutex lock;
    std::deque<MessageBoxRecord> log;
};

// Built on first use, so a box shown while other static objects are still being constructed finds
// a working log.
BoxState& Boxes() {
    static BoxState state;
    return state;
}

// Boxes go to the window system (its headless back end answers them unless a front end is
// installed), owned by the active window; each one is also logged here with the caption the
// engine gave.
thread_local HWND t_owner = 0; // the owner ShowMessageBoxOwned asks for, during its call
thread_local bool t_noOwner = false; // ShowMessageBoxWithoutOwner, during its call

int DefaultMessageBox(const char* text, const char* caption, unsigned style) {
    // The no-owner setting wins over a requested owner, and a requested window that has been
    // destroyed gives way to the active window.
    const HWND owner = t_noOwner                      ? HWND(0)
                       : t_owner && IsWindow(t_owner) ? t_owner
                                                      : GetActiveWindow();
    int answer = MessageBoxA(owner, text, caption, style);
    if (answer == 0) return 0; // refused (a button set the system does not know): not shown
    MessageBoxRecord record;
    record.caption = caption ? caption : "";
    record.nullCaption = caption == nullptr;
    record.text = text ? text : "";
    record.style = style;
    record.answer = answer;
    record.owner = owner;
    BoxState& s = Boxes();
    // Taken only after the box has been answered: a box that stays open does not block other
    // threads that log or read.
    std::lock_guard<std::mutex> hold(s.lock);
    s.log.push_back(std::move(record));
    if (s.log.size() > kLogLimit) s.log.pop_front();
    return answer;
}

// Strings as stored in the engine's table, until the dictionary installs its translating
// loader.
int DefaultResourceString(uint32_t module, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    const char* text = ModuleString(module, id);
    if (!text) text = EngineString(id);
    std::snprintf(out, size_t(size), "%s", text ? text : "");
    // Measured from the buffer because snprintf returns the uncut length: a 100-character text in
    // 80 bytes gives 79 here, not 100.
    return int(std::strlen(out));
}

MessageBoxHook g_box = DefaultMessageBox;
ResourceStringHook g_string = DefaultResourceString;

} // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
    g_box = hook ? hook : DefaultMessageBox;
}
void SetResourceStringHook(ResourceStringHook hook) {
    g_string = hook ? hook : DefaultResourceString;
}

int ShowMessageBox(const char* text, const char* caption, unsigned style) {
    return g_box(text, caption, style);
}

int ShowMessageBoxOwned(uint32_t owner, const char* text, const char* caption, unsigned style) {
    // The earlier value is put back afterwards rather than 0, so a box opened during another one's
    // call does not change the outer setting.
    const HWND before = t_owner;
    t_owner = owner;
    const int answer = g_box(text, caption, style);
    t_owner = before;
    return answer;
}

int ShowMessageBoxWithoutOwner(const char* text, const char* caption, unsigned style) {
    const bool before = t_noOwner;
    t_noOwner = true;
    const int answer = g_box(text, caption, style);
    t_noOwner = before;
    return answer;
}

int LoadResourceString(uint32_t module, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    // A hook that writes nothing still leaves a terminated, empty string.
    out[0] = 0;
    return g_string(module, id, out, size);
}

void ReportOutOfMemory(unsigned style) {
    // Loading the text may itself run out of memory: that report is not repeated.
    static thread_local bool reporting = false;
    if (reporting) return;
    struct Guard {
        // The destructor clears the flag, so from here on it is reset on every way out, an
        // exception included.
        Guard() { reporting = true; }
        ~Guard() { reporting = false; }
    } guard;
    // The text goes into a stack buffer, as the heap may have nothing left at this point.
    char text[80];
    LoadResourceString(0, 101, text, sizeof text);
    ShowMessageBox(text, nullptr, style);
}

std::vector<int> MessageBoxButtons(unsigned style) {
    return platform::ui::MessageBoxButtons(style);
}

void QueueMessageBoxAnswer(int button) {
    platform::ui::QueueMessageBoxAnswer(button);
}

std::vector<MessageBoxRecord> MessageBoxLog() {
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    // A copy, so the caller can walk it without the lock while new boxes are logged.
    return std::vector<MessageBoxRecord>(s.log.begin(), s.log.end());
}

void ClearMessageBoxLog() {
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.log.clear();
}

namespace {

int UntranslatedProfileString(const char* section, const char* key, const char* def, char* out,
                              int size, const char* file) {
    return int(GetPrivateProfileStringA(section, key, def, out, DWORD(size), file));
}

int NoLanguage() {
    return -1;
}

TranslatedProfileHook g_profile = UntranslatedProfileString;
CurrentLanguageHook g_language = NoLanguage;

} // namespace

void SetTranslatedProfileHook(TranslatedProfileHook hook) {
    g_profile = hook ? hook : UntranslatedProfileString;
}

void SetCurrentLanguageHook(CurrentLanguageHook hook) {
    g_language = hook ? hook : NoLanguage;
}

int ReadTranslatedProfileString(const char* section, const char* key, const char* def, char* out,
                                int size, const char* file) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    return g_profile(section, key, def, out, size, file);
}

int CurrentLanguage() {
    return g_language();
}

} // namespace orvex
