// The image exports of the session's scene and the previews of catalogue articles and
// blocks.
#include "engine/api/exports/scene_images.h"

#include "engine/api/exports/scene_export_support.h"
#include "engine/api/exports/scene_view.h"
#include "engine/base/penbrush.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/kernel/files.h"
#include "platform/kernel/path_parts.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using orvex::InSession;
using orvex::InSessionScene;
using orvex::kTempBlock;
using orvex::kTempReference;
using orvex::kTempSection;
using orvex::Prologue;
using orvex::RemoveTemporaryBlocks;
using orvex::ScratchScene;

namespace {

// Passed in the draw flags by SF1005 alone; the other exports here give 0 there.
constexpr uint32_t kDrawRoomAndGrid = 0x20000;
// The three selection and mark flags share bit 2 and differ in one more: 6 is 2 + 4, 10 is 2 + 8,
// 18 is 2 + 16. They go in the export flags, not in the draw flags.
constexpr uint32_t kExportSelectionLayer = 6;
constexpr uint32_t kExportSelectionFrame = 10;
constexpr uint32_t kExportActiveMarks = 18;
// Multiplying by it turns degrees into radians (90 gives about 1.5708), dividing turns radians
// into degrees.
constexpr double kDegree = M_PI / 180.0;
// Characters read from one entry of SF1015's block list; a longer entry is cut there, not refused.
constexpr int kTokenRoom = 31;
// The state MarkTempArticle sets and SF1014 then hands to DeleteObjectsWithState: both must use
// the same bit.
constexpr uint32_t kMarkedForRemoval = kObjDeleted;


bool Empty(const char* text) {
    return !text || !*text;
}

// A null colour is read as an empty text, so callers may pass their argument on unchecked.
COLORREF Colour(const char* text) {
    return COLOR_FromString(text ? text : "");
}

// The working catalogue a scripted export adds its article to: the session catalogue when it
// bears the name, else the catalogue loaded (with the password of its own header) into the
// working catalogue of a session. That loaded catalogue serves this export only: the working
// catalogue is emptied again when the export ends, and the session catalogue that was served
// before is served again.
class ScriptCatalog {
  public:
    // On every failure the constructor just returns with catalog_ null, so callers must test get()
    // before using it.
    ScriptCatalog(const char* name, IDATA* loadInto) {
        SESSIONCATALOG* served = SESSIONCATALOG_Use();
        if (Empty(name)) return;
        // The catalogue is only borrowed here: loadedInto_ stays null, so the destructor has
        // nothing to empty or put back.
        if (SESSIONCATALOG::HasName(name) && served->served && served->catalogue) {
            catalog_ = served->catalogue;
            return;
        }
        int handle = 0;
        if (!loadInto || !LCUCS1(name, &handle)) return;
        char path[kSpoolPathSize] = {};
        CATALOGSPOOL_GetCatalogPath(name, path);
        // Raw zeroed memory, so Create and Destroy are called by hand around its use and free
        // releases it. It serves only to read the password and is gone before the real load.
        auto* header = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
        if (!header) return;
        header->Create();
        char password[32] = {};
        const int read = header->ReadHeaderFromFile(path, 0);
        // At most 31 bytes go into the zeroed 32, which keeps the text terminated. It is a copy
        // because the header it comes from is destroyed before LoadCatalog needs it.
        if (read) std::memcpy(password, header->UsePassword(), sizeof password - 1);
        header->Destroy();
        std::free(header);
        if (!read) return;
        // What is served now is noted before the load, since Forget needs it both when the load
        // fails and when the export ends.
        formerCatalog_ = served->catalogue;
        std::memcpy(formerName_, served->name, sizeof formerName_);
        formerServed_ = served->served;
        // After a failed load the former state is put back at once; loadedInto_ is still null, so
        // the destructor does not do it a second time.
        if (!loadInto->LoadCatalog(name, password, 0)) {
            Forget(loadInto);
            return;
        }
        loadedInto_ = loadInto;
        catalog_ = loadInto->catalog;
    }
    ~ScriptCatalog() {
        if (loadedInto_) Forget(loadedInto_);
    }
    // A copy would empty the working catalogue and restore the former one twice.
    ScriptCatalog(const ScriptCatalog&) = delete;
    ScriptCatalog& operator=(const ScriptCatalog&) = delete;

    CATALOG* get() const { return catalog_; }

  private:
    // Empties the session's catalogue first and restores second: the test below compares the
    // former catalogue with the one the session holds after the emptying.
    void Forget(IDATA* session) {
        session->LoadCatalog("", "", 0);
        // The catalogue served before, unless it was the one just emptied.
        if (formerCatalog_ && formerCatalog_ != session->catalog) {
            SESSIONCATALOG::Set(formerCatalog_, formerName_);
            SESSIONCATALOG::SetServed(formerServed_);
        }
    }

    // Null until a catalogue is found or loaded. Not owned: it belongs to the session catalogue or
    // to the session loaded into.
    CATALOG* catalog_ = nullptr;
    IDATA* loadedInto_ = nullptr;
    CATALOG* formerCatalog_ = nullptr;
    char formerName_[kSpoolPathSize] = {};
    int32_t formerServed_ = 0;
};

// The temporary block "bloc_tmp" with the caller's script and its article "ref_tmp", served
// over the local copies while it lives; the block goes again with it.
class TempArticle {
  public:
    // block_ is the only mark of success: it is negative after any failure, a null catalogue
    // included, and both Ok() and the destructor go by it.
    TempArticle(CATALOG* catalog, const char* script, int handing, int width, int depth, int height)
        : catalog_(catalog) {
        if (!catalog_) return;
        RemoveTemporaryBlocks(catalog_);
        block_ = catalog_->AddScriptBlock(kTempSection, kTempBlock, script ? script : "");
        if (block_ < 0) return;
        if (catalog_->AddElementToBlock(kTempBlock, kTempReference, handing, width, depth, height,
                                        0) < 0) {
            // Removed here by hand, because block_ is set to -1 next and the destructor then
            // leaves the catalogue alone.
            RemoveBlock();
            block_ = -1;
            return;
        }
        // Switched last, once block and element both exist, so no failure path has to switch it
        // back. The call returns the former setting, kept for the destructor.
        formerServe_ = SESSIONCATALOG::SetServedOverLocalCopies(1);
    }
    // The catalogue must still be there at this point. SF1013 and SF1014 declare the ScriptCatalog
    // before the TempArticle, so C++ destroys the article first and the block goes before a loaded
    // catalogue is emptied.
    ~TempArticle() {
        if (block_ < 0) return;
        SESSIONCATALOG::SetServedOverLocalCopies(formerServe_);
        RemoveBlock();
    }
    TempArticle(const TempArticle&) = delete;
    TempArticle& operator=(const TempArticle&) = delete;

    bool Ok() const { return block_ >= 0; }

  private:
    // The block with its elements, addressed in its section.
    void RemoveBlock() {
        // block_ counts blocks through the whole catalogue, while DeleteItems wants a section and
        // a place within it: the list translates one into the other, and nothing is deleted when
        // it cannot.
        int32_t section = -1, at = -1;
        const VLIST* blocks = catalog_->UseVList(kCatListBlocks);
        if (blocks && blocks->ItemToClusterAndItem(block_, &section, &at, 0))
            catalog_->DeleteItems(9, section, at, 1);
    }

    CATALOG* catalog_;
    int block_ = -1;
    int formerServe_ = 0;
};

// Draws one article in a scratch scene, so nothing is added to the parent's objects. The engine's
// 0 for success becomes the exports' 1.
int ExportArticleImage(SCENE* parent, const char* catalogFile, const char* reference, int handing,
                       int opened, int drawMode, const char* file, int width, int height,
                       const char* colour, int transparent, int quality, int antiAliasing) {
    ScratchScene scratch(parent);
    if (!scratch) return 0;
    scratch.SetUpForCatalog(catalogFile);
    // Without a catalogue name or a reference the object goes to the export as Init left it. The
    // sizes are passed as -1: those given to SF1013 reach the picture only through the element
    // TempArticle made.
    OBJECT object;
    object.Init();
    if (!Empty(catalogFile) && reference)
        scratch->InitObjectFromReference(&object, catalogFile, reference, handing, -1, -1, -1, 0, 0,
                                         0, 0, 0.0, opened);
    return orvex::ExportObjectImage(scratch.get(), file, drawMode, 0, width, height, Colour(colour),
                                    transparent, quality, antiAliasing, &object, nullptr, 0) == 0
               ? 1
               : 0;
}

// Serves SF1010 with a file and SF1011 with a buffer. The article is inserted in a scratch scene,
// selected, centred in that scene's zoom window and exported; the session's scene is only read.
int ExportCatalogOutline(int32_t session, const char* catalogFile, const char* reference,
                         int handing, int articleWidth, int articleDepth, int articleHeight,
                         int opened, const char* file, char* out, int size, int width, int height,
                         double degrees, const char* colour, int transparent) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        // One destination is enough: a file name, or a buffer with a positive size.
        if (!file && (!out || size <= 0)) return 0;
        ScratchScene scratch(scene);
        if (!scratch) return 0;
        POINT2D origin{0, 0};
        POINT3D at{};
        // The view's origin is converted by the session's scene, not by the scratch one, so the
        // article stands where the view now shown has its zero.
        scene->Point3DFromPoint2D(&at, &origin, 0);
        // In elevation the article faces the viewer.
        if (scene->viewMode == 1) degrees = scene->store3D.elevation.h / kDegree + 180.0;
        OBJECT object;
        object.Init();
        if (Empty(catalogFile) || !reference ||
            !scratch->InitObjectFromReference(&object, catalogFile, reference, handing,
                                              articleWidth, articleDepth, articleHeight, at.x, at.y,
                                              at.z, -1, degrees, opened))
            return 0;
        // Dropped on an elevation, an article lands at the height of the point it is released
        // at, not at its catalogue altitude: its outline shows it there, under the pointer.
        if (scene->viewMode == 1) object.pos.z = at.z;
        // The scratch scene now holds the article with its constituents; the rank returned is
        // needed to select it, and a negative one ends the export.
        const int rank = orvex::InsertObjectWithConstituents(scratch.get(), &object, 0, 1);
        if (rank < 0) return 0;
        scratch->SetObjectsStateBits(kObjSelected, &rank, 1, 1);
        RECT2D zoom{};
        orvex::GetZoomWindowRect2D(scratch.get(), &zoom, scratch->viewMode);
        // The window keeps its size and is moved around the origin. From xmin 100 to xmax 401 the
        // width is 301 and the half 150, so it becomes -150 to 151: the far side is derived from
        // the full width, so an odd size loses no unit.
        const int32_t halfW = int32_t((int64_t(zoom.xmax) - zoom.xmin) / 2);
        const int32_t halfH = int32_t((int64_t(zoom.ymax) - zoom.ymin) / 2);
        const RECT2D centred{-halfW, -halfH, -halfW + (zoom.xmax - zoom.xmin),
                             -halfH + (zoom.ymax - zoom.ymin)};
        // Set on the scratch scene only; the window the designer sees does not move.
        orvex::SetZoomRect2D(scratch.get(), &centred, scratch->viewMode);
        return orvex::ExportDrawingEx(scratch.get(), file, out, size, -1, 0, width, height,
                                      Colour(colour), transparent, -1, 1, 0, kExportSelectionFrame,
                                      0, 0, 0.0) == 0
                   ? 1
                   : 0;
    });
}

// Gives the extension with its dot, or an empty text. The folder is taken off first so that a dot
// in its name does not count: "v1.2\plan" gives nothing, "v1.2\a.b.png" gives ".png".
std::string ExtensionOf(const std::string& path) {
    const std::string base =
        path.substr(platform::FolderOf(path, platform::kEngineSeparators).size());
    const size_t dot = base.rfind('.');
    return dot == std::string::npos ? std::string() : base.substr(dot);
}

// Marks the article an earlier scripted placing left, with its constituents and the objects
// it (or they) host; how many were marked.
int MarkTempArticle(SCENE* scene) {
    // First pass: the lowest-ranked object that bears the temporary reference, upper and lower
    // case alike, and is not in an excluded state. -1 means there is none and nothing is marked.
    int first = -1;
    for (int r = 0; r < scene->GetObjectNb() && first < 0; ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (o && !(o->state & kObjExcludedMask) &&
            strncasecmp(o->reference, kTempReference, sizeof o->reference) == 0)
            first = r;
    }
    if (first < 0) return 0;
    int marked = 0;
    // Second pass: each object is followed upwards on its own, so a constituent of a hosted object
    // is found however deep it sits.
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        // The object's chain of parents and hosts leads to the article (bounded: a chain read
        // from a file may loop).
        int at = r, steps = scene->GetObjectNb();
        // With the article at rank 2, a door at 3 in it and a handle at 5 on the door, the walk
        // from 5 goes 5, 3, 2 and stops: the handle is marked. A chain ending in a negative rank,
        // or using up its steps, is not. The article itself matches without a step.
        while (at >= 0 && at != first && steps-- > 0)
            at = scene->GetObjectHostOrParentRank(at);
        if (at != first) continue;
        // Only marked here and deleted by the caller afterwards, so ranks stay valid during the
        // loop.
        scene->SetObjectState(r, kMarkedForRemoval, 1);
        ++marked;
    }
    return marked;
}

} // namespace

// The common path of the scene image exports SF1005 to SF1009 and SF1017. It writes to a file or
// into a buffer, and takes the pivot in scene coordinates and the angle in radians, so callers
// convert first.
int SCN_ExportView(int32_t session, const char* file, char* out, int size, int width, int height,
                   const char* colour, int transparent, int quality, int antiAliasing,
                   uint32_t drawFlags, uint32_t exportFlags, int32_t pivotX, int32_t pivotY,
                   double angle) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (!file && (!out || size <= 0)) return 0;
        bool built = true;
        // A failed build does not stop the export: the image is still attempted, but the answer is
        // 0.
        if (!orvex::SceneIsBuilt(scene)) built = orvex::BuildAllObjects(scene, 0, 0, 0) == 0;
        SCN_UpdateShownDimensions(scene);
        const int result = orvex::ExportDrawingEx(
            scene, file, out, size, scene->drawMode, 0, width, height, Colour(colour), transparent,
            quality, antiAliasing, drawFlags, exportFlags, pivotX, pivotY, angle);
        return built && result == 0 ? 1 : 0;
    });
}

// Works on a session record, not an id, so that SF1014 can call it from inside its own session
// call. Returns the rank of the inserted object, negative on failure.
int SCN_PlaceReference(IDATA* session, const char* catalogFile, const char* reference, int handing,
                       int width, int depth, int height, int x, int y, int altitude,
                       int altitudeType, double degrees, int opened) {
    SCENE* scene = session ? session->scene : nullptr;
    if (!scene || Empty(catalogFile) || !reference) return -1;
    OBJECT object;
    object.Init();
    // When the reference cannot be read the object is put back to its initial state and the
    // insertion still runs; its result alone is what the caller gets.
    if (!scene->InitObjectFromReference(&object, catalogFile, reference, handing, width, depth,
                                        height, x, y, altitude, altitudeType, degrees, opened))
        object.Init();
    return orvex::InsertObjectWithConstituents(scene, &object, -1, 1);
}

// The only one of these view exports that passes on the caller's quality and anti-aliasing; the
// others fix them at -1 and 1.
int SF1005(int32_t session, const char* file, int width, int height, const char* colour,
           int transparent, int quality, int antiAliasing) {
    if (Empty(file)) return 0;
    return SCN_ExportView(session, file, nullptr, 0, width, height, colour, transparent, quality,
                          antiAliasing, kDrawRoomAndGrid, 0, 0, 0, 0.0);
}

int SF1006(int32_t session, const char* file, int width, int height, const char* colour,
           int transparent) {
    if (Empty(file)) return 0;
    return SCN_ExportView(session, file, nullptr, 0, width, height, colour, transparent, -1, 1, 0,
                          kExportSelectionLayer, 0, 0, 0.0);
}

// The buffer counterpart of SF1006, with an empty colour text and no transparency.
int SF1007(int32_t session, char* out, int size, int width, int height) {
    if (!out || size <= 0) return 0;
    return SCN_ExportView(session, nullptr, out, size, width, height, "", 0, -1, 1, 0,
                          kExportSelectionLayer, 0, 0, 0.0);
}

// Two sizes are in play: imageWidth and imageHeight are those of the image the pixel was picked
// in, width and height those of the image to write. The pixel must be converted with the first
// pair.
int SF1008(int32_t session, int imageWidth, int imageHeight, int pixelX, int pixelY, double degrees,
           const char* file, int width, int height, const char* colour, int transparent) {
    if (Empty(file)) return 0;
    const int x = SE1018(session, imageWidth, imageHeight, pixelX);
    const int y = SE1019(session, imageWidth, imageHeight, pixelY);
    return SCN_ExportView(session, file, nullptr, 0, width, height, colour, transparent, -1, 1, 0,
                          kExportSelectionFrame, x, y, degrees * kDegree);
}

// Takes one size only: width and height serve both to convert the pixel and to size the output.
int SF1009(int32_t session, int pixelX, int pixelY, double degrees, char* out, int size, int width,
           int height) {
    if (!out || size <= 0) return 0;
    const int x = SE1018(session, width, height, pixelX);
    const int y = SE1019(session, width, height, pixelY);
    return SCN_ExportView(session, nullptr, out, size, width, height, "", 0, -1, 1, 0,
                          kExportSelectionFrame, x, y, degrees * kDegree);
}

int SF1017(int32_t session, const char* file, int width, int height, const char* colour,
           int transparent) {
    if (Empty(file)) return 0;
    IDATA* s = SDK_FindSession(session);
    SDK_Log(s, "SCN_FileExportActiveObjectImage( ) begin", nullptr, nullptr);
    const int result = SCN_ExportView(session, file, nullptr, 0, width, height, colour, transparent,
                                      -1, 1, 0, kExportActiveMarks, 0, 0, 0.0);
    // The session is looked up again by its id, so this entry does not rest on a pointer taken
    // before the export ran.
    SDK_Log(SDK_FindSession(session), "SCN_FileExportActiveObjectImage( ) end", nullptr, nullptr);
    return result;
}

int SF1010(int32_t session, const char* catalogFile, const char* reference, int handing,
           int articleWidth, int articleDepth, int articleHeight, int opened, const char* file,
           int width, int height, double degrees, const char* colour, int transparent) {
    if (Empty(file)) return 0;
    return ExportCatalogOutline(session, catalogFile, reference, handing, articleWidth,
                                articleDepth, articleHeight, opened, file, nullptr, 0, width,
                                height, degrees, colour, transparent);
}

int SF1011(int32_t session, const char* catalogFile, const char* reference, int handing,
           int articleWidth, int articleDepth, int articleHeight, int opened, char* out, int size,
           int width, int height, double degrees) {
    if (!out || size <= 0) return 0;
    return ExportCatalogOutline(session, catalogFile, reference, handing, articleWidth,
                                articleDepth, articleHeight, opened, nullptr, out, size, width,
                                height, degrees, "", 0);
}

// For an article the catalogue already holds; SF1013 does the same for one made from a script.
int SF1012(int32_t session, const char* catalogFile, const char* reference, int handing, int opened,
           int drawMode, const char* file, int width, int height, const char* colour,
           int transparent, int quality, int antiAliasing) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (Empty(file)) return 0;
        return ExportArticleImage(scene, catalogFile, reference, handing, opened, drawMode, file,
                                  width, height, colour, transparent, quality, antiAliasing);
    });
}

int SF1013(int32_t session, const char* catalogFile, const char* script, int handing,
           int articleWidth, int articleDepth, int articleHeight, int opened, int drawMode,
           const char* file, int width, int height, const char* colour, int transparent,
           int quality, int antiAliasing) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA* s, SCENE* scene) {
        if (Empty(file)) return 0;
        // The order of the locals matters: the article is added to this catalogue and must be
        // taken out before it is emptied. The scratch scene lives inside ExportArticleImage and is
        // gone before either.
        ScriptCatalog catalog(catalogFile, s);
        if (!catalog.get()) return 0;
        TempArticle article(catalog.get(), script, handing, articleWidth, articleDepth,
                            articleHeight);
        if (!article.Ok()) return 0;
        return ExportArticleImage(scene, catalogFile, kTempReference, handing, opened, drawMode,
                                  file, width, height, colour, transparent, quality, antiAliasing);
    });
}

// Unlike SF1013, it places the article in the session's own scene and leaves it there; the next
// call replaces it.
int SF1014(int32_t session, const char* catalogFile, const char* script, int handing,
           int articleWidth, int articleDepth, int articleHeight, int x, int y, int altitude,
           int altitudeType, double degrees, int opened, int drawMode, const char* file, int width,
           int height, const char* colour, int transparent, int quality, int antiAliasing,
           int adjustedZoom) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA* s, SCENE* scene) {
        // The catalogue is loaded into the default session, so the working catalogue of the
        // caller's session is not the one replaced, unless they are the same session.
        ScriptCatalog catalog(catalogFile, SDK_DefaultSession());
        if (!catalog.get()) return 0;
        bool ok = true;
        // Built before TempArticle starts serving over the local copies, so the objects already in
        // the scene are built under the former setting. A failure here lets the work go on but
        // makes the final answer 0.
        if (!orvex::SceneIsBuilt(scene)) ok = orvex::BuildAllObjects(scene, 0, 0, 0) == 0;
        TempArticle article(catalog.get(), script, handing, articleWidth, articleDepth,
                            articleHeight);
        if (!article.Ok()) return 0;
        // Must come before the new placing: both articles bear the same reference and the marking
        // could not tell them apart. Coming after the Ok() test, it leaves the earlier article in
        // place when the script is refused.
        if (MarkTempArticle(scene) > 0) orvex::DeleteObjectsWithState(scene, kMarkedForRemoval);
        const int rank =
            SCN_PlaceReference(s, catalogFile, kTempReference, handing, articleWidth, articleDepth,
                               articleHeight, x, y, altitude, altitudeType, degrees, opened);
        if (rank < 0) return 0;
        // Changes the draw mode, view and zoom of the session's scene itself, and nothing here
        // puts them back. Without it the draw mode given applies to the image alone.
        if (adjustedZoom) {
            SCN_SetDrawModeAndView(scene, drawMode);
            orvex::SetZoom(scene, scene->viewMode, 4);
        }
        // The image is optional: with no file name the placing alone decides. When the export
        // fails the answer is 0, yet the article stays in the scene.
        if (!Empty(file) && orvex::ExportDrawingEx(scene, file, nullptr, 0, drawMode, 0, width,
                                                   height, Colour(colour), transparent, quality,
                                                   antiAliasing, 0, 0, 0, 0, 0.0) != 0)
            return 0;
        return ok ? 1 : 0;
    });
}

// Writes one image for each block number in a comma-separated list, into the folder and with the
// extension of the file given; that file's own base name is not used.
int SF1015(int32_t session, const char* catalogFile, const char* blocks, int handing, int opened,
           int drawMode, const char* file, int width, int height, const char* colour,
           int transparent, int quality, int antiAliasing) {
    return InSessionScene(session, Prologue::Use, 0, [&](IDATA*, SCENE* scene) {
        if (Empty(file) || Empty(catalogFile)) return 0;
        int handle = 0;
        // Tried once before any scratch scene is made, so an unknown catalogue ends the call
        // early.
        if (!LCUCS1(catalogFile, &handle)) return 0;
        ScratchScene scratch(scene);
        if (!scratch) return 0;
        scratch.SetUpForCatalog(catalogFile);
        const std::string folder = platform::FolderOf(file, platform::kEngineSeparators),
                          extension = ExtensionOf(file);
        const std::string list = blocks ? blocks : "";
        int result = 1;
        size_t from = 0;
        // Each pass reads one entry and the first failed image ends the loop. For "3,7" the start
        // goes 0, 2, 4, and 4 is past the length 3. An empty list gives one empty entry, which is
        // skipped, and the answer is 1.
        while (result == 1 && from <= list.size()) {
            size_t comma = list.find(',', from);
            if (comma == std::string::npos) comma = list.size();
            const std::string token = list.substr(from, std::min<size_t>(comma - from, kTokenRoom));
            // Advanced before the checks below, since their continue would otherwise read the same
            // entry for ever.
            from = comma + 1;
            // The file is named after the number read, never after the token as written.
            char* end = nullptr;
            // strtol reports an overflow through errno but does not clear it on success, so an old
            // ERANGE would reject a good number.
            errno = 0;
            const long number = std::strtol(token.c_str(), &end, 10);
            // Entries without a number or outside 1 to 32767 are skipped and do not count as
            // failures. Text after the digits is ignored: "12a" is read as 12.
            if (end == token.c_str() || errno == ERANGE || number < 1 || number > 0x7FFF) continue;
            // The list counts blocks from 1, the catalogue from 0.
            const int block = int(number - 1);
            // Fetched anew for each block, so neither the pointer nor the handle is kept across
            // the exports of the block before.
            const CATALOG* c = LCUCS1(catalogFile, &handle);
            if (!c) return 0;
            const VLIST* elements = c->UseVList(kCatListElements);
            // A number past the last block gives 0 elements; the element is then -1 and is passed
            // to the export as such.
            const int count = elements && block < elements->clusters.count
                                  ? std::max(0, elements->GetClusterNb(block, HFILE(handle)))
                                  : 0;
            // The middle element stands for the block, the lower one of an even count: 5 elements
            // give index 2, 4 give index 1.
            int m = (count - 1) / 2;
            int element = count > 0 ? elements->ClusterAndItemToItem(block, m, HFILE(handle)) : -1;
            // Only a definite hand, 1 or 2, can move the choice. When the middle element has a
            // hand and it is the other one, the next element is taken: of 2 elements, index 1
            // instead of 0. A block with a single element keeps it.
            if (element >= 0 && (handing == 1 || handing == 2)) {
                ELEMENT e{};
                if (elements->GetItemInCluster(&e, block, m, HFILE(handle)) &&
                    e.GetHandingNumber() != 0 && e.GetHandingNumber() != handing) {
                    if (m + 1 < count)
                        ++m;
                    else if (m - 1 >= 0)
                        --m;
                    element = elements->ClusterAndItemToItem(block, m, HFILE(handle));
                }
            }
            // The block counts as opening when its sixth byte has a bit set besides the decor one;
            // a record that cannot be read counts as not opening.
            BLOCK record{};
            const bool opens =
                c->GetBlock(&record, block, HFILE(handle)) &&
                (reinterpret_cast<const uint8_t*>(&record)[5] & ~BLOCKF2_DECOR_PRIMITIVES) != 0;
            // For "C:\out\x.png" and the entry "007" the images are "C:\out\7.png" and, opened,
            // "C:\out\7_O.png".
            const std::string name = folder + std::to_string(number);
            result = orvex::ExportBlockImage(scratch.get(), (name + extension).c_str(), drawMode, width,
                                             height, colour ? colour : "", transparent, quality,
                                             antiAliasing, catalogFile, element, 0);
            if (result == 1 && opened) {
                const std::string open = name + "_O" + extension;
                // With nothing to open, a file of that name left from before is deleted, so that
                // it is not taken for this block's open image. The deletion does not affect the
                // answer.
                if (opens)
                    result = orvex::ExportBlockImage(scratch.get(), open.c_str(), drawMode, width, height,
                                                     colour ? colour : "", transparent, quality,
                                                     antiAliasing, catalogFile, element, 1);
                else
                    DeleteFileA(open.c_str());
            }
        }
        // 1 when no image failed, even if every entry was skipped; otherwise the value of the
        // export that stopped the loop.
        return result;
    });
}
