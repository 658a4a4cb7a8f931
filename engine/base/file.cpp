#include "engine/base/file.h"

#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/msg.h"
#include "engine/base/path.h"
#include "engine/base/system.h"
#include "engine/base/ui_helpers.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/filetime.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr DWORD kAskAfterMs = 3000;
constexpr DWORD kRetryPauseMs = 100;
constexpr DWORD kShareRetryMs = 9999;
constexpr UINT kChunk = 1u << 16;

constexpr int kFileDoesNotExist = 102;
constexpr int kFileInUse = 105;
constexpr int kCaptionAttention = 103;
constexpr int kCaptionError = 104;
constexpr int kMoveImpossible = 106;

const char kCrLf[] = "\r\n";

// Whether a failed open may succeed later: the file is held by someone else. Access denied
// is that too, except for a folder or a read-only file opened for writing, which no wait
// mends (waiting there would ask the same question for ever).
bool InUse(DWORD error, const char* name, int mode) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    bool writing = (mode & 3) == OF_WRITE || (mode & 3) == OF_READWRITE;
    return !(writing && (attributes & FILE_ATTRIBUTE_READONLY));
}

// Opens an existing file (a folder is no file here) only for its size or times, beside
// whatever other handles hold it.
HANDLE OpenForInfo(const char* name, DWORD access) {
    if (!name) return INVALID_HANDLE_VALUE;
    return CreateFileA(name, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
}

// Writes all n bytes without a box.
bool WriteAll(HFILE handle, const void* bytes, size_t n) {
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        UINT part = n > kChunk ? kChunk : UINT(n);
        UINT put = _lwrite(handle, p, part);
        if (put == UINT(HFILE_ERROR) || put != part) return false;
        p += part;
        n -= part;
    }
    return true;
}

// Copies bytes of source from its current position to handle; false on a read or write
// failure or when source ends first.
bool CopyBytes(HFILE source, HFILE handle, int64_t bytes) {
    std::vector<char> buffer(kChunk);
    while (bytes > 0) {
        UINT want = bytes > int64_t(kChunk) ? kChunk : UINT(bytes);
        UINT got = _lread(source, buffer.data(), want);
        if (got == UINT(HFILE_ERROR) || got != want) return false;
        if (!WriteAll(handle, buffer.data(), got)) return false;
        bytes -= got;
    }
    return true;
}

// The text with its first "%s" replaced by argument ("%%" gives "%"); any other directive
// stays as written.
std::string FormatOne(const char* format, const char* argument) {
    std::string out;
    bool used = false;
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && !used) {
            out += argument ? argument : "";
            used = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

namespace orvex {

std::string FormatResourceText(int id, const char* argument, int maxLength) {
    std::vector<char> text(size_t(maxLength > 0 ? maxLength : 1) + 1, 0);
    LoadResourceString(0, id, text.data(), int(text.size()));
    return FormatOne(text.data(), argument);
}

} // namespace orvex

// ---- Opening and testing -----------------------------------------------------------------

int FILE_Exists(const char* name) {
    return name && GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int FL7(const char* name) {
    if (!name) return 0;
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    CloseHandle(h);
    return 1;
}

HFILE FILE_OpenMode(const char* name, int mode) {
    if (!name || GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES) {
        MSG_Box(0, 0, name ? name : "", kFileDoesNotExist, nullptr, orvex::kMbIconWarning);
        return HFILE_ERROR;
    }
    CWaitCursor hourglass;
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DWORD start = GetTickCount();
    HFILE h;
    for (;;) {
        h = _lopen(name, mode);
        if (h != HFILE_ERROR || !InUse(GetLastError(), name, mode)) break;
        if (GetTickCount() - start > kAskAfterMs) {
            if (MSG_YesNo(0, kCaptionAttention, nullptr, kFileInUse, name) == orvex::kIdNo) {
                h = HFILE_ERROR;
                break;
            }
            start = GetTickCount();
        }
        // A short pause between tries keeps the loop from spinning on the processor.
        Sleep(kRetryPauseMs);
    }
    SetErrorMode(oldMode);
    return h;
}

int FILE_IsOpenable(const char* name, int mode) {
    HFILE h = FILE_OpenMode(name, mode);
    if (h == HFILE_ERROR) return 0;
    _lclose(h);
    return 1;
}

HFILE FILE_OpenWithShareMode(const char* name, int mode) {
    DWORD start = GetTickCount();
    while (GetTickCount() - start < kShareRetryMs) {
        HFILE h = _lopen(name, mode);
        if (h != HFILE_ERROR) return h;
        DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            Wait(1);
            continue;
        }
        if (error == ERROR_ACCESS_DENIED) {
            // A read-only file stays read-only: the engine does not lift the user's protection.
            MSG_InternalError(0, nullptr, ERR_ACCESS, name);
            SetLastError(ERROR_ACCESS_DENIED);
            return HFILE_ERROR;
        }
        break;
    }
    DWORD error = GetLastError();
    MSG_InternalError(0, nullptr, ERR_OPEN, name);
    SetLastError(error);
    return HFILE_ERROR;
}

int FILE_OpenReadWrite(const char* name, HFILE* handle) {
    if (!handle) return 0;
    *handle = HFILE_ERROR;
    if (!name) return 0;
    HFILE h = _lopen(name, OF_READWRITE);
    if (h == HFILE_ERROR) return 0;
    char first = 0;
    bool ok = _lread(h, &first, 1) == 1 && _llseek(h, 0, FILE_BEGIN) == 0 &&
              _lwrite(h, &first, 1) == 1 && _llseek(h, 0, FILE_BEGIN) == 0;
    if (!ok) {
        _lclose(h);
        return 0;
    }
    *handle = h;
    return 1;
}

int32_t FILE_Length(HFILE handle) {
    LONG here = _llseek(handle, 0, FILE_CURRENT);
    if (here == HFILE_ERROR) return -1;
    LONG end = _llseek(handle, 0, FILE_END);
    _llseek(handle, here, FILE_BEGIN);
    return end;
}

int32_t FILE_Length(const char* name) {
    HANDLE h = OpenForInfo(name, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return -1;
    DWORD high = 0;
    DWORD low = GetFileSize(h, &high);
    CloseHandle(h);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
    return int32_t(low);
}

// ---- Reading and writing -----------------------------------------------------------------

int FILE_Write(HFILE handle, const void* bytes, int n) {
    if (n <= 0) return 1;
    if (!bytes || !WriteAll(handle, bytes, size_t(n))) {
        orvex::ShowMessageBox("xw.dll : file write error", nullptr, orvex::kMbIconWarning);
        return 0;
    }
    return 1;
}

int FILE_WriteString(HFILE handle, const char* text) {
    if (!text) return 1;
    return FILE_Write(handle, text, int(std::strlen(text)));
}

int FILE_WriteCRLF(HFILE handle, int n) {
    for (int i = 0; i < n; ++i)
        if (!FILE_Write(handle, kCrLf, 2)) return 0;
    return 1;
}

int FL9(HFILE handle, const char* text) {
    if (text && !WriteAll(handle, text, std::strlen(text))) return 0;
    return WriteAll(handle, kCrLf, 2) ? 1 : 0;
}

int FILE_WriteLines(HFILE handle, const char* text, const char* newLine) {
    if (!text) return 1;
    if (!newLine) newLine = "";
    for (;;) {
        const char* end = std::strstr(text, kCrLf);
        size_t length = end ? size_t(end - text) : std::strlen(text);
        if (!FILE_Write(handle, text, int(length))) return 0;
        if (!end) return 1;
        if (!FILE_WriteString(handle, newLine)) return 0;
        text = end + 2;
    }
}

namespace {

// A text on one line: each line break (CR LF, or a lone LF or CR) becomes " //".
int WriteFolded(HFILE handle, const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            out += " //";
            if (p[0] == '\r' && p[1] == '\n') ++p;
        } else {
            out += *p;
        }
    }
    return FILE_Write(handle, out.data(), int(out.size()));
}

} // namespace

int FILE_WriteBlock(HFILE handle, const char* head, const char* body, const char* tail) {
    if (!FILE_WriteString(handle, head) || !FILE_WriteCRLF(handle, 1)) return 0;
    if (!WriteFolded(handle, body ? body : "") || !FILE_WriteCRLF(handle, 1)) return 0;
    if (tail && (!WriteFolded(handle, tail) || !FILE_WriteCRLF(handle, 1))) return 0;
    return FILE_Write(handle, " ", 1) && FILE_WriteCRLF(handle, 1);
}

HFILE FILE_Creat(const char* name, int attributes) {
    HFILE h = name ? _lcreat(name, attributes) : HFILE_ERROR;
    if (h == HFILE_ERROR)
        orvex::ShowMessageBox("xw.dll : file create error", name ? name : "",
                              orvex::kMbIconWarning);
    return h;
}

int FL71(HFILE handle, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    LONG start = _llseek(handle, 0, FILE_CURRENT);
    if (start == HFILE_ERROR) return 0;
    UINT got = _lread(handle, buffer, UINT(size - 1));
    if (got == UINT(HFILE_ERROR)) return 0;
    buffer[got] = 0;
    char* cr = static_cast<char*>(std::memchr(buffer, '\r', got));
    if (!cr) return 1;
    *cr = 0;
    LONG next = start + LONG(cr - buffer) + 1;
    // The LF of the pair may lie beyond what was read.
    char after = 0;
    if (UINT(cr - buffer) + 1 < got)
        after = cr[1];
    else if (_llseek(handle, next, FILE_BEGIN) != HFILE_ERROR && _lread(handle, &after, 1) != 1)
        after = 0;
    if (after == '\n') ++next;
    return _llseek(handle, next, FILE_BEGIN) == HFILE_ERROR ? 0 : 1;
}

int FILE_GetLine(FILE* stream, LIST* list) {
    if (!stream || !list || list->itemSize != 1) return 0;
    list->Clear();
    char chunk[128];
    bool read = false;
    for (;;) {
        if (!std::fgets(chunk, sizeof chunk, stream)) break;
        read = true;
        size_t length = std::strlen(chunk);
        if (length && !list->AddItems(chunk, int(length))) return 0;
        if (length && chunk[length - 1] == '\n') break;
    }
    if (!read) return 0;
    int n = list->count;
    const char* text = static_cast<const char*>(list->UseItems());
    while (n > 0 && std::strchr(" \t\r\n", text[n - 1]))
        --n;
    if (n < list->count && !list->RemoveItems(n, list->count - n)) return 0;
    const char nul = 0;
    return list->AddItem(&nul) ? 1 : 0;
}

int FL73(HFILE handle, int32_t offset, int n, int16_t key) {
    if (offset < 0 || n <= 0) return -1;
    int32_t length = FILE_Length(handle);
    if (length < 0 || int64_t(offset) + 2 * int64_t(n) > length) return -1;
    if (_llseek(handle, offset, FILE_BEGIN) != offset) return -1;
    std::vector<int16_t> values(kChunk / 2);
    for (int done = 0; done < n;) {
        int want = n - done < int(values.size()) ? n - done : int(values.size());
        UINT bytes = UINT(want) * 2;
        if (_lread(handle, values.data(), bytes) != bytes) return -1;
        for (int i = 0; i < want; ++i)
            if (values[size_t(i)] == key) return done + i;
        done += want;
    }
    return -1;
}

int FILE_AppendString(const char* name, const char* text) {
    if (!name) return 0;
    HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    bool ok = SetFilePointer(h, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
              WriteAll(HFILE(h), text ? text : "", text ? std::strlen(text) : 0);
    CloseHandle(h);
    return ok ? 1 : 0;
}

int FILE_AppendFile(HFILE handle, const char* name) {
    if (!name) return 0;
    HFILE source = _lopen(name, OF_READ | OF_SHARE_DENY_NONE);
    if (source == HFILE_ERROR) return 0;
    // The length is taken first, so a file appended to itself is copied once.
    int32_t length = FILE_Length(source);
    bool ok = length >= 0 && _llseek(handle, 0, FILE_END) != HFILE_ERROR &&
              CopyBytes(source, handle, length);
    _lclose(source);
    return ok ? 1 : 0;
}

int FILE_AppendFileToFile(const char* name, const char* other) {
    if (!name) return 0;
    HFILE h = _lopen(name, OF_READWRITE);
    if (h == HFILE_ERROR) return 0;
    int ok = FILE_AppendFile(h, other);
    _lclose(h);
    return ok;
}

int FILE_Split(const char* name, const char* rest, int32_t n) {
    if (!name || !rest || n < 0) return 0;
    HFILE h = _lopen(name, OF_READWRITE | OF_SHARE_DENY_WRITE);
    if (h == HFILE_ERROR) return 0;
    int32_t length = FILE_Length(h);
    int ok = 0;
    if (length >= 0) {
        int32_t keep = n < length ? n : length;
        HFILE out = _lcreat(rest, 0);
        if (out != HFILE_ERROR) {
            bool copied = _llseek(h, keep, FILE_BEGIN) == keep && CopyBytes(h, out, length - keep);
            copied = _lclose(out) == 0 && copied;
            // The file is cut only once its end is safe in the other file.
            if (copied && _llseek(h, keep, FILE_BEGIN) == keep && SetEndOfFile(HANDLE(h))) ok = 1;
        }
    }
    _lclose(h);
    return ok;
}

void* FILE_MapToMemory(const char* name, DWORD access, DWORD share, DWORD protection,
                       DWORD viewAccess, HANDLE* file, HANDLE* mapping, DWORD* size) {
    if (file) *file = 0;
    if (mapping) *mapping = 0;
    if (!name || !file || !mapping) return nullptr;
    HANDLE f = CreateFileA(name, access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    DWORD bytes = GetFileSize(f, nullptr);
    HANDLE m = CreateFileMappingA(f, nullptr, protection, 0, 0, nullptr);
    void* view = m ? MapViewOfFile(m, viewAccess, 0, 0, 0) : nullptr;
    if (!view) {
        DWORD error = GetLastError();
        if (m) CloseHandle(m);
        CloseHandle(f);
        SetLastError(error);
        return nullptr;
    }
    *file = f;
    *mapping = m;
    if (size) *size = bytes;
    return view;
}

int FILE_Unmap(const void* address, HANDLE file, HANDLE mapping) {
    bool ok = !address || UnmapViewOfFile(address);
    if (mapping) ok = CloseHandle(mapping) && ok;
    if (file) ok = CloseHandle(file) && ok;
    return ok ? 1 : 0;
}

// ---- Copying and moving ------------------------------------------------------------------

int FL1(const char* source, const char* target) {
    if (!source || !target) return 0;
    if (!std::strcmp(source, target)) return 1;
    // Copying a file onto itself under another spelling would empty it.
    if (orvex::IsSameFile(source, target)) return 1;
    return CopyFileA(source, target, FALSE) ? 1 : 0;
}

int FILE_Move(const char* source, const char* target) {
    if (!source || !target) return 0;
    DWORD attributes = GetFileAttributesA(source);
    bool movable = attributes != INVALID_FILE_ATTRIBUTES;
    if (movable) {
        // Moving a file onto itself leaves it where it is; deleting the target first would
        // lose it. Nor is the target deleted when there is no source to replace it.
        if (orvex::IsSameFile(source, target)) return 1;
        DeleteFileA(target);
        if (MoveFileExA(source, target, 0)) return 1;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && CopyFileA(source, target, FALSE)) {
            DeleteFileA(source);
            return 1;
        }
    }
    const HMODULE engine = 0;
    MSG_Dlg(0, orvex::kMbIconError, engine, kCaptionError, kMoveImpossible, source, target);
    return 0;
}

// ---- Times and sizes ---------------------------------------------------------------------

int32_t FILENAME_GetLTime(const char* name, int which) {
    FILETIME created{}, accessed{}, written{};
    if (!FILENAME_GetTime(name, &created, &accessed, &written)) return 0;
    const FILETIME& t = which == 0 ? created : which == 1 ? written : accessed;
    return int32_t(platform::UnixFromFileTime(t));
}

int FILENAME_GetTime(const char* name, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    HANDLE h = OpenForInfo(name, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = GetFileTime(h, created, accessed, written);
    CloseHandle(h);
    return ok ? 1 : 0;
}

int FILENAME_SetTime(const char* name, const FILETIME* created, const FILETIME* accessed,
                     const FILETIME* written) {
    HANDLE h = OpenForInfo(name, GENERIC_WRITE);
    if (h == INVALID_HANDLE_VALUE) return 0;
    BOOL ok = SetFileTime(h, created, accessed, written);
    CloseHandle(h);
    return ok ? 1 : 0;
}

int FILE_GetUpdatingDate(const char* name, FILETIME* time) {
    return FILENAME_GetTime(name, nullptr, nullptr, time);
}

int FILE_SetUpdatingDate(const char* name, const FILETIME* time) {
    return FILENAME_SetTime(name, nullptr, nullptr, time);
}

int FILE_CompareUpdatingDates(const char* a, const char* b) {
    FILETIME ta{}, tb{};
    FILE_GetUpdatingDate(a, &ta);
    FILE_GetUpdatingDate(b, &tb);
    return CompareFileTime(&ta, &tb);
}

int FILE_GetDateAndSize(const char* name, SYSTEMTIME* date, DWORD* size) {
    HANDLE h = OpenForInfo(name, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return 0;
    bool ok = true;
    if (date) {
        FILETIME written{};
        ok = GetFileTime(h, nullptr, nullptr, &written) && FileTimeToSystemTime(&written, date);
    }
    if (ok && size) {
        *size = GetFileSize(h, nullptr);
        ok = *size != INVALID_FILE_SIZE || GetLastError() == ERROR_SUCCESS;
    }
    CloseHandle(h);
    return ok ? 1 : 0;
}

int64_t orvex::FileTell(HFILE h) {
    return h > 0 ? int64_t(_llseek(h, 0, FILE_CURRENT)) : -1;
}

bool orvex::FileSeekTo(HFILE h, int64_t offset) {
    return h > 0 && offset >= 0 && offset <= INT32_MAX &&
           _llseek(h, LONG(offset), FILE_BEGIN) == offset;
}

namespace {

// A handle's reads while a scope keeps them: counted until the whole file is worth reading.
struct KeptFile {
    std::weak_ptr<platform::KernelObject> object; // the open file the copy came from
    int reads = 0;
    bool kept = false;    // bytes holds the whole file
    bool refused = false; // too large or unreadable: read through the handle
    std::vector<char> bytes;
};

struct KeptReads {
    int depth = 0;
    std::unordered_map<HFILE, KeptFile> files;
};

thread_local KeptReads tKept;
std::atomic<uint64_t> gOffsetReads{0};

// Reads through a handle before its whole file is read once instead; a file beyond the limit
// is never copied.
constexpr int kReadsBeforeCopy = 32;
constexpr int64_t kLargestCopy = int64_t(64) << 20;

// Reads the whole file through the handle, its position put back.
bool CopyWholeFile(HFILE h, std::vector<char>* out) {
    const int64_t size = orvex::FileSizeOf(h);
    if (size < 0 || size > kLargestCopy) return false;
    const int64_t at = orvex::FileTell(h);
    if (at < 0) return false;
    out->assign(size_t(size), 0);
    bool ok = orvex::FileSeekTo(h, 0);
    if (ok && size > 0) {
        const UINT got = _lread(h, out->data(), UINT(size));
        ok = got != UINT(HFILE_ERROR) && got == UINT(size);
    }
    // The position is the caller's: a failure to put it back refuses the copy.
    if (!orvex::FileSeekTo(h, at)) ok = false;
    if (!ok) out->clear();
    return ok;
}

// The copy serving a handle, made when the handle has been read often enough; null when the
// handle is read through.
const KeptFile* Serving(HFILE h, bool reading) {
    if (tKept.depth == 0 || h <= 0) return nullptr;
    const std::shared_ptr<platform::KernelObject> object = platform::GetKernelObject(HANDLE(h));
    if (!object) return nullptr;
    KeptFile& f = tKept.files[h];
    if (f.object.lock() != object) {
        // Another file behind the same handle number (the former one closed): started afresh.
        f = KeptFile{};
        f.object = object;
    }
    if (f.kept) return &f;
    if (f.refused || !reading || ++f.reads < kReadsBeforeCopy) return nullptr;
    if (!CopyWholeFile(h, &f.bytes)) {
        f.refused = true;
        return nullptr;
    }
    f.kept = true;
    return &f;
}

} // namespace

orvex::KeptFileReads::KeptFileReads() {
    ++tKept.depth;
}

orvex::KeptFileReads::~KeptFileReads() {
    if (--tKept.depth == 0) tKept.files.clear();
}

int orvex::ReadKeptFileBytes(HFILE h, int64_t offset, void* buffer, int64_t bytes) {
    const KeptFile* f = Serving(h, true);
    if (!f) return -1;
    // As the seek and the read through the handle would answer.
    if (offset < 0 || offset > INT32_MAX || bytes < 0) return 0;
    if (bytes == 0) return 1;
    if (!buffer || bytes > INT32_MAX || offset + bytes > int64_t(f->bytes.size())) return 0;
    std::memcpy(buffer, f->bytes.data() + offset, size_t(bytes));
    return 1;
}

int64_t orvex::KeptFileSize(HFILE h) {
    const KeptFile* f = Serving(h, false);
    return f ? int64_t(f->bytes.size()) : -1;
}

void orvex::ForgetKeptFile(HFILE h) {
    if (tKept.depth > 0) tKept.files.erase(h);
}

uint64_t orvex::FileOffsetReadsMade() {
    return gOffsetReads.load(std::memory_order_relaxed);
}

void orvex::CountFileOffsetRead() {
    gOffsetReads.fetch_add(1, std::memory_order_relaxed);
}

// Asked of the handle itself, which leaves its position alone: the lists check the size before
// each read from a catalogue, and seeking to the end and back cost three more system calls.
int64_t orvex::FileSizeOf(HFILE h) {
    if (h <= 0) return -1;
    DWORD high = 0;
    const DWORD low = GetFileSize(HANDLE(h), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return -1;
    // Offsets in these files are 32-bit: a larger file is refused as the seek to its end was.
    const int64_t size = int64_t(uint64_t(high) << 32 | low);
    return size <= INT32_MAX ? size : -1;
}
