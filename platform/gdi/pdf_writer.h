// A minimal PDF writer for the virtual printer: each page is one picture (the page's pixels,
// compressed with zlib as FlateDecode) placed by a content stream. Pictures are written as
// they come, so a long job never holds more than one page in memory; the page tree, the
// catalog, the cross-reference table and the trailer are written when the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform::pdf {

class Writer {
  public:
    Writer() = default;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer(); // an unfinished file is closed and removed

    // Creates the file (host path) and writes the header; false when it cannot be created.
    bool Open(const std::string& hostPath, const std::string& title);
    // Adds a picture of 24-bit pixels, rows top-down, each row blue, green, red (the layout
    // of the drawing layer's surfaces), `rowAt(y)` giving row y. The picture's number, or -1
    // on a write or compression failure.
    template <class RowAt> int AddImage(int width, int height, RowAt rowAt) {
        if (!BeginImage(width, height)) return -1;
        for (int y = 0; y < height; ++y)
            if (!ImageRow(rowAt(y))) return -1;
        return EndImage();
    }
    // A page of the given size in points, showing a picture in the box (points, from the
    // page's lower-left corner).
    bool AddPage(double widthPt, double heightPt, int image, double x, double y, double w,
                 double h);
    int PageCount() const { return int(pages_.size()); }
    // Writes the page tree, catalog, cross-reference table and trailer; false on a write error
    // (the file is then removed).
    bool Close();
    // After a failed Close or write: the errno that failed it (ENOSPC when none was given).
    int Error() const { return error_; }
    // Closes and removes the file.
    void Abort();
    // A second descriptor of the open file, holding its lock once the writer has closed it:
    // the caller keeps it until the file is published or removed. -1 when no file is open.
    int DuplicateDescriptor() const;

  private:
    bool BeginImage(int width, int height);
    bool ImageRow(const uint8_t* bgr);
    int EndImage();
    int NewObject(); // number of an object whose offset is the current position
    bool Put(const std::string& text);
    bool PutBytes(const void* bytes, size_t n);

    struct Image {
        int object;
        int width;
        int height;
    };
    struct Page {
        double width, height;
        int image;
        double x, y, w, h;
    };

    std::FILE* file_ = nullptr;
    std::string path_;
    bool failed_ = false;
    int error_ = 0;
    uint64_t offset_ = 0;
    std::vector<uint64_t> offsets_; // by object number; [0] unused
    std::vector<Image> images_;
    std::vector<Page> pages_;
    int infoObject_ = 0;
    // The picture being compressed.
    std::vector<uint8_t> packed_;
    std::vector<uint8_t> row_;
    void* stream_ = nullptr; // z_stream
    int imageWidth_ = 0;
    int imageHeight_ = 0;
};

// A PDF text string: the bytes between parentheses, with \ ( ) escaped and control bytes
// written as octal escapes.
std::string LiteralString(const std::string& bytes);

} // namespace platform::pdf
