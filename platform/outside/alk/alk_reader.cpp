// The panel file reader of the panel library's stand-in (the format is described in alk.h).
// The whole file is read and checked before the caller's block is touched, so a damaged file
// changes nothing.
#include "platform/outside/alk/alk.h"

#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/regular_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kMaxPanels = 4096;
// Caps the points and the edges of one panel, and bounds SHIFT in both directions.
constexpr int kMaxPoints = 4096;
// Counted without the line end: the newline and one carriage return before it are already off when
// the length is compared.
constexpr size_t kMaxLine = 1023;
constexpr size_t kMaxFile = 16u << 20;
constexpr uint16_t kDefaultPointFlags = 9; // x of the width, y of the depth, z of the height
constexpr uint16_t kBandPoint = 0x2000;

#pragma pack(push, 1)
// A coordinate is num/den of something plus offset; ParseCoord writes a plain number as 0/1 plus
// that number.
struct Coord {
    int16_t num;
    int16_t den;
    int16_t offset;
};
// Points are copied into the caller's tables byte for byte, so the layout is fixed: 3 * 6 + 2 + 3
// + 9 = 32 bytes, which needs the packing of 1.
struct Point {
    Coord axis[3];
    uint16_t flags;
    int8_t ref[3];
    uint8_t reserved[9];
};
#pragma pack(pop)
static_assert(sizeof(Point) == 32);

// One PANEL block as parsed. The values here stand when their line is absent; MATERIAL and KIND
// have no usable default, so the two flags record that they came.
struct Panel {
    uint8_t material[256] = {};
    bool hasMaterial = false, hasKind = false;
    int32_t faceKind = 0, secondKind = 0, in3D = 1, cylinder = 0, shift = 0;
    Point dim{};
    std::vector<Point> outline;
    std::vector<int32_t> edges;
};

// Succeeds only when the whole word is a number within lo..hi, and leaves *out alone otherwise.
// Decimal is forced without a 0x prefix, so "010" is ten.
bool ParseInt(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    // strtoll sets errno on overflow but does not clear it, so an earlier error would otherwise
    // refuse a good number.
    errno = 0;
    char* end = nullptr;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    const long long v =
        hex ? std::strtoll(s.c_str() + 2, &end, 16) : std::strtoll(s.c_str(), &end, 10);
    // *end catches trailing characters, as in "12a". The third character is tested because strtoll
    // accepts a sign of its own after the skipped prefix, as in "0x-5".
    if (errno || !end || *end || (hex && s[2] == '-') || v < lo || v > hi) return false;
    *out = long(v);
    return true;
}

bool ParseDouble(const std::string& s, double lo, double hi, double* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod also reads "nan" and "inf", and a NaN would pass both range comparisons because each
    // is false for it.
    if (errno || !end || *end || !std::isfinite(v) || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// "o", "n/d", "n/d+o" or "n/d-o".
bool ParseCoord(const std::string& s, Coord* c) {
    long num = 0, den = 1, off = 0;
    const size_t slash = s.find('/');
    if (slash == std::string::npos) {
        // A word without a slash is a pure offset: "-12" becomes {0, 1, -12}.
        if (!ParseInt(s, INT16_MIN, INT16_MAX, &off)) return false;
        *c = {0, 1, int16_t(off)};
        return true;
    }
    // The search starts behind the slash, so a sign on the numerator is not taken for the
    // offset's. "-1/2-5" gives -1, 2 and -5. A sign directly after the slash leaves an empty
    // denominator, which ParseInt refuses.
    const size_t sign = s.find_first_of("+-", slash + 1);
    const std::string d =
        s.substr(slash + 1, sign == std::string::npos ? std::string::npos : sign - slash - 1);
    if (!ParseInt(s.substr(0, slash), INT16_MIN, INT16_MAX, &num) ||
        !ParseInt(d, INT16_MIN, INT16_MAX, &den) || den == 0)
        return false;
    if (sign != std::string::npos) {
        // The sign is already consumed, so the digits must be non-negative; "1/2+-5" is refused.
        if (!ParseInt(s.substr(sign + 1), 0, INT16_MAX, &off)) return false;
        if (s[sign] == '-') off = -off;
    }
    *c = {int16_t(num), int16_t(den), int16_t(off)};
    return true;
}

// The caller must have checked that w holds three words from first on. The memset also clears ref
// and reserved, so no stray stack bytes reach the caller's tables.
bool ParsePoint(const std::vector<std::string>& w, size_t first, Point* p) {
    std::memset(p, 0, sizeof *p);
    p->flags = kDefaultPointFlags;
    for (int a = 0; a < 3; ++a)
        if (!ParseCoord(w[first + size_t(a)], &p->axis[a])) return false;
    return true;
}

// Splits at runs of spaces and tabs. No empty word is ever stored, which lets the reader look at
// w[0][0] once the list is not empty.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t')
            ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The text after the first word, blanks around it removed.
std::string Rest(const std::string& line) {
    size_t i = line.find_first_not_of(" \t");
    i = line.find_first_of(" \t", i == std::string::npos ? line.size() : i);
    if (i == std::string::npos) return "";
    i = line.find_first_not_of(" \t", i);
    if (i == std::string::npos) return "";
    size_t j = line.find_last_not_of(" \t");
    return line.substr(i, j - i + 1);
}

// Grows the block to exactly the new count and copies n items behind the old ones. The count
// changes only at the end, so a failure leaves the list's old items and count in force.
bool Append(ALKLIST* l, const void* items, int n) {
    if (n <= 0) return true;
    // 64-bit arithmetic keeps the sum and the product from overflowing before the limits are
    // tested.
    const int64_t count = int64_t(l->count) + n;
    const int64_t bytes = count * l->itemSize + 1;
    if (count > INT32_MAX || bytes > (int64_t(1) << 30)) return false;
    HGLOBAL h = l->data ? GlobalReAlloc(l->data, SIZE_T(bytes), GMEM_MOVEABLE | GMEM_ZEROINIT)
                        : GlobalAlloc(GHND, SIZE_T(bytes));
    if (!h) return false;
    auto* b = static_cast<char*>(GlobalLock(h));
    if (!b) return false;
    std::memcpy(b + int64_t(l->count) * l->itemSize, items, size_t(n) * size_t(l->itemSize));
    GlobalUnlock(h);
    l->data = h;
    l->count = l->capacity = int32_t(count);
    return true;
}

bool AppendCluster(ALKVLIST* v, const void* items, int n) {
    // The start is taken before the items grow, since Append moves the count. With 10 items held
    // and 4 added the cluster is {10, 4}. An empty run still gets its cluster, so a panel without
    // edges keeps its place in the cluster list.
    const int32_t index[2] = {v->items.count, n};
    return Append(&v->items, items, n) && Append(&v->clusters, index, 1);
}

// Append copies itemSize bytes per item from structures of this file, so another size would read
// past them or misplace the entries.
bool Sized(const ALKLIST& l, int size) {
    return l.itemSize == size && l.count >= 0;
}

// No memory is released here: data and capacity keep what the last growth gave them.
void FreeList(ALKLIST* l, int32_t count) {
    // Takes a table back to the count it had before this file.
    l->count = count;
}

} // namespace

// Returns 1 on success and 0 on any failure. Panels are added behind those the tables already
// hold, while name, size and folder are replaced.
int ALK_ReadPanelFile(const char* path, ALKDATA* data) {
    if (!path || !data) return 0;
    if (!Sized(data->materials, 256) || !Sized(data->outlines.clusters, 8) ||
        !Sized(data->outlines.items, 32) || !Sized(data->dimensions, 32) || !Sized(data->in3D, 4) ||
        !Sized(data->cylinder, 4) || !Sized(data->faceKind, 4) || !Sized(data->secondKind, 4) ||
        !Sized(data->edges.clusters, 8) || !Sized(data->edges.items, 4) || !Sized(data->shift, 4))
        return 0;
    // A pipe planted at the name is refused rather than waited on.
    std::string text;
    if (!platform::ReadRegularHostFile(platform::HostPath(path), text, kMaxFile)) return 0;
    std::vector<Panel> panels;
    std::string name, folder;
    double size[3] = {0, 0, 0};
    bool header = false, ended = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        // The last line may lack its newline; at then passes the end of the text and the loop
        // stops.
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A zero byte would end the C string that strtoll and strtod see, hiding whatever follows
        // it in the word.
        if (line.size() > kMaxLine || line.find('\0') != std::string::npos) return 0;
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;
        // Only blank lines and # lines may follow END.
        if (ended) return 0;
        const std::string& k = w[0];
        if (!header) {
            if (k != "ALK" || w.size() != 2 || w[1] != "1") return 0;
            header = true;
            continue;
        }
        // Taken anew for each line, because adding a panel can move the vector's elements.
        Panel* p = panels.empty() ? nullptr : &panels.back();
        if (k == "NAME") {
            name = Rest(line);
            // The copy into data->name at the end has no check of its own and relies on this
            // limit; the folder's limit below serves the same way.
            if (name.size() > 31) return 0;
        } else if (k == "SIZE") {
            if (w.size() != 4) return 0;
            for (int a = 0; a < 3; ++a)
                if (!ParseDouble(w[size_t(a) + 1], 0, 32767, &size[a])) return 0;
        } else if (k == "FOLDER") {
            folder = Rest(line);
            if (folder.size() > 259) return 0;
        } else if (k == "PANEL") {
            if (w.size() != 1 || panels.size() >= size_t(kMaxPanels)) return 0;
            panels.emplace_back();
        } else if (k == "END") {
            if (w.size() != 1) return 0;
            ended = true;
        } else if (!p) {
            // Panel lines before the first PANEL end here, as does an unknown word there.
            return 0;
        } else if (k == "MATERIAL") {
            long rgb[3];
            double opacity = 0;
            if (w.size() < 5) return 0;
            for (int c = 0; c < 3; ++c)
                if (!ParseInt(w[size_t(c) + 1], 0, 255, &rgb[c])) return 0;
            if (!ParseDouble(w[4], 0, 1, &opacity)) return 0;
            // The texture name is what follows the opacity word.
            std::string texture;
            if (w.size() > 5) {
                const size_t pos = line.find(w[4], line.find(w[3]) + w[3].size()) + w[4].size();
                texture = line.substr(pos);
                const size_t a = texture.find_first_not_of(" \t");
                texture = a == std::string::npos ? "" : texture.substr(a);
                const size_t b = texture.find_last_not_of(" \t");
                texture = b == std::string::npos ? "" : texture.substr(0, b + 1);
            }
            // At most bytes 76 to 109 are filled, so the zeroed block still ends the name with a
            // zero.
            if (texture.size() > 34) return 0;
            std::memset(p->material, 0, sizeof p->material);
            // The colour words are stored in reverse: "255 128 0" puts 0, 128 and 255 into bytes
            // 2, 3 and 4.
            p->material[2] = uint8_t(rgb[2]);
            p->material[3] = uint8_t(rgb[1]);
            p->material[4] = uint8_t(rgb[0]);
            const float fill = float(opacity);
            // Offset 50 is not a multiple of 4, so the float is copied as bytes rather than stored
            // through a pointer.
            std::memcpy(p->material + 50, &fill, 4);
            std::memcpy(p->material + 76, texture.data(), texture.size());
            const int16_t none = -1;
            std::memcpy(p->material + 126, &none, 2);
            p->hasMaterial = true;
        } else if (k == "KIND") {
            long a = 0, b = 0;
            if (w.size() != 3 || !ParseInt(w[1], INT32_MIN, INT32_MAX, &a) ||
                !ParseInt(w[2], INT32_MIN, INT32_MAX, &b))
                return 0;
            p->faceKind = int32_t(a);
            p->secondKind = int32_t(b);
            p->hasKind = true;
        } else if (k == "BUILD3D" || k == "CYLINDER") {
            long v = 0;
            if (w.size() != 2 || !ParseInt(w[1], 0, 1, &v)) return 0;
            (k == "BUILD3D" ? p->in3D : p->cylinder) = int32_t(v);
        } else if (k == "SHIFT") {
            long v = 0;
            if (w.size() != 2 || !ParseInt(w[1], -kMaxPoints, kMaxPoints, &v)) return 0;
            p->shift = int32_t(v);
        } else if (k == "DIM") {
            if (w.size() != 4 || !ParsePoint(w, 1, &p->dim)) return 0;
        } else if (k == "POINT") {
            Point q;
            // The word count is tested first, as ParsePoint reads words 1 to 3 unchecked.
            if (w.size() < 4 || w.size() > 5 || p->outline.size() >= size_t(kMaxPoints) ||
                !ParsePoint(w, 1, &q))
                return 0;
            if (w.size() == 5) {
                if (w[4] != "B") return 0;
                q.flags |= kBandPoint;
            }
            p->outline.push_back(q);
        } else if (k == "EDGE") {
            long v = 0;
            // Both signed and unsigned spellings of 32 bits are taken: -1 and 0xFFFFFFFF store the
            // same value. This needs a long wider than 32 bits.
            if (w.size() != 2 || p->edges.size() >= size_t(kMaxPoints) ||
                !ParseInt(w[1], INT32_MIN, UINT32_MAX, &v))
                return 0;
            p->edges.push_back(int32_t(uint32_t(v)));
        } else {
            return 0;
        }
    }
    // Requiring END refuses a file that was cut short at a line's end.
    if (!header || !ended) return 0;
    // Every panel needs MATERIAL, KIND and at least one POINT. A file without panels passes.
    for (const Panel& p : panels)
        if (!p.hasMaterial || !p.hasKind || p.outline.empty()) return 0;

    // The tables grow only when the whole file was right; a failing growth takes every table
    // back to its count (the blocks may stay larger, which the engine's lists allow).
    ALKLIST* tables[] = {
        &data->materials,      &data->outlines.clusters, &data->outlines.items, &data->dimensions,
        &data->in3D,           &data->cylinder,          &data->faceKind,       &data->secondKind,
        &data->edges.clusters, &data->edges.items,       &data->shift};
    int32_t counts[11];
    for (int t = 0; t < 11; ++t)
        counts[t] = tables[t]->count;
    bool ok = true;
    for (const Panel& p : panels) {
        // Each panel adds one entry to every table except the two item lists, which take its
        // points and edges. The && chain stops at the first failure, leaving tables of unequal
        // length for the rollback below.
        ok = ok && Append(&data->materials, p.material, 1) &&
             AppendCluster(&data->outlines, p.outline.data(), int(p.outline.size())) &&
             Append(&data->dimensions, &p.dim, 1) && Append(&data->in3D, &p.in3D, 1) &&
             Append(&data->cylinder, &p.cylinder, 1) && Append(&data->faceKind, &p.faceKind, 1) &&
             Append(&data->secondKind, &p.secondKind, 1) &&
             AppendCluster(&data->edges, p.edges.data(), int(p.edges.size())) &&
             Append(&data->shift, &p.shift, 1);
        if (!ok) break;
    }
    if (!ok) {
        for (int t = 0; t < 11; ++t)
            FreeList(tables[t], counts[t]);
        return 0;
    }
    // Reached only after every table has grown, so a failed read keeps the old name, size and
    // folder too.
    std::memset(data->name, 0, sizeof data->name);
    std::memcpy(data->name, name.data(), name.size());
    data->width = size[0];
    data->depth = size[1];
    data->height = size[2];
    std::memset(data->folder, 0, sizeof data->folder);
    std::memcpy(data->folder, folder.data(), folder.size());
    return 1;
}
