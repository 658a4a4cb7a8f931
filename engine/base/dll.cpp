/*
 * Loads plug-in libraries and calls one named function in them with a single 32-bit argument.
 * DLL_CallFunction is the full path: load, look for the registration export, then either create a
 * COM object and call its method or call a plain export, and free the library. Loading comes first
 * because it also runs the library's registration, which precedes the lookup of the ProgID. The
 * called flag runs through all call functions and tells a genuine result of 0 from a call that did
 * not take place.
 */
#include "engine/base/dll.h"

#include "engine/base/autowrap.h"
#include "engine/base/hooks.h"
#include "engine/base/msg.h"
#include "platform/com/classes.h"
#include "platform/com/oleauto.h"
#include "platform/kernel/modules.h"

#include <cstring>
#include <string>

namespace {

constexpr UINT kCaptionAttention = 22003;
constexpr UINT kTextCannotLoad = 20533;

// Examples with class "Bar": "C:\x\foo.dll" and "/x/libfoo.so" both give "foo.Bar", and "a.b.dll"
// gives "a.b.Bar", as only the last extension goes. A file named just "lib.so" keeps "lib", since
// removing the prefix would leave no title.
std::string ProgIdOf(const char* dllPath, const char* className) {
    if (!dllPath || !className) return {};
    std::string path = dllPath;
    size_t sep = path.find_last_of("\\/:");
    std::string title = path.substr(sep == std::string::npos ? 0 : sep + 1);
    size_t dot = title.rfind('.');
    // "name.dll" is installed here as "libname.so": a library found by its host file keeps the
    // title its data names it by.
    if (dot != std::string::npos && title.compare(dot, std::string::npos, ".so") == 0 &&
        title.rfind("lib", 0) == 0 && dot > 3)
        title.erase(0, 3), dot -= 3;
    if (dot != std::string::npos) title.resize(dot);
    // Only the title is limited; the class name is appended whole.
    if (title.size() > 79) title.resize(79);
    return title + "." + className;
}

// The context picks an in-process or a separate server. On success the caller owns one reference
// and must release it.
IDispatch* CreateObject(const char* dllPath, const char* className, DWORD context) {
    std::string progId = ProgIdOf(dllPath, className);
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(platform::com::U16(progId).c_str(), &clsid))) {
        orvex::ShowMessageBox("xw.dll msg : CLSIDFromProgID() failed", progId.c_str(),
                              orvex::kMbOk);
        return nullptr;
    }
    void* object = nullptr;
    // A success code with a null object is treated as a failure too, so callers need to test only
    // for null.
    if (FAILED(CoCreateInstance(clsid, nullptr, context, IID_IDispatch, &object)) || !object) {
        orvex::ShowMessageBox("xw.dll msg : ActiveX not registered properly", progId.c_str(),
                              orvex::kMbOk);
        return nullptr;
    }
    return static_cast<IDispatch*>(object);
}

} // namespace

HINSTANCE LIBRARY_LoadEx(const char* path, int silent) {
    // No critical-error boxes of the system exist here to switch off: a failed load is
    // reported by the result alone.
    HMODULE library = path ? LoadLibraryA(path) : 0;
    if (library) {
        // Registration runs on every successful load, not just the first, so the export must
        // tolerate repeated calls.
        if (auto reg =
                reinterpret_cast<DllRegisterServerFn>(GetProcAddress(library, "DllRegisterServer")))
            reg();
    } else if (!silent) {
        // A null path ends up here as well and is shown as an empty name.
        MSG_Warning(0, kCaptionAttention, nullptr, kTextCannotLoad, path ? path : "");
    }
    return library;
}

HINSTANCE LIBRARY_Load(const char* path) {
    return LIBRARY_LoadEx(path, 0);
}

HINSTANCE LIBRARY_LoadSilently(const char* path) {
    return LIBRARY_LoadEx(path, 1);
}

int DLL_IsActiveXServer(HINSTANCE library) {
    return library && GetProcAddress(library, "DllRegisterServer") ? 1 : 0;
}

// Returns the characters written without the final zero, so a cut is not reported: "foo.Bar" with
// size 5 stores "foo." and returns 4.
int DLL_MakeProgID(const char* dllPath, const char* className, char* out, int size) {
    std::string id = ProgIdOf(dllPath, className);
    if (!out || size <= 0) return 0;
    size_t n = std::min(id.size(), size_t(size - 1));
    std::memcpy(out, id.data(), n);
    out[n] = 0;
    return int(n);
}

IDispatch* DLL_CreateObject(const char* dllPath, const char* className) {
    return CreateObject(dllPath, className, CLSCTX_INPROC_SERVER);
}

IDispatch* DLL_CreateLocalObject(const char* dllPath, const char* className) {
    return CreateObject(dllPath, className, CLSCTX_LOCAL_SERVER);
}

int DLL_ObjectHasMethod(IDispatch* object, const char* name) {
    if (!object || !name) return 0;
    std::string ansi = name;
    if (ansi.size() > 127) ansi.resize(127);
    std::u16string wide = platform::com::U16(ansi);
    // Points into the string above, which must live until the lookup returns.
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id) == S_OK ? 1 : 0;
}

int DLL_CallObjectMethod(IDispatch* object, const char* name, PLUGIN_ARG arg, int* called) {
    // Cleared before any check, so every early return reports that no call was made.
    if (called) *called = 0;
    if (!DLL_ObjectHasMethod(object, name)) return 0;
    VARIANT result;
    VariantInit(&result);
    // The bits are kept while the sign may change: 0xFFFFFFFF arrives as -1.
    VARIANT argument = platform::com::MakeI4(LONG(arg));
    HRESULT hr = AutoWrap(DISPATCH_METHOD, &result, object, name, 1, argument);
    if (FAILED(hr)) return 0;
    // The method's answer is the value's 32-bit field, whatever its type.
    int value = int(result.lVal);
    // Comes after the value has been read, because clearing releases whatever the result holds and
    // empties it.
    VariantClear(&result);
    if (called) *called = 1;
    return value;
}

int DLL_CallExport(HINSTANCE library, const char* name, PLUGIN_ARG arg, int* called) {
    if (called) *called = 0;
    if (!library || !name) return 0;
    // The cast is unchecked: the export must really take one 32-bit value and return an int, or
    // the call is undefined.
    auto fn = reinterpret_cast<int (*)(PLUGIN_ARG)>(GetProcAddress(library, name));
    if (!fn) return 0;
    int value = fn(arg);
    if (called) *called = 1;
    return value;
}

int DLL_CallFunction(const char* dllPath, const char* className, const char* functionName,
                     PLUGIN_ARG arg, int* called) {
    if (called) *called = 0;
    if (!dllPath) return 0;
    // No box for a library that is simply not there.
    bool present = !platform::FindLibrary(dllPath).empty();
    HINSTANCE library = LIBRARY_LoadEx(dllPath, present ? 0 : 1);
    if (!library) return 0;
    int value = 0;
    // The same export that triggered registration selects the COM route. There is no fallback to a
    // plain export when the object cannot be created or lacks the method; the result is then 0
    // with called left at 0.
    if (DLL_IsActiveXServer(library)) {
        if (IDispatch* object = DLL_CreateObject(dllPath, className)) {
            value = DLL_CallObjectMethod(object, functionName, arg, called);
            // Released before the library is freed, since the object's code may live in it.
            object->Release();
        }
    } else {
        // The class name plays no part on this route.
        value = DLL_CallExport(library, functionName, arg, called);
    }
    // The handle is local and ends here, so nothing obtained from the library through it may be
    // used after this call.
    FreeLibrary(library);
    return value;
}
