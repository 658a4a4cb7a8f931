// A file written whole or not at all: the bytes go to a temporary file in the same folder,
// renamed over the target only when every write succeeded, so a failed save leaves the
// previous file as it was.
#pragma once

#include "platform/kernel/types.h"

#include <string>

namespace orvex {

class ImageSaveFile {
  public:
    ImageSaveFile() = default;
    ~ImageSaveFile(); // drops the temporary file unless committed
    ImageSaveFile(const ImageSaveFile&) = delete;
    ImageSaveFile& operator=(const ImageSaveFile&) = delete;

    // False when the temporary file cannot be created (the folder is missing or read-only).
    bool Create(const char* target);
    HFILE handle() const { return file_; }
    // Writes all bytes; false on a short write (and every later Write fails too).
    bool Write(const void* data, size_t bytes);
    // Closes and renames over the target; false when that fails or a write failed.
    bool Commit();

  private:
    HFILE file_ = HFILE_ERROR;
    bool failed_ = false;
    std::string temp_, target_;
};

} // namespace orvex
