// What every automation method shares: its parameters read from a row, and the forwarding of
// a call to the row's engine export with the conversions of the frame (8-bit text copies
// converted back into the caller's variables, ranks minus 1, booleans as -1 and 0, output
// buffers, results as Boolean, Long or String).
#pragma once

#include "platform/com/dispatch.h"
#include "wrapper/class_tables.h"

#include <string>
#include <vector>

namespace orvantis {

struct Param {
    std::string name;
    char type; // L, S, B, D or V
    bool byValue;
};

std::vector<Param> ParseParams(const char* params);
VARTYPE ParamVarType(char type);
VARTYPE ResultVarType(Result result);

// The scode and source of the error a method raises when its export cannot be bound.
constexpr SCODE kMissingEntryPoint = SCODE(0x8007007Fu);
constexpr const char* kErrorSource = "Orvantis";

// Calls the row's export with the call's arguments and answers its result. No engine failure
// crosses: a failing export gives False, "", 0 or -1; only a missing export raises an error.
HRESULT Forward(const MethodRow& row, const std::vector<Param>& params,
                platform::com::DispatchCall& call);

} // namespace orvantis
