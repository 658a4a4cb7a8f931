// The room step's files: the sixteen room templates 0000.SCN to 1111.SCN, each a scene of the
// installation's room size with a wall on every side whose digit is 1, a door in the first of
// those walls, a window in the second and the floor under the room; and the layers file DOV.LAY
// with the three layer sets the steps apply.
#include "tools/demo/demo.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/layerset.h"
#include "engine/base/list.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point3d.h"
#include "engine/model/edit/object_edits.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/picking.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/view/scene_draw.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/kernel/files.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace demo {

namespace {

// ---------------------------------------------------------------------------------------
// Room templates

// The four sides in the order of the digits of a template's name. The room lies around the
// plan's origin, its y axis pointing up, so that the top side is the top of the plan. Each wall
// runs clockwise round the room from `from` to `to` (in halves of the room's width and depth),
// which puts its front on the room's side and its thickness outside; its place and length are
// fractions of the room's size, so that the walls follow when the room is given another size.
struct Side {
    int fromX, fromY, toX, toY; // -1 or 1: a half of the room's width or depth
    bool alongWidth;            // the wall is as long as the room is wide, else deep
};
constexpr Side kSides[4] = {
    {-1, 1, 1, 1, true},    // top
    {1, 1, 1, -1, false},   // right
    {1, -1, -1, -1, true},  // bottom
    {-1, -1, -1, 1, false}, // left
};

// Puts one wall and ties its place and size to the room's box; 1, or 0 when it was refused.
int PutWall(SCENE* scene, const Side& side) {
    const POINT3D from{side.fromX * kRoomWidth / 2, side.fromY * kRoomDepth / 2, 0, 0};
    const POINT3D to{side.toX * kRoomWidth / 2, side.toY * kRoomDepth / 2, 0, 0};
    const int rank = orvex::PutSystemObject(scene, OBJTYPE_WALL, &from, &to, 0, -1, kRoomHeight, 0);
    if (rank < 0) return 0;
    // The start as a fraction of the box (0 its low edge, 1 its high one), the box's halves
    // taken off by the engine; the length the box's width or depth, the thickness as put, the
    // height the room's.
    VPOINT3D pos, size;
    pos.Set(int16_t((side.fromX + 1) / 2), 1, 0, int16_t((side.fromY + 1) / 2), 1, 0, 0, 1, 0);
    size.Init();
    size.flags =
        side.alongWidth ? uint16_t(kVpXFromL | kVpYFromP) : uint16_t(kVpXFromP | kVpYFromP);
    size.SetAxis(0, 1, 1, 0);
    size.SetAxis(1, 0, 1, scene->UseObject(rank)->size.y);
    size.SetAxis(2, 1, 1, 0);
    return orvex::SetObjectParametricPlacement(scene, rank, &size, &pos, nullptr);
}

// Ties the floor's place and size to the room's box: its corner at the box's low corner, as wide
// and deep as the box, as thick and as low as put. 1, or 0 when it was refused.
int TieFloorToRoom(SCENE* scene, int rank) {
    if (rank < 0) return 0;
    VPOINT3D pos, size;
    pos.Set(0, 1, 0, 0, 1, 0, 0, 1, int16_t(-kFloorThickness));
    size.Init();
    size.flags = uint16_t(kVpXFromL | kVpYFromP);
    size.SetAxis(0, 1, 1, 0);
    size.SetAxis(1, 1, 1, 0);
    size.SetAxis(2, 0, 1, scene->UseObject(rank)->size.z);
    return orvex::SetObjectParametricPlacement(scene, rank, &size, &pos, nullptr);
}

// The articles of PIECE.CAT a template holds: the door and the window (their element codes, as
// the catalogue writer makes them) and the floor.
constexpr const char* kDoorCode = "PO080";
constexpr const char* kWindowCode = "FE080";
constexpr const char* kFloorCode = "SOL";
constexpr int kOpeningWidth = 800;
// The door stands this far from its wall's start.
constexpr int kDoorFromStart = 300;
// The window's sill above the floor, as PIECE.CAT gives it.
constexpr int kWindowSill = 1000;

// Puts an opening of PIECE.CAT into the wall of that side, turned as the wall runs, its corner
// on the wall's room face `from` millimetres from the wall's start; the engine takes the wall as
// its host. 1 when it was put.
int PutOpening(const Side& side, const char* code, int from, int altitude) {
    const double length = side.alongWidth ? kRoomWidth : kRoomDepth;
    const double sx = side.fromX * kRoomWidth / 2.0, sy = side.fromY * kRoomDepth / 2.0;
    const double dx = (side.toX * kRoomWidth / 2.0 - sx) / length;
    const double dy = (side.toY * kRoomDepth / 2.0 - sy) / length;
    const double angle = std::atan2(dy, dx) * 180.0 / M_PI;
    return SE1012(0, kPieceName, code, 0, -1, -1, -1, int(std::lround(sx + dx * from)),
                  int(std::lround(sy + dy * from)), altitude, 0, angle, 0, 0, 0) >= 0;
}

// The perspective's field, in degrees.
constexpr int16_t kFieldDegrees = 60;
// The light of a template, in degrees: it falls on what stands against the walls the designer
// looks at from over the designer's left shoulder (this far to the right of the way the
// designer looks) and from above (the angles give the way the light travels). Looking into a
// corner, it comes from behind the designer, so that both walls get the same light.
constexpr int kLightRightOfView = 30;
constexpr int kLightVertical = -50;
// Where a designer stands in a template's room: this far inside its walls, at eye height,
// looking at the far walls' foot a little below the worktops.
constexpr int kEyeFromWall = 150;
constexpr int kEyeHeight = 1600;
constexpr int kTargetHeight = 700;
// The way each side's wall faces out of the room (top, right, bottom, left).
constexpr int kOutX[4] = {0, 1, 0, -1};
constexpr int kOutY[4] = {1, 0, -1, 0};

// The perspective a template opens in: from inside the room, across from the walls that can
// carry units (those of the template, the first alone when they face each other out), looking
// at them, their units lit from over the designer's shoulder.
void PlaceTemplateCamera(SCENE* scene, const std::vector<int>& walls) {
    int nx = 0, ny = 0;
    for (const int w : walls) {
        nx += kOutX[w];
        ny += kOutY[w];
    }
    if (nx == 0 && ny == 0) {
        nx = walls.empty() ? 0 : kOutX[walls.front()];
        ny = walls.empty() ? 1 : kOutY[walls.front()];
    }
    const int sx = (nx > 0) - (nx < 0), sy = (ny > 0) - (ny < 0);
    // Across the room from those walls, looking at their middle or at their corner.
    const int32_t eyeX = -sx * (kRoomWidth / 2 - kEyeFromWall);
    const int32_t eyeY = -sy * (kRoomDepth / 2 - kEyeFromWall);
    const int32_t targetX = sx * kRoomWidth / 2, targetY = sy * kRoomDepth / 2;
    OBSERVER& camera = scene->store3D.perspective;
    camera.Set(kRoomWidth / 2, kRoomDepth / 2, kRoomHeight / 2, 180, 0, kFieldDegrees);
    camera.eye = POINT3D{eyeX, eyeY, kEyeHeight, 0};
    camera.LookAt(targetX, targetY, kTargetHeight);
    scene->options2 |= kScenePerspectivePlaced;
    scene->store3D.flags |= kStoreProjectionOld;
    const double view = std::atan2(double(targetY) - eyeY, double(targetX) - eyeX);
    const bool corner = sx != 0 && sy != 0;
    scene->store3D.light.horizontal = view - (corner ? 0 : kLightRightOfView) * M_PI / 180.0;
    scene->store3D.light.vertical = kLightVertical * M_PI / 180.0;
}

// The template of one combination of sides, made and saved through the flat scene calls in the
// default session: a new scene of the room's size, its walls, the door in the first wall, the
// window in the second, the floor, the file.
std::string WriteTemplate(Output& out, int sides) {
    char name[16];
    std::snprintf(name, sizeof name, "%d%d%d%d.SCN", (sides >> 3) & 1, (sides >> 2) & 1,
                  (sides >> 1) & 1, sides & 1);
    const std::string error = std::string(name) + ": the room template could not be written";
    if (SF1016(0, kRoomMeasureUnit, kRoomWidth, kRoomDepth, kRoomHeight) != 1) return error;
    SCENE* scene = SDK_DefaultSession()->scene;
    std::vector<int> walls;
    for (int s = 0; s < 4; ++s)
        if ((sides >> (3 - s)) & 1) {
            if (!PutWall(scene, kSides[s])) return error;
            walls.push_back(s);
        }
    // The door near the start of the first wall, the window in the middle of the second: both
    // stay inside their walls when the room panel makes the room smaller.
    if (!walls.empty() && !PutOpening(kSides[walls[0]], kDoorCode, kDoorFromStart, 0))
        return error + " (the door)";
    if (walls.size() > 1) {
        const Side& second = kSides[walls[1]];
        const int length = second.alongWidth ? kRoomWidth : kRoomDepth;
        if (!PutOpening(second, kWindowCode, (length - kOpeningWidth) / 2, kWindowSill))
            return error + " (the window)";
    }
    // The floor's corner at the room's low corner: it lies under the whole room, and is tied to
    // the room's box as the walls are, so that it stays under the whole room when the room is
    // given another size (in the same step to undo as the walls).
    const int32_t floor = SE1012(0, kPieceName, kFloorCode, 0, -1, -1, -1, -kRoomWidth / 2,
                                 -kRoomDepth / 2, -kFloorThickness, 0, 0.0, 0, 0, 0);
    if (floor < 0 || !TieFloorToRoom(scene, scene->GetObjectRankFromId(floor)))
        return error + " (the floor)";
    PlaceTemplateCamera(scene, walls);
    // Framed on the whole room, as the engine frames a perspective it places itself; the plan
    // is what the file opens in.
    orvex::SetDrawMode(scene, 4);
    orvex::SetZoom(scene, scene->viewMode, 4);
    orvex::SetDrawMode(scene, 0);
    // Nothing selected in the file: a template opens with the room panel.
    scene->SelectAllObjects(kObjSelected, 0);
    orvex::SetActiveObject(scene, -1);
    const std::string path = out.Path(name);
    DeleteFileA(path.c_str());
    return SF1001(0, path.c_str()) == 1 ? std::string() : error;
}

// ---------------------------------------------------------------------------------------
// Layer sets

// Bits of a layer entry: shown, its objects' dimensions shown, a bit every default entry
// carries, selectable.
constexpr uint8_t kShown = 0x1;
constexpr uint8_t kDimensioned = 0x2;
constexpr uint8_t kKept = 0x4;
constexpr uint8_t kPickable = 0x8;
constexpr uint8_t kEverything = kShown | kDimensioned | kKept | kPickable;

// The groups of layers the scene's objects belong to: the catalogue articles, whose blocks
// name no trade (group 0, every article on its catalogue layer or the last one), and the
// objects the engine draws itself (group 255).
constexpr int kArticles = 0;
constexpr int kSystem = 255;
// The layers of the engine's own objects.
constexpr int kPlanningAreaLayer = 1;
constexpr int kElevationSymbolLayer = 6;

struct LayerSet {
    const char* name;
    uint8_t articles;      // every layer of the articles' group
    uint8_t planningAreas; // the engine's own objects but walls and dimensions
    uint8_t elevationSymbols;
};
// "Normal" (room step): the walls with their dimensions, the doors, windows and floor with
// the furniture but none of the furniture's dimensions. "Furniture" (placing plan):
// everything, every object pickable. "Pers" (elevations and 3D): every object and the
// dimensions, without the plan's own marks.
constexpr LayerSet kLayerSets[] = {
    {"Normal", kShown | kKept | kPickable, kEverything, kKept},
    {"Furniture", kEverything, kEverything, kEverything},
    {"Pers", kEverything, kKept, kKept},
};

void SetEntry(uint8_t* record, int layer, uint8_t flags) {
    record[1 + 7 * layer + 3] = flags;
}

// The set's records, one per group, in the groups' order.
int FillRecords(LIST* records, const LayerSet& set) {
    records->RemoveItems(0, records->count);
    for (int group : {kArticles, kSystem}) {
        uint8_t record[kLayerRecordSize];
        LAYERREC_Init(record, group);
        for (int layer = 0; layer < kLayerLevels; ++layer) {
            uint8_t flags = kEverything;
            if (group == kArticles)
                flags = set.articles;
            else if (layer == kPlanningAreaLayer)
                flags = set.planningAreas;
            else if (layer == kElevationSymbolLayer)
                flags = set.elevationSymbols;
            SetEntry(record, layer, flags);
        }
        if (!records->AddItem(record)) return 0;
    }
    return 1;
}

} // namespace

std::string WriteRoomTemplates(Output& out) {
    // The scenes take the installation's settings (SPACE.INI, written before) and are made in
    // the default session on a scene record of their own; both are given back afterwards.
    const std::string formerIni = INIFILE_Get() ? INIFILE_Get() : "";
    INIFILE_Set(out.Path(kEngineIniFile).c_str());
    IDATA* session = SDK_DefaultSession();
    SCENE* formerScene = session->scene;
    auto* scene = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
    std::string error;
    if (!scene || scene->New(INIFILE_Get(), nullptr) != 1) error = "room templates: no scene";
    // The door, window and floor come from PIECE.CAT of the installation being written: the
    // catalogues folder is this one for the time of the templates.
    CATALOGSPOOL* spool = CATALOGSPOOL_Use();
    char formerFolder[kSpoolPathSize];
    std::memcpy(formerFolder, spool->folder, sizeof formerFolder);
    std::snprintf(spool->folder, sizeof spool->folder, "%s/", out.folder.c_str());
    if (scene && error.empty()) {
        session->scene = scene;
        for (int sides = 0; sides < 16 && error.empty(); ++sides)
            error = WriteTemplate(out, sides);
        session->scene = formerScene;
        scene->Destroy();
    }
    CATALOGSPOOL_CloseCurrentOne();
    std::memcpy(spool->folder, formerFolder, sizeof formerFolder);
    std::free(scene);
    INIFILE_Set(formerIni.c_str());
    return error;
}

std::string WriteLayerSets(Output& out) {
    LIST groups;
    groups.Create(2, int(sizeof(STRITEM)));
    STRITEM item{};
    item.Set("Articles", kArticles);
    int ok = groups.AddItem(&item);
    item.Set("Système", kSystem);
    ok = ok && groups.AddItem(&item);
    LAYERSETS sets;
    std::memset(&sets, 0, sizeof sets);
    ok = ok && sets.Create(&groups);
    LIST records;
    records.Create(2, kLayerRecordSize);
    // The same sets for the three kinds of view; "Normal" takes the place of the default set.
    for (int kind = 0; ok && kind < kLayerViewKinds; ++kind)
        for (size_t i = 0; ok && i < std::size(kLayerSets); ++i) {
            ok = FillRecords(&records, kLayerSets[i]);
            ok = ok && (i == 0 ? sets.PutSetLayers(&records, kind, 0)
                               : sets.AddSet(kLayerSets[i].name, &records, kind));
        }
    const std::string path = out.Path(kLayersFile);
    DeleteFileA(path.c_str());
    ok = ok && sets.Save(path.c_str());
    records.Destroy();
    sets.Destroy();
    groups.Destroy();
    return ok ? std::string() : std::string(kLayersFile) + ": the layer sets could not be written";
}

} // namespace demo
