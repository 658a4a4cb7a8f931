/*
 * Carries an automation call to the engine. ParseParams turns a row's parameter text into Param
 * entries; Forward either hands the call to a registered body or reads the arguments, binds the
 * export and builds the flat argument array from the row's args text. After the call, the texts go
 * back to the caller before the result is converted as row.result asks. The buffers and text
 * copies live in Forward's frame, so the pointers given to the engine are good for that one call.
 */
#include "wrapper/frame.h"

#include "wrapper/engine_link.h"
#include "wrapper/method_body.h"

#include <algorithm>
#include <cstring>

namespace orvantis {

namespace {

// A rewritten list may grow: its buffer keeps this much room beyond the caller's text.
constexpr size_t kRewriteRoom = 32768;

std::string BufferText(const std::vector<char>& buffer) {
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

} // namespace

// Reads entries such as "=a:L b:S": a is a by-value Long, b a by-reference text. The name runs up
// to ":" and the type is the one character after it; an entry without a type stays 'L'.
std::vector<Param> ParseParams(const char* params) {
    std::vector<Param> out;
    const char* p = params;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p) break;
        Param param{{}, 'L', false};
        if (*p == '=') {
            param.byValue = true;
            ++p;
        }
        while (*p && *p != ':')
            param.name += *p++;
        if (*p == ':') ++p;
        if (*p) param.type = *p++;
        out.push_back(param);
    }
    return out;
}

VARTYPE ParamVarType(char type) {
    switch (type) {
    case 'S':
        return VT_BSTR;
    case 'B':
        return VT_BOOL;
    case 'D':
        return VT_R8;
    case 'V':
        return VT_VARIANT;
    default:
        return VT_I4;
    }
}

VARTYPE ResultVarType(Result result) {
    switch (result) {
    case Result::Bool:
    case Result::True:
    case Result::Found:
        return VT_BOOL;
    case Result::Long:
    case Result::Rank:
        return VT_I4;
    default:
        return VT_BSTR;
    }
}

HRESULT Forward(const MethodRow& row, const std::vector<Param>& params,
                platform::com::DispatchCall& call) {
    // An export name that starts with "@" names a body, looked up without the "@". A row with no
    // export name, or with a body that is not registered, answers E_NOTIMPL.
    const MethodBody body = row.exportName && row.exportName[0] == '@' ? FindBody(row.exportName + 1)
                                                                        : nullptr;
    if (!row.exportName || (row.exportName[0] == '@' && !body))
        return call.Fail(kErrorSource, std::string(row.name) + " is not available in this version",
                         E_NOTIMPL);
    if (body) return body(BodyCall{row, params, call});
    // The arguments as the engine takes them: integers, and 8-bit copies of the texts.
    BodyArgs read;
    if (HRESULT hr = read.Read(BodyCall{row, params, call}); FAILED(hr)) return hr;
    std::vector<LONG>& numbers = read.n;
    std::vector<std::string>& texts = read.t;
    std::string error;
    void* fn = BindExport(row.exportName, &error);
    if (!fn) return call.Fail(kErrorSource, error, kMissingEntryPoint);

    std::vector<char> buffers[2];
    // Each argument position has its own one-byte empty text, so an export that gets several does
    // not see the same address twice.
    char emptyTexts[kMaxExportArgs][1] = {};
    intptr_t args[kMaxExportArgs] = {};
    int count = 0, nextBuffer = 0;
    for (const char* a = row.args; *a && count < kMaxExportArgs;) {
        while (*a == ' ')
            ++a;
        if (!*a) break;
        const char kind = *a;
        const char* start = a;
        while (*a && *a != ' ')
            ++a;
        // A token that starts with a digit is a parameter index; otherwise the number follows the
        // kind character. "#-1" gives -1, "b1" gives 1 and "2-" gives 2, since atoi stops at the
        // minus.
        const int value = std::atoi(kind >= '0' && kind <= '9' ? start : start + 1);
        intptr_t& arg = args[count];
        switch (kind) {
        case '#':
            arg = value;
            break;
        case '\'':
            arg = reinterpret_cast<intptr_t>(emptyTexts[count]);
            break;
        case 'b': {
            std::vector<char>& b = buffers[value & 1];
            // One byte more than the engine is told, so the text always ends.
            b.assign(size_t(std::max(row.buffers[value & 1], 1)) + 1, '\0');
            arg = reinterpret_cast<intptr_t>(b.data());
            // A later 'c' token takes the other buffer, so "b0 c1" puts the list into buffers[1].
            nextBuffer = (value & 1) + 1;
            break;
        }
        case 'n':
            arg = row.buffers[value & 1];
            break;
        case 'c': {
            // A list the export rewrites in place: neither cut nor padded, with room to grow.
            std::vector<char>& b = buffers[nextBuffer++ & 1];
            const std::string& text = texts[size_t(value) % texts.size()];
            b.assign(std::max(size_t(row.buffers[0]), text.size() + kRewriteRoom) + 1, '\0');
            std::memcpy(b.data(), text.data(), text.size());
            arg = reinterpret_cast<intptr_t>(b.data());
            break;
        }
        default: {
            const size_t i = size_t(value) % params.size();
            // Here a stands just past the token, so this looks at the token's last character: with
            // numbers[2] at 5, "2-" passes 4 and "2" passes 5.
            const bool minusOne = *(a - 1) == '-';
            if (params[i].type == 'S')
                arg = reinterpret_cast<intptr_t>(texts[i].data());
            else
                arg = intptr_t(minusOne ? numbers[i] - 1 : numbers[i]);
        }
        }
        ++count;
    }
    const LONG flat = LONG(int32_t(CallExport(fn, args, count)));

    // The engine's copies go back into the caller's variables (by-reference ones only).
    read.GiveTextsBack(BodyCall{row, params, call});

    switch (row.result) {
    case Result::Bool:
        call.ReturnBool(flat != 0);
        break;
    case Result::True:
        call.ReturnBool(true);
        break;
    case Result::Found:
        call.ReturnBool(flat >= 0);
        break;
    case Result::Long:
        call.ReturnI4(flat);
        break;
    case Result::Rank:
        // Turns a rank counted from 0 into one counted from 1; the engine's -1 becomes 0.
        call.ReturnI4(flat + 1);
        break;
    case Result::String:
        call.ReturnString(flat ? BufferText(buffers[0]) : std::string());
        break;
    case Result::Pair:
        call.ReturnString(flat ? BufferText(buffers[0]) + ";;" + BufferText(buffers[1])
                               : std::string());
        break;
    case Result::KeyOr: {
        std::string text = flat ? BufferText(buffers[0]) : std::string();
        // An empty answer falls back to the text of the key parameter, cut at its first NUL by
        // c_str().
        if (text.empty() && row.keyParam >= 0) text = texts[size_t(row.keyParam)].c_str();
        call.ReturnString(text);
        break;
    }
    }
    return S_OK;
}

} // namespace orvantis
