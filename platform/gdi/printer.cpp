/*
 * Runs the virtual printers: describes them, makes their device contexts and turns each print job
 * into a PDF in a host folder. StartDocA opens a .part file, StartPage whitens the context's
 * surface, EndPage stores its pixels as a picture, and EndDoc lays the pictures out on pages,
 * closes the file and publishes it under a free name. The calls share one State behind a recursive
 * mutex, which is taken before the drawing lock where both are needed. A job belongs to its
 * context's entry and is dropped with it.
 */
#include "platform/gdi/printer.h"

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/pdf_writer.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/regular_file.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// One print job, from StartDocA until it is published, failed or aborted. A writer still held when
// the job is destroyed removes its part file.
struct Job {
    int id = 0;
    bool cancelled = false; // by the abort procedure: every later page call fails
    bool inPage = false;
    // Pages stored, copies not counted; written to the log.
    int pages = 0;
    std::string document;
    std::string partPath; // written here, published as finalPath by EndDoc
    std::string finalPath;
    std::string folder, base; // to find a free name again when finalPath was taken meanwhile
    // Picture numbers in page order; EndDoc goes through the whole list once per copy.
    std::vector<int> images;
    std::unique_ptr<pdf::Writer> writer;
    int partLock = -1; // holds the part file's lock until the job is published or dropped

    Job() = default;
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    ~Job() {
        if (partLock >= 0) ::close(partLock);
    }
};

// A part file whose writer is gone (killed while printing): nobody holds its lock any more, and
// it is removed so that its name serves the next job. A live job's part file is locked.
void RemoveDeadPartFile(const std::string& part) {
    // O_NONBLOCK keeps the open from waiting when the name turns out to be a pipe.
    const int fd = ::open(part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat held, now;
    // The name is looked up again once the lock is won: it may have been removed and created anew
    // in between, and unlink would then take a file that was never locked here.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(part.c_str(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
        ::unlink(part.c_str());
    ::close(fd);
}

// What a printer context has beyond its drawing DC, kept in State::dcs under the same handle. It
// outlives the DC until a lookup or the next CreateDCA notices the deletion.
struct PrinterDc {
    std::string printer;
    DeviceDesc device{};
    int copies = 1;
    ABORTPROC abortProc = nullptr;
    std::unique_ptr<Job> job;
};

struct State {
    // Recursive because functions that hold it call others that take it again, as Log does through
    // PrinterJobLog.
    std::recursive_mutex mutex;
    std::vector<PrinterDesc> printers;
    std::map<HDC, PrinterDc> dcs;
    std::string folder;
    int nextJob = 1;
    // Names rather than pointers, since adding or removing a printer can move the entries of the
    // vector.
    HandleTable<std::string> handles; // open printers, by name
};

// Cuts the device line at its first comma, as GetDefaultPrinterA does with the profile's line, so
// that both arrive at the same name.
PrinterDesc VirtualPrinter() {
    std::string line = kWinIniDevice;
    PrinterDesc p;
    p.name = line.substr(0, line.find(','));
    return p;
}

// Made on first use and never freed, so it can still be used while static objects are destroyed at
// exit.
State& S() {
    static State* s = [] {
        auto* st = new State;
        st->printers.push_back(VirtualPrinter());
        return st;
    }();
    return *s;
}

#define PRN_LOCK std::lock_guard<std::recursive_mutex> prnLock(S().mutex)

bool SameName(const std::string& a, const std::string& b) {
    // One byte is one character in this code page, so names that differ only in case have equal
    // lengths.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Cp1252Upper(uint8_t(a[i])) != Cp1252Upper(uint8_t(b[i]))) return false;
    return true;
}

// The pointer is good only while PRN_LOCK is held and the list of printers is unchanged.
const PrinterDesc* FindPrinter(const std::string& name) {
    for (const PrinterDesc& p : S().printers)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

// Paper sizes in tenths of a millimetre, portrait.
bool PaperSize(short paper, int* width, int* height) {
    // An unknown paper leaves both sizes unset, so the result must be looked at before they are
    // used.
    switch (paper) {
    case DMPAPER_LETTER:
        *width = 2159, *height = 2794;
        return true;
    case DMPAPER_LEGAL:
        *width = 2159, *height = 3556;
        return true;
    case DMPAPER_A3:
        *width = 2970, *height = 4200;
        return true;
    case DMPAPER_A4:
        *width = 2100, *height = 2970;
        return true;
    case DMPAPER_A5:
        *width = 1480, *height = 2100;
        return true;
    default:
        return false;
    }
}

// An inch is 254 tenths of a millimetre: 2100 at 300 dpi gives 2480.3, rounded to 2480.
int TenthsToPixels(int tenths, int dpi) {
    return int(std::lround(tenths / 254.0 * dpi));
}

void DefaultMode(const PrinterDesc& p, DEVMODEA* out) {
    std::memset(out, 0, sizeof *out);
    std::snprintf(out->dmDeviceName, sizeof out->dmDeviceName, "%s", p.name.c_str());
    out->dmSpecVersion = DM_SPECVERSION;
    out->dmSize = sizeof(DEVMODEA);
    // The bits for a custom paper width and length are left out on purpose: DeviceOf reads them as
    // a request to override the named paper.
    out->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_COLOR |
                    DM_YRESOLUTION | DM_COLLATE;
    out->dmOrientation = p.orientation;
    out->dmPaperSize = p.paper;
    out->dmScale = 100;
    out->dmCopies = 1;
    out->dmPrintQuality = short(p.dpi);
    out->dmYResolution = short(p.dpi);
    out->dmColor = DMCOLOR_COLOR;
    out->dmCollate = 1;
}

// The fields of `in` that it says it sets, over `out`.
void MergeMode(DEVMODEA* out, const DEVMODEA& in) {
    // Where a value is checked and found out of range, the one already in `out` stays and the call
    // does not fail. Only the custom size bits need adding to `out`, as DefaultMode has set the
    // others.
    DWORD f = in.dmFields;
    if ((f & DM_ORIENTATION) &&
        (in.dmOrientation == DMORIENT_PORTRAIT || in.dmOrientation == DMORIENT_LANDSCAPE))
        out->dmOrientation = in.dmOrientation;
    int w, h;
    // w and h are needed only to ask whether the paper is known.
    if ((f & DM_PAPERSIZE) && PaperSize(in.dmPaperSize, &w, &h)) out->dmPaperSize = in.dmPaperSize;
    if ((f & DM_PAPERLENGTH) && in.dmPaperLength > 0) {
        out->dmPaperLength = in.dmPaperLength;
        out->dmFields |= DM_PAPERLENGTH;
    }
    if ((f & DM_PAPERWIDTH) && in.dmPaperWidth > 0) {
        out->dmPaperWidth = in.dmPaperWidth;
        out->dmFields |= DM_PAPERWIDTH;
    }
    if ((f & DM_COPIES) && in.dmCopies > 0) out->dmCopies = std::min<short>(in.dmCopies, 99);
    // The negative quality values of Windows, such as DMRES_HIGH, fall outside this range and
    // leave the printer's own resolution. One value sets both directions, so pixels stay square.
    if ((f & DM_PRINTQUALITY) && in.dmPrintQuality >= 72 && in.dmPrintQuality <= 600) {
        out->dmPrintQuality = in.dmPrintQuality;
        out->dmYResolution = in.dmPrintQuality;
    }
    if ((f & DM_COLOR) && (in.dmColor == DMCOLOR_MONOCHROME || in.dmColor == DMCOLOR_COLOR))
        out->dmColor = in.dmColor;
    if (f & DM_COLLATE) out->dmCollate = in.dmCollate;
}

// Turns settings into pixel geometry. False when the margins leave no printable area, and then
// *out is untouched.
bool DeviceOf(const PrinterDesc& p, const DEVMODEA& mode, DeviceDesc* out) {
    int dpi = mode.dmPrintQuality >= 72 && mode.dmPrintQuality <= 600 ? mode.dmPrintQuality : p.dpi;
    int physW, physH;
    int w10, h10;
    // A printer with its own page size in pixels uses it, scaled to the resolution, unless the
    // mode names other paper or a custom size: 2400 pixels at 300 dpi become 1200 at 150. The
    // product is taken in 64 bits so that it cannot overflow.
    if (p.pageWidth > 0 && p.pageHeight > 0 &&
        !(mode.dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)) && mode.dmPaperSize == p.paper) {
        physW = int(int64_t(p.pageWidth) * dpi / p.dpi);
        physH = int(int64_t(p.pageHeight) * dpi / p.dpi);
    } else {
        // The mode's paper, else the printer's, else A4. The second call runs only when the first
        // has failed, so it never overwrites a good size.
        if (!PaperSize(mode.dmPaperSize, &w10, &h10) && !PaperSize(p.paper, &w10, &h10)) {
            w10 = 2100;
            h10 = 2970;
        }
        // A custom width or length replaces only its own side, so one may be combined with the
        // other side of a named paper.
        if ((mode.dmFields & DM_PAPERWIDTH) && mode.dmPaperWidth > 0) w10 = mode.dmPaperWidth;
        if ((mode.dmFields & DM_PAPERLENGTH) && mode.dmPaperLength > 0) h10 = mode.dmPaperLength;
        physW = TenthsToPixels(w10, dpi);
        physH = TenthsToPixels(h10, dpi);
    }
    // Landscape turns whichever size was chosen, custom ones included. The margin is equal on all
    // sides and needs no turn.
    if (mode.dmOrientation == DMORIENT_LANDSCAPE) std::swap(physW, physH);
    int margin = int(int64_t(p.marginPixels) * dpi / p.dpi);
    DeviceDesc d{};
    d.technology = DT_RASPRINTER;
    d.dpiX = dpi;
    d.dpiY = dpi;
    d.physWidth = physW;
    d.physHeight = physH;
    d.physOffsetX = margin;
    d.physOffsetY = margin;
    // With 2480 pixels across and a margin of 50, the drawing surface is 2380 wide.
    d.width = physW - 2 * margin;
    d.height = physH - 2 * margin;
    if (d.width <= 0 || d.height <= 0) return false;
    *out = d;
    return true;
}

// The printer context of hdc, null when hdc is not one (or no longer a live DC).
PrinterDc* FindPrinterDc(HDC hdc) {
    auto it = S().dcs.find(hdc);
    if (it == S().dcs.end()) return nullptr;
    bool live;
    {
        GDI_LOCK;
        live = gdi::FindDc(hdc) != nullptr;
    }
    if (!live) {
        S().dcs.erase(it); // deleted: its unfinished job goes with it
        return nullptr;
    }
    return &it->second;
}

// As FindPrinterDc, with ERROR_INVALID_HANDLE when hdc is no printer DC.
PrinterDc* GetPrinterDc(HDC hdc) {
    PrinterDc* p = FindPrinterDc(hdc);
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

// As GetPrinterDc, for a call on the DC's print job: null with ERROR_INVALID_PARAMETER too
// when no job was started on it.
PrinterDc* JobPrinterDc(HDC hdc) {
    PrinterDc* p = GetPrinterDc(hdc);
    if (p && !p->job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return p;
}

// As JobPrinterDc, for a page call on a job not cancelled: else null with `*failure` the
// result to give (SP_ERROR, or SP_APPABORT with ERROR_PRINT_CANCELLED).
PrinterDc* PagePrinterDc(HDC hdc, int* failure) {
    PrinterDc* p = JobPrinterDc(hdc);
    if (!p) {
        *failure = SP_ERROR;
        return nullptr;
    }
    if (p->job->cancelled) {
        SetLastError(ERROR_PRINT_CANCELLED);
        *failure = SP_APPABORT;
        return nullptr;
    }
    return p;
}

// Contexts deleted since they were made leave their entries (and unfinished jobs) behind.
void ForgetDeletedDcs() {
    // Run when a context is made, so that entries nobody asks about again do not pile up with
    // their part files.
    GDI_LOCK;
    for (auto it = S().dcs.begin(); it != S().dcs.end();)
        it = gdi::FindDc(it->first) ? std::next(it) : S().dcs.erase(it);
}

std::string Folder() {
    std::string folder = S().folder.empty() ? SettingsFolder() + "/printer" : S().folder;
    std::error_code ec;
    // A failure is not reported here; it shows when a file is opened in the folder.
    fs::create_directories(folder, ec);
    return folder;
}

// A file name made of the document name: no folder separators, no characters the file
// systems refuse, at most 60 bytes; "document" when nothing is left.
std::string SafeName(const std::string& document) {
    std::string out;
    // "Est. 12/3: roof." becomes "Est. 12_3_ roof": each refused character turns into an
    // underscore, then the dot at the end goes.
    for (unsigned char c : document) {
        if (out.size() >= 60) break;
        if (c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c)) c = '_';
        out += char(c);
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    // Dots in front go too, so that "..draft" does not become a hidden file; a name of nothing but
    // dots and spaces ends up empty.
    size_t lead = out.find_first_not_of(" .");
    out = lead == std::string::npos ? std::string() : out.substr(lead);
    return out.empty() ? "document" : out;
}

std::string Now() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
    return buffer;
}

// Appends one line of tab-separated fields: time, document, pages, and the file name or outcome.
// Control bytes in the title become spaces, since a tab or newline there would break the columns.
void Log(const Job& job, const std::string& file) {
    std::string document;
    for (unsigned char c : job.document)
        document += c < 0x20 ? ' ' : char(c);
    // A pipe planted at the log's name is passed over rather than waited on.
    const int log = OpenRegularHostFile(PrinterJobLog(), O_WRONLY | O_APPEND | O_CREAT, 0666);
    // A log that cannot be opened is passed over without failing the job.
    if (log < 0) return;
    const std::string line = Now() + '\t' + Cp1252ToUtf8(document) + '\t' +
                             std::to_string(job.pages) + '\t' + file + '\n';
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(log, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(log);
}

// Needs p.job to be set. When the abort procedure asked, the Job stays, marked cancelled, so that
// later page calls answer SP_APPABORT until EndDoc or AbortDoc; otherwise it is freed at once.
void Cancel(PrinterDc& p, bool byAbortProc) {
    Job& job = *p.job;
    if (job.writer) job.writer->Abort();
    job.writer.reset();
    // An AbortDoc after the abort procedure has cancelled the job adds no second line.
    if (!job.cancelled) Log(job, "cancelled");
    job.cancelled = true;
    if (!byAbortProc) p.job.reset();
}

// Ends the job and returns `code` for the caller to pass on. The Job is freed here, so a reference
// to it must not be used afterwards.
int FailJob(PrinterDc& p, DWORD error, int code) {
    if (p.job) {
        if (p.job->writer) p.job->writer->Abort();
        p.job->writer.reset();
        Log(*p.job, "failed");
        p.job.reset();
    }
    // Set last, so that nothing in the clean-up can overwrite it.
    SetLastError(error);
    return code;
}

// Wipes what the page before left on the surface. False when the DC is gone or has no surface of
// its own.
bool WhitePage(HDC hdc) {
    GDI_LOCK;
    gdi::Dc* dc = gdi::FindDc(hdc);
    if (!dc || !dc->ownSurface || !dc->ownSurface->bitmap) return false;
    gdi::Surface& s = *dc->ownSurface->bitmap;
    // All bits set is white, and filling by stride covers the row padding as well.
    std::memset(s.bits, 0xFF, size_t(s.stride) * size_t(s.height));
    return true;
}

// Writes the page's pixels as the job's next picture.
int StorePage(HDC hdc, PrinterDc& p) {
    Job& job = *p.job;
    int image;
    {
        // Held for the whole compression, because the rows are read straight from the surface.
        GDI_LOCK;
        gdi::Dc* dc = gdi::FindDc(hdc);
        if (!dc || !dc->ownSurface || !dc->ownSurface->bitmap)
            return FailJob(p, ERROR_INVALID_HANDLE, SP_ERROR);
        const gdi::Surface& s = *dc->ownSurface->bitmap;
        image = job.writer->AddImage(s.width, s.height, [&](int y) { return s.Row(y); });
    }
    // The surface was there, so a failure at this point is put down to the disk. FailJob frees the
    // job, and `job` is dead after it.
    if (image < 0) return FailJob(p, ERROR_DISK_FULL, SP_OUTOFDISK);
    job.images.push_back(image);
    ++job.pages;
    job.inPage = false;
    return 1;
}

// For the base "Estimate", 1 gives "Estimate.pdf" and 2 gives "Estimate (2).pdf". The name is
// Windows-1252 up to here and becomes UTF-8 for the host.
std::string HostName(const std::string& folder, const std::string& base, int n) {
    std::string name = n <= 1 ? base : base + " (" + std::to_string(n) + ")";
    return folder + "/" + Cp1252ToUtf8(name) + ".pdf";
}

int SystemLink(const char* from, const char* to) {
    return ::link(from, to);
}

// RENAME_NOREPLACE fails with EEXIST on a taken name, where a plain rename would replace the file.
int SystemRenameNoReplace(const char* from, const char* to) {
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// The first two ways PublishJob tries, held in variables so that SetPrinterPublishCalls can
// exchange them.
PublishCall g_link = SystemLink;
PublishCall g_renameNoReplace = SystemRenameNoReplace;

// The copy of last resort: the final name created new (so never someone else's file), the
// finished job's bytes copied in and flushed. errno set and the new name gone on failure.
int CopyNoReplace(const char* from, const char* to) {
    const int in = ::open(from, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return -1;
    struct stat st;
    if (::fstat(in, &st) != 0) {
        // Saved across close, which may change errno; PublishJob chooses its next step by it.
        const int e = errno;
        ::close(in);
        errno = e;
        return -1;
    }
    const int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        errno = e;
        return -1;
    }
    bool ok = true;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A write may take only part of the buffer, so the rest is sent from where it stopped.
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            ok = w > 0;
            // A write of 0 bytes sets no errno, so a full disk is given as the reason.
            if (w == 0) errno = ENOSPC;
            if (ok) done += w;
        }
    }
    // Created for the owner alone, the copy takes the part file's permission bits only once its
    // contents are complete.
    ok = ok && ::fchmod(out, st.st_mode & 07777) == 0;
    if (ok)
        if (const int flushed = FlushForWriter(FlushStage::File, to, out)) {
            ok = false;
            errno = flushed;
        }
    const int e = errno;
    ::close(in);
    ::close(out);
    if (!ok) {
        ::unlink(to); // ours: it was created new above
        errno = e;
        return -1;
    }
    return 0;
}

// Gives the finished job its name without ever replacing a file: another program may have
// taken the chosen name since the job began, and a printed estimate must not silently go over
// someone's file. A hard link fails on an existing name, and the next free one is tried. A
// folder without hard links (vfat, exFAT, many network shares) or without free inodes gets a
// rename that refuses an existing name, or else a copy into a name created new. The folder is
// flushed so that the name survives a crash as the contents do; `durable` says whether that
// flush worked (the job is published either way). false with errno of the last way tried when
// none could publish the job.
bool PublishJob(Job& job, bool* durable) {
    *durable = true;
    enum { kLink, kRename, kCopy, kWays };
    int way = kLink;
    // n counts names and way counts methods. A taken name moves only n; another error moves only
    // way and tries the same name again. If linking is refused for "Estimate.pdf" and the rename
    // then finds that name taken, "Estimate (2).pdf" goes straight to the rename.
    for (int n = 1; n < 10000 && way < kWays;) {
        // The first candidate is the name StartDocA found, which may itself carry a number; if it
        // has been taken since, the search goes on from (2), so gaps are used.
        const std::string candidate = n == 1 ? job.finalPath : HostName(job.folder, job.base, n);
        const char* from = job.partPath.c_str();
        const int done = way == kLink     ? g_link(from, candidate.c_str())
                         : way == kRename ? g_renameNoReplace(from, candidate.c_str())
                                          : CopyNoReplace(from, candidate.c_str());
        if (done == 0) {
            // A link or a copy leaves the part file behind; a rename has already moved it.
            if (way != kRename) ::unlink(from);
            job.finalPath = candidate;
            const int dir = ::open(job.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            *durable = dir >= 0 && FlushForWriter(FlushStage::Folder, job.folder, dir) == 0;
            if (dir >= 0) ::close(dir);
            return true;
        }
        if (errno == EEXIST) {
            ++n;
            continue;
        }
        const int e = errno;
        ++way; // this way does not work in this folder: the next one, on the same name
        errno = e;
    }
    return false;
}

// The error EndDoc reports for a job that could not be published.
int FailPublication(PrinterDc& p, int error) {
    switch (error) {
    // No space, no quota left and a file over the size limit all count as a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FailJob(p, ERROR_DISK_FULL, SP_OUTOFDISK);
    // Comes up only when the name counter ran out, as PublishJob otherwise moves on to another
    // name.
    case EEXIST:
        return FailJob(p, ERROR_FILE_EXISTS, SP_ERROR);
    case EIO:
        return FailJob(p, ERROR_WRITE_FAULT, SP_ERROR);
    default:
        return FailJob(p, ERROR_ACCESS_DENIED, SP_ERROR);
    }
}

// Copies the mode into a new movable block and unlocks it before handing it over; 0 when there is
// no memory.
HGLOBAL ModeBlock(const DEVMODEA& mode) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
    if (!block) return 0;
    void* p = GlobalLock(block);
    std::memcpy(p, &mode, sizeof mode);
    GlobalUnlock(block);
    return block;
}

} // namespace

bool AddPrinter(const PrinterDesc& printer) {
    PRN_LOCK;
    // The name must fit dmDeviceName with its final zero. The resolution range is the one
    // MergeMode accepts, and it also keeps DeviceOf from dividing by zero.
    if (printer.name.empty() || printer.name.size() >= CCHDEVICENAME || printer.dpi < 72 ||
        printer.dpi > 600 || printer.marginPixels < 0)
        return false;
    // A name already known, whatever its case, has its entry replaced, so names stay unique.
    for (PrinterDesc& p : S().printers)
        if (SameName(p.name, printer.name)) {
            p = printer;
            return true;
        }
    S().printers.push_back(printer);
    return true;
}

// Contexts already made keep printing, since they hold copies of what they need. Open handles stay
// too, but their name finds nothing any more and GetPrinterA fails on them.
bool RemovePrinter(const std::string& name) {
    PRN_LOCK;
    auto& v = S().printers;
    auto it = std::find_if(v.begin(), v.end(),
                           [&](const PrinterDesc& p) { return SameName(p.name, name); });
    if (it == v.end()) return false;
    v.erase(it);
    return true;
}

// Puts back the state of first use, except that job ids go on counting. Unfinished jobs lose their
// part files without a log line.
void ResetPrinters() {
    PRN_LOCK;
    for (auto& [hdc, p] : S().dcs)
        if (p.job && p.job->writer) p.job->writer->Abort();
    S().dcs.clear();
    S().printers.assign(1, VirtualPrinter());
    S().folder.clear();
    S().handles.Clear();
    g_link = SystemLink;
    g_renameNoReplace = SystemRenameNoReplace;
}

// Gives the geometry by the same steps as CreateDCA, without making a context.
bool PrinterDevice(const std::string& name, const DEVMODEA* mode, DeviceDesc* out) {
    PRN_LOCK;
    const PrinterDesc* p = FindPrinter(name);
    if (!p || !out) return false;
    DEVMODEA m;
    DefaultMode(*p, &m);
    if (mode) MergeMode(&m, *mode);
    return DeviceOf(*p, m, out);
}

std::string PrinterFolder() {
    PRN_LOCK;
    return Folder();
}

// Null puts the system's own call back.
void SetPrinterPublishCalls(PublishCall link, PublishCall renameNoReplace) {
    PRN_LOCK;
    g_link = link ? link : SystemLink;
    g_renameNoReplace = renameNoReplace ? renameNoReplace : SystemRenameNoReplace;
}

void SetPrinterFolder(const std::string& hostFolder) {
    PRN_LOCK;
    S().folder = hostFolder;
}

std::string PrinterJobLog() {
    PRN_LOCK;
    return Folder() + "/jobs.log";
}

// Later steps win: the printer's defaults, then the settings in `base`, then the orientation asked
// for. `base` is only read and stays the caller's.
HGLOBAL PrinterModeBlock(const std::string& device, short orientation, HGLOBAL base) {
    PRN_LOCK;
    const PrinterDesc* p = FindPrinter(device);
    if (!p) return 0;
    DEVMODEA mode;
    DefaultMode(*p, &mode);
    // The caller's settings carry over when they were made for the same printer.
    if (base && GlobalSize(base) >= sizeof(DEVMODEA)) {
        DEVMODEA old;
        std::memcpy(&old, GlobalLock(base), sizeof old);
        GlobalUnlock(base);
        // The name comes from the caller's memory and may lack its final zero.
        old.dmDeviceName[CCHDEVICENAME - 1] = 0;
        if (SameName(old.dmDeviceName, p->name)) MergeMode(&mode, old);
    }
    if (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)
        mode.dmOrientation = orientation;
    return ModeBlock(mode);
}

} // namespace platform

using namespace platform;

HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR, const DEVMODEA* mode) {
    PRN_LOCK;
    const PrinterDesc* p = device ? FindPrinter(device) : nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return 0;
    }
    DEVMODEA m;
    DefaultMode(*p, &m);
    if (mode) {
        // MergeMode reads the whole structure, so a shorter one is refused, except when the size
        // was left at 0.
        if (mode->dmSize < sizeof(DEVMODEA) && mode->dmSize != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        MergeMode(&m, *mode);
    }
    DeviceDesc d;
    if (!DeviceOf(*p, m, &d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HDC hdc = CreateDeviceDC(d);
    if (!hdc) return 0;
    ForgetDeletedDcs();
    PrinterDc& entry = S().dcs[hdc];
    // If the new handle has the value of a deleted one, the old entry passed ForgetDeletedDcs
    // because that handle is live again. The reset drops it along with its job.
    entry = PrinterDc{};
    entry.printer = p->name;
    entry.device = d;
    entry.copies = std::max<int>(1, m.dmCopies);
    return hdc;
}

// Kept with the context rather than the job: it may be set before StartDocA, serves later jobs
// too, and null turns it off.
int SetAbortProc(HDC hdc, ABORTPROC proc) {
    PRN_LOCK;
    PrinterDc* p = GetPrinterDc(hdc);
    if (!p) return SP_ERROR;
    p->abortProc = proc;
    return 1;
}

int StartDocA(HDC hdc, const DOCINFOA* info) {
    PRN_LOCK;
    PrinterDc* p = GetPrinterDc(hdc);
    if (!p) return SP_ERROR;
    // A context runs one job at a time; a cancelled one counts until EndDoc or AbortDoc lets it
    // go.
    if (!info || info->cbSize < int(sizeof(DOCINFOA)) || p->job) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    // Built aside and moved into the context only when its file is open, so a failed start leaves
    // the context without a job.
    auto job = std::make_unique<Job>();
    job->document = info->lpszDocName ? info->lpszDocName : "";
    std::string folder = Folder();
    std::string base = SafeName(job->document);
    std::error_code ec;
    // A name serves only when neither the PDF nor its part file exists. With "Estimate.pdf"
    // printed and "Estimate (2).pdf.part" in use by a live job, this one becomes "Estimate
    // (3).pdf".
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = HostName(folder, base, n);
        if (!fs::exists(candidate, ec)) RemoveDeadPartFile(candidate + ".part");
        if (!fs::exists(candidate, ec) && !fs::exists(candidate + ".part", ec)) {
            job->finalPath = candidate;
            break;
        }
    }
    job->partPath = job->finalPath + ".part";
    job->folder = folder;
    job->base = base;
    job->writer = std::make_unique<pdf::Writer>();
    // finalPath is still empty when no free name was found.
    if (job->finalPath.empty() || !job->writer->Open(job->partPath, job->document)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return SP_ERROR;
    }
    // Taken while the file is open: Close would otherwise end the lock before publication, and
    // another job could take the part file for a dead one and remove it.
    job->partLock = job->writer->DuplicateDescriptor();
    job->id = S().nextJob++;
    p->job = std::move(job);
    return p->job->id;
}

int StartPage(HDC hdc) {
    PRN_LOCK;
    int failure;
    PrinterDc* p = PagePrinterDc(hdc, &failure);
    if (!p) return failure;
    // The open page is tested first, so that a second StartPage cannot wipe what was drawn.
    if (p->job->inPage || !WhitePage(hdc)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    p->job->inPage = true;
    return 1;
}

int EndPage(HDC hdc) {
    // Copied out under the lock, since the entry must not be touched once the lock is released.
    ABORTPROC proc;
    {
        PRN_LOCK;
        int failure;
        PrinterDc* p = PagePrinterDc(hdc, &failure);
        if (!p) return failure;
        if (!p->job->inPage) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        int stored = StorePage(hdc, *p);
        if (stored <= 0) return stored;
        proc = p->abortProc;
    }
    // The abort procedure runs the caller's message loop: no lock is held meanwhile.
    if (!proc || proc(hdc, 0)) return 1;
    PRN_LOCK;
    // Looked up afresh, as the procedure may have ended the job or deleted the context.
    PrinterDc* p = FindPrinterDc(hdc);
    if (p && p->job && !p->job->cancelled) Cancel(*p, true);
    SetLastError(ERROR_PRINT_CANCELLED);
    return SP_APPABORT;
}

int EndDoc(HDC hdc) {
    PRN_LOCK;
    PrinterDc* p = JobPrinterDc(hdc);
    if (!p) return SP_ERROR;
    // Its file is gone and its log line written already, so only the Job itself is left to free.
    if (p->job->cancelled) {
        p->job.reset();
        SetLastError(ERROR_PRINT_CANCELLED);
        return SP_APPABORT;
    }
    // A page left open is finished as EndPage would.
    if (p->job->inPage) {
        int stored = StorePage(hdc, *p);
        if (stored <= 0) return stored;
    }
    Job& job = *p->job;
    const DeviceDesc& d = p->device;
    // A point is 1/72 inch: 2480 pixels at 300 dpi are 595.2 points.
    double sx = 72.0 / d.dpiX, sy = 72.0 / d.dpiY;
    double pageW = d.physWidth * sx, pageH = d.physHeight * sy;
    double x = d.physOffsetX * sx, w = d.width * sx, h = d.height * sy;
    // PDF measures up from the bottom edge and the device down from the top, so this is the margin
    // below the printable area: 3508 - 50 - 3408 leaves 50 pixels, or 12 points at 300 dpi.
    double y = (d.physHeight - d.physOffsetY - d.height) * sy;
    // Copies come out collated: two pages twice give 1, 2, 1, 2. They all refer to the pictures
    // already stored, so no pixels are written again.
    for (int copy = 0; copy < p->copies; ++copy)
        for (int image : job.images)
            job.writer->AddPage(pageW, pageH, image, x, y, w, h);
    bool ok = job.writer->Close();
    // Read before the writer is freed.
    const int closeError = job.writer->Error();
    job.writer.reset();
    if (!ok) {
        std::error_code ec;
        fs::remove(job.partPath, ec);
        // A disk that failed to take the bytes (an I/O error, the flush among them) is no
        // full disk.
        return closeError == EIO ? FailJob(*p, ERROR_WRITE_FAULT, SP_ERROR)
                                 : FailJob(*p, ERROR_DISK_FULL, SP_OUTOFDISK);
    }
    bool durable = true;
    // Only a closed and flushed file gets its final name, and the job still holds the lock on the
    // part file at this point.
    if (!PublishJob(job, &durable)) {
        // Taken at once, before the removal can change errno.
        const int error = errno;
        std::error_code ec;
        fs::remove(job.partPath, ec);
        return FailPublication(*p, error);
    }
    // PublishJob may have settled on another name, so the log gets the one really used.
    Log(job, fs::path(job.finalPath).filename().string());
    p->job.reset();
    // Published, but a crash before the disk catches up could lose its name: said as a save
    // says it.
    SetLastError(durable ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
    return 1;
}

int AbortDoc(HDC hdc) {
    PRN_LOCK;
    PrinterDc* p = JobPrinterDc(hdc);
    if (!p) return SP_ERROR;
    // Also serves a job the abort procedure has already cancelled, which is then simply freed.
    Cancel(*p, false);
    return 1;
}

BOOL OpenPrinterA(LPCSTR name, HANDLE* printer, void*) {
    PRN_LOCK;
    if (!printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *printer = 0;
    const PrinterDesc* p = name ? FindPrinter(name) : nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Stores the printer's own spelling of the name, not the caller's.
    HANDLE h = S().handles.Add(p->name);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *printer = h;
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    PRN_LOCK;
    if (!S().handles.Remove(printer)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL GetPrinterA(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
    PRN_LOCK;
    std::string* name = S().handles.Get(printer);
    const PrinterDesc* p = name ? FindPrinter(*name) : nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (level != 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string strings[] = {p->name, p->port, p->driver, "RAW", "winprint"};
    // Everything goes into the caller's one buffer: the structure, the DEVMODEA, then five strings
    // with their final zeros. The pointers lead into that buffer and last as long as it does.
    size_t total = sizeof(PRINTER_INFO_2A) + sizeof(DEVMODEA);
    for (const std::string& s : strings)
        total += s.size() + 1;
    // Told before the size is tested, so that a first call without a buffer learns how much to
    // allocate.
    if (needed) *needed = DWORD(total);
    if (!buffer || size < total) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(buffer, 0, total);
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buffer);
    BYTE* at = buffer + sizeof(PRINTER_INFO_2A);
    DEVMODEA mode;
    DefaultMode(*p, &mode);
    std::memcpy(at, &mode, sizeof mode);
    info->pDevMode = reinterpret_cast<DEVMODEA*>(at);
    at += sizeof mode;
    // Must keep the order of `strings`, as the index alone joins a text to its field.
    LPSTR* targets[] = {&info->pPrinterName, &info->pPortName, &info->pDriverName, &info->pDatatype,
                        &info->pPrintProcessor};
    for (size_t i = 0; i < 5; ++i) {
        std::memcpy(at, strings[i].c_str(), strings[i].size() + 1);
        *targets[i] = reinterpret_cast<LPSTR>(at);
        at += strings[i].size() + 1;
    }
    info->Priority = 1;
    info->DefaultPriority = 1;
    return TRUE;
}

LONG DocumentPropertiesA(HWND, HANDLE printer, LPCSTR device, DEVMODEA* out, const DEVMODEA* in,
                         DWORD mode) {
    PRN_LOCK;
    std::string* name = S().handles.Get(printer);
    // An open handle decides; the device name is used only when the handle is unknown.
    const PrinterDesc* p = name ? FindPrinter(*name) : device ? FindPrinter(device) : nullptr;
    if (!p) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    // Mode 0 only asks for the buffer size, and without DM_OUT_BUFFER there is nothing to write.
    if (mode == 0) return LONG(sizeof(DEVMODEA));
    if (!(mode & DM_OUT_BUFFER)) return 1;
    if (!out || ((mode & DM_IN_BUFFER) && !in)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DEVMODEA m;
    DefaultMode(*p, &m);
    // A structure that is too short is ignored here and the defaults are returned, where CreateDCA
    // would refuse it.
    if ((mode & DM_IN_BUFFER) && in->dmSize >= sizeof(DEVMODEA)) MergeMode(&m, *in);
    std::memcpy(out, &m, sizeof m);
    return 1;
}

BOOL GetDefaultPrinterA(LPSTR buffer, DWORD* size) {
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char line[256] = "";
    // With no entry in the profile the default ",,," yields an empty name, which ends in
    // ERROR_FILE_NOT_FOUND.
    GetProfileStringA("windows", "device", ",,,", line, sizeof line);
    std::string name(line);
    name = name.substr(0, name.find(','));
    PRN_LOCK;
    const PrinterDesc* p = FindPrinter(name);
    if (name.empty() || !p) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    // Counts the final zero, so a name of 11 letters needs 12. *size receives this both on success
    // and when the buffer is missing or too small.
    DWORD need = DWORD(p->name.size() + 1);
    if (!buffer || *size < need) {
        *size = need;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, p->name.c_str(), need);
    *size = need;
    return TRUE;
}
