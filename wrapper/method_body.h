// Methods whose work is more than one export called with the row's arguments (angles turned,
// texts scanned, several exports in turn, doubles handed on as doubles) have a body of their
// own. A row names its body by an export name "@<body>"; each source file of bodies registers
// its table with a static BodyTable.
#pragma once

#include "wrapper/engine_link.h"
#include "wrapper/frame.h"

#include <span>
#include <string>
#include <vector>

namespace orvantis {

// What a body is given: its row, the row's parameters and the call, with the arguments read
// as the frame reads them.
struct BodyCall {
    const MethodRow& row;
    const std::vector<Param>& params;
    platform::com::DispatchCall& call;

    HRESULT Long(UINT i, LONG* out) const { return call.GetI4(i, out); }
    HRESULT Double(UINT i, double* out) const { return call.GetR8(i, out); }
    HRESULT Bool(UINT i, bool* out) const { return call.GetBool(i, out); }
    HRESULT Text(UINT i, std::string* out) const { return call.GetString(i, out); } // 8-bit
    // A supplier as the engine looks it up, by its identifier: a text argument is that
    // identifier (as the object information and the call parameters give it, "VELTURA"); a
    // number stands for the identifier written as that number's decimal text.
    HRESULT SupplierIdentifier(UINT i, std::string* out) const;

    // The engine export of that name as its own C type (declared by the engine's headers);
    // null when it cannot be bound, the call then failed with the missing-entry-point error
    // into *hr.
    template <class F> F* Export(const char* name, HRESULT* hr) const {
        std::string error;
        void* fn = BindExport(name, &error);
        if (!fn) *hr = call.Fail(kErrorSource, error, kMissingEntryPoint);
        return reinterpret_cast<F*>(fn);
    }

    // Calls another method of the same class as a client would, by name, with these values
    // (released here) and its answer into *result (which the caller clears). An error the
    // method raises becomes this call's error, so that the body can end with it.
    HRESULT Own(const char* method, std::vector<VARIANT> args, VARIANT* result) const;
};

// Every argument of a body's row read as the frame reads them: Longs, Booleans as -1 and 0,
// doubles, and 8-bit copies of the texts, which GiveTextsBack copies into the caller's
// variables once the engine has seen them.
struct BodyArgs {
    std::vector<LONG> n;
    std::vector<double> d;
    std::vector<std::string> t;

    HRESULT Read(const BodyCall& c);
    void GiveTextsBack(const BodyCall& c) const;
    int I(size_t i) const { return int(n[i]); }
    const char* T(size_t i) const { return t[i].c_str(); }
};

using MethodBody = HRESULT (*)(const BodyCall& call);

struct NamedBody {
    const char* name;
    MethodBody body;
};

// Registers a table of bodies for the library's life (a static object of the file that holds
// them).
struct BodyTable {
    explicit BodyTable(std::span<const NamedBody> bodies);
};

// The body of that name, null when none is registered.
MethodBody FindBody(const char* name);

} // namespace orvantis
