// The current view of a scene written as an image file (metafile, BMP, JPEG, TGA or what the
// outside image library knows), or as pixel rings for an image map; the image of one object
// or catalogue element through a copy inserted into a scratch scene.
#include "engine/base/dibsection.h"
#include "engine/draw/metafile.h"
#include "engine/base/msg.h"
#include "engine/base/penbrush.h"
#include "engine/geometry/scratch_lists.h"
#include "engine/base/vlist.h"
#include "engine/geometry/geomath.h"
#include "engine/model/scene/observerpoints.h"
#include "engine/geometry/offset.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/photo_renderer.h"
#include "engine/model/view/scene_building.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_export.h"
#include "engine/model/view/scene_views.h"
#include "engine/model/view/scene_zoom.h"
#include "engine/model/view/selection_drawing.h"
#include "engine/model/view/written_pictures.h"
#include "platform/gdi/gdi.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Export flags.
constexpr uint32_t kExportFitEntries = 0x01;
constexpr uint32_t kExportNoScene = 0x02;
constexpr uint32_t kExportSelectionMarks = 0x04;
constexpr uint32_t kExportSelectionFrame = 0x08;
constexpr uint32_t kExportActiveMarks = 0x10;
constexpr uint32_t kExportActiveFrame = 0x20;

// The largest side of an image drawn for an export, anti-aliasing included: beyond it the
// section alone would take gigabytes.
constexpr int kMaxImageSide = 16384;

// The preparation of the 3D store before a photo render: projection, decor list, hidden-face
// order and the realist pass as the store asks.
constexpr uint32_t kPhotoPrepareFlags = 0x200018;

// A plan or an elevation fitted to its entries keeps this share of its larger side free on
// each side.
constexpr int64_t kFitMarginShare = 24;

// The draw flags of a metafile export.
constexpr uint32_t kMetafileDrawFlags = 0x600;

using geom::Clamp32;
int16_t Clamp16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// The name of the file itself, after the last folder separator.
const char* BaseName(const char* file) {
    const char* base = file;
    for (const char* p = file; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    return base;
}

// The last four characters of the name equal the suffix, case ignored.
bool EndsWith4(const char* file, const char* suffix) {
    const size_t n = std::strlen(file);
    if (n < 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(file[n - 4 + i])) != suffix[i]) return false;
    return true;
}

// The name's extension (after the last '.' of its last component) is "bmp", case ignored.
bool HasBmpExtension(const char* file) {
    const char* dot = std::strrchr(BaseName(file), '.');
    if (!dot) return false;
    const char* e = dot + 1;
    return std::strlen(e) == 3 && std::tolower(static_cast<unsigned char>(e[0])) == 'b' &&
           std::tolower(static_cast<unsigned char>(e[1])) == 'm' &&
           std::tolower(static_cast<unsigned char>(e[2])) == 'p';
}

// A side of an image the export may draw: above 0 and at most kMaxImageSide.
bool SideOk(int64_t side) {
    return side > 0 && side <= kMaxImageSide;
}

// The marks of the objects of a mask as one ring (none when no mark point exists).
void CollectMarks(SCENE* scene, uint32_t mask, HDC dc, VLIST* rings) {
    ScratchList points(int(sizeof(POINT2D)));
    orvex::GetSelectionMarkPoints(scene, int(mask), &points, dc);
    if (points.count > 0) rings->AddCluster(points.UseItems(), points.count);
}

// Every segment of the turned frame of the objects of a mask as a ring of its two ends.
void CollectFrame(SCENE* scene, uint32_t mask, int32_t pivotX, int32_t pivotY, double angle,
                  VLIST* rings) {
    ScratchList segments(int(sizeof(SEGMENT2D)));
    orvex::GetSelectionFrameSegments2D(scene, mask, 0, 0, 0, pivotX, pivotY, angle, &segments);
    for (int i = 0; i < segments.count; ++i) {
        SEGMENT2D s;
        std::memcpy(&s, segments.UseItem(i), sizeof s);
        const POINT2D ends[2] = {s.start, s.end};
        rings->AddCluster(ends, 2);
    }
}

void DrawFrame(SCENE* scene, uint32_t mask, int32_t pivotX, int32_t pivotY, double angle,
               HDC dc) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    orvex::DrawSelectionFrame(scene, mask, 0, 0, 0, pivotX, pivotY, angle, dc);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

// The points of every ring from scene units to pixels of the DC's mapping.
void RingsToPixels(VLIST* rings, HDC dc) {
    for (int r = 0; r < rings->clusters.count; ++r) {
        int32_t n = 0;
        auto* points = static_cast<POINT2D*>(rings->UseCluster(r, &n));
        for (int32_t k = 0; points && k < n; ++k) {
            POINT2D p;
            std::memcpy(&p, points + k, sizeof p);
            POINT d{p.x, p.y};
            LPtoDP(dc, &d, 1);
            p.x = d.x;
            p.y = d.y;
            std::memcpy(points + k, &p, sizeof p);
        }
    }
}

// The view an export draws: its draw mode set (the flat decor and the wide field follow from
// it), the elevation or the camera placed when the user has not placed them, the 3D store
// projected, and the zoom fitted to the entries when asked. The 3D renderer's pictures go
// through it as the others do: without it, a scene that no view had been drawn of gave the
// renderer faces without their decor.
void PlaceViewForExport(SCENE* scene, int drawMode, uint32_t exportFlags) {
    orvex::SetDrawMode(scene, drawMode);
    const int mode = drawMode == -1 ? orvex::GetDrawMode(scene) : drawMode;
    SCENE2D& space = scene->store3D;
    if (scene->viewMode == 1) {
        const int active = scene->GetActiveObject();
        if (!(scene->options2 & kSceneElevationPlaced) && active >= 0)
            orvex::SetElevationViewFromObject(scene, active, 0);
    } else if (scene->viewMode == 2) {
        if (!(scene->options2 & kScenePerspectivePlaced)) orvex::SetTheBestObserver(scene);
    }
    orvex::UpdateWallsLeftOut(scene, false);
    if ((scene->viewMode == 1 || scene->viewMode == 2) && (space.flags & kStoreProjectionOld))
        space.Observe(0, nullptr);

    if (exportFlags & kExportFitEntries) {
        const SCENE2D& store = mode == 0 ? scene->store2D : space;
        RECT2D all;
        // A perspective's entries run out to its wide clipping planes: a room's side walls,
        // seen from a camera standing in it, reach far past the field on either side, and a
        // window fitted on them left the kitchen a sliver in the middle (and the photo, which
        // shows what the field holds, blank). It is fitted on what lies in the field.
        if (scene->viewMode == 2 && orvex::GetPerspectiveFieldFitRect2D(scene, &all)) {
            orvex::SetZoomRect2D(scene, &all, scene->viewMode);
        } else if (store.GetEntriesRect2D(0, store.layer0.clusters.count, &all, 0)) {
            // A plan or an elevation fitted to its entries keeps a margin round them: drawn
            // edge to edge, the outer walls' outlines and hatching fell on the picture's edges
            // and were cut.
            if (scene->viewMode == 0 || scene->viewMode == 1) {
                const int64_t w = int64_t(all.xmax) - all.xmin, h = int64_t(all.ymax) - all.ymin;
                const int64_t m = std::max(w, h) / kFitMarginShare;
                all.xmin = Clamp32(all.xmin - m);
                all.ymin = Clamp32(all.ymin - m);
                all.xmax = Clamp32(all.xmax + m);
                all.ymax = Clamp32(all.ymax + m);
            }
            orvex::SetZoomRect2D(scene, &all, scene->viewMode);
        }
    }
}

// The drawing steps of an export into an image; 0, or ERR_SYSTEM when the photo renderer
// could not render (the image then holds the background and the marks only).
int DrawView(SCENE* scene, HBITMAP image, int drawMode, int width, int height,
             COLORREF background, uint32_t drawFlags, uint32_t exportFlags, int32_t pivotX,
             int32_t pivotY, double angle, VLIST* rings) {
    HDC dc = CreateCompatibleDC(0);
    if (!dc) return ERR_MEMORY;
    HGDIOBJ oldBitmap = SelectObject(dc, image);
    const RECT whole{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &whole, brush);
    DeleteObject(brush);

    PlaceViewForExport(scene, drawMode, exportFlags);
    const int mode = drawMode == -1 ? orvex::GetDrawMode(scene) : drawMode;
    orvex::SetupDC(scene, dc, &whole, 0, 0);

    int result = 0;
    if (!(exportFlags & kExportNoScene)) {
        if (mode == 5 || mode == 6) {
            orvex::PrepareViewStore(scene, 1, 0, kPhotoPrepareFlags, 0, nullptr);
            if (orvex::DrawWithPhotoRenderer(scene, 0, 0, 0, dc, width, height,
                                             mode == 5 ? 1 : 0) != 0)
                result = ERR_SYSTEM;
        } else {
            orvex::Draw(scene, dc, 0, drawMode, nullptr, drawFlags, nullptr);
        }
    }

    const struct {
        uint32_t mask, marks, frame;
    } kParts[2] = {{kObjSelected, kExportSelectionMarks, kExportSelectionFrame},
                   {kObjActive, kExportActiveMarks, kExportActiveFrame}};
    for (const auto& part : kParts) {
        if (exportFlags & part.marks) {
            if (rings)
                CollectMarks(scene, part.mask, dc, rings);
            else
                orvex::DrawSelection(scene, part.mask, dc);
        }
        if (exportFlags & part.frame) {
            if (rings)
                CollectFrame(scene, part.mask, pivotX, pivotY, angle, rings);
            else
                DrawFrame(scene, part.mask, pivotX, pivotY, angle, dc);
        }
    }
    if (rings) RingsToPixels(rings, dc);

    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return result;
}

// A section of the size with the view drawn in it; null when the size is refused (code
// ERR_FORMAT) or the section cannot be made (ERR_MEMORY). A drawing that failed keeps the
// section and reports its code.
HBITMAP CreateViewImage(SCENE* scene, int drawMode, int width, int height, COLORREF background,
                        uint32_t drawFlags, uint32_t exportFlags, int32_t pivotX, int32_t pivotY,
                        double angle, VLIST* rings, int* code) {
    *code = 0;
    if (!SideOk(width) || !SideOk(height)) {
        *code = ERR_FORMAT;
        return 0;
    }
    HBITMAP image = DIBSECTION_Create(width, height);
    if (!image) {
        *code = ERR_MEMORY;
        return 0;
    }
    *code = DrawView(scene, image, drawMode, width, height, background, drawFlags, exportFlags,
                     pivotX, pivotY, angle, rings);
    return image;
}

} // namespace

namespace orvex {

int ExportDrawing(SCENE* scene, const char* file, int drawMode, int clip, int width, int height,
                  int factor, uint32_t drawFlags, uint32_t exportFlags) {
    return ExportDrawingEx(scene, file, nullptr, 0, drawMode, clip, width, height, 0xFFFFFF, 0, -1,
                           factor, drawFlags, exportFlags, 0, 0, 0.0);
}

int ExportDrawingEx(SCENE* scene, const char* file, char* text, int textSize, int drawMode,
                    int clip, int width, int height, COLORREF background, int transparent,
                    int quality, int factor, uint32_t drawFlags, uint32_t exportFlags,
                    int32_t pivotX, int32_t pivotY, double angle) {
    if (drawMode < -1 || drawMode > 9) {
        if (!file && text && textSize > 0) text[0] = 0;
        return ERR_FORMAT;
    }
    if (!file) {
        // The ring text of the marks and frames; the image itself is not kept.
        ScratchRings rings;
        int code = 0;
        HBITMAP image = CreateViewImage(scene, drawMode, width, height, 0xFFFFFF, drawFlags,
                                        exportFlags, pivotX, pivotY, angle, &rings, &code);
        // A photo render that failed spoils the picture, not the positions of the marks.
        const int result = code == ERR_SYSTEM ? 0 : code;
        if (image) DIBSECTION_Destroy(image);
        POINT2D_RingsToText(&rings, text, textSize);
        return result;
    }

    // A name with no room for a name before an extension, or a drawing exchange file, is no
    // image we write; the folders before the name do not count.
    if (std::strlen(BaseName(file)) <= 4) return ERR_FORMAT;
    if (EndsWith4(file, ".wmf")) return ExportMetafile(scene, file, drawMode, clip);
    if (EndsWith4(file, ".dxf")) return ERR_FORMAT;

    if (!(exportFlags & kExportNoScene) && (drawMode == 7 || drawMode == 8)) {
        if (!SideOk(width) || !SideOk(height)) return ERR_FORMAT;
        PlaceViewForExport(scene, drawMode, exportFlags);
        return DIRECT3D_DrawSceneInFile(scene, width, height, drawMode == 7 ? 1 : 0, file)
                   ? 0
                   : ERR_MEMORY;
    }

    const int n = factor >= 2 ? factor : 1;
    const int64_t w = int64_t(width) * n, h = int64_t(height) * n;
    if (!SideOk(w) || !SideOk(h)) return ERR_FORMAT;
    int code = 0;
    HBITMAP image = CreateViewImage(scene, drawMode, int(w), int(h), background, drawFlags,
                                    exportFlags, pivotX, pivotY, angle, nullptr, &code);
    if (!image) return code ? code : ERR_MEMORY;
    if (code) {
        // The bare background is no picture of the view: nothing is written.
        DIBSECTION_Destroy(image);
        return code;
    }
    int saveFactor = factor;
    if ((exportFlags & kExportNoScene) && HasBmpExtension(file)) {
        // A two-colour section cannot be reduced: the full-colour image is reduced first.
        if (n >= 2) {
            HBITMAP small = DIBSECTION_UnderSample(image, n);
            DIBSECTION_Destroy(image);
            if (!small) return ERR_MEMORY;
            image = small;
            saveFactor = 1;
        }
        HBITMAP mask = DIBSECTION_CreateMask(image, 1);
        DIBSECTION_Destroy(image);
        if (!mask) return ERR_MEMORY;
        image = mask;
    }
    // The same picture drawn again over the file that holds it as it was written is left
    // there: the bytes a save would write are those the file holds.
    const PictureDigest digest =
        DigestOfPicture(image, transparent, background, quality, saveFactor);
    if (PictureStandsWritten(file, digest)) {
        DIBSECTION_Destroy(image);
        return 0;
    }
    const int result =
        DIBSECTION_SaveInBmpFile(image, transparent, background, quality, file, saveFactor);
    DIBSECTION_Destroy(image);
    NotePictureWritten(file, digest, result == 0);
    return result;
}

HBITMAP CreateViewDibSection(SCENE* scene, int drawMode, int width, int height, COLORREF background,
                             uint32_t drawFlags, uint32_t exportFlags, int32_t pivotX,
                             int32_t pivotY, double angle, VLIST* rings) {
    int code = 0;
    return CreateViewImage(scene, drawMode, width, height, background, drawFlags, exportFlags,
                           pivotX, pivotY, angle, rings, &code);
}

void DrawViewForExport(SCENE* scene, HBITMAP image, int drawMode, int width, int height,
                       COLORREF background, uint32_t drawFlags, uint32_t exportFlags,
                       int32_t pivotX, int32_t pivotY, double angle, VLIST* rings) {
    if (!image) return;
    DrawView(scene, image, drawMode, width, height, background, drawFlags, exportFlags, pivotX,
             pivotY, angle, rings);
}

int ExportMetafile(SCENE* scene, const char* file, int drawMode, int clip) {
    HDC dc = CreateMetaFileA(nullptr);
    if (!dc) return ERR_MEMORY;
    SetMapMode(dc, MM_ANISOTROPIC);
    SetBkMode(dc, OPAQUE);
    SetROP2(dc, R2_COPYPEN);

    const int view = (scene->viewMode >= 0 && scene->viewMode <= 2) ? scene->viewMode : 0;
    RECT2D zoom;
    GetZoomWindowRect2D(scene, &zoom, view);
    RECT2D all;
    // With no object the picture spans the zoom window: an empty rectangle has no extent.
    if (!GetIncludingRect2D(scene, &all)) all = zoom;
    SetWindowOrgEx(dc, all.xmin, all.ymax, nullptr);
    SetWindowExtEx(dc, Clamp32(int64_t(all.xmax) - all.xmin),
                   Clamp32(int64_t(all.ymin) - all.ymax), nullptr);

    if (clip) {
        IntersectClipRect(dc, zoom.xmin, zoom.ymax, zoom.xmax, zoom.ymin);
    } else {
        // An invisible rectangle, so that the picture's extent takes in the whole zoom window.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, zoom.xmin, zoom.ymax, zoom.xmax, zoom.ymin);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
    }

    Draw(scene, dc, 0, drawMode, &all, kMetafileDrawFlags, nullptr);

    METAFILE_FRAME picture{};
    picture.hmf = CloseMetaFile(dc);
    if (!picture.hmf) return ERR_MEMORY;
    const int64_t halfW = (int64_t(all.xmax) - all.xmin) / 2;
    const int64_t halfH = (int64_t(all.ymax) - all.ymin) / 2;
    // The header holds 16-bit bounds: a wider drawing keeps the largest it can say.
    picture.frame = RECT{Clamp16(-halfW), Clamp16(-halfH), Clamp16(halfW), Clamp16(halfH)};
    const int result = METAFILE_SavePlaceable(file, &picture, clip ? 1 : 0);
    DeleteMetaFile(picture.hmf);
    return result;
}

int ExportObjectImage(SCENE* scene, const char* file, int drawMode, int clip, int width, int height,
                      COLORREF background, int transparent, int quality, int factor,
                      const OBJECT* object, const POINT3D* path, int pathCount) {
    if (!object) return ERR_FORMAT;
    OBJECT copy;
    std::memcpy(&copy, object, sizeof copy);
    copy.CleanUpLikeBeforePut();
    // The mark that finds the copy again must come from us alone.
    copy.state &= ~kObjTempMark;

    int addedPath = -1;
    if (path && pathCount > 0) {
        if (!scene->AddPath(nullptr, path, pathCount)) return ERR_MEMORY;
        addedPath = scene->NbPath() - 1;
    }
    const int rank = VIEW_InsertObjectWithConstituents(scene, &copy, scene->NbPath() - 1, 1);
    if (rank < 0) {
        if (addedPath >= 0) scene->RemovePathes(addedPath, 1);
        return ERR_DATA;
    }

    if (drawMode == 1 || drawMode == 2)
        SetElevationViewFromObject(scene, rank, 0);
    else if (drawMode != 0)
        SetObserverOnObject(scene, rank);

    const int result =
        ExportDrawingEx(scene, file, nullptr, 0, drawMode, clip, width, height, background,
                        transparent, quality, factor, 0, kExportFitEntries, 0, 0, 0.0);

    // Only the copy and what was built from it go: the caller's objects and their selection
    // stay as they were.
    const int mine = rank;
    scene->SetObjectsStateBits(int(kObjTempMark), &mine, 1, 1);
    VIEW_DeleteObjectsWithState(scene, int(kObjTempMark));
    if (addedPath >= 0) scene->RemovePathes(addedPath, 1);
    return result;
}

int ExportBlockImage(SCENE* scene, const char* file, int drawMode, int width, int height,
                     const char* colourText, int transparent, int quality, int factor,
                     const char* catalogFile, int elementRank, int open) {
    OBJECT record;
    record.Init();
    if (elementRank != -1) {
        if (!catalogFile ||
            !scene->InitObjectFromCatalogRank(&record, catalogFile, elementRank, open))
            return 0;
    }
    const COLORREF colour = COLOR_FromString(colourText);
    return ExportObjectImage(scene, file, drawMode, 0, width, height, colour, transparent, quality,
                             factor, &record, nullptr, 0) == 0
               ? 1
               : 0;
}

} // namespace orvex
