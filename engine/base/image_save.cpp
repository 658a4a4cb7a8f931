/*
 * Passes data to the platform's safe save and remembers a failed write, so that Commit abandons
 * the file instead of replacing the target.
 */
#include "engine/base/image_save.h"

#include "platform/kernel/files.h"

namespace orvex {

bool ImageSaveFile::Create(const char* target, platform::SaveAccess access) {
    failed_ = false;
    if (!target || !*target) return false;
    return save_.Begin(target, access);
}

bool ImageSaveFile::Write(const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (!failed_ && bytes) {
        // Pieces of at most 1 GiB keep the count within UINT: 2.5 GiB goes out as 1, 1 and 0.5.
        UINT chunk = UINT(bytes > 0x40000000u ? 0x40000000u : bytes);
        UINT done = _lwrite(save_.File(), p, chunk);
        if (done != chunk) failed_ = true;
        p += chunk;
        bytes -= chunk;
    }
    return !failed_;
}

bool ImageSaveFile::Commit() {
    if (failed_) {
        save_.Abandon();
        return false;
    }
    return save_.Commit();
}

} // namespace orvex
