// Pointers in messages.
//
// LPARAM is 32 bits wide here, as in the originals, but an address on this host is 64 bits:
// it can never travel in an lParam. Where Windows passes a pointer in lParam (WM_SETTEXT,
// WM_GETTEXT, LB_ADDSTRING, LB_GETTEXT, CB_..., EM_REPLACESEL, WM_NOTIFY, WM_DRAWITEM,
// WM_MEASUREITEM, WM_GETMINMAXINFO, WM_WINDOWPOSCHANGED, WM_CREATE, TCM_INSERTITEM, the
// creation parameter of WM_INITDIALOG ...), the sender *lends* the pointer for the time of
// one call:
//
//   * The sender calls one of the pointer overloads (SendMessageA(hwnd, msg, w, "text"),
//     SendMessageA(hwnd, msg, w, &record), DialogBoxParamA(..., object) ...). The overload
//     registers the address in a table together with its byte size (when known), whether
//     it may be written through, and the type it points to; the lParam that the procedure
//     receives is the 32-bit token of that entry. When the call returns the entry is removed,
//     so a token kept after the call is stale and resolves to nothing.
//   * The receiver resolves the token with LParamText, LParamBuffer, LParamPointer<T> or
//     LParamObject. Each checks that the token is live, that the lent type matches and that
//     a written-to pointer was lent writable; any mismatch gives null, which the built-in
//     controls answer with their error result (LB_ERR, CB_ERR, FALSE), never with a crash.
//   * Tokens are ids of the platform's checked handle table with some high bits flipped, so
//     the small numbers that ordinary messages carry in lParam never resolve. A char buffer
//     lent through SendMessageA(..., char*) has no known size (the receiver writes what the
//     protocol says, as on Windows; WM_GETTEXT is bounded by its wParam); WithBuffer lends
//     one with its size, and receivers then never write past it.
//   * Posting a pointer is impossible by construction: PostMessageA takes only an LPARAM (a
//     posted message outlives the sender's call, so its pointer could dangle).
//   * Procedures that pass a message on (CallWindowProcA, a combo box forwarding to its
//     list) pass the token on unchanged; it stays valid until the outermost call returns.
//
// The few messages with a pointer in wParam (EM_GETSEL, SBM_GETRANGE) take a token there too:
// the sender lends with PointerLoan or WithRecord and passes loan.token() as wParam. The
// calls that hand an LPARAM to a callback (EnumChildWindows, EnumWindows, DialogBoxParamA,
// CreateDialogParamA) have overloads that lend a record the same way.
//
// A program that stores an address for longer (the engine keeps its dialog object in the
// dialog window) reads it once from the token and stores it with SetWindowLongPtrA.
#pragma once

#include "platform/user/user_types.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <typeinfo>

namespace platform {

constexpr size_t kUnknownSize = size_t(-1);

// Lends an address; returns its token (0 for a null address, which receivers see as "no
// pointer"). `type` is the pointed-to type (char for texts and text buffers).
LPARAM LendPointer(const void* address, size_t size, const std::type_info& type, bool writable);
// Ends a loan; unknown tokens are ignored.
void EndLoan(LPARAM token);
// Number of loans now open (tests check that every call ends its own).
size_t OpenLoans();

// Scoped loan used by the pointer overloads.
class PointerLoan {
  public:
    PointerLoan(const void* address, size_t size, const std::type_info& type, bool writable)
        : token_(LendPointer(address, size, type, writable)) {}
    ~PointerLoan() { EndLoan(token_); }
    PointerLoan(const PointerLoan&) = delete;
    PointerLoan& operator=(const PointerLoan&) = delete;
    LPARAM token() const { return token_; }

  private:
    LPARAM token_;
};

namespace detail {
void* ResolveLoan(LPARAM token, const std::type_info* type, bool needWritable, size_t minSize,
                  size_t* size);
}

// Read-only NUL-terminated text lent as lParam (a const text or a char buffer); null when the
// token is not a live text loan.
inline const char* LParamText(LPARAM token) {
    return static_cast<const char*>(detail::ResolveLoan(token, &typeid(char), false, 0, nullptr));
}
// Writable character buffer lent as lParam; its capacity in bytes (kUnknownSize when the
// sender did not say) goes to *capacity. Null when not a live writable text loan.
inline char* LParamBuffer(LPARAM token, size_t* capacity) {
    return static_cast<char*>(detail::ResolveLoan(token, &typeid(char), true, 0, capacity));
}
// A record of type T lent as lParam; null when the token is not live, was lent as another
// type, or is read-only while T is not const.
template <class T> T* LParamPointer(LPARAM token) {
    using Base = std::remove_cv_t<T>;
    return static_cast<T*>(
        detail::ResolveLoan(token, &typeid(Base), !std::is_const_v<T>, sizeof(Base), nullptr));
}
// Any lent address whatever its type (the receiver knows what it lent, e.g. a dialog
// object passed through a base class); null when the token is not live.
inline void* LParamObject(LPARAM token) {
    return detail::ResolveLoan(token, nullptr, false, 0, nullptr);
}

// Lends a text, a buffer of `size` bytes or a record for one call and runs f(token).
template <class F> auto WithText(const char* text, F f) {
    PointerLoan loan(text, text ? std::strlen(text) + 1 : 0, typeid(char), false);
    return f(loan.token());
}
template <class F> auto WithBuffer(char* buffer, size_t size, F f) {
    PointerLoan loan(buffer, size, typeid(char), true);
    return f(loan.token());
}
template <class T, class F> auto WithRecord(T* record, F f) {
    using Base = std::remove_cv_t<T>;
    PointerLoan loan(record, sizeof(Base), typeid(Base), !std::is_const_v<T>);
    return f(loan.token());
}

} // namespace platform
