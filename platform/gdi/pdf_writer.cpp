/*
 * Streams a PDF to disk in the order its parts become known: header and info object on Open, one
 * compressed object per picture, and everything that refers to them on Close. The bytes all go
 * through PutBytes, which counts the offset that NewObject records for the cross-reference table,
 * so nothing may be written to the file around it. The first failed write sticks: later writes do
 * nothing and Close then removes the file. A picture runs BeginImage, ImageRow for each row, then
 * EndImage; AddPage only remembers a placement, so one picture can serve several pages.
 */
#include "platform/gdi/pdf_writer.h"

#include "platform/kernel/safe_save.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <filesystem>
#include <unistd.h>

namespace platform::pdf {

namespace {

// Fixed notation, since PDF numbers have no exponent form: 612 is printed as "612.0000", loses its
// zeros, then the point, and ends as "612"; 0.5 ends as "0.5".
std::string Num(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    // Trailing zeros say nothing to a reader; keep the numbers short.
    std::string s = buffer;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A tiny negative such as -0.00001 rounds to "-0.0000" and has shrunk to "-0" by now.
    if (s == "-0") s = "0";
    return s;
}

z_stream* Z(void* p) {
    return static_cast<z_stream*>(p);
}

} // namespace

std::string LiteralString(const std::string& bytes) {
    std::string out = "(";
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '(' || c == ')') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == 0x7F) {
            char esc[8];
            // Three digits each time, so that a digit after the byte is not read as part of the
            // escape: a newline followed by 7 becomes \0127.
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + ")";
}

Writer::~Writer() {
    Abort();
}

bool Writer::Put(const std::string& text) {
    return PutBytes(text.data(), text.size());
}

bool Writer::PutBytes(const void* bytes, size_t n) {
    if (!file_ || failed_) return false;
    if (n && std::fwrite(bytes, 1, n, file_) != n) {
        failed_ = true;
        error_ = errno ? errno : ENOSPC;
        return false;
    }
    offset_ += n;
    return true;
}

// Call this right before putting the object's text, since it records the current offset. The
// number is the index in offsets_; Open reserves 0 to 2, so the first one given is 3.
int Writer::NewObject() {
    offsets_.push_back(offset_);
    return int(offsets_.size() - 1);
}

int Writer::DuplicateDescriptor() const {
    return file_ ? ::fcntl(::fileno(file_), F_DUPFD_CLOEXEC, 0) : -1;
}

bool Writer::Open(const std::string& hostPath, const std::string& title) {
    Abort();
    // A printed job is the customer's estimate: its owner's alone, created new (never through
    // a link or over another file).
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // Locked while a writer lives (DuplicateDescriptor keeps it past Close): a file of this kind
    // that can be locked was left by a writer that died, and may be removed.
    ::flock(fd, LOCK_EX | LOCK_NB);
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        ::unlink(hostPath.c_str());
        return false;
    }
    path_ = hostPath;
    failed_ = false;
    error_ = 0;
    offset_ = 0;
    // Objects 1 and 2 (catalog, page tree) are written last; their offsets come then.
    offsets_.assign(3, 0);
    images_.clear();
    pages_.clear();
    // The binary comment tells transfer programs that the file is not text.
    Put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    infoObject_ = NewObject();
    Put(std::to_string(infoObject_) + " 0 obj\n<< /Title " + LiteralString(title) +
        " >>\nendobj\n");
    return !failed_;
}

bool Writer::BeginImage(int width, int height) {
    // One picture at a time: a set stream_ means that another is still being compressed.
    if (!file_ || failed_ || width <= 0 || height <= 0 || stream_) return false;
    auto* z = new z_stream{};
    if (deflateInit(z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        delete z;
        return false;
    }
    stream_ = z;
    imageWidth_ = width;
    imageHeight_ = height;
    packed_.clear();
    row_.resize(size_t(width) * 3);
    return true;
}

// Reorders the row to red, green, blue, as DeviceRGB expects, without padding: a width of 2 gives
// 6 bytes. The output gathers in packed_ because its length has to stand in the object's
// dictionary, ahead of the data.
bool Writer::ImageRow(const uint8_t* bgr) {
    z_stream* z = Z(stream_);
    if (!z) return false;
    for (int x = 0; x < imageWidth_; ++x) {
        row_[size_t(x) * 3] = bgr[x * 3 + 2];
        row_[size_t(x) * 3 + 1] = bgr[x * 3 + 1];
        row_[size_t(x) * 3 + 2] = bgr[x * 3];
    }
    z->next_in = row_.data();
    z->avail_in = uInt(row_.size());
    uint8_t chunk[16384];
    // deflate stops when the chunk is full, even with input left. What it holds back after the
    // last turn comes out with later rows or in EndImage.
    while (z->avail_in) {
        z->next_out = chunk;
        z->avail_out = sizeof chunk;
        if (deflate(z, Z_NO_FLUSH) == Z_STREAM_ERROR) {
            deflateEnd(z);
            delete z;
            stream_ = nullptr;
            return false;
        }
        packed_.insert(packed_.end(), chunk, chunk + (sizeof chunk - z->avail_out));
    }
    return true;
}

int Writer::EndImage() {
    z_stream* z = Z(stream_);
    if (!z) return -1;
    uint8_t chunk[16384];
    int rc;
    // Z_OK means that the chunk was too small for the rest; Z_STREAM_END comes with the last byte.
    do {
        z->next_out = chunk;
        z->avail_out = sizeof chunk;
        rc = deflate(z, Z_FINISH);
        packed_.insert(packed_.end(), chunk, chunk + (sizeof chunk - z->avail_out));
    } while (rc == Z_OK);
    deflateEnd(z);
    delete z;
    stream_ = nullptr;
    if (rc != Z_STREAM_END) return -1;
    // Numbered only once compression has succeeded, so that a failed picture leaves no table entry
    // without an object.
    int object = NewObject();
    Put(std::to_string(object) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width " +
        std::to_string(imageWidth_) + " /Height " + std::to_string(imageHeight_) +
        " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode /Length " +
        std::to_string(packed_.size()) + " >>\nstream\n");
    PutBytes(packed_.data(), packed_.size());
    Put("\nendstream\nendobj\n");
    packed_.clear();
    packed_.shrink_to_fit();
    if (failed_) return -1;
    // Callers get the index in images_, not the PDF object number, which Close looks up.
    images_.push_back({object, imageWidth_, imageHeight_});
    return int(images_.size() - 1);
}

bool Writer::AddPage(double widthPt, double heightPt, int image, double x, double y, double w,
                     double h) {
    if (!file_ || failed_ || image < 0 || image >= int(images_.size()) || widthPt <= 0 ||
        heightPt <= 0)
        return false;
    pages_.push_back({widthPt, heightPt, image, x, y, w, h});
    return true;
}

bool Writer::Close() {
    if (!file_) return false;
    // A picture begun but not ended has put nothing in the file, so dropping its stream leaves the
    // rest whole.
    if (stream_) {
        deflateEnd(Z(stream_));
        delete Z(stream_);
        stream_ = nullptr;
    }
    // Each page: its content stream, then the page object.
    std::string kids;
    for (const Page& p : pages_) {
        // A PDF image fills a unit square; the cm matrix stretches it to w by h points with its
        // lower-left corner at x, y.
        std::string content = "q " + Num(p.w) + " 0 0 " + Num(p.h) + " " + Num(p.x) + " " +
                              Num(p.y) + " cm /Im0 Do Q\n";
        int contentObject = NewObject();
        Put(std::to_string(contentObject) + " 0 obj\n<< /Length " + std::to_string(content.size()) +
            " >>\nstream\n" + content + "endstream\nendobj\n");
        int pageObject = NewObject();
        Put(std::to_string(pageObject) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " +
            Num(p.width) + " " + Num(p.height) + "] /Resources << /XObject << /Im0 " +
            std::to_string(images_[size_t(p.image)].object) + " 0 R >> >> /Contents " +
            std::to_string(contentObject) + " 0 R >>\nendobj\n");
        kids += (kids.empty() ? "" : " ") + std::to_string(pageObject) + " 0 R";
    }
    // The pages above already name object 2 as their parent, so the page tree must take that
    // reserved number.
    offsets_[2] = offset_;
    Put("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) +
        " >>\nendobj\n");
    offsets_[1] = offset_;
    Put("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    uint64_t xref = offset_;
    // The count includes entry 0: one picture on one page makes objects 1 to 6 and a count of 7.
    std::string table = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < offsets_.size(); ++i) {
        char line[32];
        // Readers find an entry by arithmetic, so each must be exactly 20 bytes, the space before
        // the newline included.
        std::snprintf(line, sizeof line, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offsets_[i]));
        table += line;
    }
    Put(table);
    Put("trailer\n<< /Size " + std::to_string(offsets_.size()) + " /Root 1 0 R /Info " +
        std::to_string(infoObject_) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    bool ok = !failed_;
    // Empties the stdio buffer first, as a flush by descriptor does not see bytes still held
    // there.
    if (ok && std::fflush(file_) != 0) {
        ok = false;
        error_ = errno ? errno : ENOSPC;
    }
    if (ok) {
        if (const int e =
                platform::FlushForWriter(platform::FlushStage::File, path_, ::fileno(file_))) {
            ok = false;
            error_ = e;
        }
    }
    // Closed even after a failure, but its error counts only when nothing failed before, so that
    // the first cause is kept.
    if (std::fclose(file_) != 0 && ok) {
        ok = false;
        error_ = errno;
    }
    file_ = nullptr;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    path_.clear();
    return ok;
}

// Also runs from Open and the destructor. After Close file_ is null, so a finished file is left
// alone.
void Writer::Abort() {
    if (stream_) {
        deflateEnd(Z(stream_));
        delete Z(stream_);
        stream_ = nullptr;
    }
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    path_.clear();
}

} // namespace platform::pdf
