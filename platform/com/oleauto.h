// The automation runtime's value calls: BSTR strings, VARIANT values and their conversions,
// and GUIDs in their text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}".
//
// A BSTR made here can be freed by any library of the process that carries this code (they
// all allocate with the C library's heap and agree on the layout), so strings cross between
// the engine, the wrapper and the plug-ins as they did between Windows modules.
#pragma once

#include "platform/com/com_types.h"

#include <string>
#include <string_view>

// ---- BSTR ------------------------------------------------------------------------------

// A copy of a NUL-terminated text; null for a null text or when memory runs out.
BSTR SysAllocString(const OLECHAR* text);
// len characters copied from text (zeros when text is null), plus a NUL.
BSTR SysAllocStringLen(const OLECHAR* text, UINT len);
// Replaces *target by a copy of text (the old string is freed); FALSE when out of memory.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);
void SysFreeString(BSTR text); // null is fine
UINT SysStringLen(BSTR text);  // characters, without the NUL; 0 for null
UINT SysStringByteLen(BSTR text);

// ---- VARIANT ---------------------------------------------------------------------------

// Flags of VariantChangeType.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02; // booleans as "True" / "False" instead of "-1" / "0"

void VariantInit(VARIANT* v);
// Frees what the value owns (string, interface reference) and leaves VT_EMPTY. By-reference
// values own nothing. E_INVALIDARG for null, DISP_E_BADVARTYPE for an unknown type.
HRESULT VariantClear(VARIANT* v);
// dest = a copy of src (a new string, one more interface reference); by-reference values are
// copied as references. dest is cleared first.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a by-reference source is copied as the value it points to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
// dest = src converted to type vt (by-reference sources are read through). dest may be src.
// The common conversions between VT_EMPTY, VT_I2, VT_I4, VT_UI1, VT_R4, VT_R8, VT_DATE
// (as its number), VT_BOOL, VT_BSTR, VT_DISPATCH and VT_UNKNOWN: numbers round half to even,
// too large values give DISP_E_OVERFLOW, texts that are no number DISP_E_TYPEMISMATCH; a
// text "True"/"False" (any case) is a boolean; numbers are written with a '.' and at most 15
// significant digits. dest is left unchanged on failure.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);

// ---- GUID text -------------------------------------------------------------------------

// Writes "{...}" (38 characters and a NUL) into out; the characters written with the NUL,
// 0 when cchMax is too small.
int StringFromGUID2(const GUID& guid, LPOLESTR out, int cchMax);
// Reads "{...}"; CO_E_CLASSSTRING for any other text.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
HRESULT IIDFromString(LPCOLESTR text, IID* out);

namespace platform::com {

// Conversions at the automation boundary: the engine's Windows-1252 texts and UTF-16.
BSTR BstrFromAnsi(std::string_view text);      // null when out of memory
std::string AnsiFromBstr(const OLECHAR* text); // "" for null; characters 1252 lacks become '?'
std::u16string U16(std::string_view ansi);
std::u16string U16(const OLECHAR* text); // up to the NUL; empty for null
// A member or type name as names are compared, without regard to the case of its ASCII
// letters (into `out`, so that a caller may keep one buffer); empty for null.
void FoldName(const OLECHAR* name, std::u16string& out);

std::string GuidToString(const GUID& guid); // "{...}", upper-case hex as Windows writes it
bool GuidFromString(std::string_view text, GUID* out);
// A fresh random GUID (version 4).
GUID NewGuid();

// Small VARIANT makers for callers and tests.
VARIANT MakeI4(LONG value);
VARIANT MakeBool(bool value);
VARIANT MakeR8(double value);
VARIANT MakeBstr(std::string_view ansi);     // owns a new BSTR
VARIANT MakeRef(VARTYPE type, void* target); // VT_BYREF | type pointing at target

} // namespace platform::com
