// Calls into outside libraries with a call block, and the DllCall keywords built on them.
// Keyword texts come from scenes and page layouts, that is from outside: a keyword may only
// call what the engine INI names, and only a plain file of the engine's own folder, loaded by
// its absolute path so that no search path picks the code that runs.
#include "engine/api/scene_dll_call.h"

#include "engine/api/keyword_dllcall.h"

#include "engine/model/scene/callparams.h"
#include "engine/api/outside_library.h"
#include "engine/api/keyword_reader_args.h"
#include "engine/base/dll.h"
#include "engine/base/inifile.h"
#include "engine/catalog/catalog_wizards.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A file name alone: no folder, drive or parent, nothing but the name.
bool IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find_first_of("\\/:") != std::string::npos) return false;
    if (name.find("..") != std::string::npos) return false;
    for (unsigned char c : name)
        if (c < 32) return false;
    return true;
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
    if (!library || !IsPlainName(library)) return 0;
    return WIZARD_IsInAllowList("Keywords", library, className);
}

int orvex::CallDllFunction(SCENE* scene, const char* library, const char* className,
                           const char* functionName, int32_t objectId, HWND window, char* answer,
                           int answerSize, int* called) {
    if (called) *called = 0;
    if (!className || !functionName) return 0;
    const std::string enginePath = OUTSIDELIB_EnginePath(library);
    if (enginePath.empty()) return 0;

    // The library receives the block's handle, which names nothing once the call returns.
    SCENECALLBLOCK scope(scene, objectId, window, answer, answerSize);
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
    orvex::CallDllFunction(scene, library.c_str(), className.c_str(), function.c_str(), objectId, 0,
                           buffer.data(), int(buffer.size()), &called);
    if (!called) return kwreader::kAnswered;
    buffer.back() = 0; // whatever the library did, the value ends inside the buffer
    if (value) *value = buffer.data();
    if (hasValue) *hasValue = true;
    return kwreader::kAnswered;
}
