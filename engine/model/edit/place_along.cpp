// Placing path articles along the scene's working paths: tiles over a path's polygon, linear
// articles along a path (whole, or one mitred piece per segment), and worktops, whose pieces
// along each run worktop_pieces.cpp cuts; an island's runs are laid as islands.cpp finds them.
#include "engine/base/dico.h"
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/number.h"
#include "engine/base/smalldlg.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/edit/auto_contour.h"
#include "engine/model/edit/object_at_point.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/path_combine.h"
#include "engine/model/edit/picking.h"
#include "engine/model/edit/islands.h"
#include "engine/model/edit/path_segments.h"
#include "engine/model/edit/place_along.h"
#include "engine/model/edit/set_in_articles.h"
#include "engine/model/edit/worktop_pieces.h"
#include "engine/model/scene/object_geometry.h"
#include "engine/model/scene/scene_paths.h"
#include "engine/geometry/geomath.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/point3d.h"
#include "engine/geometry/pointtable3d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace orvex::laying;

namespace {

// Path record bits.
constexpr int16_t kPathBuiltForOutline = 0x10;

constexpr int16_t kPathHanging = 0x1;

// Flag of PutCatalogObject read here: one tile at the article's own position.
constexpr uint32_t kPutOneTile = 0x4;

// Objects that do not count as placed articles when the front overhang is asked.
constexpr uint32_t kAskExcluded = 0x41A4000;

constexpr uint32_t kAskInvalid2 = 0x400 | 0x40 | 0x80;

constexpr UINT kFrontOverhangLabel = 401;

// The front-overhang answer kept for the whole engine: the catalogue it was given for, the
// value that was proposed then, and the answer.
struct FrontOverhangAnswer {
    char catalog[kObjectCatalogNameSize + 1] = "";
    int32_t proposed = 0;
    int32_t answer = 0;
};

FrontOverhangAnswer& KeptAnswer() {
    static FrontOverhangAnswer kept;
    return kept;
}

// Whether a point lies within `reach` of a plan ring's edges.
bool NearRing(const POINT2D* ring, int n, double x, double y, double reach) {
    for (int i = 0; i < n; ++i) {
        const POINT2D& a = ring[i];
        const POINT2D& b = ring[(i + 1) % n];
        const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        if (std::hypot(a.x + t * dx - x, a.y + t * dy - y) <= reach) return true;
    }
    return false;
}

// The thickness of the worktop piece whose edge a path runs along, in scene units: the first
// piece by rank whose top lies at the path's altitude and whose outline the middle of the path's
// first segment lies on. 0 when the path edges no worktop. The pieces are read once for all the
// runs of a laying and filed by the bounds of their outline, so that each run looks only at the
// pieces near it: looking through every object of the scene for each run made edging the
// worktops of a large kitchen cost its runs times its objects. The laying of strips puts and
// takes away no worktop piece, so the pieces read stay as they were.
class EdgedWorktops {
  public:
    explicit EdgedWorktops(SCENE* s) : s_(s) {}

    int32_t Thickness(int32_t path) {
        if (!grid_) Read();
        int32_t n = 0;
        const POINT3D* pts = s_->UsePath(path, &n);
        if (!pts || n < 2) return 0;
        int i = 0;
        while (i + 1 < n && pts[i].x == pts[i + 1].x && pts[i].y == pts[i + 1].y)
            ++i;
        if (i + 1 >= n) return 0;
        const double mx = (double(pts[i].x) + pts[i + 1].x) / 2.0;
        const double my = (double(pts[i].y) + pts[i + 1].y) / 2.0;
        const double reach = std::max<double>(s_->MMToSceneUnit(5), 1.0);
        // A point within the reach of an outline lies within its bounds widened by the reach;
        // a unit more takes in the rounding of the nearest point.
        auto clamped = [](double v) {
            return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
        };
        const RECT2D probe{clamped(std::floor(mx - reach) - 1), clamped(std::floor(my - reach) - 1),
                           clamped(std::ceil(mx + reach) + 1), clamped(std::ceil(my + reach) + 1)};
        grid_->Meeting(probe, &met_);
        for (const int32_t k : met_) {
            const Piece& piece = pieces_[size_t(k)];
            if (std::abs(int64_t(piece.top) - pts[i].z) > 1) continue;
            if (NearRing(piece.plan.data(), int(piece.plan.size()), mx, my, reach))
                return piece.top - piece.bottom;
        }
        return 0;
    }

  private:
    struct Piece {
        int32_t top, bottom;
        std::vector<POINT2D> plan;
    };

    // The worktop pieces standing, by ascending rank, each filed by its index.
    void Read() {
        std::vector<orvex::RankGrid::Filed> filed;
        for (int r = 0; r < s_->GetObjectNb(); ++r) {
            OBJECT* o = orvex::PeekObject(s_, r);
            if (!o || o->kind != OBJTYPE_PLANARTICLE ||
                (o->state & (kObjExcludedMask | kObjComponent)))
                continue;
            int32_t top = 0, bottom = 0;
            s_->GetObjectTopBottom(r, &top, &bottom);
            if (top <= bottom) continue;
            Piece piece{top, bottom, orvex::PlanOutline(s_, r)};
            if (piece.plan.empty()) continue; // no edge for a point to lie near
            RECT2D bounds{piece.plan[0].x, piece.plan[0].y, piece.plan[0].x, piece.plan[0].y};
            for (const POINT2D& q : piece.plan) {
                bounds.xmin = std::min(bounds.xmin, q.x);
                bounds.ymin = std::min(bounds.ymin, q.y);
                bounds.xmax = std::max(bounds.xmax, q.x);
                bounds.ymax = std::max(bounds.ymax, q.y);
            }
            filed.push_back({int32_t(pieces_.size()), bounds});
            pieces_.push_back(std::move(piece));
        }
        grid_.emplace(std::move(filed));
    }

    SCENE* s_;
    std::vector<Piece> pieces_;
    std::optional<orvex::RankGrid> grid_;
    std::vector<int32_t> met_;
};

} // namespace

namespace orvex {

void ResetFrontOverhangAnswer() {
    KeptAnswer() = FrontOverhangAnswer{};
}

int AskFrontOverhang(SCENE* scene, const OBJECT* article, int32_t* overhang) {
    if (!article || !overhang) return 0;
    char name[kObjectCatalogNameSize + 1] = "";
    article->GetCatalogName(name);
    // Asked only for the first article of its catalogue: the answer given then holds for the
    // rest of the run. Laid worktop pieces count as well as standard articles, so that a second
    // worktop of the catalogue is not asked again.
    for (int r = 0; r < scene->GetObjectNb(); ++r) {
        const OBJECT* o = scene->UseObject(r);
        if (!o || (o->kind != OBJTYPE_STANDARD && o->kind != OBJTYPE_PLANARTICLE)) continue;
        if (o->state & (kObjComponent | kAskExcluded)) continue;
        if (o->flags2 & kAskInvalid2) continue;
        if (o->IsInCatalog(name)) return 0;
    }

    FrontOverhangAnswer& kept = KeptAnswer();
    const bool sameCatalog = lstrcmpiA(kept.catalog, name) == 0;
    if (!sameCatalog || kept.proposed != *overhang) {
        std::memcpy(kept.catalog, name, sizeof kept.catalog);
        kept.proposed = *overhang;
        kept.answer = *overhang;
    }

    char caption[256] = "";
    alignas(8) char item[512] = {};
    if (article->GetCatalogItemWithTranslation(item, kCatListCategories, -1, article->category))
        std::memcpy(caption, item, sizeof(CATEGORY::name));
    char label[256] = "";
    ILS(0, kFrontOverhangLabel, label, sizeof label);

    int value = kept.answer;
    // The dialog has no Cancel: whatever it holds when it closes is the answer.
    INT_DlgEx(&value, 0, 1000, caption, label, article->unit, 0);
    *overhang = value;
    kept.answer = value;
    return 1;
}

int PutObjectOnPathes(SCENE* scene, const OBJECT* article, int altitudeSource, int32_t path,
                      uint32_t flags) {
    if (!article) return 0;
    const int before = scene->GetObjectNb();
    if (path != -1) path = scene->GetOutermostPath(path);
    int32_t front = article->ObjectToSceneUnit(article->frontOverhang);
    const int32_t side = article->ObjectToSceneUnit(article->sideOverhang);
    bool asked = false;
    EdgedWorktops edged(scene);
    // Each piece and each free end asks which walls its outline meets: the walls, which the
    // laying does not change, are filed once for all of them.
    const orvex::WallsFiledWhileLaying walls(scene);
    // Each run asks whether it lies inside another path: the paths, which every run's laying
    // puts back as they were, are bounded once and each run answered once.
    PathsInOthers inOthers(scene);
    auto isPathInAnother = [&](int q) {
        if (scene->NbPath() != int(inOthers.Count())) inOthers = PathsInOthers(scene);
        return inOthers.IsInAnother(q);
    };

    int ok = 1;
    // The worktop pieces no slab holds, told once the laying is done.
    const bool worktops = article->kind != OBJTYPE_TILE && article->kind != OBJTYPE_PLAN &&
                          article->kind != OBJTYPE_LINEAR;
    ClearRefusedWorktopPieces();
    // The units, read once for all the runs (a laying puts in no unit).
    std::optional<UnitsReadForLaying> facing;
    if (worktops) facing.emplace(scene);
    // Runs of an island laid across it with another run's piece.
    std::vector<bool> laidAcross(size_t(std::max(scene->NbPath(), 0)), false);
    // The runs that may come back along each run, from the runs' ends filed once.
    const RunEnds runEnds(scene);
    std::vector<int> comingBack;
    // Temporary paths and offsets made while laying a run must leave no trace: the paths are
    // put back after each run as they were before the first. Copied once, not once a run: the
    // copy costs all the paths of the scene.
    SCENEPATHSNAPSHOT saved;
    bool savedTaken = false;
    for (int p = 0; ok && p < scene->NbPath(); ++p) {
        if (path != -1 && p != path) continue;
        if (scene->PathNbPoint(p) < 2 || isPathInAnother(p)) continue;
        if (size_t(p) < laidAcross.size() && laidAcross[size_t(p)]) continue;
        const size_t refusedBefore = RefusedWorktopPieceCount();

        OBJECT o;
        std::memcpy(&o, article, sizeof o);
        const auto* record =
            static_cast<const OUTLINE*>(scene->UseMember(kMemberPaths)->UseItem(p));
        const int16_t pathFlags = record ? record->flags : 0;
        if (altitudeSource != -1 || (pathFlags & kPathBuiltForOutline)) {
            POINT3D first{};
            if (scene->GetPointInPath(p, &first, 0)) o.pos.z = first.z;
            o.altitudeType = (pathFlags & kPathHanging) ? 1 : 0;
        } else if ((scene->store3D.flags & kStoreParallel) && !scene->IsPathLevel(p)) {
            o.altitudeType = 0;
        }

        if (!savedTaken && !scene->SavePathes(&saved.records, &saved.points))
            return scene->GetObjectNb() - before;
        savedTaken = true;
        if (o.kind == OBJTYPE_TILE) {
            ok = PutObjectOnPathGrid(scene, &o, p, flags);
        } else if (o.kind == OBJTYPE_PLAN || o.kind == OBJTYPE_LINEAR) {
            // An edge strip whose height may vary, hung from a worktop's contour, is as high
            // as that worktop is thick: the same strip edges either range without leaving the
            // bottom of a thick top raw.
            if ((o.blockFlags & BLOCKF_HEIGHT_VARIABLE) && o.altitudeType == 1 &&
                (pathFlags & kPathBuiltForOutline)) {
                if (const int32_t thick = edged.Thickness(p); thick > 0) {
                    POINT3D lo{0, 0, 0, 0}, hi{INT32_MAX, INT32_MAX, INT32_MAX, 0};
                    o.GetDimMinMaxStep(&lo, &hi, nullptr);
                    const double ratio = o.GetObjectToSceneUnitRatio();
                    const int64_t height =
                        ratio > 0 ? std::llround(thick * ratio) : int64_t(o.size.z);
                    o.size.z = int32_t(std::clamp<int64_t>(height, std::max(lo.z, 1), hi.z));
                }
            }
            ok = PutLinearObjectOnPath(scene, &o, p, front, side);
        } else {
            if (!asked) {
                AskFrontOverhang(scene, &o, &front);
                asked = true;
            }
            AcrossPiece island;
            int partner = -1;
            // Whether a run lies inside another compares it with every path: it is asked only
            // of a run that comes back along this one, so that finding the partner does not cost
            // every run of the scene times every path.
            POINT3D start{};
            if (path == -1 && scene->PathNbPoint(p) == 2 && scene->GetPointInPath(p, &start, 0))
                runEnds.Near(start, IslandReach(scene, o, front), p, int(laidAcross.size()),
                             &comingBack);
            else
                comingBack.clear();
            for (const int q : comingBack)
                if (partner < 0 && !laidAcross[size_t(q)] &&
                    IslandAcross(scene, o, p, q, front, &island) && !isPathInAnother(q))
                    partner = q;
            if (partner >= 0) {
                laidAcross[size_t(partner)] = true;
                const int run = scene->NewPath() ? scene->NbPath() - 1 : -1;
                ok = run >= 0 && scene->AddPointInPath(run, island.from) &&
                             scene->AddPointInPath(run, island.to)
                         ? PutWorktopsOnPath(scene, &o, run, island.shift, 0)
                         : 0;
            } else {
                ok = PutWorktopsOnPath(scene, &o, p, front, side);
            }
        }
        // Paths that could not be put back are copied again before the next run, as they are.
        savedTaken = scene->RestorePathes(&saved.records, &saved.points) == 1;
        // A run whose piece no slab holds is left bare, and the laying goes on with the other
        // runs: ending it there would leave every later run of the scene bare too.
        if (!ok && refusedBefore < RefusedWorktopPieceCount()) ok = 1;
    }
    // Rows standing front to front make one island: each row's worktop is laid along its front,
    // reaching out to meet the other's (the laying takes the overhang back to half the gap).
    if (worktops && path == -1 && ok) {
        const std::vector<FacedRow> rows = RowsFacingFrontToFront(scene);
        if (!rows.empty() && !savedTaken)
            savedTaken = scene->SavePathes(&saved.records, &saved.points) != 0;
        for (const FacedRow& row : savedTaken ? rows : std::vector<FacedRow>{}) {
            OBJECT o;
            std::memcpy(&o, article, sizeof o);
            o.pos.z = row.from.z;
            o.altitudeType = 0;
            if (!asked) {
                AskFrontOverhang(scene, &o, &front);
                asked = true;
            }
            const size_t refusedBefore = RefusedWorktopPieceCount();
            const int run = scene->NewPath() ? scene->NbPath() - 1 : -1;
            ok = run >= 0 && scene->AddPointInPath(run, row.from) &&
                         scene->AddPointInPath(run, row.to)
                     ? PutWorktopsOnPath(scene, &o, run, front, side)
                     : 0;
            scene->RestorePathes(&saved.records, &saved.points);
            if (!ok && refusedBefore < RefusedWorktopPieceCount()) ok = 1;
            if (!ok) break;
        }
    }
    if (worktops) TellWorktopRunsLeftBare(scene, path == -1);
    return scene->GetObjectNb() - before;
}

int PutObjectOnPathGrid(SCENE* scene, const OBJECT* article, int32_t path, uint32_t flags) {
    if (!article) return 0;
    LIST polygon;
    polygon.Create(16, int(sizeof(POINT3D)));
    if (!scene->GetPathWithHoles(path, &polygon)) {
        polygon.Destroy();
        return 0;
    }
    std::vector<POINT3D> pts = PointsOf(polygon);
    polygon.Destroy();
    const int n = int(pts.size());
    if (scene->viewMode == 1 && n > 0)
        scene->store3D.elevation.OrientPointsForElevation(n, pts.data());

    OBJECT o;
    std::memcpy(&o, article, sizeof o);
    if (o.state & kObjPlacedFromPath) {
        POINT2D size{};
        POINT3D first{};
        double angle = 0.0, slope = 0.0;
        int level = 0;
        if (n > 0 &&
            POINT3D::Polygon_GetBoxPlacement(pts.data(), n, &size, &first, &angle, &slope,
                                             &level)) {
            o.pos.x = first.x;
            o.pos.y = first.y;
            if (level) {
                o.angle = angle;
            } else {
                o.pos.z = first.z;
                o.angle = slope;
            }
            o.state &= ~kObjSelected;
        }
    }

    const int32_t stepX = o.ObjectToSceneUnit(o.size.x);
    int32_t stepY = o.ObjectToSceneUnit(o.size.y);
    if (o.state & kObjReversed) stepY = -stepY;
    std::vector<POINT3D> cells;
    if (flags & kPutOneTile) {
        cells.push_back(o.pos);
    } else {
        LIST grid;
        grid.Create(16, int(sizeof(POINT3D)));
        const int got = POINT3D::Polygon_GetGridCells(pts.data(), n, &o.pos, stepX, stepY,
                                                      o.angle, &grid);
        cells = PointsOf(grid);
        grid.Destroy();
        if (!got) return 0;
    }
    const bool level = PT319(pts.data(), n) != 0;
    for (const POINT3D& cell : cells) {
        o.pos.x = cell.x;
        o.pos.y = cell.y;
        if (!level) o.pos.z = cell.z;
        if (InsertObjectWithConstituents(scene, &o, path, 0) < 0) return 0;
    }
    return 1;
}

int PutLinearObjectOnPath(SCENE* scene, const OBJECT* article, int32_t path, int32_t a, int32_t b) {
    if (!article) return 0;
    LIST list;
    list.Create(16, int(sizeof(POINT3D)));
    scene->GetPathPoints(path, &list);
    const std::vector<POINT3D> drawn = PointsOf(list);
    if (a != 0) ShiftPath(scene, path, 0, a, 1, 0, nullptr);
    if (b != a) ShiftPathSegmentsOfKind(scene, path, b - a, kSegShifted);

    OBJECT o;
    std::memcpy(&o, article, sizeof o);
    if (!(o.kind == OBJTYPE_LINEAR && o.subKind == 1)) {
        list.Destroy();
        return InsertObjectWithConstituents(scene, &o, path, 0) >= 0 ? 1 : 0;
    }

    // Mitred pieces: one per segment, each on a temporary path of four points that shows the
    // piece its neighbours.
    list.Clear();
    scene->GetPathPoints(path, &list);
    const std::vector<POINT3D> pts = PointsOf(list);
    list.Destroy();
    const bool looped = scene->IsPathLooped(path) != 0;
    scene->ClearPath(-1);
    const int n = int(pts.size());

    POINT3D lo{0, 0, 0, 0}, hi{INT32_MAX, INT32_MAX, INT32_MAX, 0};
    o.GetDimMinMaxStep(&lo, &hi, nullptr);

    for (int s = 0; s + 1 < n; ++s) {
        const POINT3D& start = pts[size_t(s)];
        const POINT3D& end = pts[size_t(s + 1)];
        POINT3D before, after;
        if (s > 0)
            before = pts[size_t(s - 1)];
        else if (looped)
            before = pts[size_t(n - 2)];
        else
            before = POINT3D{Clamp32(2 * int64_t(start.x) - end.x),
                             Clamp32(2 * int64_t(start.y) - end.y),
                             Clamp32(2 * int64_t(start.z) - end.z), start.flags};
        if (s + 2 < n)
            after = pts[size_t(s + 2)];
        else if (looped)
            after = pts[1];
        else
            after = POINT3D{Clamp32(2 * int64_t(end.x) - start.x),
                            Clamp32(2 * int64_t(end.y) - start.y),
                            Clamp32(2 * int64_t(end.z) - start.z), end.flags};
        const POINT3D four[4] = {before, start, end, after};
        if (!scene->AddPath(nullptr, four, 4)) return 0;
        const int32_t temporary = scene->NbPath() - 1;

        int32_t length = 0;
        if (size_t(s + 1) < drawn.size()) {
            const POINT3D& p = drawn[size_t(s)];
            const POINT3D& q = drawn[size_t(s + 1)];
            length = orvex::RoundHalfUp(std::sqrt(std::pow(double(q.x) - p.x, 2) +
                                                  std::pow(double(q.y) - p.y, 2) +
                                                  std::pow(double(q.z) - p.z, 2)));
        }
        if (length >= lo.x && length <= hi.x) {
            o.pos = start;
            o.size.x = length;
            o.angle = Direction(start, end);
            const double back = Direction(end, start);
            const double end0 = (Direction(start, before) - back + kFullTurn) / 2.0;
            const double end1 = (Direction(after, end) - back + kFullTurn) / 2.0;
            o.cutAngle[0] = Normalised(end0);
            o.cutAngle[1] = Normalised(end1);
            o.endCut[0] = std::fabs(o.cutAngle[0] - kHalfTurn) > 0.001 ? 2 : 0;
            o.endCut[1] = std::fabs(o.cutAngle[1] - kHalfTurn) > 0.001 ? 2 : 0;
            o.state &= ~kObjReversed;
            o.angle = Normalised(o.angle);
            o.MatchCutChoices(0);
            if (InsertObjectWithConstituents(scene, &o, temporary, 0) < 0) {
                scene->RemovePath(temporary);
                return 0;
            }
        }
        scene->RemovePath(temporary);
    }
    return 1;
}

} // namespace orvex
