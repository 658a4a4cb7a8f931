// The member-table dispatch objects that the wrapper and the plug-ins build on, called
// directly (no server library in between).
#include "platform/com/dispatch.h"

#include <gtest/gtest.h>

using platform::com::DispatchCall;
using platform::com::DispatchMember;
using platform::com::DispatchObject;
using platform::com::MakeI4;
using platform::com::MakeRef;

namespace {

// A small object with one member for each thing under test: argument order, writing through
// references, and returning an object. Member ids follow the table from 1, so Order is 1, Fill is
// 2 and Self is 3. Tests below call 2 and 3 without a look-up, so moving a row breaks them.
class Probe : public DispatchObject {
  public:
    Probe()
        : DispatchObject({
              {"Order", DISPATCH_METHOD, 0, 3,
               [this](DispatchCall& c) {
                   // Emptied on each call, so seen holds the arguments of the latest call only. If
                   // an argument cannot be read as an integer, those before it stay in the list.
                   seen.clear();
                   for (UINT i = 0; i < c.Count(); ++i) {
                       LONG v = 0;
                       if (FAILED(c.GetI4(i, &v))) return DISP_E_TYPEMISMATCH;
                       seen.push_back(v);
                   }
                   return S_OK;
               }},
              {"Fill", DISPATCH_METHOD, 3, 3,
               [](DispatchCall& c) {
                   // Each write happens only if the one before it succeeded, so the first argument
                   // of the wrong kind ends the call with its own error.
                   HRESULT hr = c.SetRefI4(0, 41);
                   if (SUCCEEDED(hr)) hr = c.SetRef(1, MakeI4(1)); // converted to a boolean
                   if (SUCCEEDED(hr)) hr = c.SetRefString(2, "écrit");
                   return hr;
               }},
              {"Self", DISPATCH_PROPERTYGET, 0, 0,
               [this](DispatchCall& c) {
                   // The result gets a reference of its own, which the caller gives back by
                   // clearing the variant.
                   c.ReturnDispatch(this);
                   return S_OK;
               }},
          }) {}
    std::vector<LONG> seen;
};

} // namespace

TEST(Dispatch, PositionalArgumentsInNaturalOrder) {
    Probe* p = new Probe();
    // Upper case on purpose: the table says "Order", and names match without regard to case.
    std::u16string name = u"ORDER";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    ASSERT_EQ(p->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
    VARIANT args[3] = {MakeI4(3), MakeI4(2), MakeI4(1)}; // the array holds the last argument first
    DISPPARAMS params{args, nullptr, 3, 0};
    ASSERT_EQ(p->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(p->seen, (std::vector<LONG>{1, 2, 3}));
    // A method may be called with the property-get flag as well (callers asking for a result).
    EXPECT_EQ(p->Invoke(id, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, nullptr,
                        nullptr, nullptr),
              S_OK);
    // Named arguments other than a property put's value are refused.
    DISPID named = 5;
    DISPPARAMS withNames{args, &named, 3, 1};
    EXPECT_EQ(p->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &withNames, nullptr, nullptr, nullptr),
              DISP_E_NONAMEDARGS);
    // Two arguments are announced with no array behind them; the call must fail instead of reading
    // through the null pointer.
    DISPPARAMS broken{nullptr, nullptr, 2, 0};
    EXPECT_EQ(p->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &broken, nullptr, nullptr, nullptr),
              E_POINTER);
    // The interface id parameter of Invoke is reserved and has to be IID_NULL.
    EXPECT_EQ(p->Invoke(id, IID_IDispatch, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(p->Release(), 0u);
}

TEST(Dispatch, ByReferenceArgumentsOfEachKind) {
    Probe* p = new Probe();
    LONG number = 0;
    VARIANT_BOOL flag = 0;
    BSTR text = SysAllocString(u"ancien");
    // Last argument first again: number is argument 0, flag argument 1 and text argument 2, in
    // line with the indexes that Fill uses.
    VARIANT args[3] = {MakeRef(VT_BSTR, &text), MakeRef(VT_BOOL, &flag), MakeRef(VT_I4, &number)};
    DISPPARAMS params{args, nullptr, 3, 0};
    ASSERT_EQ(p->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(number, 41);
    // Fill passes the integer 1, while VARIANT_TRUE is -1, so this fails if the value is copied
    // without conversion.
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(platform::com::AnsiFromBstr(text), "écrit");
    SysFreeString(text);

    // A value where a reference is needed is a type mismatch.
    VARIANT plain[3] = {MakeI4(0), MakeI4(0), MakeI4(0)};
    DISPPARAMS byValue{plain, nullptr, 3, 0};
    EXPECT_EQ(p->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &byValue, nullptr, nullptr, nullptr),
              DISP_E_TYPEMISMATCH);
    p->Release();
}

TEST(Dispatch, ReturnedObjectsAreCountedAndCountsAreKept) {
    // The count covers the whole process, so the test compares with its starting value and does
    // not expect zero.
    long before = platform::com::LiveObjects();
    Probe* p = new Probe();
    EXPECT_EQ(platform::com::LiveObjects(), before + 1);
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(p->Invoke(3, IID_NULL, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr, nullptr),
              S_OK);
    ASSERT_EQ(result.vt, VT_DISPATCH);
    EXPECT_EQ(result.pdispVal, p);
    VariantClear(&result); // gives back the reference the result held
    // With the result cleared, only the creation's reference is left: AddRef brings the count to 2
    // and Release back to 1. A reference leaked by the result would make this 3.
    EXPECT_EQ(p->AddRef(), 2u);
    EXPECT_EQ(p->Release(), 1u);
    // Starts at 9 so that the 0 below must have been written by the call; 0 means the object
    // offers no type information.
    UINT count = 9;
    EXPECT_EQ(p->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    p->Release();
    EXPECT_EQ(platform::com::LiveObjects(), before);
}

TEST(Dispatch, UnknownNamesAndParameterNames) {
    Probe* p = new Probe();
    std::u16string a = u"Order", b = u"count";
    LPOLESTR names[] = {a.data(), b.data()};
    DISPID ids[2] = {0, 0};
    EXPECT_EQ(p->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    // One unknown name fails the whole call, yet every slot is filled: the known member gets its
    // id and the other DISPID_UNKNOWN. Parameter names such as "count" are not known to the table.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    std::u16string prefix = u"Ord";
    LPOLESTR one[] = {prefix.data()};
    // Names match whole: "Ord" does not find "Order".
    EXPECT_EQ(p->GetIDsOfNames(IID_NULL, one, 1, 0, ids), DISP_E_UNKNOWNNAME);
    p->Release();
}
