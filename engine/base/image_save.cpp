#include "engine/base/image_save.h"

#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/owner_files.h"

#include <cstring>

namespace orvex {

ImageSaveFile::~ImageSaveFile() {
    if (file_ != HFILE_ERROR) _lclose(file_);
    if (!temp_.empty()) DeleteFileA(temp_.c_str());
}

bool ImageSaveFile::Create(const char* target) {
    if (!target || !*target) return false;
    target_ = target;
    size_t sep = target_.find_last_of("\\/");
    std::string folder = sep == std::string::npos ? std::string(".") : target_.substr(0, sep + 1);
    if (sep != std::string::npos && target_.size() == sep + 1) return false; // a folder name
    if (sep == 2 && target_[1] == ':') folder = target_.substr(0, 3);
    char temp[MAX_PATH];
    if (!GetTempFileNameA(folder.c_str(), "img", 0, temp)) return false;
    temp_ = temp;
    file_ = _lcreat(temp, 0);
    return file_ != HFILE_ERROR;
}

bool ImageSaveFile::Write(const void* data, size_t bytes) {
    const char* p = static_cast<const char*>(data);
    while (!failed_ && bytes) {
        UINT chunk = UINT(bytes > 0x40000000u ? 0x40000000u : bytes);
        UINT done = _lwrite(file_, p, chunk);
        if (done != chunk) failed_ = true;
        p += chunk;
        bytes -= chunk;
    }
    return !failed_;
}

bool ImageSaveFile::Commit() {
    if (file_ == HFILE_ERROR) return false;
    bool closed = _lclose(file_) == 0;
    file_ = HFILE_ERROR;
    if (failed_ || !closed) return false;
    // The scratch name was made owner-only; the image is the user's document.
    if (!platform::SetUsualFileMode(temp_.c_str())) return false;
    if (!MoveFileExA(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    temp_.clear();
    return true;
}

} // namespace orvex
