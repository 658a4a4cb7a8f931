// A file written whole or not at all, through the platform's safe save: the bytes go to a
// scratch file in the same folder, renamed over the target only when every write succeeded,
// so a failed save leaves the previous file as it was, with its permissions.
#pragma once

#include "platform/kernel/safe_save.h"
#include "platform/kernel/types.h"

#include <string>

namespace orvex {

class ImageSaveFile {
  public:
    ImageSaveFile() = default;
    ~ImageSaveFile() = default; // drops the scratch file unless committed
    ImageSaveFile(const ImageSaveFile&) = delete;
    ImageSaveFile& operator=(const ImageSaveFile&) = delete;

    // False when the scratch file cannot be created (the folder is missing or read-only,
    // the name too long, another program saving the same file). OwnerOnly for files that
    // hold secrets or customer data.
    bool Create(const char* target, platform::SaveAccess access = platform::SaveAccess::Usual);
    HFILE handle() const { return save_.File(); }
    // Writes all bytes; false on a short write (and every later Write fails too).
    bool Write(const void* data, size_t bytes);
    // Flushes and renames over the target; false when that fails or a write failed. True once
    // renamed, with last error ERROR_WRITE_FAULT when the folder's flush failed after it
    // (platform::SafeSave::Commit).
    bool Commit();
    // The save replaces only the file open at fd (platform::SafeSave::ReplaceOnly).
    void ReplaceOnly(int fd) { save_.ReplaceOnly(fd); }

  private:
    platform::SafeSave save_;
    bool failed_ = false;
};

} // namespace orvex
