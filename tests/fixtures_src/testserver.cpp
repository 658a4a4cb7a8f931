// An in-process automation server for the tests: "Test.Thing" and "testserver.Wizard".
#include "platform/com/server.h"

#include <string>

namespace {

using platform::com::DispatchCall;
using platform::com::DispatchMember;
using platform::com::DispatchObject;

// The base gets an empty member table and the constructor body fills it. The handler for Name
// captures this, so it is valid only for the object that made it; the other handlers hold no
// state.
class Thing : public DispatchObject {
  public:
    Thing() : DispatchObject(std::vector<DispatchMember>{}) {
        AddMember({"Shout", DISPATCH_METHOD, 1, 1, [](DispatchCall& c) {
                       // Changes the caller's string in place and answers its new length.
                       std::string s;
                       // The handler works on its own copy s; the caller's string changes only
                       // when SetRefString writes the copy back, so a failure before that leaves
                       // it as it was.
                       HRESULT hr = c.GetString(0, &s);
                       if (FAILED(hr)) return hr;
                       // Only the plain letters a to z are moved down by 32 ('a' 97 becomes 'A'
                       // 65). Digits, capitals and accented bytes pass unchanged.
                       for (char& ch : s)
                           if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
                       s += "!";
                       hr = c.SetRefString(0, s);
                       if (FAILED(hr)) return hr;
                       // The length is taken after the mark is added: "ab1" goes back as "AB1!"
                       // and the answer is 4.
                       c.ReturnI4(LONG(s.size()));
                       return S_OK;
                   }});
        AddMember({"Add", DISPATCH_METHOD, 2, 2, [](DispatchCall& c) {
                       LONG a = 0, b = 0;
                       HRESULT hr = c.GetI4(0, &a);
                       // The second argument is read only if the first converted, so hr keeps the
                       // first error met.
                       if (SUCCEEDED(hr)) hr = c.GetI4(1, &b);
                       if (FAILED(hr)) return hr;
                       // Add(1, 2) answers 12 and Add(2, 1) answers 21. Distinct pairs can still
                       // meet once b leaves 0 to 9: (1, 12) and (2, 2) both give 22.
                       c.ReturnI4(a * 10 + b); // keeps the order of the arguments visible
                       return S_OK;
                   }});
        AddMember({"Fail", DISPATCH_METHOD, 0, 0, [](DispatchCall& c) {
                       // The top bit of 0x80040001 is set, so FAILED() holds for this code.
                       return c.Fail("Thing", "Le calcul a échoué", SCODE(0x80040001u));
                   }});
        AddMember(
            {"Name", DISPATCH_PROPERTYGET | DISPATCH_PROPERTYPUT, 0, 0, [this](DispatchCall& c) {
                 // One member serves both reading and writing, told apart by the call's flags. The
                 // new value comes through PutValue() and not as a numbered argument, which fits
                 // the argument counts of 0 above.
                 if (c.Flags() & DISPATCH_PROPERTYPUT) {
                     VARIANT v;
                     // VariantChangeType needs an initialised destination, because it releases
                     // what the destination held before.
                     VariantInit(&v);
                     HRESULT hr = VariantChangeType(&v, c.PutValue(), 0, VT_BSTR);
                     if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
                     // The text must be copied before VariantClear, which frees the BSTR.
                     name_ = platform::com::AnsiFromBstr(v.bstrVal);
                     VariantClear(&v);
                     return S_OK;
                 }
                 c.ReturnString(name_);
                 return S_OK;
             }});
    }

  private:
    std::string name_ = "thing";
};

class Wizard : public DispatchObject {
  public:
    // The handler needs nothing from the object, so it captures nothing and the whole table can go
    // straight to the base.
    Wizard()
        : DispatchObject({{"ObjectWizard", DISPATCH_METHOD, 1, 1, [](DispatchCall& c) {
                               // Answers the argument it received, so a caller can check it.
                               LONG arg = 0;
                               HRESULT hr = c.GetI4(0, &arg);
                               if (FAILED(hr)) return hr;
                               c.ReturnI4(arg);
                               return S_OK;
                           }}}) {}
};

// Each call allocates a new object, so two Things never share a name_. Nothing here keeps the
// pointer; whoever receives it must release it.
IUnknown* MakeThing() {
    return new Thing();
}
IUnknown* MakeWizard() {
    return new Wizard();
}

// The order matters: TypeLibrary() takes the class id of its Thing entry from element 0. The two
// ids differ only in their last byte.
const platform::com::ServerClass kClasses[] = {
    {"Test.Thing",
     {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x01, 0x01}},
     &MakeThing},
    {"testserver.Wizard",
     {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x01, 0x02}},
     &MakeWizard},
};

// Its type library: the class Thing's interface and coclass, and one enumeration.
const platform::com::TypeLibDescription& TypeLibrary() {
    // Built once, on the first call, and kept until the library goes, so the returned reference
    // stays valid.
    static const platform::com::TypeLibDescription lib = [] {
        using namespace platform::com;
        TypeLibDescription d{"TestServer",
                             {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x0F, 0x01}},
                             1,
                             2,
                             0x409,
                             SYS_WIN32,
                             {}};
        TypeDescription face{"_Thing", TKIND_DISPATCH,
                             {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x0F, 0x02}},
                             TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE, {}, {}, -1};
        // This table is written by hand, apart from the members added in Thing's constructor: Fail
        // and Name are not described here, and a changed signature has to be changed in both
        // places.
        face.funcs = {{"Shout", 1, {{"Text", VT_BSTR, true}}, VT_I4},
                      {"Add", 2, {{"A", VT_I4, false}, {"B", VT_I4, false}}, VT_I4}};
        d.types.push_back(face);
        d.types.push_back({"Thing", TKIND_COCLASS, kClasses[0].clsid, TYPEFLAG_FCANCREATE, {}, {}, 0});
        d.types.push_back({"Colour", TKIND_ENUM,
                           {0x6A1F3C20, 0x51B2, 0x4C0E, {0x9A, 0x11, 0x20, 0x7E, 0x3B, 0x44, 0x0F, 0x03}},
                           0, {}, {{"COLOUR_RED", 1}, {"COLOUR_NONE", -1}}, -1});
        return d;
    }();
    return lib;
}

} // namespace

ORVEX_COM_SERVER_WITH_TYPELIB(kClasses, TypeLibrary)
