// The hidden window thunk. A request's bytes come from another program's message: each is
// checked against its size before it is read, the keyword request's answer list is made here
// (never taken from the bytes), and the answer file is written through a private temporary
// file renamed over it, so a link planted at its name is replaced, never written through.
#include "engine/api/thunk.h"

#include "engine/api/keyword_engine.h"
#include "engine/base/list.h"
#include "engine/base/module.h"
#include "engine/base/msg.h"
#include "engine/base/system.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/scene.h"
#include "platform/kernel/paths.h"
#include "platform/user/copydata.h"
#include "platform/user/message.h"
#include "platform/user/pointer_args.h"
#include "platform/user/window.h"
#include "engine/model/estimate/estimate_lists.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kAnswerName = "doc1632.tmp";
constexpr int kWriteError = 2008;

// Kind 2's fields.
constexpr size_t kSupplierSize = 128;
constexpr size_t kModeFlagAt = 128;
constexpr size_t kHeadingAt = 130;
constexpr size_t kMergeByteAt = 186;
// This 16-bit count ends at byte 282, which is kThunkListRequestSize, so the values it counts
// start right behind it.
constexpr size_t kCountAt = 280;

// A write may take fewer bytes than offered, so the loop goes on behind the n bytes taken: 300
// bytes accepted as 200 and then 100 need two calls. A size of 0 succeeds without a call.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

int ServeKeyword(SCENE* scene, const uint8_t* data, size_t size) {
    if (size < sizeof(KEYWORDREQUEST)) return 0;
    KEYWORDREQUEST request;
    // The message bytes carry no promise of alignment, so the fields are read from a local copy.
    std::memcpy(&request, data, sizeof request);
    // The answer list inside the bytes names another program's memory: a fresh one is made.
    std::memset(&request.answer, 0, sizeof request.answer);
    request.answer.Create(80, 1, 80);
    const int code = orvex::GetKeywordValue(scene, &request);
    int result = 0;
    if (code == kKeywordAnswered) {
        int n = 0;
        const char* value = KEYWORD_UseAnswer(&request.answer, &n);
        // The answer starts with the client's own bytes as they came, not with the request that
        // GetKeywordValue worked on, and the value follows: a 184-byte request with a 5-byte value
        // makes 189 bytes.
        std::vector<uint8_t> answer(data, data + size);
        if (value && n > 0) answer.insert(answer.end(), value, value + n);
        result = THUNK_WriteAnswer(answer.data(), answer.size());
    }
    request.Destroy();
    return result;
}

int ServeObjectList(SCENE* scene, const uint8_t* data, size_t size) {
    // This must come before the copies below, the last of which reads bytes 280 and 281. It also
    // keeps the subtraction in the count check from going below zero.
    if (size < kThunkListRequestSize) return 0;
    int16_t count = 0, modeFlag = 0, heading = 0;
    std::memcpy(&count, data + kCountAt, sizeof count);
    std::memcpy(&modeFlag, data + kModeFlagAt, sizeof modeFlag);
    std::memcpy(&heading, data + kHeadingAt, sizeof heading);
    // The sign is tested before the cast to size_t, and the room is divided rather than the count
    // multiplied, so nothing can overflow. A message of exactly 282 bytes has no room left: count
    // 0 passes and count 1 is refused.
    if (count < 0 || size_t(count) > (size - kThunkListRequestSize) / sizeof(HEADINGCAT)) return 0;
    std::vector<HEADINGCAT> cats(static_cast<size_t>(count));
    if (count > 0)
        std::memcpy(cats.data(), data + kThunkListRequestSize, cats.size() * sizeof(HEADINGCAT));

    const KEYWORDCONTEXT& context = scene->keywordContext;
    // The length is bounded by the field, so a supplier that fills its 128 bytes without an ending
    // zero is taken whole and nothing behind it is read.
    std::string supplier(reinterpret_cast<const char*>(data),
                         strnlen(reinterpret_cast<const char*>(data), kSupplierSize));
    // An empty supplier means the one of the scene's keyword context. When that is empty too,
    // GetObjectList gets a null pointer.
    if (supplier.empty())
        supplier.assign(context.supplier, strnlen(context.supplier, sizeof context.supplier));
    // Heading -1 takes the context's heading if that is 0 or more; otherwise -1 is passed on as it
    // stands.
    long rank = heading;
    if (rank == -1 && context.heading >= 0) rank = context.heading;
    unsigned short mode = modeFlag ? 5 : 4;
    if (data[kMergeByteAt] & 0x10) mode |= kListMerge;

    LSRANKNB entries;
    entries.Create(16, sizeof(RANKNB));
    int result = 0;
    const bool listed =
        orvex::GetObjectList(scene, supplier.empty() ? nullptr : supplier.c_str(), rank, nullptr,
                             cats.empty() ? nullptr : cats.data(), count, &entries, mode) != 0;
    // The answer file hands each entry's rank on in 16 bits: a list that names an object past
    // them cannot be answered whole, and is not answered in part.
    bool shortRanks = true;
    for (int j = 0; listed && shortRanks && j < entries.count; ++j)
        shortRanks = static_cast<const RANKNB*>(entries.UseItem(j))->HasShortRank();
    if (listed && !shortRanks)
        MSG_InternalError(orvex::EngineModule(), nullptr, ERR_DATA, kAnswerName);
    if (listed && shortRanks) {
        // The client's bytes come first here too, then the entries as raw RANKNB records. An empty
        // list still writes a file and answers 1.
        std::vector<uint8_t> answer(data, data + size);
        const auto* items = static_cast<const uint8_t*>(entries.UseItems());
        if (items && entries.count > 0)
            answer.insert(answer.end(), items, items + size_t(entries.count) * sizeof(RANKNB));
        result = THUNK_WriteAnswer(answer.data(), answer.size());
    }
    entries.Destroy();
    return result;
}

} // namespace

int THUNK_WriteAnswer(const void* bytes, size_t size) {
    char temp[MAX_PATH] = {};
    SYSTEM_GetTempPath(temp);
    std::string name = temp;
    // This name only serves the error message; the file itself is written under the host path of
    // the same folder.
    if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
    name += kAnswerName;
    const std::string folder = platform::HostPath(temp);
    bool ok = !folder.empty();
    if (ok) {
        const std::string target = folder + "/" + kAnswerName;
        std::string pattern = folder + "/.doc1632.XXXXXX";
        // mkstemp fills in the X characters of the pattern itself, so rename and unlink below work
        // on the real name. The temporary file is in the target's own folder because rename cannot
        // cross file systems.
        const int fd = ::mkstemp(pattern.data()); // mode 0600, created, never an existing file
        ok = fd >= 0;
        if (ok) {
            ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), size);
            // close stands first in the expression so that the descriptor is released even after a
            // failed write, and a failing close counts as a failed write.
            ok = (::close(fd) == 0) && ok;
            ok = ok && ::rename(pattern.c_str(), target.c_str()) == 0;
            if (!ok) ::unlink(pattern.c_str());
        }
    }
    if (!ok) MSG_InternalError(orvex::EngineModule(), nullptr, kWriteError, name.c_str());
    return ok ? 1 : 0;
}

int THUNK_ServeRequest(uint32_t kind, const void* data, size_t size) {
    if (!data) return 0;
    SCENE* scene = SCENE_GetCurrent();
    if (!scene) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (kind) {
    case 1:
        return ServeKeyword(scene, bytes, size);
    case 2:
        return ServeObjectList(scene, bytes, size);
    default:
        return 0;
    }
}

LRESULT THUNK_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* copy = platform::LParamPointer<const COPYDATASTRUCT>(lParam);
        if (!copy) return 0;
        // The sender's data is valid only while this message is handled, so the request is served
        // before returning.
        return THUNK_ServeRequest(uint32_t(copy->dwData), copy->lpData, copy->cbData);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int THUNK_RegisterClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = THUNK_WndProc;
    wc.hInstance = instance;
    wc.lpszClassName = kThunkClassName;
    RegisterClassA(&wc);
    return 1;
}

HWND THUNK_CreateWindow() {
    // The style is 0, without WS_VISIBLE, so the window stays hidden but still receives messages.
    // The class must have been registered before.
    return CreateWindowExA(0, kThunkClassName, "", 0, 0, 0, 0, 0, 0, 0, orvex::EngineModule(),
                           nullptr);
}

void THUNK_CloseWindow(HWND window) {
    // THUNK_WndProc leaves WM_CLOSE to DefWindowProcA, which destroys the window.
    if (window) SendMessageA(window, WM_CLOSE, 0, 0);
}
