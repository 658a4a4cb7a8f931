/*
 * Exercises the automation string, GUID and VARIANT functions on small hand-written values. Text
 * crosses between UTF-16 BSTRs and narrow strings through AnsiFromBstr and BstrFromAnsi, so
 * contents can be compared with plain literals. Ownership is checked by comparing pointers: a copy
 * must have its own string, while a reference leaves its target alone. The conversion tests are
 * tables of input, target type, result code and value, and their numeric results are converted
 * once more to VT_R8 so that one double column serves all numeric targets.
 */
#include "platform/com/oleauto.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::com::AnsiFromBstr;
using platform::com::BstrFromAnsi;
using platform::com::MakeBstr;

TEST(Bstr, LengthPrefixedWithNulAndEmbeddedZeros) {
    const char16_t text[] = {u'a', 0, u'b'};
    // The explicit length of 3 carries the zero in the middle through; a terminator search would
    // have stopped after 'a'.
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SysStringLen(s), 3u);
    EXPECT_EQ(SysStringByteLen(s), 6u);
    uint32_t prefix;
    // The four bytes just before the first character hold the length in bytes, not characters: 3
    // units of 2 bytes give 6.
    std::memcpy(&prefix, reinterpret_cast<uint8_t*>(s) - 4, 4);
    EXPECT_EQ(prefix, 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[3], 0); // always NUL-terminated
    SysFreeString(s);

    // With no source text the call still allocates the requested length, so the result is a real
    // two-character string and must be freed.
    BSTR zeros = SysAllocStringLen(nullptr, 2);
    EXPECT_EQ(zeros[0], 0);
    EXPECT_EQ(SysStringLen(zeros), 2u);
    SysFreeString(zeros);

    // Null stands for an empty string throughout: it has length 0 and may be freed.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, ReallocAndCodePageBoundary) {
    BSTR s = SysAllocString(u"old");
    // The string is passed by address because reallocation may replace the pointer; only the value
    // left in s may be freed afterwards.
    ASSERT_TRUE(SysReAllocString(&s, u"nouveau"));
    EXPECT_EQ(SysStringLen(s), 7u);
    SysFreeString(s);

    BSTR e = BstrFromAnsi("Mémoire €");
    EXPECT_EQ(e[1], u'é');
    // Index 8 is right only if the accented letter became a single unit: seven letters and a space
    // fill 0 to 7.
    EXPECT_EQ(e[8], u'€');
    EXPECT_EQ(AnsiFromBstr(e), "Mémoire €");
    SysFreeString(e);
    EXPECT_EQ(AnsiFromBstr(u"\u4E2D"), "?"); // outside the code page
}

TEST(Guid, TextFormRoundTripsAndRejectsBadText) {
    GUID g{0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
    char16_t text[39];
    // The text form takes 32 hex digits, 4 hyphens and 2 braces, 38 characters, and the returned
    // 39 includes the terminator. A buffer of 38 therefore yields 0.
    ASSERT_EQ(StringFromGUID2(g, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{00020400-0000-0000-C000-000000000046}");
    EXPECT_EQ(StringFromGUID2(g, text, 38), 0);
    CLSID back{};
    EXPECT_EQ(CLSIDFromString(u"{00020400-0000-0000-c000-000000000046}", &back), S_OK);
    EXPECT_EQ(back, IID_IDispatch);
    // One defect each: empty text, missing braces, a digit that is not hexadecimal, a wrong
    // separator, and one digit too many.
    for (const char16_t* bad :
         {u"", u"00020400-0000-0000-C000-000000000046", u"{00020400-0000-0000-C000-00000000004G}",
          u"{00020400-0000-0000-C000+000000000046}", u"{00020400-0000-0000-C000-0000000000461}"})
        EXPECT_EQ(CLSIDFromString(bad, &back), CO_E_CLASSSTRING);
    GUID a = platform::com::NewGuid(), b = platform::com::NewGuid();
    EXPECT_FALSE(a == b);
    EXPECT_EQ(a.Data3 >> 12, 4); // version 4
}

TEST(Variant, ClearFreesAndCopyDuplicates) {
    VARIANT a = MakeBstr("texte");
    VARIANT b;
    VariantInit(&b);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // Different pointers prove that the string was duplicated, which is why b must still read
    // "texte" after a is cleared.
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(AnsiFromBstr(b.bstrVal), "texte");
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(AnsiFromBstr(b.bstrVal), "texte");
    VariantClear(&b);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x77;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(Variant, CopyIndReadsThroughReferences) {
    BSTR target = SysAllocString(u"ref");
    // The reference stores the address of the local variable, so target has to outlive ref and is
    // freed separately at the end.
    VARIANT ref = platform::com::MakeRef(VT_BSTR, &target);
    VARIANT plain;
    VariantInit(&plain);
    ASSERT_EQ(VariantCopyInd(&plain, &ref), S_OK);
    EXPECT_EQ(plain.vt, VT_BSTR);
    EXPECT_NE(plain.bstrVal, target);
    EXPECT_EQ(AnsiFromBstr(plain.bstrVal), "ref");
    VariantClear(&plain);
    EXPECT_EQ(VariantClear(&ref), S_OK); // a reference owns nothing

    // In place: a plain value stays as it is (its string neither copied nor lost), a
    // reference is replaced by a copy of what it points at.
    VARIANT own;
    VariantInit(&own);
    own.vt = VT_BSTR;
    own.bstrVal = SysAllocString(u"own");
    const BSTR before = own.bstrVal;
    ASSERT_EQ(VariantCopyInd(&own, &own), S_OK);
    EXPECT_EQ(own.bstrVal, before);
    VariantClear(&own);
    // Clearing emptied ref, so it is built again before the in-place call. Afterwards ref owns a
    // copy of its own, and both it and target need freeing.
    ref = platform::com::MakeRef(VT_BSTR, &target);
    ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
    EXPECT_EQ(ref.vt, VT_BSTR);
    EXPECT_NE(ref.bstrVal, target);
    EXPECT_EQ(AnsiFromBstr(ref.bstrVal), "ref");
    VariantClear(&ref);
    SysFreeString(target);
}

// One row of the conversion table. The number is not read for failing rows or VT_BSTR targets, and
// the text is read only for successful VT_BSTR rows.
struct Conversion {
    VARIANT in;
    VARTYPE to;
    HRESULT hr;
    double number;    // expected numeric value (when hr is S_OK and to is numeric)
    const char* text; // expected text for VT_BSTR
};

TEST(Variant, ChangeTypeTable) {
    using namespace platform::com;
    VARIANT empty;
    VariantInit(&empty);
    VARIANT i2;
    VariantInit(&i2);
    i2.vt = VT_I2;
    i2.iVal = -5;
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    // The overflow rows lie just outside or well beyond the target: 40000 against 32767, 3e9
    // against 2147483647, 256 against 255. No input owns a string, so the rows can be copied
    // freely and need no clearing.
    const Conversion cases[] = {
        {MakeI4(42), VT_BSTR, S_OK, 0, "42"},
        {MakeR8(2.5), VT_I4, S_OK, 2, nullptr}, // half to even
        {MakeR8(3.5), VT_I4, S_OK, 4, nullptr},
        {MakeR8(-2.5), VT_I2, S_OK, -2, nullptr},
        {MakeR8(40000), VT_I2, DISP_E_OVERFLOW, 0, nullptr},
        {MakeR8(3e9), VT_I4, DISP_E_OVERFLOW, 0, nullptr},
        {MakeI4(256), VT_UI1, DISP_E_OVERFLOW, 0, nullptr},
        {MakeBool(true), VT_I4, S_OK, -1, nullptr},
        {MakeBool(true), VT_BSTR, S_OK, 0, "-1"},
        {MakeI4(7), VT_BOOL, S_OK, -1, nullptr},
        {MakeI4(0), VT_BOOL, S_OK, 0, nullptr},
        {MakeR8(0.1), VT_BSTR, S_OK, 0, "0.1"},
        {MakeR8(1.0 / 3), VT_BSTR, S_OK, 0, "0.333333333333333"},
        {i2, VT_R8, S_OK, -5, nullptr},
        {empty, VT_I4, S_OK, 0, nullptr},
        {empty, VT_BSTR, S_OK, 0, ""},
        {null, VT_I4, DISP_E_TYPEMISMATCH, 0, nullptr},
    };
    for (const Conversion& c : cases) {
        VARIANT out;
        VariantInit(&out);
        HRESULT hr = VariantChangeType(&out, &c.in, 0, c.to);
        ASSERT_EQ(hr, c.hr) << "from " << c.in.vt << " to " << c.to;
        if (FAILED(hr)) {
            EXPECT_EQ(out.vt, VT_EMPTY); // left unchanged
            continue;
        }
        EXPECT_EQ(out.vt, c.to);
        if (c.to == VT_BSTR) {
            EXPECT_EQ(AnsiFromBstr(out.bstrVal), c.text);
        } else {
            // Whatever the numeric type, the result is widened to a double for comparison; a true
            // VT_BOOL arrives here as -1.
            VARIANT r8;
            VariantInit(&r8);
            ASSERT_EQ(VariantChangeType(&r8, &out, 0, VT_R8), S_OK);
            EXPECT_EQ(r8.dblVal, c.number) << "from " << c.in.vt << " to " << c.to;
        }
        VariantClear(&out);
    }
}

TEST(Variant, ChangeTypeFromTexts) {
    struct Case {
        const char* text;
        VARTYPE to;
        HRESULT hr;
        double value;
    } cases[] = {
        {" 12 ", VT_I4, S_OK, 12},
        {"-3.75", VT_R8, S_OK, -3.75},
        {"True", VT_BOOL, S_OK, -1},
        {"false", VT_I2, S_OK, 0},
        {"12abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"1e10", VT_I4, DISP_E_OVERFLOW, 0},
        {"0", VT_BOOL, S_OK, 0},
    };
    for (const Case& c : cases) {
        VARIANT in = MakeBstr(c.text);
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &in, 0, c.to), c.hr) << c.text;
        if (SUCCEEDED(c.hr)) {
            VARIANT r8;
            VariantInit(&r8);
            VariantChangeType(&r8, &out, 0, VT_R8);
            EXPECT_EQ(r8.dblVal, c.value) << c.text;
        }
        // Only the input holds a string; the targets in this table are all numeric, so out has
        // nothing to free.
        VariantClear(&in);
    }
}

TEST(Variant, ChangeTypeInPlaceAndThroughReference) {
    VARIANT v = MakeBstr("123");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK); // the old string is freed
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 123);

    LONG target = 9;
    // The conversion follows the reference to the LONG, and VARIANT_ALPHABOOL changes nothing for
    // a number: it only turns the boolean below into a word.
    VARIANT ref = platform::com::MakeRef(VT_I4, &target);
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &ref, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(AnsiFromBstr(out.bstrVal), "9");
    VariantClear(&out);

    VARIANT b = platform::com::MakeBool(false);
    ASSERT_EQ(VariantChangeType(&out, &b, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(AnsiFromBstr(out.bstrVal), "False");
    VariantClear(&out);
    // A by-reference type is not a valid target, even though a reference is accepted as the
    // source.
    EXPECT_EQ(VariantChangeType(&out, &b, 0, VARTYPE(VT_BYREF | VT_I4)), DISP_E_BADVARTYPE);
}
