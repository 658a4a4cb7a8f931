// Reading back the virtual printer's PDF files in tests: the structure (header, objects at
// the offsets the cross-reference table gives, page tree, trailer) is checked, and each
// page's picture is inflated so that its pixels can be compared with a drawing.
#pragma once

#include "tests/support/test_folder.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pdftest {

// Pixels are packed three bytes each with no padding between rows, so rgb must hold width * height
// * 3 bytes before At is called. Read keeps this rule by storing a picture only when its inflated
// size is exactly that.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows top-down
    // Gives the pixel in COLORREF order with red in the low byte, so the bytes 255, 0, 0 come back
    // as 0x0000FF. There is no range check: x and y must lie inside the picture. In a picture 10
    // wide, (2, 1) starts at byte (10 + 2) * 3 = 36.
    uint32_t At(int x, int y) const {
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(rgb[i]) | uint32_t(rgb[i + 1]) << 8 | uint32_t(rgb[i + 2]) << 16;
    }
};

// Look at error first: Read stops at the first problem, and the fields after that point keep their
// defaults. pageCount is what the tree claims and pageObjects what was found by following its
// kids, so a test can compare the two.
struct Document {
    std::string error; // empty when the structure is sound
    std::string title;
    int pageCount = 0; // /Count of the page tree
    int pageObjects = 0;
    std::vector<std::string> mediaBoxes;
    std::vector<Picture> pages; // the picture of each page, in page order
};

inline std::string ReadAll(const std::string& path) {
    return testsupport::ReadHostFile(path);
}

// Returns the number after the first occurrence of key, or -1 when the key is absent. atoi stops
// at the first non-digit, so a reference such as "/Root 5 0 R" yields 5.
inline int Int(const std::string& s, const std::string& key) {
    size_t at = s.find(key);
    return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + key.size());
}

// Parses a file written by the virtual printer (one picture per page).
inline Document Read(const std::string& path, bool pictures = true) {
    Document d;
    std::string f = ReadAll(path);
    // The comma expression sets the error and then returns the document; the failures below use
    // the same form.
    if (f.compare(0, 8, "%PDF-1.4") != 0) return d.error = "no header", d;
    size_t sx = f.rfind("startxref\n");
    if (sx == std::string::npos || f.find("%%EOF", sx) == std::string::npos)
        return d.error = "no startxref / EOF", d;
    size_t xref = std::stoul(f.substr(sx + 10));
    if (f.compare(xref, 5, "xref\n") != 0) return d.error = "startxref does not point at xref", d;
    std::istringstream table(f.substr(xref + 5));
    int first = 0, count = 0;
    table >> first >> count;
    // Extraction leaves the newline after the count in the stream. Without this the next getline
    // would read an empty line as the free entry.
    table.ignore(1);
    std::map<int, size_t> offsets;
    std::string line;
    std::getline(table, line); // the free entry
    if (line != "0000000000 65535 f ") return d.error = "bad free entry", d;
    // Entry 0 is the free one and is included in count, so a count of 5 means objects 1 to 4.
    for (int i = 1; i < count; ++i) {
        std::getline(table, line);
        // getline has removed the newline from the 20-byte entry. The length is tested first
        // because substr would throw on a line shorter than 10.
        if (line.size() != 19 || line.substr(10) != " 00000 n ") return d.error = "bad entry", d;
        size_t off = std::stoul(line.substr(0, 10));
        std::string head = std::to_string(i) + " 0 obj\n";
        if (f.compare(off, head.size(), head) != 0)
            return d.error = "object " + std::to_string(i) + " not at its offset", d;
        offsets[i] = off;
    }
    size_t trailer = f.find("trailer\n", xref);
    if (trailer == std::string::npos) return d.error = "no trailer", d;
    if (Int(f.substr(trailer), "/Size ") != count) return d.error = "trailer size", d;
    int root = Int(f.substr(trailer), "/Root ");
    // The count test comes first so that offsets[root] does not add a missing root to the map. A
    // find that fails gives npos, which lies beyond the position of endobj and so counts as not
    // the catalog.
    if (!offsets.count(root) ||
        f.find("/Type /Catalog", offsets[root]) > f.find("endobj", offsets[root]))
        return d.error = "root is not the catalog", d;
    auto object = [&](int n) {
        size_t at = offsets[n];
        return f.substr(at, f.find("endobj", at) - at);
    };
    std::string catalog = object(root);
    std::string tree = object(Int(catalog, "/Pages "));
    d.pageCount = Int(tree, "/Count ");
    size_t t = f.find("/Title (");
    if (t != std::string::npos) d.title = f.substr(t + 8, f.find(") >>", t) - t - 8);
    std::smatch m;
    std::string kids = tree.substr(tree.find("/Kids ["));
    kids = kids.substr(0, kids.find(']'));
    std::regex ref("(\\d+) 0 R");
    for (auto it = std::sregex_iterator(kids.begin(), kids.end(), ref);
         it != std::sregex_iterator(); ++it) {
        std::string page = object(std::stoi((*it)[1]));
        // The space after Page matters: without it a "/Type /Pages" node would pass too.
        if (page.find("/Type /Page ") == std::string::npos) return d.error = "kid is not a page", d;
        ++d.pageObjects;
        size_t mb = page.find("/MediaBox [");
        d.mediaBoxes.push_back(page.substr(mb + 11, page.find(']', mb) - mb - 11));
        if (!pictures) continue;
        std::string image = object(Int(page, "/Im0 "));
        Picture p;
        p.width = Int(image, "/Width ");
        p.height = Int(image, "/Height ");
        size_t length = size_t(Int(image, "/Length "));
        size_t data = image.find("stream\n") + 7;
        std::vector<uint8_t> out(size_t(p.width) * size_t(p.height) * 3);
        // outSize goes in as the room available and comes back as the bytes written, so both too
        // much and too little data are caught. A 2 by 2 picture must give exactly 12 bytes.
        uLongf outSize = uLongf(out.size());
        if (uncompress(out.data(), &outSize, reinterpret_cast<const Bytef*>(image.data() + data),
                       uLong(length)) != Z_OK ||
            outSize != out.size())
            return d.error = "picture does not inflate to its size", d;
        p.rgb = std::move(out);
        d.pages.push_back(std::move(p));
    }
    return d;
}

} // namespace pdftest
