// What is set into the worktop (the demo's sink and hob, and whatever else of DEMO or DEMO2
// hangs from its top at the worktop's height) keeps its 3D body inside the unit it is set into
// below the worktop: only its rim, on the worktop, may reach past the unit's sides, so that
// nothing shows through the carcass in the 3D views and the photo. Set into units of 600 and
// 800 mm, on either worktop range, in a room at the origin and moved off it, its walls either
// way.
#include "tests/demo/kitchen_runs.h"

#include "tests/support/catalog_record.h"
#include "tools/demo/demo.h"

#include "engine/api/exports/scene_editing.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_records.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// How far inside its unit's sides a set-in article's body must keep: a face on the carcass's
// own would fight it for the pixels.
constexpr double kInside = 1;

struct SetInArticle {
    std::string catalog, reference;
};

// The articles of the demo's catalogues that are set into the worktop: hung from their top,
// which stands just above the base units' 820 mm, within a thick worktop's reach.
std::vector<SetInArticle> SetInArticles(const testsupport::DemoCopy& copy) {
    std::vector<SetInArticle> found;
    for (const char* file : {demo::kDemoFile, demo::kSecondFile}) {
        testsupport::CatalogPtr c = testsupport::NewCatalogRecord();
        if (D2003(c.get(), copy.Path(file).c_str()) != 1) {
            ADD_FAILURE() << file << " does not load";
            continue;
        }
        std::string name(file);
        name = name.substr(0, name.find('.'));
        for (int i = 0; i < c->UseList(kCatListElements)->count; ++i) {
            ELEMENT e;
            std::memset(&e, 0, sizeof e);
            if (c->GetItemInList(kCatListElements, &e, -1, i, 0) != 1) continue;
            const std::string reference(e.reference, strnlen(e.reference, sizeof e.reference));
            OBJECT o;
            std::memset(&o, 0, sizeof o);
            if (reference.empty() || !o.InitFromReference(name.c_str(), reference.c_str(), 0, 0))
                continue;
            if (o.kind != OBJTYPE_STANDARD) continue;
            const int32_t top = o.altitudeType == 1 ? o.pos.z : o.pos.z + o.size.z;
            const int32_t bottom = top - o.size.z;
            if (top > 820 && top <= 900 && bottom < 820) found.push_back({name, reference});
        }
    }
    return found;
}

struct P {
    double x, y;
};

// Whether a point lies inside a footprint (a convex quadrilateral) by `margin` at least.
bool InsideBy(const std::vector<P>& poly, P p, double margin) {
    double area = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i], b = poly[(i + 1) % poly.size()];
        area += a.x * b.y - b.x * a.y;
    }
    const double sign = area >= 0 ? 1 : -1;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P a = poly[i], b = poly[(i + 1) % poly.size()];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (len < 1e-9) continue;
        // The distance to the side's line, positive inside.
        const double d = sign * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
        if (d < margin) return false;
    }
    return true;
}

// The faces of an object's 3D entry as the views draw them, in scene units.
std::vector<std::vector<POINT3D>> Faces3D(SCENE* s, int rank) {
    std::vector<std::vector<POINT3D>> faces;
    SCENE2D& store = s->store3D;
    int32_t first = 0, total = 0;
    if (!store.GetEntry3DSpan(rank, 1, &first, &total)) return faces;
    for (int32_t part = first; part < first + total; ++part) {
        const auto* prims = static_cast<const INDEX*>(store.layer0.clusters.UseItem(part));
        if (!prims) continue;
        for (int32_t k = prims->first; k < prims->first + prims->count; ++k) {
            int32_t n = 0;
            const auto* p = static_cast<const POINT3D*>(store.points3D0.UseCluster(k, &n));
            if (p && n > 0) faces.emplace_back(p, p + n);
        }
    }
    return faces;
}

// The points of the article's body below height `below` that stand outside the footprint (or
// on its sides), one line each: the edges of its faces cut at that height.
std::vector<std::string> OutsideBelow(SCENE* s, int rank, const std::vector<P>& footprint,
                                      double below) {
    std::vector<std::string> out;
    const std::vector<std::vector<POINT3D>> faces = Faces3D(s, rank);
    if (faces.empty()) out.push_back("no 3D body drawn");
    for (const std::vector<POINT3D>& f : faces)
        for (size_t i = 0; i < f.size(); ++i) {
            const POINT3D a = f[i], b = f[(i + 1) % f.size()];
            const double az = a.z, bz = b.z;
            if (az >= below && bz >= below) continue;
            // The part of the edge below the cut.
            auto cut = [&](const POINT3D& p, const POINT3D& q) {
                if (p.z < below) return P{double(p.x), double(p.y)};
                const double t = (p.z - below) / double(p.z - q.z);
                return P{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
            };
            for (const P& p : {cut(a, b), cut(b, a)})
                if (!InsideBy(footprint, p, kInside)) {
                    std::ostringstream line;
                    line << "(" << std::lround(p.x) << ", " << std::lround(p.y) << ") at "
                         << std::min(az, bz);
                    out.push_back(line.str());
                }
        }
    return out;
}

class SetInBodies : public demotest::KitchenRunsSession {
  protected:
    // Sets the article into the unit as the desktop's drop over it does: at the unit's corner,
    // 20 mm off the wall, turned as the unit; its id.
    int32_t SetInto(const SetInArticle& a, int32_t unitId) {
        const OBJECT* unit = Object(unitId);
        if (!unit) return -1;
        const double angle = unit->angle;
        const double nx = -std::sin(angle), ny = std::cos(angle);
        OBJECT o;
        std::memset(&o, 0, sizeof o);
        if (!o.InitFromReference(a.catalog.c_str(), a.reference.c_str(), 0, 0)) return -1;
        return SE1012(0, a.catalog.c_str(), a.reference.c_str(), 0, o.size.x, o.size.y, o.size.z,
                      int(std::lround(unit->pos.x + 20 * nx)),
                      int(std::lround(unit->pos.y + 20 * ny)), o.pos.z, o.altitudeType,
                      angle * 180 / M_PI, 0, 0, 0);
    }
};

TEST_F(SetInBodies, BelowTheWorktopTheBodyKeepsInsideItsUnit) {
    const std::vector<SetInArticle> articles = SetInArticles(copy_);
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> names;
    for (const SetInArticle& a : articles)
        names.push_back(a.catalog + " " + a.reference);
    // The demo's sink and hob at least.
    ASSERT_NE(std::find(names.begin(), names.end(), "DEMO EVIER"), names.end());
    ASSERT_NE(std::find(names.begin(), names.end(), "DEMO PLAQUE"), names.end());

    struct Place {
        bool counterClockwise;
        int dx, dy;
    };
    const Place places[] = {{false, 0, 0}, {true, 20000, 15000}, {false, -3000, 0}};
    const std::vector<demotest::RunUnit> units = {
        {"DEMO", "MB1P060", 600}, {"DEMO", "MB2P080", 800}, {"DEMO2", "NLV", 600}};
    for (const char* range : {"PT120", "PE120"})
        for (const Place& place : places)
            for (const SetInArticle& a : articles) {
                SCOPED_TRACE(a.catalog + " " + a.reference + " on " + range + " moved by (" +
                             std::to_string(place.dx) + ", " + std::to_string(place.dy) + ")" +
                             (place.counterClockwise ? ", walls the other way" : ""));
                OpenSized("0010.SCN", 4400, 3600, place.counterClockwise, place.dx, place.dy);
                if (HasFatalFailure()) return;
                const std::vector<int32_t> ids = DropRun(2, 300, units, false, range);
                ASSERT_EQ(ids.size(), units.size());
                // Into the 600 and the 800 unit.
                std::vector<std::pair<int32_t, int32_t>> setIn;
                for (size_t u = 0; u < 2; ++u) {
                    const int32_t id = SetInto(a, ids[u]);
                    ASSERT_GE(id, 0) << "into " << units[u].reference;
                    setIn.push_back({id, ids[u]});
                }
                SE1013(0, "DEMO", range, "0", 1);
                SCENE* s = Scene();
                for (size_t k = 0; k < setIn.size(); ++k) {
                    SCOPED_TRACE(std::string("set into ") + units[k].reference);
                    const int32_t article = setIn[k].first, unit = setIn[k].second;
                    const int unitRank = s->GetObjectRankFromId(unit);
                    const int rank = s->GetObjectRankFromId(article);
                    ASSERT_GE(unitRank, 0);
                    ASSERT_GE(rank, 0);
                    int32_t top = 0, bottom = 0;
                    s->GetObjectTopBottom(unitRank, &top, &bottom);
                    POINT2D f[4];
                    s->UseObject(unitRank)->GetFootprint2D(f);
                    std::vector<P> footprint;
                    for (const POINT2D& p : f)
                        footprint.push_back({double(p.x), double(p.y)});
                    // Below the unit's top, where the worktop no longer hides it.
                    const std::vector<std::string> outside = OutsideBelow(s, rank, footprint, top);
                    std::string lines;
                    for (size_t k = 0; k < outside.size() && k < 8; ++k)
                        lines += "  " + outside[k] + "\n";
                    EXPECT_TRUE(outside.empty())
                        << outside.size() << " points of its body below the unit's top " << top
                        << " outside the unit:\n"
                        << lines;
                }
            }
}

} // namespace
