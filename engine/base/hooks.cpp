#include "engine/base/hooks.h"

#include "engine/resources/string_table.h"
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
    std::deque<int> answers;
    std::deque<MessageBoxRecord> log;
};

BoxState& Boxes() {
    static BoxState state;
    return state;
}

// The headless box: logged, and answered from the queue or with the default button.
int DefaultMessageBox(const char* text, const char* caption, unsigned style) {
    std::vector<int> buttons = MessageBoxButtons(style);
    if (buttons.empty()) return 0;
    size_t def = (style >> 8) & 0xF;
    int answer = buttons[def < buttons.size() ? def : 0];
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.answers.empty()) {
        int queued = s.answers.front();
        s.answers.pop_front();
        for (int b : buttons)
            if (b == queued) answer = queued;
    }
    MessageBoxRecord record;
    record.caption = caption ? caption : "";
    record.nullCaption = caption == nullptr;
    record.text = text ? text : "";
    record.style = style;
    record.answer = answer;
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

int LoadResourceString(uint32_t module, int id, char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    return g_string(module, id, out, size);
}

void ReportOutOfMemory(unsigned style) {
    // Loading the text may itself run out of memory: that report is not repeated.
    static thread_local bool reporting = false;
    if (reporting) return;
    struct Guard {
        Guard() { reporting = true; }
        ~Guard() { reporting = false; }
    } guard;
    char text[80];
    LoadResourceString(0, 101, text, sizeof text);
    ShowMessageBox(text, nullptr, style);
}

std::vector<int> MessageBoxButtons(unsigned style) {
    switch (style & 0xF) {
    case 0:
        return {1};
    case 1:
        return {1, 2};
    case 2:
        return {3, 4, 5};
    case 3:
        return {6, 7, 2};
    case 4:
        return {6, 7};
    case 5:
        return {4, 2};
    default:
        return {};
    }
}

void QueueMessageBoxAnswer(int button) {
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.answers.push_back(button);
}

std::vector<MessageBoxRecord> MessageBoxLog() {
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    return std::vector<MessageBoxRecord>(s.log.begin(), s.log.end());
}

bool TakeQueuedMessageBoxAnswer(int* button) {
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.answers.empty()) return false;
    if (button) *button = s.answers.front();
    s.answers.pop_front();
    return true;
}

void LogMessageBox(const char* text, const char* caption, unsigned style, int answer) {
    MessageBoxRecord record;
    record.caption = caption ? caption : "";
    record.nullCaption = caption == nullptr;
    record.text = text ? text : "";
    record.style = style;
    record.answer = answer;
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.log.push_back(std::move(record));
    if (s.log.size() > kLogLimit) s.log.pop_front();
}

void ClearMessageBoxLog() {
    BoxState& s = Boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.log.clear();
    s.answers.clear();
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
