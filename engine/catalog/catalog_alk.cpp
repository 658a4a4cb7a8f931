/*
 * Turns a panel file into catalogue textures and drawings. ImportALK loads the panel library, lets
 * it fill an ALKIMPORT block, unloads it and hands the block to CATALOG_ImportAlkData, which can
 * also be given a block directly. That function first makes a texture for each panel, because the
 * drawings store texture ranks, then builds the 2D and 3D results on request. Own panel geometry
 * goes into a drawing named with a leading underscore, and the drawing named after the item only
 * calls it. Base drawings are looked up by name, so repeated imports into one catalogue share
 * them.
 */
#include "engine/catalog/catalog_alk.h"

#include "engine/base/dib.h"
#include "engine/base/dll.h"
#include "engine/base/material.h"
#include "engine/base/number.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/geometry/primitive.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

// Record sizes of the texture and render material lists. PanelTexture compares whole records byte
// for byte, so it searches for an equal texture only when both lists have exactly these sizes.
constexpr int kMaterialSize = 58;
constexpr int kRenderSize = 256;
constexpr int kTextureCodeOffset = 52;
constexpr int kPanelOnly2D = 35;
// Flag of an outline point that lies inside an edge: the edge band loop passes over such points
// and ends the edge at the next point without it.
constexpr uint16_t kBandPoint = 0x2000;

// One folder for the whole process, built on first use and handed out by reference so that the
// setter can write to it. Empty means the program's own folder.
std::string& LibraryFolder() {
    static std::string folder;
    return folder;
}

// A point from three fractions, numerator before denominator, with zero offsets. Base drawings use
// fractions alone, so 1/1 stands for the full extent on an axis and -1/1 for the same extent on
// the negative side.
VPOINT3D P3(int xn, int xd, int yn, int yd, int zn, int zd) {
    VPOINT3D v;
    v.Init();
    v.Set(int16_t(xn), int16_t(xd), 0, int16_t(yn), int16_t(yd), 0, int16_t(zn), int16_t(zd), 0);
    return v;
}

// Rank of the first texture whose 16-bit code at byte 52 matches, or -1 when there is none, when
// the list is absent or when its records are too short to hold the code. Callers pass -1 on as the
// primitive's texture, so a catalogue lacking a code still gets its drawings.
int TextureOfCode(const CATALOG* c, int code) {
    const LIST* t = c->UseList(kCatListTextures);
    for (int i = 0; t && t->itemSize >= kTextureCodeOffset + 2 && i < t->count; ++i)
        if (ItemGet<int16_t>(static_cast<const uint8_t*>(t->UseItem(i)), kTextureCodeOffset) ==
            code)
            return i;
    return -1;
}

// Folds only the ASCII letters, so the result does not depend on the locale and other bytes stay
// as they are.
std::string Lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    return s;
}

// A file of the folder or its sub-folders whose name equals `name` without regard to case
// (engine path), empty when none. Folder links are not followed.
std::string FindTextureFile(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.empty()) return "";
    namespace fs = std::filesystem;
    std::error_code ec;
    const std::string host = platform::HostPath(folder);
    if (host.empty()) return "";
    const std::string want = Lower(name);
    // The overloads with an error code report a failure instead of throwing, and an error in
    // stepping ends the search as if nothing was found. With several matching files, the first in
    // directory order is taken.
    for (fs::recursive_directory_iterator
             it(host, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        if (Lower(it->path().filename().string()) == want)
            return platform::EnginePath(it->path().string());
    }
    return "";
}

// The catalogue texture of a panel's material, found among the equal ones or added.
int PanelTexture(CATALOG* c, const ALKIMPORT* data, const uint8_t* source, int* rank) {
    MATERIALEX x;
    std::memcpy(static_cast<void*>(&x), source, sizeof x);
    // Its two links to other textures of the catalogue cannot come from a file.
    x.index[2] = -1;
    x.index[3] = -1;
    // The source holds its colour as blue, green, red from byte 2 upward. The brush colour below
    // is packed the other way, with red in the lowest byte.
    const int red = source[4], green = source[3], blue = source[2];
    float opacity = 0;
    // Byte 50 is not aligned for a float, so it is copied out. Opacity is clamped to 0..1 and
    // scaled to 0..255, so 0.5 gives 128. A value that is not finite counts as 0, which keeps it
    // away from lround.
    std::memcpy(&opacity, source + 50, 4);
    const int a =
        std::isfinite(opacity) ? int(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255)) : 0;
    MATERIAL m;
    m.Init();
    // The name is derived from colour and opacity alone: red 255, green 128, blue 0 at full
    // opacity gives "ALK_255-128-000_255". Panels with different pictures can share a name, and
    // the render record then tells them apart.
    std::snprintf(m.name, sizeof m.name, "ALK_%03d-%03d-%03d_%03d", red & 255, green & 255,
                  blue & 255, a & 255);
    m.brush.color = uint32_t(red | green << 8 | blue << 16);
    // Below 200 of 255, an opacity of about 0.78, the brush gets style 0 and no hatch.
    if (a < 200) {
        m.brush.style = 0;
        m.brush.hatch = -1;
    }
    std::string folder;
    // One byte longer than the field, so the copy ends in a zero even when the picture name fills
    // the field completely.
    char picture[sizeof x.picture + 1] = {};
    std::memcpy(picture, x.picture, sizeof x.picture);
    std::string name = picture;
    if (!name.empty()) {
        // "oak.gif 600": the file's name, then its repeat size.
        std::string file = name;
        const size_t space = name.find_last_of(' ');
        if (space != std::string::npos) {
            const int repeat = std::atoi(name.c_str() + space + 1);
            if (repeat != 0) {
                x.coverWidth = int16_t(repeat);
                x.coverHeight = int16_t(repeat);
            }
            file = name.substr(0, space);
            while (!file.empty() && file.back() == ' ')
                file.pop_back();
        }
        std::string found = FindTextureFile(data->folder, file);
        if (!found.empty() &&
            Lower(found.substr(found.size() >= 4 ? found.size() - 4 : 0)) == ".gif") {
            // A GIF is used through a JPEG written beside it: "oak.gif" becomes "oak.jpg" both in
            // the path and in the stored name. The conversion is judged by whether the JPEG exists
            // afterwards; if it does not, the picture counts as not found.
            const std::string jpg = found.substr(0, found.size() - 4) + ".jpg";
            DIB_ConvertImageFile(found.c_str(), jpg.c_str());
            std::error_code ec;
            if (std::filesystem::exists(platform::HostPath(jpg), ec)) {
                found = jpg;
                file = file.substr(0, file.size() - 4) + ".jpg";
            } else {
                found.clear();
            }
        }
        // A picture that was not found is stored as "? " before the full original text, repeat
        // size included, so "oak.gif 600" becomes "? oak.gif 600". The name is cut to leave a
        // final zero, and the field is cleared first because the comparison below reads every byte
        // of it.
        std::string stored = found.empty() ? std::string("? ").append(name) : file;
        if (stored.size() > sizeof x.picture - 1) stored.resize(sizeof x.picture - 1);
        std::memset(x.picture, 0, sizeof x.picture);
        std::memcpy(x.picture, stored.data(), stored.size());
        if (!found.empty()) folder = found.substr(0, found.find_last_of("\\/") + 1);
    }
    // An equal texture is taken again (its embedded picture aside).
    const LIST* t = c->UseList(kCatListTextures);
    const LIST* r = c->UseList(kCatListRenderMaterials);
    // Entry i of the texture list and entry i of the render list describe the same texture, so
    // both have to match. Bytes 126 and 127 are zeroed in the two copies to leave them out of the
    // comparison.
    for (int i = 0; t && r && t->itemSize == kMaterialSize && r->itemSize == kRenderSize &&
                    i < t->count && i < r->count;
         ++i) {
        uint8_t mine[kRenderSize], theirs[kRenderSize];
        std::memcpy(mine, &x, sizeof mine);
        std::memcpy(theirs, r->UseItem(i), sizeof theirs);
        std::memset(mine + 126, 0, 2);
        std::memset(theirs + 126, 0, 2);
        if (std::memcmp(t->UseItem(i), &m, kMaterialSize) == 0 &&
            std::memcmp(mine, theirs, sizeof mine) == 0) {
            *rank = i;
            return 1;
        }
    }
    if (!D2030(c, &m, &x, nullptr, nullptr)) return 0;
    *rank = c->UseList(kCatListTextures)->count - 1;
    // The folder is set only when a picture file was found. The new texture was appended, so its
    // rank is the last one.
    if (!folder.empty()) c->SetTextureFileIncorporationState(*rank, 1, folder.c_str());
    return 1;
}

// Adds one primitive with no texture of its own to a 3D drawing; the points go through a temporary
// list. A marked face gets colour class 1 and flag 0x80, and the base drawings differ in which of
// their faces are marked.
int AddFace(CATALOG* c, int drawing, bool marked, const VPOINT3D* pts, int n, uint8_t kind = 15) {
    PRIMITIVE p;
    p.Init(kind);
    p.colourClass = marked ? 1 : 0;
    p.texture = -1;
    if (marked) p.flagsA |= 0x80;
    ScopedList l(8, k3DSlotSize);
    return l.l.AddItems(pts, n) && D2311(c, &p, &l.l, drawing, -1);
}

// A 3D base drawing, made when missing; -1 when it cannot be made.
template <class F> int Base3D(CATALOG* c, const char* name, F&& build) {
    int16_t found = -1;
    if (c->Find3DDrawingByName(name, &found)) return found;
    if (!c->Add3DDrawing(name)) return -1;
    const int d = c->UseList(kCatListDrawings3D)->count - 1;
    return build(d) ? d : -1;
}

// Ranks in the catalogue's 3D drawing list, -1 until made.
struct Bases {
    int pan[4] = {-1, -1, -1, -1};
    int chan = -1, cyl = -1, dim = -1;
};

// The panel shapes fill x 0..1, y -1..0 and z 0..1. The top lies at z = 1, the bottom at z = 0
// with its corners in the opposite turn, and the front at y = 0.
int MakeBases3D(CATALOG* c, Bases* b) {
    const VPOINT3D top[4] = {P3(1, 1, -1, 1, 1, 1), P3(0, 1, -1, 1, 1, 1), P3(0, 1, 0, 1, 1, 1),
                             P3(1, 1, 0, 1, 1, 1)};
    const VPOINT3D bottom[4] = {P3(0, 1, -1, 1, 0, 1), P3(1, 1, -1, 1, 0, 1), P3(1, 1, 0, 1, 0, 1),
                                P3(0, 1, 0, 1, 0, 1)};
    const VPOINT3D front[4] = {P3(1, 1, 0, 1, 1, 1), P3(0, 1, 0, 1, 1, 1), P3(0, 1, 0, 1, 0, 1),
                               P3(1, 1, 0, 1, 0, 1)};
    for (int k = 0; k < 4; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "ALK_PAN%d", k);
        // The four variants hold the same three faces and differ only in the marks: 0 marks the
        // bottom, 1 the top, 2 both, and 3 both and the front. The import picks one by which sides
        // of a panel share a value.
        b->pan[k] = Base3D(c, name, [&](int d) {
            return AddFace(c, d, k != 0, top, 4) && AddFace(c, d, k != 1, bottom, 4) &&
                   AddFace(c, d, k == 3, front, 4);
        });
        if (b->pan[k] < 0) return 0;
    }
    b->chan = Base3D(c, "ALK_CHAN", [&](int d) { return AddFace(c, d, true, front, 4); });
    b->cyl = Base3D(c, "ALK_CYL", [&](int d) {
        // A closed octagon of radius 1/2 around the x axis, its first point repeated at the end.
        // The diagonal corners use 181/512 = 0.3535, which is 1/2 times the cosine of 45 degrees
        // as a fraction of small integers. Extruding it by 1 along x gives the cylinder.
        const VPOINT3D ring[9] = {P3(0, 1, 0, 1, 1, 2),  P3(0, 1, -181, 512, 181, 512),
                                  P3(0, 1, -1, 2, 0, 1), P3(0, 1, -181, 512, -181, 512),
                                  P3(0, 1, 0, 1, -1, 2), P3(0, 1, 181, 512, -181, 512),
                                  P3(0, 1, 1, 2, 0, 1),  P3(0, 1, 181, 512, 181, 512),
                                  P3(0, 1, 0, 1, 1, 2)};
        VPOINT3D along = P3(1, 1, 0, 1, 0, 1);
        if (!AddFace(c, d, true, ring, 9) || !c->ExtrudeFace(d, 0, &along)) return false;
        // The record is looked up after the extrusion, and the bit is added to the word at byte 37
        // without disturbing its other bits.
        auto* rec = static_cast<uint8_t*>(c->UseList(kCatListDrawings3D)->UseItem(d));
        ItemPut<int16_t>(rec, 37, int16_t(ItemGet<int16_t>(rec, 37) | 0x0001));
        for (int i : {0, 9}) {
            PRIMITIVE* p = c->Use3DPrimitiveDataAt(d, i, nullptr, nullptr);
            if (p) p->flagsB |= 0x02;
        }
        return true;
    });
    b->dim = Base3D(c, "ALK_DIM", [&](int d) {
        const VPOINT3D pts[3] = {P3(0, 1, 0, 1, 0, 1), P3(1, 1, 0, 1, 0, 1), P3(1, 1, 0, 1, 1, 1)};
        return AddFace(c, d, false, pts, 3, 45) != 0;
    });
    return b->chan >= 0 && b->cyl >= 0 && b->dim >= 0;
}

int AddPolyline2D(CATALOG* c, int drawing, int kind, int colourClass, int texture,
                  const VPOINT2D* pts, int n) {
    PRIMITIVE p;
    p.Init(uint8_t(kind));
    p.colourClass = uint8_t(colourClass);
    p.texture = int16_t(texture);
    return D2160(c, &p, pts, n, 0, drawing);
}

// The unit rectangle used when no panel is drawn in 2D only. Made once and then found by name,
// with -1 returned on failure.
int RectDrawing(CATALOG* c) {
    int16_t found = -1;
    if (c->Find2DDrawingByName("ALK_RECT", 0, &found)) return found;
    if (!c->Add2DDrawing("ALK_RECT")) return -1;
    const int d = c->UseList(kGeometryListBase)->count - 1;
    VPOINT2D r[5];
    const int xy[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        r[i].Init();
        r[i].Set(int16_t(xy[i][0]), 1, 0, int16_t(xy[i][1]), 1, 0);
    }
    // The first primitive takes the four corners; the second takes five points, so that its line
    // returns to the start.
    if (!AddPolyline2D(c, d, 0, 0, TextureOfCode(c, 39), r, 4) ||
        !AddPolyline2D(c, d, 1, 0, TextureOfCode(c, 43), r, 5))
        return -1;
    for (int cls = 35; cls <= 38; ++cls) {
        if (cls == 36) {
            // Class 36 gets a single edge, the one at y = 1, run from x = 1 back to x = 0. This is
            // the same reversal that the import applies to class 36 segments.
            const VPOINT2D e[2] = {r[2], r[1]};
            if (!AddPolyline2D(c, d, 1, cls, TextureOfCode(c, 31), e, 2)) return -1;
            continue;
        }
        for (int i = 0; i < 4; ++i) {
            // Edge 1 is the side at y = 1, edge 3 the side at y = 0, and edges 0 and 2 are the two
            // ends at x = 0 and x = 1, which share a code.
            const int code = i == 1 ? 26 : i == 3 ? 27 : 28;
            if (!AddPolyline2D(c, d, 1, cls, TextureOfCode(c, code), &r[i], 2)) return -1;
        }
    }
    return d;
}

// Maps the flag bits of an edge value to a texture code. The tests run in order and the first set
// bit wins: 0x50000 gives 26, not 27. The low 16 bits play no part, and a value with none of the
// tested bits, such as 0x10000000, gives 145.
int PenCode(uint32_t v) {
    if (v & 0x10000) return 26;
    if (v & 0x20000) return 146;
    if (v & 0x80000) return 28;
    if (v & 0x40000) return 27;
    if (v & 0x1000000) return 31;
    if (v & 0x4000000) return 32;
    if (v & 0x8000000) return 33;
    return 145;
}

// The item's name as a drawing name: no folder part, at most 24 characters.
std::string ItemName(const ALKIMPORT* data) {
    // The length is bounded by the field, so a name that fills all 32 bytes without a final zero
    // is still read correctly.
    std::string name(data->name, strnlen(data->name, sizeof data->name));
    const size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    if (name.size() > 24) name.resize(24);
    return name;
}

// Reads entry i, or `def` when the entry is absent or the table has another item size. The
// per-panel option tables may therefore be shorter than the panel count, and the missing entries
// count as 0.
template <class T> T At(const LIST& l, int i, T def) {
    const void* p = l.UseItem(i);
    if (!p || l.itemSize != int(sizeof(T))) return def;
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// Must run before the library fills the block. The zero fill overwrites the list headers too, so a
// block already in use has to go through Destroy first.
void ALKIMPORT::Create() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    materials.Create(8, kRenderSize);
    outlines.Create(8, int(sizeof(VPOINT3D)), 15);
    dimensions.Create(15, int(sizeof(VPOINT3D)));
    in3D.Create(70, 4);
    cylinder.Create(70, 4);
    faceKind.Create(70, 4);
    secondKind.Create(70, 4);
    edges.Create(8, 4, 70);
    shift.Create(70, 4);
}

void ALKIMPORT::Destroy() {
    materials.Destroy();
    outlines.Destroy();
    dimensions.Destroy();
    in3D.Destroy();
    cylinder.Destroy();
    faceKind.Destroy();
    secondKind.Destroy();
    edges.Destroy();
    shift.Destroy();
}

void CATALOG_SetAlkLibraryFolder(const char* folder) {
    LibraryFolder() = folder ? folder : "";
}

namespace {

// Full path of the library, or empty when the program's own path cannot be had; callers treat
// empty as a failed load.
std::string LibraryPath() {
    std::string folder = LibraryFolder();
    if (folder.empty()) {
        char program[MAX_PATH] = {};
        if (!GetModuleFileNameA(0, program, sizeof program)) return "";
        folder = program;
        const size_t slash = folder.find_last_of("\\/");
        folder = slash == std::string::npos ? "" : folder.substr(0, slash + 1);
    }
    if (folder.empty()) return "";
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + "alk.dll";
}

} // namespace

// Loads and frees the library on each call, using the silent loader where ImportALK uses the
// ordinary one. The result is fetched before the library is released, since the function's code
// goes with it.
int32_t CATALOG_AlkGetDim(int32_t a, int32_t b) {
    const std::string path = LibraryPath();
    HINSTANCE lib = path.empty() ? 0 : LIBRARY_LoadSilently(path.c_str());
    if (!lib) return 0;
    using Fn = int32_t (*)(int32_t, int32_t);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(lib, "ALK_GetDim"));
    const int32_t r = fn ? fn(a, b) : 0;
    FreeLibrary(lib);
    return r;
}

// Gives -1 for bad arguments or when the library, its entry or its data is not to be had; the two
// output ranks are then left untouched. Otherwise the result is that of CATALOG_ImportAlkData, 1
// or 0.
int CATALOG::ImportALK(const char* fileName, int kind, int* drawing2D, int* drawing3D) {
    if (!fileName || kind < 0 || kind > 2) return -1;
    const std::string path = LibraryPath();
    HINSTANCE lib = path.empty() ? 0 : LIBRARY_Load(path.c_str());
    if (!lib) return -1;
    using Fn = int32_t (*)(const char*, void*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(lib, "ALK_GetData"));
    ALKIMPORT data;
    data.Create();
    const int32_t got = fn ? fn(fileName, &data) : 0;
    // The library goes before the block is used, so nothing in the filled block may point into the
    // library's own module.
    FreeLibrary(lib);
    if (!got) {
        data.Destroy();
        return -1;
    }
    const int r = CATALOG_ImportAlkData(this, &data, kind, drawing2D, drawing3D);
    data.Destroy();
    return r;
}

int CATALOG_ImportAlkData(CATALOG* c, const ALKIMPORT* data, int kind, int* drawing2D,
                          int* drawing3D) {
    if (drawing2D) *drawing2D = -1;
    if (drawing3D) *drawing3D = -1;
    if (!c || !data) return 0;
    const int panels = data->materials.count;
    // Tables of other sizes or other lengths are not taken.
    if (data->materials.itemSize != kRenderSize || data->outlines.items.itemSize != 32 ||
        data->outlines.clusters.count < panels || data->edges.clusters.count < panels ||
        data->edges.items.itemSize != 4)
        return 0;
    // Textures are made for all panels, including those that end up in no drawing, so that index i
    // is valid for both the 2D and the 3D pass.
    std::vector<int> textures(size_t(std::max(panels, 0)), -1);
    for (int i = 0; i < panels; ++i)
        if (!PanelTexture(c, data, static_cast<const uint8_t*>(data->materials.UseItem(i)),
                          &textures[size_t(i)]))
            return 0;
    const std::string item = ItemName(data);
    // The underscore replaces the first character and does not lengthen the name: "PANEL" gives
    // "_ANEL". An empty item name gives just "_".
    const std::string own = std::string("_").append(item.empty() ? "" : item.c_str() + 1);
    // Copies panel i's outline into the scratch list. A panel without points leaves the list empty
    // and still succeeds; only a failed append gives false.
    auto outline = [&](int i, LIST* out) {
        int32_t n = 0;
        const void* pts = data->outlines.UseCluster(i, &n);
        out->Clear();
        return !pts || n <= 0 || out->AddItems(pts, n);
    };
    ScopedList pts(16, int(sizeof(VPOINT3D)));

    if (kind == 0 || kind == 2) {
        int first = -1;
        for (int i = 0; i < panels; ++i) {
            if (At<int32_t>(data->faceKind, i, 0) != kPanelOnly2D) continue;
            // The geometry drawing is made at the first panel that needs it and shared by the
            // later ones, so `first` still being -1 after the loop means that no panel qualified.
            if (first < 0) {
                if (!c->Add2DDrawing(own.c_str())) return 0;
                first = c->UseList(kGeometryListBase)->count - 1;
                auto* rec = static_cast<uint8_t*>(c->UseList(kGeometryListBase)->UseItem(first));
                ItemPut<int16_t>(rec, 25, orvex::RoundToInt16(data->width));
                ItemPut<int16_t>(rec, 27, orvex::RoundToInt16(data->depth));
            }
            if (!outline(i, &pts.l)) return 0;
            const int n = pts.l.count;
            std::vector<VPOINT2D> flat(static_cast<size_t>(n));
            if (n > 0)
                VPOINT3D::Tab_ToVPoint2D(static_cast<const VPOINT3D*>(pts.l.UseItems()), n,
                                         flat.data());
            if (n > 0 && !AddPolyline2D(c, first, 0, 0, textures[size_t(i)], flat.data(), n))
                return 0;
            int32_t ne = 0;
            const auto* edges = static_cast<const int32_t*>(data->edges.UseCluster(i, &ne));
            // The classes form the outer loop, so all segments of one class are added before the
            // next class begins. An edge is drawn once for each class whose mask it meets: class
            // 36 looks at the high bits, the other three at bits 16 to 19.
            for (int cls = 35; cls <= 38; ++cls)
                for (int e = 0; edges && n > 1 && e < ne; ++e) {
                    const uint32_t v = uint32_t(edges[e]);
                    // Edge e runs from point e to the next, and the modulo closes an outline whose
                    // first point is not repeated: with 4 points, edge 3 goes from point 3 back to
                    // point 0.
                    const VPOINT2D& a = flat[size_t(e % n)];
                    const VPOINT2D& b = flat[size_t((e + 1) % n)];
                    const bool back = cls == 36;
                    const uint32_t mask = back ? 0x1D000000u : 0x000F0000u;
                    if (!(v & mask)) continue;
                    const int pen = v > 0xFFFF ? TextureOfCode(c, PenCode(v)) : -1;
                    const VPOINT2D seg[2] = {back ? b : a, back ? a : b};
                    if (!AddPolyline2D(c, first, 1, cls, pen, seg, 2)) return 0;
                }
        }
        int result = -1;
        if (first >= 0) {
            if (!c->Add2DDrawing(item.c_str())) return 0;
            result = c->UseList(kGeometryListBase)->count - 1;
            auto* rec = static_cast<uint8_t*>(c->UseList(kGeometryListBase)->UseItem(result));
            ItemPut<int16_t>(rec, 25, orvex::RoundToInt16(data->width));
            ItemPut<int16_t>(rec, 27, orvex::RoundToInt16(data->depth));
            VPOINT2D at;
            at.Init();
            at.Set(1, 1, 0, 0, 1, 0);
            if (!c->Build2DPrimitive(0, result, primkind::kCall2D, first, 0, -1, &at, nullptr,
                                     nullptr, 0))
                return 0;
        } else {
            result = RectDrawing(c);
            if (result < 0) return 0;
        }
        if (drawing2D) *drawing2D = result;
    }

    if (kind == 1 || kind == 2) {
        Bases b;
        if (!MakeBases3D(c, &b)) return 0;
        int first = -1;
        for (int i = 0; i < panels; ++i) {
            const int face = At<int32_t>(data->faceKind, i, 0);
            // Panels drawn in 2D only are left out here, as are those whose in3D entry is 0 or
            // missing. If none remains, no 3D drawing is made, the output rank stays -1 and the
            // import still succeeds.
            if (!At<int32_t>(data->in3D, i, 0) || face == kPanelOnly2D) continue;
            if (first < 0) {
                if (!c->Add3DDrawing(own.c_str())) return 0;
                first = c->UseList(kCatListDrawings3D)->count - 1;
                auto* rec = static_cast<uint8_t*>(c->UseList(kCatListDrawings3D)->UseItem(first));
                ItemPut<int16_t>(rec, 25, orvex::RoundToInt16(data->width));
                ItemPut<int16_t>(rec, 27, orvex::RoundToInt16(data->depth));
                ItemPut<int16_t>(rec, 29, orvex::RoundToInt16(data->height));
                ItemPut<int16_t>(rec, 33, 20);
                ItemPut<int16_t>(rec, 35, 20);
                ItemPut<int16_t>(rec, 42, 60);
            }
            if (!outline(i, &pts.l)) return 0;
            VPOINT3D dim;
            dim.Init();
            // Without a usable entry the size stays as Init left it.
            if (const void* d = data->dimensions.UseItem(i); d && data->dimensions.itemSize == 32)
                std::memcpy(&dim, d, sizeof dim);
            const int texture = textures[size_t(i)];
            auto call = [&](int kindOf, int called, int cls, const LIST& points) {
                return c->Build3DPrimitive(first, kindOf, called, cls, texture, nullptr, &dim,
                                           static_cast<const VPOINT3D*>(points.UseItems()),
                                           points.count);
            };
            // A cylinder needs one call along its points; its face kinds, shift and edge values
            // are not looked at.
            if (At<int32_t>(data->cylinder, i, 0)) {
                if (!call(26, b.cyl, 0, pts.l)) return 0;
                continue;
            }
            const int s = At<int32_t>(data->shift, i, 0);
            if (s > 0 && pts.l.count > 1) {
                // The closing point is removed before turning the outline and put back afterwards,
                // otherwise the repeated corner would end up in the middle. With 4 distinct
                // corners a shift of 6 turns by 2. The edge values are not turned, so they count
                // from the shifted start.
                pts.l.Unloop();
                if (!pts.l.CircularPermut(-(s % pts.l.count)) || !pts.l.Loop()) return 0;
            }
            const int second = At<int32_t>(data->secondKind, i, 0);
            int32_t ne = 0;
            const auto* edges = static_cast<const int32_t*>(data->edges.UseCluster(i, &ne));
            // Stays true for a panel without edge values, which then takes the single call below
            // if its two face kinds agree.
            bool allFace = true;
            for (int e = 0; edges && e < ne; ++e)
                allFace = allFace && edges[e] == face;
            const bool pan3 = face == second && allFace;
            if (pan3) {
                if (!call(27, b.pan[3], face, pts.l)) return 0;
                continue;
            }
            // Equal faces take one call of the variant with both marked. Different ones take two
            // calls over the same points: the variant with the bottom marked gets `face`, the one
            // with the top marked gets `second`.
            if (face == second) {
                if (!call(27, b.pan[2], face, pts.l)) return 0;
            } else if (!call(27, b.pan[0], face, pts.l) || !call(27, b.pan[1], second, pts.l)) {
                return 0;
            }
            // Edge bands: the points of consecutive edges of one value in one call.
            const auto* p = static_cast<const VPOINT3D*>(pts.l.UseItems());
            const int n = pts.l.count;
            ScopedList band(16, int(sizeof(VPOINT3D)));
            // Index of the point where the current edge starts. For 5 points and edge values 1, 1,
            // 2, 2 the first band gets points 0, 1, 2 and the second 2, 3, 4: a new band begins
            // with the corner where the last one ended, so they meet.
            int at = 0;
            for (int e = 0; edges && n > 0 && e < ne; ++e) {
                if (band.l.count == 0 && !band.l.AddItem(&p[std::min(at, n - 1)])) return 0;
                // The last edge takes all remaining points, whatever their flags, so the band
                // reaches the end of the outline.
                if (e == ne - 1) {
                    for (int k = at + 1; k < n; ++k)
                        if (!band.l.AddItem(&p[k])) return 0;
                } else {
                    ++at;
                    while (at < n - 1 && (p[at].flags & kBandPoint)) {
                        if (!band.l.AddItem(&p[at])) return 0;
                        ++at;
                    }
                    if (at < n && !band.l.AddItem(&p[at])) return 0;
                }
                if (e == ne - 1 || edges[e + 1] != edges[e]) {
                    // Only the low byte of the edge value becomes the class, though bands are
                    // split on the whole value.
                    if (!call(26, b.chan, int(uint8_t(edges[e])), band.l)) return 0;
                    band.l.Clear();
                }
            }
        }
        if (first >= 0) {
            if (!c->Add3DDrawing(item.c_str())) return 0;
            const int result = c->UseList(kCatListDrawings3D)->count - 1;
            // Both record pointers are fetched after the last drawing is added, since growing the
            // list could move its records.
            auto* rec = static_cast<uint8_t*>(c->UseList(kCatListDrawings3D)->UseItem(result));
            const auto* from =
                static_cast<const uint8_t*>(c->UseList(kCatListDrawings3D)->UseItem(first));
            for (int at : {25, 27, 29, 33, 35, 42})
                ItemPut<int16_t>(rec, at, ItemGet<int16_t>(from, at));
            // The call of the geometry is placed at x = 1/1, y = 0, z = 0, matching the point used
            // in 2D. The second call adds the "ALK_DIM" drawing with no position or points.
            const VPOINT3D at = P3(1, 1, 0, 1, 0, 1);
            if (!c->Build3DPrimitive(result, primkind::kCall3D, first, 0, -1, &at, nullptr, nullptr,
                                     0) ||
                !c->Build3DPrimitive(result, primkind::kCall3D, b.dim, 0, -1, nullptr, nullptr,
                                     nullptr, 0))
                return 0;
            if (drawing3D) *drawing3D = result;
        }
    }
    return 1;
}
