#include "desktop/panels/room_layout.h"
#include "desktop/shell/regular_file.h"

#include "desktop/client/locale.h"
#include "desktop/client/orvantis_client.h"
#include "desktop/panels/panel_host.h"
#include "desktop/shell/desktop_state.h"
#include "desktop/shell/message_captions.h"
#include "desktop/shell/object_info.h"
#include "desktop/shell/pictures.h"
#include "desktop/shell/prompts.h"
#include "desktop/shell/translation.h"

#include <QCheckBox>
#include <QColor>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace dovrelia {

namespace {

// Visits every object of the scene by rank from 1: the session, the object's id, its rank and
// the object count.
void ForEachObject(const DesktopState& state,
                   const std::function<void(int32_t, int32_t, int32_t, int32_t)>& visit) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const int32_t count = scene.SceneGetObjectsNb(sid);
    for (int32_t rank = 1; rank <= count; ++rank)
        visit(sid, scene.SceneGetObjectId(sid, rank), rank, count);
}

constexpr int32_t kInfoSectionName = 3;
// SCNINFO_AUTO_2D_DIMENSIONS and SCNINFO_AUTO_ELEVATION_DIMENSIONS.
constexpr int32_t kAuto2DDimensions = 0;
constexpr int32_t kAutoElevationDimensions = 1;
// All headings, the estimate's lines merged.
constexpr int32_t kAllHeadings = 0;

// The scene keywords of the sizes: the English form with a template, the French one with an
// edit of the box. Both name the same keyword.
const char* const kSizeOnLoad[3] = {"@Scene.Width()", "@Scene.Depth()", "@Scene.Height()"};
const char* const kSizeOnEdit[3] = {"@Scène.Largeur()", "@Scène.Profondeur()", "@Scène.Hauteur()"};

// A type text as the engine's number; 0 (no type of this panel's) when it is no number.
int32_t TypeNumber(const QString& text, bool* numeric = nullptr) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    if (numeric) *numeric = ok;
    return ok ? value : 0;
}

QColor ToQColor(int32_t colour) {
    const auto c = uint32_t(colour);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

int32_t FromQColor(const QColor& colour) {
    return int32_t(uint32_t(colour.red()) | uint32_t(colour.green()) << 8 |
                   uint32_t(colour.blue()) << 16);
}

} // namespace

QString ColourToCode(int32_t colour) {
    const auto c = uint32_t(colour);
    return QStringLiteral("%1%2%3")
        .arg(c & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((c >> 8) & 0xFF, 3, 10, QLatin1Char('0'))
        .arg((c >> 16) & 0xFF, 3, 10, QLatin1Char('0'));
}

QString RoomTemplateName(bool top, bool right, bool bottom, bool left) {
    QString name;
    for (bool ticked : {top, right, bottom, left})
        name += ticked ? QLatin1Char('1') : QLatin1Char('0');
    return name + QStringLiteral(".SCN");
}

namespace {

// Frames the room. The engine's room zoom of a plan that shows its dimensions takes in every
// chain with a margin of its own: widened once more about the centre, as a frame of the bare
// room would be, the figures come out too small to read in the work space.
void FrameRoom(DesktopState& state) {
    state.orvantis->Scene().ZoomInitial(state.lSessionId);
}

// Where a floor lies: its corner and its size, `known` when all four read as numbers.
struct FloorPlace {
    double x = 0, y = 0, w = 0, d = 0;
    bool known = false;
};

// The place of the object `id` when it is a floor; nullopt for any other object.
std::optional<FloorPlace> FloorPlaceOf(DesktopState& state, int32_t sid, int32_t id) {
    auto& scene = state.orvantis->Scene();
    if (scene.ObjectGetInfo(sid, id, kInfoSectionName) != QLatin1String("@FL")) return std::nullopt;
    bool number = true;
    auto read = [&](int32_t info) {
        bool ok = false;
        const double value = scene.ObjectGetInfo(sid, id, info).trimmed().toDouble(&ok);
        number = number && ok;
        return value;
    };
    FloorPlace place;
    place.x = read(kInfoPosX), place.y = read(kInfoPosY);
    place.w = read(kInfoDimX), place.d = read(kInfoDimY);
    place.known = number;
    return place;
}

// The middle of a room of no walls: that of its floor, which went with the room wherever the
// designer moved it; the plan's origin, where the engine lays such a room, when it has none.
std::pair<double, double> MiddleWithoutWalls(DesktopState& state) {
    std::pair<double, double> middle{0, 0};
    bool found = false;
    ForEachObject(state, [&](int32_t sid, int32_t id, int32_t, int32_t) {
        if (found) return;
        const std::optional<FloorPlace> f = FloorPlaceOf(state, sid, id);
        if (!f || !f->known || !std::isfinite(f->x + f->y + f->w + f->d) || f->w <= 0 || f->d <= 0)
            return;
        // The room's box takes its integer halves off its middle.
        middle = {f->x + std::trunc(f->w / 2), f->y + std::trunc(f->d / 2)};
        found = true;
    });
    return middle;
}

// The room's inside of the scene's walls; without any, the room's box where its floor lies.
RoomInside InsideOfScene(DesktopState& state, const std::vector<PlanWall>& walls, double width,
                         double depth) {
    if (!walls.empty()) return RoomInsideOfWalls(walls, width, depth);
    const auto [x, y] = MiddleWithoutWalls(state);
    return RoomInsideOfWalls(walls, width, depth, x, y);
}

// Gives the floor the room's inside: the box the faces of its walls bound, wherever the room
// lies on the plan and whichever way round its walls run.
// `walledOnly`: only a room of walls (a room without any has its box where its floor lies).
void FitFloorToRoom(DesktopState& state, bool walledOnly = false) {
    std::vector<PlanWall> walls;
    if (walledOnly) {
        walls = TakePlanWalls(state);
        if (walls.empty()) return;
    }
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    bool wide = false, deep = false;
    const int32_t width =
        scene.SceneGetKeywordInfo(sid, QString::fromUtf8(kSizeOnLoad[0])).toInt(&wide);
    const int32_t depth =
        scene.SceneGetKeywordInfo(sid, QString::fromUtf8(kSizeOnLoad[1])).toInt(&deep);
    if (!wide || !deep || width <= 0 || depth <= 0) return;
    if (!walledOnly) walls = TakePlanWalls(state);
    const RoomInside inside = InsideOfScene(state, walls, width, depth);
    double thickest = 0;
    for (const PlanWall& wall : walls)
        thickest = std::max(thickest, wall.thickness);
    if (!inside.known) return;
    const auto x0 = int32_t(std::lround(inside.x0)), y0 = int32_t(std::lround(inside.y0));
    const auto w = int32_t(std::lround(inside.x1 - inside.x0));
    const auto d = int32_t(std::lround(inside.y1 - inside.y0));
    // A floor that covers the room's inside already, reaching no farther than under its walls
    // (tied to the room's box, it reaches under walls whose thickness stands inside), is left
    // as it is: each write would be a step to undo of its own, and the change of the room's
    // size would no longer be the one an undo takes back.
    ForEachObject(state, [&](int32_t, int32_t id, int32_t, int32_t) {
        const std::optional<FloorPlace> floor = FloorPlaceOf(state, sid, id);
        if (!floor) return;
        const double fx = floor->x, fy = floor->y, fw = floor->w, fd = floor->d;
        constexpr double kMm = 1;
        const double reach = thickest + kMm;
        if (floor->known && fx <= x0 + kMm && fy <= y0 + kMm && fx + fw >= x0 + w - kMm &&
            fy + fd >= y0 + d - kMm && fx >= x0 - reach && fy >= y0 - reach &&
            fx + fw <= x0 + w + reach && fy + fd <= y0 + d + reach)
            return;
        const std::pair<int32_t, int32_t> fields[] = {
            {w, kInfoDimX}, {d, kInfoDimY}, {x0, kInfoPosX}, {y0, kInfoPosY}};
        for (const auto& [value, info] : fields) {
            bool known = false;
            const double now = scene.ObjectGetInfo(sid, id, info).trimmed().toDouble(&known);
            if (!known || std::lround(now) != value)
                scene.ObjectSetInfo(sid, id, QString::number(value), info);
        }
    });
}

int32_t& SkipFlag(DesktopState& state, int wall) {
    switch (wall) {
    case 0:
        return state.bSkipCBTop;
    case 1:
        return state.bSkipCBRight;
    case 2:
        return state.bSkipCBBottom;
    default:
        break;
    }
    return state.bSkipCBLeft;
}

} // namespace

WallClickAction ActOnWallClick(DesktopState& state, int wall) {
    int32_t& skip = SkipFlag(state, wall);
    // The program changed the box: nothing to load.
    if (skip) {
        skip = kFalse;
        return WallClickAction::kNone;
    }
    if (state.orvantis->Scene().HeadingGetParentsNb(state.lSessionId, kAllHeadings, 1) > 0)
        return WallClickAction::kConfirm;
    return WallClickAction::kLoad;
}

QString RoomReplaceQuestion(DesktopState& state) {
    return Translate(state, MessageCaptions().at(0));
}

void KeepRoomWall(DesktopState& state, int wall) {
    // The click the box's going back raises only clears the flag.
    SkipFlag(state, wall) = kTrue;
}

void LoadRoomTemplate(DesktopState& state, const RoomWalls& walls, const RoomSizes& sizes,
                      const QString& layerSetsFile) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    const QString name = RoomTemplateName(walls[0], walls[1], walls[2], walls[3]);
    const QString found = InstallationFilePath(state.installFolder, name);
    // A template that is missing is still asked for: the engine empties the scene all the same
    // and the room's settings go to whatever it holds.
    scene.FileLoad(sid, found.isEmpty() ? state.installFolder + QLatin1Char('/') + name : found);
    scene.SceneSetKeywordInfo(sid, Today().toString(QStringLiteral("yyyyMMdd")),
                              QStringLiteral("@Base.CreationDate()"));
    for (size_t s = 0; s < sizes.size(); ++s)
        scene.SceneSetKeywordInfo(sid, sizes[s], QString::fromUtf8(kSizeOnLoad[s]));
    FitFloorToRoom(state);
    scene.SceneSetInfo(sid, QStringLiteral("1"), kAuto2DDimensions);
    scene.SceneSetInfo(sid, QStringLiteral("1"), kAutoElevationDimensions);
    scene.LayersSetLoad(sid, layerSetsFile, QStringLiteral("Normal"));

    scene.SceneInsertGeneric(sid, 1, state.strCabinetsCatalog);
    const QString config =
        scene.GenericModifyFinishesConfig(sid, 1, QString(), 1, state.lModelRank, kTrue);
    const qsizetype split = config.indexOf(QLatin1String(";;"));
    const QString finishes = split < 0 ? QString() : config.mid(split + 2);
    scene.GenericModifyFinishesConfig(sid, 1, finishes + QLatin1Char(','), 2,
                                      state.lFrontColourRank, kTrue);

    const QString wallsCode = ColourToCode(state.lColourWalls);
    const QString floor = ColourToCode(state.lColourFloor);
    const QString apertures = ColourToCode(state.lColourApertures);
    const int32_t count = scene.SceneGetObjectsNb(sid);
    for (int32_t rank = 1; rank <= count; ++rank) {
        const int32_t id = scene.SceneGetObjectId(sid, rank);
        const int32_t type = TypeNumber(scene.ObjectGetInfo(sid, id, kInfoType));
        if (type == kTypeDoor || type == kTypeWindow) {
            scene.ObjectSetInfo(sid, id, apertures, kInfoTexture1);
            scene.ObjectSetInfo(sid, id, apertures, kInfoTexture2);
        } else if (type == kTypeWall) {
            scene.ObjectSetInfo(sid, id, wallsCode, kInfoTexture2);
        } else if (scene.ObjectGetInfo(sid, id, kInfoSectionName) == QLatin1String("@FL")) {
            scene.ObjectSetInfo(sid, id, floor, kInfoTexture1);
            scene.ObjectSetInfo(sid, id, floor, kInfoTexture2);
        }
    }
    // Framed once the room has its sizes and shows its dimensions: framed on the template as
    // stored, the chains of a larger room would stand beyond the work space's edges.
    FrameRoom(state);
    // A template replaces the scene: whatever the view does, there is something to save.
    state.bModified = kTrue;
}

namespace {

// The files of a size edit in the session image folder: the room of before the edit, the room
// the last keystroke left, and the scene as it stands now.
QString SizeEditFile(const DesktopState& state, const char* name) {
    return state.sessionImageFolder + QLatin1Char('/') + QLatin1String(name);
}
const char* const kRoomBefore = "ROOMSIZE.SCN";
const char* const kRoomLeft = "ROOMSIZE-LEFT.SCN";
const char* const kRoomNow = "ROOMSIZE-NOW.SCN";

QByteArray FileBytes(const QString& path) {
    QByteArray bytes;
    ReadRegularFile(path, qint64(1) << 30, &bytes);
    return bytes;
}

// Two saves of one scene: alike but for the time of the save, which the file's header holds
// as its third field (bytes 8 to 11).
bool SameScene(QByteArray a, QByteArray b) {
    constexpr qsizetype kSaveTimeAt = 8, kSaveTimeSize = 4;
    if (a.size() != b.size() || a.size() < kSaveTimeAt + kSaveTimeSize) return false;
    a.replace(kSaveTimeAt, kSaveTimeSize, QByteArray(kSaveTimeSize, '\0'));
    b.replace(kSaveTimeAt, kSaveTimeSize, QByteArray(kSaveTimeSize, '\0'));
    return a == b;
}

// Before a keystroke's size: the room of before the edit of this box comes back, when the scene
// is still the one the previous keystroke left; otherwise the edit begins here, from the scene
// as it is.
void TakeRoomBeforeEdit(DesktopState& state, RoomSizeEdit& edit, int size) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    if (state.sessionImageFolder.isEmpty()) {
        edit = {};
        return;
    }
    if (edit.kept && edit.size == size) {
        const QString now = SizeEditFile(state, kRoomNow);
        const QByteArray left = FileBytes(SizeEditFile(state, kRoomLeft));
        if (scene.FileSave(sid, now) && !left.isEmpty() && SameScene(FileBytes(now), left)) {
            if (scene.FileLoad(sid, SizeEditFile(state, kRoomBefore))) return;
            // A load that fails empties the scene: the scene of a moment ago comes back, and
            // the edit begins again from it.
            scene.FileLoad(sid, now);
        }
    }
    edit.size = size;
    edit.kept = scene.FileSave(sid, SizeEditFile(state, kRoomBefore));
    edit.changed = false;
    // What the new size does to the kitchen is judged against the room of before the edit.
    edit.before = TakeRoomObjects(state);
}

} // namespace

namespace {

constexpr int32_t kInfoDimZ = 14;
constexpr int32_t kInfoOnOrUnder = 55;
constexpr int32_t kInfoComponentLevel = 171;
// The kind of the catalogue's units and appliances.
constexpr int32_t kTypeStandard = 0;
// How far in front of a wall's face a unit stands against it, and how far two objects or an
// object and the room's edge may part before it shows: a millimetre or two of the placing's
// rounding is no fault.
constexpr int32_t kAgainstWall = 20;
constexpr double kSlack = 2;
// The lines of faults a question shows before it says how many more there are.
constexpr qsizetype kFaultLinesShown = 12;

// A number of the engine's texts, whichever decimal separator it writes.
double Number(const QString& text) {
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

bool Overlap(const RoomObject& a, const RoomObject& b) {
    return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > kSlack &&
           std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > kSlack &&
           std::min(a.z1, b.z1) - std::max(a.z0, b.z0) > kSlack;
}

// Any corner of its footprint beyond the faces of the room's walls.
bool Outside(const RoomObject& o, const RoomInside& inside) {
    for (const auto& [x, y] : o.corners)
        if (OutsideRoom(inside, x, y, kSlack)) return true;
    return false;
}

const RoomObject* Find(const RoomObjects& objects, int32_t id) {
    for (const RoomObject& o : objects.objects)
        if (o.id == id) return &o;
    return nullptr;
}

QString Quoted(const QString& name) {
    return QStringLiteral("\u00AB ") + name + QStringLiteral(" \u00BB");
}

} // namespace

RoomObjects TakeRoomObjects(DesktopState& state) {
    auto& scene = state.orvantis->Scene();
    const int32_t sid = state.lSessionId;
    RoomObjects out;
    out.width = Number(scene.SceneGetKeywordInfo(sid, QString::fromUtf8(kSizeOnLoad[0])));
    out.depth = Number(scene.SceneGetKeywordInfo(sid, QString::fromUtf8(kSizeOnLoad[1])));
    out.walls = TakePlanWalls(state);
    out.inside = InsideOfScene(state, out.walls, out.width, out.depth);
    std::vector<std::pair<int32_t, int32_t>> against; // object, wall
    ForEachObject(state, [&](int32_t, int32_t id, int32_t, int32_t) {
        if (TypeNumber(scene.ObjectGetInfo(sid, id, kInfoType)) != kTypeWall) return;
        const QString list = scene.ObjectsAgainstWallGetList(sid, id, kAgainstWall);
        for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
            against.emplace_back(item.toInt(), id);
    });
    ForEachObject(state, [&](int32_t, int32_t id, int32_t, int32_t) {
        bool numeric = false;
        const int32_t type = TypeNumber(scene.ObjectGetInfo(sid, id, kInfoType), &numeric);
        if (!numeric || type != kTypeStandard) return;
        if (scene.ObjectGetInfo(sid, id, kInfoComponentLevel).trimmed() != QLatin1String("0"))
            return;
        if (scene.ObjectGetInfo(sid, id, kInfoSectionName) == QLatin1String("@FL")) return;
        RoomObject o;
        o.id = id;
        o.name = scene.ObjectGetInfo(sid, id, kInfoName);
        const double x = Number(scene.ObjectGetInfo(sid, id, kInfoPosX));
        const double y = Number(scene.ObjectGetInfo(sid, id, kInfoPosY));
        const double z = Number(scene.ObjectGetInfo(sid, id, kInfoPosZ));
        const double w = Number(scene.ObjectGetInfo(sid, id, kInfoDimX));
        const double d = Number(scene.ObjectGetInfo(sid, id, kInfoDimY));
        const double h = Number(scene.ObjectGetInfo(sid, id, kInfoDimZ));
        const double a = Number(scene.ObjectGetInfo(sid, id, kInfoDirection)) * M_PI / 180.0;
        // Its footprint runs from its put position along its direction and across it.
        o.x0 = o.y0 = 1e18;
        o.x1 = o.y1 = -1e18;
        size_t corner = 0;
        for (const auto& [lx, ly] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, d}, {0.0, d}}) {
            const double px = x + lx * std::cos(a) - ly * std::sin(a);
            const double py = y + lx * std::sin(a) + ly * std::cos(a);
            o.corners[corner++] = {px, py};
            o.x0 = std::min(o.x0, px), o.x1 = std::max(o.x1, px);
            o.y0 = std::min(o.y0, py), o.y1 = std::max(o.y1, py);
        }
        // A hanging object's altitude is its top.
        const bool under = scene.ObjectGetInfo(sid, id, kInfoOnOrUnder).trimmed() == QLatin1String("1");
        o.z0 = under ? z - h : z;
        o.z1 = under ? z : z + h;
        for (const auto& [object, wall] : against)
            if (object == id) o.walls.append(wall);
        out.objects.push_back(o);
    });
    return out;
}

QStringList RoomChangeFaults(DesktopState& state, const RoomObjects& before,
                             const RoomObjects& now) {
    QStringList faults;
    for (const RoomObject& o : now.objects) {
        const RoomObject* b = Find(before, o.id);
        if (!b) continue;
        for (int32_t wall : b->walls)
            if (!o.walls.contains(wall)) {
                faults << Quoted(o.name) + Translate(state, QStringLiteral(" n'est plus contre son mur"));
                break;
            }
        if (Outside(o, now.inside) && !Outside(*b, before.inside))
            faults << Quoted(o.name) + Translate(state, QStringLiteral(" sort de la pièce"));
    }
    for (size_t i = 0; i < now.objects.size(); ++i)
        for (size_t j = i + 1; j < now.objects.size(); ++j) {
            const RoomObject& a = now.objects[i];
            const RoomObject& c = now.objects[j];
            if (!Overlap(a, c)) continue;
            const RoomObject* ba = Find(before, a.id);
            const RoomObject* bc = Find(before, c.id);
            if (!ba || !bc || Overlap(*ba, *bc)) continue;
            faults << Quoted(a.name) + Translate(state, QStringLiteral(" et ")) + Quoted(c.name) +
                          Translate(state, QStringLiteral(" se chevauchent"));
        }
    return faults;
}

QString RoomChangeQuestion(DesktopState& state, const QStringList& faults) {
    QString text =
        Translate(state, QStringLiteral("À cette taille, la pièce laisse des éléments mal placés :"));
    for (qsizetype i = 0; i < faults.size() && i < kFaultLinesShown; ++i)
        text += QStringLiteral("\n- ") + faults[i];
    if (faults.size() > kFaultLinesShown)
        text += QStringLiteral("\n- ") + QString::number(faults.size() - kFaultLinesShown) +
                Translate(state, QStringLiteral(" de plus"));
    return text + QStringLiteral("\n\n") + Translate(state, QStringLiteral("Garder cette taille ?"));
}

bool RoomWallsStayed(const RoomObjects& before, const RoomObjects& now) {
    // Half a millimetre: the engine's positions are whole scene units.
    constexpr double kSame = 0.5;
    const bool resized = std::fabs(before.width - now.width) > kSame ||
                         std::fabs(before.depth - now.depth) > kSame;
    if (!resized || before.walls.empty() || before.walls.size() != now.walls.size()) return false;
    for (size_t k = 0; k < before.walls.size(); ++k) {
        const PlanWall& a = before.walls[k];
        const PlanWall& b = now.walls[k];
        if (std::fabs(a.x - b.x) > kSame || std::fabs(a.y - b.y) > kSame ||
            std::fabs(a.length - b.length) > kSame || std::fabs(a.angle - b.angle) > kSame)
            return false;
    }
    return true;
}

QString RoomWallsStayedMessage(DesktopState& state) {
    return Translate(state,
                     QStringLiteral("Les murs de cette pièce ne suivent pas sa taille : ils ont été "
                                    "tracés ou déplacés un à un. La pièce garde sa taille ; "
                                    "déplacez ou allongez les murs eux-mêmes pour la changer."));
}

RoomSizes SceneRoomSizes(DesktopState& state) {
    RoomSizes sizes;
    for (size_t s = 0; s < sizes.size(); ++s)
        sizes[s] = state.orvantis->Scene().SceneGetKeywordInfo(state.lSessionId,
                                                               QString::fromUtf8(kSizeOnLoad[s]));
    return sizes;
}

bool WriteRoomSize(DesktopState& state, int size, const QString& text, QString& last,
                   RoomSizeEdit* edit) {
    if (state.bRoomTextsFilling || size < 0 || size > 2) return false;
    // While the box holds no size (emptied to type another, a sign alone), the room stays as
    // it was: the engine would take such a text for a room of no size.
    bool number = false;
    if (text.trimmed().toInt(&number) <= 0 || !number) return false;
    if (text == last) return false;
    last = text;
    if (edit) {
        TakeRoomBeforeEdit(state, *edit, size);
        edit->changed = true;
    }
    // A floor left beside the room (the room moved without it) is fitted before the size is
    // written: each write is a step to undo of its own, and written after, it would be the step
    // an undo takes back instead of the size change. What the new size itself asks of the floor
    // (rare: a template's floor follows the room's box) is fitted after.
    FitFloorToRoom(state, true);
    state.orvantis->Scene().SceneSetKeywordInfo(state.lSessionId, text,
                                                QString::fromUtf8(kSizeOnEdit[size]));
    FitFloorToRoom(state);
    FrameRoom(state);
    return true;
}

void KeepRoomLeft(DesktopState& state, RoomSizeEdit& edit) {
    if (edit.kept)
        edit.kept = state.orvantis->Scene().FileSave(state.lSessionId,
                                                     SizeEditFile(state, kRoomLeft));
}

bool EndRoomSizeEdit(DesktopState& state, RoomSizeEdit& edit,
                     const std::function<bool(const QString&)>& keep,
                     const std::function<void(const QString&)>& tell) {
    // Over before the question is put: leaving the box for the question ends no edit again.
    const RoomSizeEdit ended = edit;
    edit = {};
    bool back = false;
    auto takeBack = [&] {
        if (ended.kept &&
            state.orvantis->Scene().FileLoad(state.lSessionId, SizeEditFile(state, kRoomBefore))) {
            FrameRoom(state);
            back = true;
        }
    };
    if (ended.size >= 0 && ended.changed && (keep || tell)) {
        const RoomObjects now = TakeRoomObjects(state);
        if (ended.size != RoomLayout::kHeight && RoomWallsStayed(ended.before, now)) {
            // A size that moves no wall changes nothing the designer sees: said, and taken back.
            if (tell) tell(RoomWallsStayedMessage(state));
            takeBack();
        } else if (keep) {
            const QStringList faults = RoomChangeFaults(state, ended.before, now);
            if (!faults.isEmpty() && !keep(RoomChangeQuestion(state, faults))) takeBack();
        }
    }
    if (ended.size >= 0 && !state.sessionImageFolder.isEmpty())
        for (const char* name : {kRoomBefore, kRoomLeft, kRoomNow})
            QFile::remove(SizeEditFile(state, name));
    return back;
}

void TakeChosenColour(DesktopState& state, int32_t& colour, const std::optional<QColor>& chosen) {
    if (chosen && chosen->isValid()) colour = FromQColor(*chosen);
    // The new colour shows at the next view; the scene has changed already.
    state.bModified = kTrue;
}

QColor ColourAsQColor(int32_t colour) {
    return ToQColor(colour);
}

void PaintRoomFloor(DesktopState& state) {
    const QString code = ColourToCode(state.lColourFloor);
    auto& scene = state.orvantis->Scene();
    ForEachObject(state, [&](int32_t sid, int32_t id, int32_t, int32_t) {
        // The floor of the family "SOL", or the template's floor (its section "@FL"), whose
        // family code the engine may not give.
        if (scene.ObjectGetInfo(sid, id, kInfoFamilyCode) != QLatin1String("SOL") &&
            scene.ObjectGetInfo(sid, id, kInfoSectionName) != QLatin1String("@FL"))
            return;
        scene.ObjectSetInfo(sid, id, code, kInfoTexture1);
        scene.ObjectSetInfo(sid, id, code, kInfoTexture2);
    });
}

void PaintRoomWalls(DesktopState& state) {
    const QString code = ColourToCode(state.lColourWalls);
    auto& scene = state.orvantis->Scene();
    ForEachObject(state, [&](int32_t sid, int32_t id, int32_t, int32_t) {
        if (TypeNumber(scene.ObjectGetInfo(sid, id, kInfoType)) == kTypeWall)
            scene.ObjectSetInfo(sid, id, code, kInfoTexture2);
    });
}

void PaintRoomApertures(DesktopState& state, const std::function<void(const QString&)>& report) {
    const QString code = ColourToCode(state.lColourApertures);
    auto& scene = state.orvantis->Scene();
    ForEachObject(state, [&](int32_t sid, int32_t id, int32_t rank, int32_t count) {
        const QString typeText = scene.ObjectGetInfo(sid, id, kInfoType);
        bool numeric = false;
        const int32_t type = TypeNumber(typeText, &numeric);
        if (!numeric) {
            const QString name = scene.ObjectGetInfo(sid, id, kInfoName);
            if (report)
                report(Translate(state, QStringLiteral("Objet : ")) + name +
                       Translate(state, QStringLiteral(" de type : -")) + typeText +
                       QStringLiteral("-, rank : ") + QString::number(rank) +
                       Translate(state, QStringLiteral(" (Nb objets : ")) + QString::number(count) +
                       QLatin1Char(')'));
            return;
        }
        if (type != kTypeDoor && type != kTypeWindow) return;
        scene.ObjectSetInfo(sid, id, code, kInfoTexture1);
        scene.ObjectSetInfo(sid, id, code, kInfoTexture2);
    });
}

RoomLayout::RoomLayout(DesignSession& session, const Controls& controls)
    : session_(session), controls_(controls), state_(session.State()) {
    for (int w = 0; w < 4; ++w)
        connect(Box(Wall(w)), &QCheckBox::toggled, this, [this, w] { WallClicked(Wall(w)); });
    for (int s = 0; s < 3; ++s) {
        QLineEdit* box = SizeBox(Size(s));
        // The design's texts count as filled in: confirming one unchanged writes nothing.
        lastSizes_[size_t(s)] = box->text();
        // The texts Open fills in are the scene's own already. What the designer types is only
        // text until the edit is over: a room drawn at each keystroke (3, 36, 360 on the way to
        // 3600) would show its units scattered across rooms nobody asked for.
        connect(box, &QLineEdit::textChanged, this, [this, s](const QString& text) {
            if (state_.bRoomTextsFilling) lastSizes_[size_t(s)] = text;
        });
        // Enter, Tab or a click elsewhere: the size typed is written, the room shown, and the
        // designer told what it did to the units.
        connect(box, &QLineEdit::editingFinished, this, [this, s] {
            SizeEdited(Size(s));
            SizeEditFinished();
        });
    }
    connect(controls_.colourFloor, &QPushButton::clicked, this, [this] { ColourFloor(); });
    connect(controls_.colourWalls, &QPushButton::clicked, this, [this] { ColourWalls(); });
    connect(controls_.colourApertures, &QPushButton::clicked, this, [this] { ColourApertures(); });
}

RoomLayout::~RoomLayout() = default;

void RoomLayout::WallClicked(Wall wall) {
    switch (ActOnWallClick(state_, wall)) {
    case WallClickAction::kNone:
        return;
    case WallClickAction::kConfirm:
        if (CurrentPrompts().Message(RoomReplaceQuestion(state_), state_.applicationTitle,
                                     Buttons::YesNo, Icon::None) != Answer::Yes) {
            KeepRoomWall(state_, wall);
            QCheckBox* box = Box(wall);
            box->setChecked(!box->isChecked());
            return;
        }
        break;
    case WallClickAction::kLoad:
        break;
    }
    UpdateSceneLayout();
}

void RoomLayout::UpdateSceneLayout() {
    RoomSizes sizes;
    for (int s = 0; s < 3; ++s)
        sizes[size_t(s)] = SizeBox(Size(s))->text();
    LoadRoomTemplate(state_,
                     {Box(kTop)->isChecked(), Box(kRight)->isChecked(), Box(kBottom)->isChecked(),
                      Box(kLeft)->isChecked()},
                     sizes, session_.LayerSetsFile());
    // The template's room has the boxes' sizes now: the same text confirmed writes nothing.
    for (size_t s = 0; s < sizes.size(); ++s)
        lastSizes_[s] = sizes[s];
    emit workSpaceOutdated();
}

void RoomLayout::SizeEdited(Size size) {
    if (state_.bRoomTextsFilling) return;
    if (WriteRoomSize(state_, size, SizeBox(size)->text(), lastSizes_[size_t(size)], &sizeEdit_)) {
        emit workSpaceOutdated();
        KeepRoomLeft(state_, sizeEdit_);
    }
}

void RoomLayout::ShowSceneSizes() {
    const RoomSizes sizes = SceneRoomSizes(state_);
    const int32_t filling = state_.bRoomTextsFilling;
    state_.bRoomTextsFilling = kTrue;
    for (int s = 0; s < 3; ++s) {
        QLineEdit* box = SizeBox(Size(s));
        bool number = false;
        const int32_t value = sizes[size_t(s)].trimmed().toInt(&number);
        if (number && value > 0 && box->text().trimmed().toInt() != value)
            box->setText(sizes[size_t(s)].trimmed());
        lastSizes_[size_t(s)] = box->text();
    }
    state_.bRoomTextsFilling = filling;
}

void RoomLayout::SizeEditFinished() {
    const bool back = EndRoomSizeEdit(
        state_, sizeEdit_,
        [this](const QString& question) {
            return CurrentPrompts().Message(question, state_.applicationTitle, Buttons::YesNo,
                                            Icon::Question) == Answer::Yes;
        },
        [this](const QString& message) {
            CurrentPrompts().Message(message, state_.applicationTitle, Buttons::Ok,
                                     Icon::Information);
        });
    if (!back) return;
    ShowSceneSizes();
    emit workSpaceOutdated();
}

void RoomLayout::ChooseColour(int32_t& colour) {
    TakeChosenColour(state_, colour, CurrentPrompts().ChooseColour(ColourAsQColor(colour)));
}

void RoomLayout::ColourFloor() {
    ChooseColour(state_.lColourFloor);
    PaintRoomFloor(state_);
    // The room is seen in its new colour at once.
    emit workSpaceOutdated();
}

void RoomLayout::ColourWalls() {
    ChooseColour(state_.lColourWalls);
    PaintRoomWalls(state_);
    // The room is seen in its new colour at once.
    emit workSpaceOutdated();
}

void RoomLayout::ColourApertures() {
    ChooseColour(state_.lColourApertures);
    PaintRoomApertures(state_, [this](const QString& message) {
        CurrentPrompts().Message(message, state_.applicationTitle, Buttons::Ok, Icon::None);
    });
    emit workSpaceOutdated();
}

} // namespace dovrelia
