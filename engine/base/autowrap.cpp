/*
 * Calls a member of a COM object by name and shows a message box when any step fails. AutoWrap
 * gathers its variable arguments into an array and hands them to AutoWrapArray, which looks up the
 * member's DISPID, builds the DISPPARAMS and invokes it. Failures come back as an HRESULT after
 * the box has been shown, so callers must still test the result. No state is kept between calls.
 */
#include "engine/base/autowrap.h"

#include "engine/base/hooks.h"
#include "platform/com/oleauto.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned kMbSetForeground = 0x00010000;

void Box(const char* text, const char* caption, unsigned style) {
    orvex::ShowMessageBox(text, caption, style | kMbSetForeground);
}

void ExceptionBox(EXCEPINFO& e) {
    std::string what;
    // The description is preferred, then the help file's name; with neither, the box shows wCode,
    // so 1004 appears as 0x03ec.
    if (e.bstrDescription)
        what = platform::com::AnsiFromBstr(e.bstrDescription);
    else if (e.bstrHelpFile)
        what = platform::com::AnsiFromBstr(e.bstrHelpFile);
    else {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04lx", static_cast<unsigned long>(e.wCode));
        what = code;
    }
    // The fixed text and eight hex digits take 29 characters, so 64 spare ones also leave room for
    // the NUL.
    std::string text(what.size() + 64, '\0');
    int n = std::snprintf(text.data(), text.size(), "Run-time error 0x%08lx:\n\n %s",
                          static_cast<unsigned long>(uint32_t(e.scode)), what.c_str());
    text.resize(size_t(n > 0 ? n : 0));
    Box(text.c_str(), "xw.dll msg : ActiveX Error", 0);
}

} // namespace

HRESULT AutoWrapArray(int flags, VARIANT* result, IDispatch* object, const char* name, int count,
                      const VARIANT* arguments) {
    if (!object) {
        // The original ended the process here; a caller can recover from an error code.
        Box("xw.dll msg : NULL IDispatch passed to AutoWrap()", "Error", orvex::kMbIconError);
        return E_POINTER;
    }
    std::string ansi = name ? name : "";
    if (ansi.size() > 79) ansi.resize(79); // the name buffer holds 80 characters
    std::u16string wide = platform::com::U16(ansi);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "xw.dll msg : IDispatch::GetIDsOfNames(\"%s\") failed w/err0x%08lx",
                      ansi.c_str(), static_cast<unsigned long>(uint32_t(hr)));
        Box(text, "AutoWrap()", 0);
        return hr;
    }
    // A count without an array becomes a call without arguments.
    if (count < 0 || (count > 0 && !arguments)) count = 0;
    std::vector<VARIANT> args(arguments, arguments + count);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{args.empty() ? nullptr : args.data(), nullptr, UINT(count), 0};
    // A property put must name its new value with DISPID_PROPERTYPUT; put has to outlive Invoke
    // because params only points at it.
    if (flags & DISPATCH_PROPERTYPUT) {
        params.cNamedArgs = 1;
        params.rgdispidNamedArgs = &put;
    }
    EXCEPINFO exception{};
    hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, WORD(flags), &params, result,
                        &exception, nullptr);
    if (FAILED(hr)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "xw.dll msg : IDispatch::Invoke(\"%s\"=%08lx) failed w/err 0x%08lx",
                      ansi.c_str(), static_cast<unsigned long>(uint32_t(id)),
                      static_cast<unsigned long>(uint32_t(hr)));
        Box(text, "AutoWrap()", 0);
        if (hr == DISP_E_EXCEPTION) {
            // A server may delay filling in its texts, so this must run before ExceptionBox reads
            // them.
            if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
            ExceptionBox(exception);
        }
    }
    // The caller of Invoke owns these strings, and freeing a null one does nothing.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

HRESULT AutoWrap(int flags, VARIANT* result, IDispatch* object, const char* name, int count, ...) {
    std::vector<VARIANT> args;
    va_list list;
    va_start(list, count);
    // At most 64 arguments are taken; a negative count gives none.
    for (int i = 0; i < count && i < 64; ++i)
        args.push_back(va_arg(list, VARIANT));
    va_end(list);
    return AutoWrapArray(flags, result, object, name, int(args.size()), args.data());
}
