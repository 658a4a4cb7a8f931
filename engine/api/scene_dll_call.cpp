// Calls into outside libraries with a call block, and the DllCall keywords built on them.
// Keyword texts come from scenes and page layouts, that is from outside: a keyword may only
// call what the engine INI names, and only a plain file of the engine's own folder, loaded by
// its absolute path so that no search path picks the code that runs.
#include "engine/api/keyword_dllcall.h"

#include "engine/api/callparams.h"
#include "engine/api/outside_library.h"
#include "engine/api/keyword_reader_args.h"
#include "engine/base/dll.h"
#include "engine/base/inifile.h"
#include "engine/catalog/catalog_wizards.h"
#include "engine/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Trimmed(const std::string& s, size_t from, size_t to) {
    while (from < to && (s[from] == ' ' || s[from] == '\t'))
        ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t'))
        --to;
    return s.substr(from, to - from);
}

// A file name alone: no folder, drive or parent, nothing but the name.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 32) return false;
    return true;
}

// The library's file title: its name without a ".dll" ending.
std::string TitleOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 &&
        platform::Cp1252EqualNoCase(name.substr(dot), ".dll"))
        return name.substr(0, dot);
    return name;
}

} // namespace

bool OUTSIDELIB_IsPlainName(const char* name) {
    return name && IsPlainName(name);
}

std::string OUTSIDELIB_EnginePath(const char* name) {
    if (!OUTSIDELIB_IsPlainName(name)) return {};
    const std::string path = WIZARD_LibraryInEngineFolder(name);
    return path.empty() ? std::string() : platform::EnginePath(path);
}

int KEYWORD_IsLibraryAllowed(const char* library, const char* className) {
    if (!library || !className || !*className) return 0;
    const std::string name = library;
    if (!IsPlainName(name) || std::strchr(className, '.')) return 0;
    const std::string wanted = TitleOf(name) + "." + className;
    const char* ini = INIFILE_Get();
    if (!ini || !*ini) return 0;
    std::vector<char> buffer(4096);
    GetPrivateProfileStringA("Keywords", "Allowed", "", buffer.data(), DWORD(buffer.size()), ini);
    const std::string list = buffer.data();
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find_first_of(";,", at);
        if (end == std::string::npos) end = list.size();
        if (platform::Cp1252EqualNoCase(Trimmed(list, at, end), wanted)) return 1;
        at = end + 1;
    }
    return 0;
}

int SCENE::CallDllFunction(const char* library, const char* className, const char* functionName,
                           int32_t objectId, HWND window, char* answer, int answerSize,
                           int* called) {
    if (called) *called = 0;
    if (!className || !functionName) return 0;
    const std::string enginePath = OUTSIDELIB_EnginePath(library);
    if (enginePath.empty()) return 0;

    CALLPARAMS block;
    block.objectId = objectId;
    block.window = int32_t(window);
    CALLBLOCKLOAN loan;
    loan.scene = this;
    if (answer && answerSize > 0) {
        loan.answer = answer;
        loan.answerSize = answerSize;
    }
    // The library receives the block's handle, which names nothing once the call returns.
    CALLBLOCKSCOPE scope(&block, loan);
    return DLL_CallFunction(enginePath.c_str(), className, functionName,
                            PLUGIN_ARG(scope.Handle()), called);
}

int KEYWORD_CallDll(SCENE* scene, const char* args, int32_t objectId, std::string* value,
                    bool* hasValue) {
    if (hasValue) *hasValue = false;
    if (value) value->clear();
    const kwreader::ARGS a(args);
    if (!a.Has(1) || !a.Has(2) || !a.Has(3)) return kwreader::kBadArgument;
    if (!scene) return kwreader::kAnswered;
    // Names longer than the call takes are refused, never cut: a cut name could match an
    // allowed entry that the whole name does not.
    constexpr size_t kNameLimit = 79;
    const std::string library = a.Text(1, 255), className = a.Text(2, 255),
                      function = a.Text(3, 255);
    if (library.size() > kNameLimit || className.size() > kNameLimit ||
        function.size() > kNameLimit)
        return kwreader::kAnswered;
    // Keyword texts come from outside: only what the engine INI names is called.
    if (!KEYWORD_IsLibraryAllowed(library.c_str(), className.c_str())) return kwreader::kAnswered;
    std::vector<char> buffer(kDllCallAnswerSize, '\0');
    int called = 0;
    scene->CallDllFunction(library.c_str(), className.c_str(), function.c_str(), objectId, 0,
                           buffer.data(), int(buffer.size()), &called);
    if (!called) return kwreader::kAnswered;
    buffer.back() = 0; // whatever the library did, the value ends inside the buffer
    if (value) *value = buffer.data();
    if (hasValue) *hasValue = true;
    return kwreader::kAnswered;
}
