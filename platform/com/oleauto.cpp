/*
 * Implements BSTR strings, VARIANT values with their conversions, and GUID text over the C heap. A
 * string's length lives in the four bytes before its characters, so allocation, freeing and length
 * calls all depend on that one layout. The VARIANT calls check the type code, read a by-reference
 * source into a borrowed plain value, build an owned result aside, and replace the destination
 * only once that result exists. Conversions to numbers go through a double, which is then rounded
 * and range-checked for the target type. No state is kept between calls.
 */
#include "platform/com/oleauto.h"

#include "platform/kernel/text_encoding.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

// ---- BSTR ------------------------------------------------------------------------------

namespace {

// Doubled, this is 0x7FFFFFE0, so the byte count in the four-byte prefix cannot wrap.
constexpr UINT kMaxBstrChars = 0x3FFFFFF0u; // keeps the byte length inside 32 bits

size_t Length16(const OLECHAR* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

} // namespace

// The block is a 32-bit byte count, the characters, then a NUL the count leaves out. Three
// characters take 4 + 4 * 2 = 12 bytes with a prefix of 6. The pointer returned is four bytes into
// the block, so only SysFreeString can give it back to the heap. The text may contain NULs, since
// len alone decides how much is copied; a non-null text must have len readable characters.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len) {
    if (len > kMaxBstrChars) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(4 + (size_t(len) + 1) * 2));
    if (!block) return nullptr;
    uint32_t bytes = len * 2;
    std::memcpy(block, &bytes, 4);
    auto* chars = reinterpret_cast<OLECHAR*>(block + 4);
    if (text)
        std::memcpy(chars, text, size_t(len) * 2);
    else
        std::memset(chars, 0, size_t(len) * 2);
    chars[len] = 0;
    return chars;
}

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    size_t n = Length16(text);
    // The length is tested as a size_t before the cast, since a longer text would otherwise be
    // narrowed to a wrong UINT.
    return n > kMaxBstrChars ? nullptr : SysAllocStringLen(text, UINT(n));
}

BOOL SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (!target) return FALSE;
    // The copy is made before the old string is freed, so text may point into *target, and a
    // failed allocation leaves *target as it was. A null text is no failure: *target becomes null
    // and the result is TRUE.
    BSTR fresh = SysAllocString(text);
    if (text && !fresh) return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text) {
    // Steps back over the length prefix to the address malloc returned. A pointer that did not
    // come from these allocation calls would corrupt the heap here.
    if (text) std::free(reinterpret_cast<uint8_t*>(text) - 4);
}

UINT SysStringByteLen(BSTR text) {
    if (!text) return 0;
    uint32_t bytes;
    // Read from the prefix, not by searching for a NUL, so strings with embedded NULs report their
    // full length.
    std::memcpy(&bytes, reinterpret_cast<uint8_t*>(text) - 4, 4);
    return bytes;
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / 2;
}

// ---- VARIANT ---------------------------------------------------------------------------

namespace {

// Type codes these calls can handle; any other code is refused rather than copied or freed by
// guesswork. VT_VARIANT is listed for its by-reference form only, which KnownType enforces.
bool KnownBaseType(VARTYPE t) {
    switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_UI1:
        return true;
    default:
        return false;
    }
}

bool KnownType(VARTYPE vt) {
    if (vt & VT_BYREF) {
        VARTYPE base = vt & ~VT_BYREF;
        // A reference must point at something with a value, so by-reference VT_EMPTY and VT_NULL
        // are refused, while by-reference VT_VARIANT is accepted.
        return base != VT_EMPTY && base != VT_NULL && KnownBaseType(base);
    }
    return vt != VT_VARIANT && KnownBaseType(vt);
}

// Reads through a by-reference value into a plain one that shares what it points to (no
// ownership taken: the result must not be cleared).
bool Deref(const VARIANT& in, VARIANT& out) {
    if (!(in.vt & VT_BYREF)) {
        out = in;
        return true;
    }
    // A null pointer is refused here; any other must point at storage of the type the code names,
    // because the reads below rely on it.
    if (!in.byref) return false;
    VARTYPE base = in.vt & ~VT_BYREF;
    VariantInit(&out);
    out.vt = base;
    switch (base) {
    case VT_UI1:
        out.bVal = *in.pbVal;
        break;
    case VT_I2:
        out.iVal = *in.piVal;
        break;
    case VT_I4:
        out.lVal = *in.plVal;
        break;
    case VT_ERROR:
        out.scode = *in.pscode;
        break;
    case VT_R4:
        out.fltVal = *in.pfltVal;
        break;
    case VT_R8:
        out.dblVal = *in.pdblVal;
        break;
    case VT_DATE:
        out.date = *in.pdate;
        break;
    case VT_BOOL:
        out.boolVal = *in.pboolVal;
        break;
    case VT_BSTR:
        out.bstrVal = *in.pbstrVal;
        break;
    case VT_UNKNOWN:
        out.punkVal = *in.ppunkVal;
        break;
    case VT_DISPATCH:
        out.pdispVal = *in.ppdispVal;
        break;
    case VT_VARIANT:
        if (in.pvarVal->vt & VT_BYREF) return false; // one level of indirection only
        out = *in.pvarVal;
        break;
    default:
        return false;
    }
    return true;
}

// A copy that owns its own string and reference.
HRESULT CopyOwned(VARIANT* dest, const VARIANT& src) {
    // Works on a local copy, so *dest is not written when the string cannot be allocated. The
    // length comes from the prefix, which keeps embedded NULs. A null string or null interface
    // pointer is copied as null.
    VARIANT v = src;
    if (v.vt == VT_BSTR && v.bstrVal) {
        v.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
        if (!v.bstrVal) return E_OUTOFMEMORY;
    } else if ((v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) && v.punkVal) {
        v.punkVal->AddRef();
    }
    *dest = v;
    return S_OK;
}

// Gives an owned copy to *dest, clearing what dest held; the copy is freed when that fails.
HRESULT HandOver(VARIANT* dest, VARIANT& copy) {
    // VariantClear fails when dest holds an unknown type code, as an uninitialised VARIANT may.
    // The copy is then freed here, because the caller no longer looks after it.
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *dest = copy;
    return S_OK;
}

// Round half to even, as the automation runtime rounds to integers.
double RoundEven(double d) {
    return std::nearbyint(d); // the default rounding mode rounds half to even
}

// Accepts a whole decimal number with blanks or tabs around it: " 12.5 " gives 12.5, while "12-"
// fails because strtod stops before the end. Empty and blank texts are no number.
bool ParseNumber(const std::u16string& text, double* out) {
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) return false;
        ascii += char(c);
    }
    size_t b = ascii.find_first_not_of(" \t");
    size_t e = ascii.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    ascii = ascii.substr(b, e - b + 1);
    // Keeps out forms strtod would take but automation texts should not give, such as "inf", "nan"
    // and "0x10".
    if (ascii.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(ascii.c_str(), &end);
    if (end != ascii.c_str() + ascii.size()) return false;
    // Only a result too large is refused; one too small for a double is accepted as the tiny or
    // zero value strtod returns.
    if (errno == ERANGE && std::isinf(d)) return false;
    *out = d;
    return true;
}

// Folds ASCII letters only and does not trim, so " true" with a leading blank is not equal to
// "true".
bool EqualsNoCase(const std::u16string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = a[i];
        if (c >= 'A' && c <= 'Z') c = char16_t(c + 32);
        char d = b[i];
        if (d >= 'A' && d <= 'Z') d = char(d + 32);
        if (c != char16_t(d)) return false;
    }
    return true;
}

std::string FormatDouble(double d) {
    char buf[64];
    // Fifteen significant digits hide binary rounding noise: 0.1 gives "0.1". An exponent appears
    // from 1E+15 upwards, while 1e14 is still written out in full.
    std::snprintf(buf, sizeof buf, "%.15G", d);
    return buf;
}

// The numeric value of a plain value; DISP_E_TYPEMISMATCH when it has none.
HRESULT NumberOf(const VARIANT& v, double* out) {
    // Expects a value already read through Deref, as by-reference codes fall to the default and
    // mismatch. True counts as -1, whatever nonzero value boolVal holds, and so does the text
    // "true". VT_EMPTY counts as 0, but an empty string is a mismatch.
    switch (v.vt) {
    case VT_EMPTY:
        *out = 0;
        return S_OK;
    case VT_UI1:
        *out = v.bVal;
        return S_OK;
    case VT_I2:
        *out = v.iVal;
        return S_OK;
    case VT_I4:
        *out = v.lVal;
        return S_OK;
    case VT_R4:
        *out = v.fltVal;
        return S_OK;
    case VT_R8:
        *out = v.dblVal;
        return S_OK;
    case VT_DATE:
        *out = v.date;
        return S_OK;
    case VT_BOOL:
        *out = v.boolVal ? -1 : 0;
        return S_OK;
    case VT_BSTR: {
        std::u16string s = platform::com::U16(v.bstrVal);
        if (EqualsNoCase(s, "true")) {
            *out = -1;
            return S_OK;
        }
        if (EqualsNoCase(s, "false")) {
            *out = 0;
            return S_OK;
        }
        return ParseNumber(s, out) ? S_OK : DISP_E_TYPEMISMATCH;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToInteger(double d, double lo, double hi, double* out) {
    if (std::isnan(d)) return DISP_E_OVERFLOW;
    // Rounding comes before the range test. For a byte, 254.5 rounds to 254 and fits, whereas
    // 255.5 rounds to 256 and overflows; 2.5 gives 2 and 3.5 gives 4.
    double r = RoundEven(d);
    if (r < lo || r > hi) return DISP_E_OVERFLOW;
    *out = r;
    return S_OK;
}

} // namespace

void VariantInit(VARIANT* v) {
    if (!v) return;
    // Zeroes the whole structure and not just the type, so pointer members start out null. The old
    // content is not freed: use VariantClear for a value that owns something.
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_INVALIDARG;
    // Checked before anything is released, so an unknown type leaves the value untouched.
    if (!KnownType(v->vt)) return DISP_E_BADVARTYPE;
    // These tests compare the full type code, so a by-reference string or object matches neither
    // and what it points to is left alone.
    if (v->vt == VT_BSTR)
        SysFreeString(v->bstrVal);
    else if ((v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN) && v->punkVal)
        v->punkVal->Release();
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    VARIANT copy;
    // The copy is complete before dest is cleared, so running out of memory leaves dest unchanged.
    HRESULT hr = CopyOwned(&copy, *src);
    if (FAILED(hr)) return hr;
    return HandOver(dest, copy);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_INVALIDARG;
    if (!KnownType(src->vt)) return DISP_E_BADVARTYPE;
    // In place on a plain value there is nothing to dereference; copying would drop the
    // string or object the variant owns.
    if (dest == src && !(src->vt & VT_BYREF)) return S_OK;
    VARIANT plain;
    if (!Deref(*src, plain)) return E_INVALIDARG;
    VARIANT copy;
    HRESULT hr = CopyOwned(&copy, plain);
    if (FAILED(hr)) return hr;
    // When dest is src it is a by-reference value here, which owns nothing, so it can be
    // overwritten without clearing.
    if (dest != src) return HandOver(dest, copy);
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    if (!dest || !src) return E_INVALIDARG;
    // The target must be a plain type; a result by reference would have no storage to point to.
    if (!KnownType(src->vt) || (vt & VT_BYREF) || !KnownType(vt)) return DISP_E_BADVARTYPE;
    VARIANT in;
    // From here on `in` borrows the source's string or object, so it is never cleared, and each
    // branch must put something of its own into out.
    if (!Deref(*src, in)) return E_INVALIDARG;

    VARIANT out;
    VariantInit(&out);
    out.vt = vt;
    HRESULT hr = S_OK;
    // The order of these tests matters. Equal types are copied first, so VT_NULL to VT_NULL
    // succeeds; the next test then stops VT_NULL and VT_ERROR from converting to anything else,
    // VT_EMPTY included.
    if (in.vt == vt) {
        hr = CopyOwned(&out, in);
    } else if (in.vt == VT_NULL || vt == VT_NULL || in.vt == VT_ERROR || vt == VT_ERROR) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (vt == VT_EMPTY) {
        hr = S_OK; // anything can be emptied
    } else if (vt == VT_DISPATCH || vt == VT_UNKNOWN) {
        if ((in.vt == VT_DISPATCH || in.vt == VT_UNKNOWN) && in.punkVal) {
            void* p = nullptr;
            // QueryInterface adds the reference that out then owns. A missing interface is
            // reported as a type mismatch; other failure codes pass through unchanged.
            hr = in.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
            if (SUCCEEDED(hr)) out.punkVal = static_cast<IUnknown*>(p);
            if (hr == E_NOINTERFACE) hr = DISP_E_TYPEMISMATCH;
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if (vt == VT_BSTR) {
        std::string text;
        switch (in.vt) {
        case VT_EMPTY:
            // The text stays empty, giving a zero-length string and not a null one.
            break;
        case VT_BOOL:
            text = (flags & VARIANT_ALPHABOOL) ? (in.boolVal ? "True" : "False")
                                               : (in.boolVal ? "-1" : "0");
            break;
        case VT_UI1:
            text = std::to_string(in.bVal);
            break;
        case VT_I2:
            text = std::to_string(in.iVal);
            break;
        case VT_I4:
            text = std::to_string(in.lVal);
            break;
        case VT_R4:
            text = FormatDouble(double(in.fltVal));
            break;
        case VT_R8:
            text = FormatDouble(in.dblVal);
            break;
        case VT_DATE:
            text = FormatDouble(in.date);
            break;
        default:
            hr = DISP_E_TYPEMISMATCH;
        }
        if (SUCCEEDED(hr)) {
            out.bstrVal = platform::com::BstrFromAnsi(text);
            if (!out.bstrVal) hr = E_OUTOFMEMORY;
        }
    } else {
        double d = 0;
        hr = NumberOf(in, &d);
        if (SUCCEEDED(hr)) {
            // Stays 0 when ToInteger fails, so the casts below are always given a value in range.
            double r = 0;
            switch (vt) {
            case VT_BOOL:
                out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
                break;
            case VT_UI1:
                hr = ToInteger(d, 0, 255, &r);
                out.bVal = uint8_t(r);
                break;
            case VT_I2:
                hr = ToInteger(d, -32768, 32767, &r);
                out.iVal = SHORT(r);
                break;
            case VT_I4:
                hr = ToInteger(d, -2147483648.0, 2147483647.0, &r);
                out.lVal = LONG(r);
                break;
            case VT_R4:
                if (std::fabs(d) > 3.402823466e38) hr = DISP_E_OVERFLOW;
                out.fltVal = float(d);
                break;
            case VT_R8:
                out.dblVal = d;
                break;
            case VT_DATE:
                out.date = d;
                break;
            default:
                hr = DISP_E_TYPEMISMATCH;
            }
        }
    }
    // dest has not been touched yet, which is what keeps it unchanged on failure.
    if (FAILED(hr)) return hr;
    // What dest held is freed (when dest is the source, its own string or reference: the
    // result owns a copy of it).
    VARIANT old = *dest;
    *dest = out;
    // The old content goes last: in a conversion in place, `in` still borrowed it until the result
    // was built, and an object's Release may run code that looks at dest.
    if (old.vt == VT_BSTR)
        SysFreeString(old.bstrVal);
    else if ((old.vt == VT_DISPATCH || old.vt == VT_UNKNOWN) && old.punkVal)
        old.punkVal->Release();
    return S_OK;
}

// ---- GUID text -------------------------------------------------------------------------

namespace platform::com {

std::string GuidToString(const GUID& g) {
    char buf[40];
    // The fourth group is the first two bytes of Data4 and the last group the other six, each in
    // memory order. The text takes 38 characters plus the NUL.
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return buf;
}

bool GuidFromString(std::string_view t, GUID* out) {
    if (!out || t.size() != 38 || t[0] != '{' || t[37] != '}') return false;
    // Positions of the dashes in the 38-character form. The digit groups between them have even
    // lengths (8, 4, 4, 4, 12), so reading two digits at a time never straddles a dash.
    static const int dashes[] = {9, 14, 19, 24};
    uint8_t bytes[16];
    int nb = 0;
    for (size_t i = 1; i < 37;) {
        if (i == size_t(dashes[0]) || i == size_t(dashes[1]) || i == size_t(dashes[2]) ||
            i == size_t(dashes[3])) {
            if (t[i] != '-') return false;
            ++i;
            continue;
        }
        int v = 0;
        for (int k = 0; k < 2; ++k) {
            char c = t[i + k];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return false;
            v = v * 16 + d;
        }
        bytes[nb++] = uint8_t(v);
        i += 2;
    }
    if (nb != 16) return false;
    GUID g;
    // The text has the most significant digits first, so the numeric fields are put together by
    // shifts, whatever the machine's byte order: "12345678" becomes 0x12345678. Data4 is plain
    // bytes and is copied as it stands. *out is written only on success.
    g.Data1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
              bytes[3];
    g.Data2 = uint16_t((bytes[4] << 8) | bytes[5]);
    g.Data3 = uint16_t((bytes[6] << 8) | bytes[7]);
    std::memcpy(g.Data4, bytes + 8, 8);
    *out = g;
    return true;
}

GUID NewGuid() {
    std::random_device rd;
    uint8_t b[16];
    for (int i = 0; i < 16; i += 4) {
        uint32_t r = rd();
        std::memcpy(b + i, &r, 4);
    }
    GUID g;
    std::memcpy(&g, b, 16);
    // Sets the version 4 digit and the variant bits, leaving the other bits random: a Data3 of
    // 0xABCD becomes 0x4BCD, and a first Data4 byte of 0xFF becomes 0xBF, so the fourth group
    // starts with 8, 9, A or B.
    g.Data3 = uint16_t((g.Data3 & 0x0FFF) | 0x4000);
    g.Data4[0] = uint8_t((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

std::u16string U16(std::string_view ansi) {
    return Cp1252ToUtf16(ansi);
}

std::u16string U16(const OLECHAR* text) {
    return text ? std::u16string(text, Length16(text)) : std::u16string();
}

// Folds to upper case. Letters outside ASCII keep their code, so "é" and "É" remain different
// names; both the stored and the looked-up name must go through this same folding.
void FoldName(const OLECHAR* name, std::u16string& out) {
    out.clear();
    for (size_t i = 0; name && name[i]; ++i) {
        char16_t c = name[i];
        if (c >= 'a' && c <= 'z') c = char16_t(c - 32);
        out.push_back(c);
    }
}

BSTR BstrFromAnsi(std::string_view text) {
    std::u16string w = Cp1252ToUtf16(text);
    // Passes the length explicitly, so a NUL inside the text survives; AnsiFromBstr, reading back,
    // stops at the first one.
    return SysAllocStringLen(w.data(), UINT(w.size()));
}

std::string AnsiFromBstr(const OLECHAR* text) {
    return text ? Utf16ToCp1252(std::u16string_view(text, Length16(text))) : std::string();
}

VARIANT MakeI4(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT MakeBool(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT MakeR8(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// The caller must pass the value to VariantClear. When memory runs out it is still VT_BSTR but
// with a null string, whose length reads as 0.
VARIANT MakeBstr(std::string_view ansi) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = BstrFromAnsi(ansi);
    return v;
}

// Only the pointer is kept: target must outlive the value and be storage of the given type, since
// Deref reads through it on that assumption.
VARIANT MakeRef(VARTYPE type, void* target) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VARTYPE(VT_BYREF | type);
    v.byref = target;
    return v;
}

} // namespace platform::com

int StringFromGUID2(const GUID& guid, LPOLESTR out, int cchMax) {
    // All or nothing: with room for fewer than 39 characters nothing is written.
    if (!out || cchMax < 39) return 0;
    std::string s = platform::com::GuidToString(guid);
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = char16_t(s[i]);
    out[38] = 0;
    return 39;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out) {
    if (!out) return E_INVALIDARG;
    if (!text) return CO_E_CLASSSTRING;
    std::string ascii;
    for (const OLECHAR* p = text; *p; ++p) {
        // Non-ASCII characters are refused before the narrowing cast could turn them into valid
        // digits. The size test ends the scan early on long texts, which could not match the
        // 38-character form anyway.
        if (*p > 0x7F || ascii.size() > 40) return CO_E_CLASSSTRING;
        ascii += char(*p);
    }
    return platform::com::GuidFromString(ascii, out) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT IIDFromString(LPCOLESTR text, IID* out) {
    HRESULT hr = CLSIDFromString(text, out);
    // Only the error code differs from CLSIDFromString: malformed text, null text and a null out
    // all give E_INVALIDARG.
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}
