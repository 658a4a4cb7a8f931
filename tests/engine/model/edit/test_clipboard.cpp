// Copy and paste between scenes: what a copy brings into the clipboard scene (dependants,
// links kept inside the copied set, orders, headings, cursor), what a paste adds to the target
// (new ids, orders and numbers, links into its own set, extra data, pictures of their own,
// placement, unit conversion, openings on walls), and both under memory failures.
#include "../scene/scene_test_util.h"
#include "engine/geometry/geomath.h"
#include "engine/base/measureunit.h"
#include "engine/base/vlist.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/edit/clipboard.h"
#include "engine/model/edit/object_place.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/edit/selection_edits.h"
#include "engine/model/edit/undo.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/draw/observer.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/heap.h"
#include "tests/support/emf_builder.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kMillimetres = 0;
constexpr int kCentimetres = 7; // 10 mm steps
using geom::kPi;

std::string Bytes(const void* p, size_t n) {
    return p ? std::string(static_cast<const char*>(p), n) : std::string();
}

std::string MetafileBits(HMETAFILE h) {
    const UINT n = GetMetaFileBitsEx(h, 0, nullptr);
    std::string bits(n, '\0');
    if (n) GetMetaFileBitsEx(h, n, bits.data());
    return bits;
}

std::string EnhMetafileBits(HENHMETAFILE h) {
    const UINT n = GetEnhMetaFileBits(h, 0, nullptr);
    std::string bits(n, '\0');
    if (n) GetEnhMetaFileBits(h, n, reinterpret_cast<BYTE*>(bits.data()));
    return bits;
}

// A small picture with one line drawn, so that its bits are not empty.
HMETAFILE NewMetafile(int x) {
    HDC dc = CreateMetaFileA(nullptr);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, x, 20);
    return CloseMetaFile(dc);
}

HENHMETAFILE NewEnhMetafile(int x) {
    testsupport::EmfBuilder b;
    b.Rec(EMR_MOVETOEX, {0, 0});
    b.Rec(EMR_LINETO, {x, 30});
    return b.Make();
}

void SetDefaults(SCENE* s) {
    s->SetMeasureUnit(kMillimetres);
    s->wallThickness = 200;
    s->wallHeight = 2500;
    s->textSize = 150;
    s->coteTextSize = 170;
    s->coteSymbolSize = 40;
    s->zoomCentre[0][0] = 3000;
    s->zoomCentre[0][1] = 2000;
}

class Clipboard : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        SetDefaults(s);
    }
    void TearDown() override {
        for (SCENE* x : scenes_)
            FreeTestScene(x);
        scenes_.clear();
        SceneTest::TearDown();
    }
    // A header copy of a scene (its settings, no objects), freed at the end.
    SCENE* HeaderCopy(const SCENE* of) {
        auto* x = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
        x->CreateFromHeader(of);
        scenes_.push_back(x);
        return x;
    }
    SCENE* NewScene(int unit = kMillimetres) {
        SCENE* x = NewTestScene();
        SetDefaults(x);
        x->SetMeasureUnit(unit);
        scenes_.push_back(x);
        return x;
    }
    // A system object record (own unit that of the scene) appended to a scene without
    // building it, as a clipboard holds them; its rank.
    int Record(SCENE* x, int kind, POINT3D pos, POINT3D size = {1000, 100, 500, 0}) {
        OBJECT o;
        o.InitAsKind(kind, x->unitRank);
        o.displayUnit = x->unitRank;
        o.pos = pos;
        o.size = size;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        o.generic = -1;
        o.heading = -1;
        o.element = 0;
        o.id = 0;
        return AppendTestRecord(x, o, 500);
    }
    int PutText(SCENE* x, int32_t px, int32_t py) {
        const POINT3D a{px, py, 0, 0}, b{px + 1000, py, 0, 0};
        return orvex::PutSystemObject(x, OBJTYPE_TEXT, &a, &b, 0, -1, -1, 0);
    }
    // A door of 900 over the point, hosted by the wall it stands in when there is one.
    int PutDoor(SCENE* x, int32_t px, int32_t py) {
        OBJECT door;
        door.InitAsKind(OBJTYPE_DOOR, x->unitRank);
        door.size = POINT3D{900, 200, 2000, 0};
        door.pos = POINT3D{px, py, 0, 0};
        door.host = door.parent = -1;
        return orvex::InsertObjectWithConstituents(x, &door, -1, 0);
    }
    // Everything a scene must keep in step: the extra data and both stores have one place per
    // object, orders are 0..n-1 and every link names an object.
    void ExpectWhole(const SCENE* x) {
        const int n = x->GetObjectNb();
        EXPECT_EQ(
            +reinterpret_cast<const VLIST*>(x->UseMember(kMemberExtraKeyClusters))->clusters.count,
            n);
        EXPECT_LE(x->store2D.GetEntryNb(), n);
        std::set<int32_t> orders, ids;
        for (int r = 0; r < n; ++r) {
            const OBJECT* o = x->UseObject(r);
            orders.insert(+o->order);
            ids.insert(+o->id);
            // A parent may name a deleted group as -order-2.
            const int32_t parent = o->parent <= -2 ? -int32_t(o->parent) - 2 : o->parent;
            for (int32_t link : {o->host, parent, o->neighbour[0], o->neighbour[1]})
                EXPECT_TRUE(link == -1 || (link >= 0 && link < n)) << "rank " << r << " " << link;
        }
        EXPECT_EQ(orders.size(), size_t(n));
        if (n) {
            EXPECT_EQ(*orders.begin(), 0);
            EXPECT_EQ(*orders.rbegin(), n - 1);
        }
        EXPECT_EQ(ids.size(), size_t(n)) << "ids are distinct";
    }
    std::string Objects(const SCENE* x) const {
        const LIST* l = x->UseMember(kMemberObjects);
        return Bytes(l->UseItems(), size_t(l->count) * sizeof(OBJECT));
    }
    std::string Extra(const SCENE* x, int rank, int key) const {
        int32_t n = 0;
        const void* p = x->UseObjectExtraData(rank, key, &n);
        return Bytes(p, size_t(n));
    }
    // A generic without choices appended to the scene; its index.
    int AddGeneric(SCENE* x, const char* name) {
        GENERIC g;
        std::memset(&g, 0, sizeof g);
        std::snprintf(g.name, sizeof g.name, "%s", name);
        EXPECT_EQ(x->UseMember(kMemberGenerics)->AddItem(&g), 1);
        EXPECT_EQ(reinterpret_cast<VLIST*>(x->UseMember(kMemberGenericChoiceClusters))
                      ->AddCluster(nullptr, 0),
                  1);
        return x->UseMember(kMemberGenerics)->count - 1;
    }
    std::vector<SCENE*> scenes_;
};

// ---------------------------------------------------------------------------------------
// Copying into a clipboard

// A source scene: a wall with a door in it, a text with two constituents, a loose text and a
// picture.
class Copying : public Clipboard {
  protected:
    void SetUp() override {
        Clipboard::SetUp();
        wall = testsupport::PutWall(s, {0, 0, 0, 0}, {4000, 0, 0, 0});
        ASSERT_EQ(wall, 0);
        door = PutDoor(s, 1000, 100);
        ASSERT_EQ(door, 1);
        ASSERT_EQ(+s->UseObject(door)->host, 0);
        cabinet = PutText(s, 0, 2000);
        for (int k = 0; k < 2; ++k) {
            parts[k] = PutText(s, 500 * k, 2500);
            s->UseObject(parts[k])->parent = s->UseObject(cabinet)->order;
            s->UseObject(parts[k])->state |= kObjComponent;
        }
        ASSERT_EQ(s->SetObjectComment(parts[1], 3, "second part"), 1);
        loose = PutText(s, 6000, 6000);
        picture = Record(s, OBJTYPE_METAFILE, {3000, 3000, 0, 0});
        wmf = NewMetafile(60);
        s->UseObject(picture)->element = int32_t(wmf);
        s->UseObject(picture)->id = s->nextObjectId++;
        ASSERT_EQ(s->SetObjectComment(picture, 5, "picture.wmf"), 1);
        ASSERT_EQ(orvex::UpdateObject(s, picture, 0), picture);
        s->cursor1.pos = POINT3D{11, 22, 33, 0x0102};
        s->cursor1.angleZ = 0.25;
        s->cursor1.angleX = 0.5;
        s->cursor1.angleY = 0.75;
        clip = HeaderCopy(s);
    }
    void Select(std::initializer_list<int> ranks) {
        for (int r = 0; r < s->GetObjectNb(); ++r)
            s->UseObject(r)->state &= ~kObjSelected;
        for (int r : ranks)
            s->UseObject(r)->state |= kObjSelected;
    }
    std::vector<int32_t> Ids(const SCENE* x) const {
        std::vector<int32_t> ids;
        for (int r = 0; r < x->GetObjectNb(); ++r)
            ids.push_back(+x->UseObject(r)->id);
        return ids;
    }
    void ExpectNoMarks() {
        for (int r = 0; r < s->GetObjectNb(); ++r)
            EXPECT_FALSE(s->UseObject(r)->state & kObjTempMark) << r;
    }
    int wall = -1, door = -1, cabinet = -1, parts[2] = {-1, -1}, loose = -1, picture = -1;
    HMETAFILE wmf = 0;
    SCENE* clip = nullptr;
};

TEST_F(Copying, ASelectionBringsWhatHangsOnItAndPastesTwiceAsSetsOfTheirOwn) {
    Select({wall, cabinet, picture});
    s->UseObject(cabinet)->state |= kObjHidden | kObjActive;
    s->UseObject(cabinet)->flags2 |= 0x10000;
    s->UseObject(cabinet)->line = 4;
    ASSERT_EQ(orvex::CopySelectionTo(s, kObjSelected, clip, 0), 1);
    ExpectNoMarks();
    const OBJECT* cabinetSource = s->UseObject(cabinet);
    EXPECT_TRUE(cabinetSource->state & kObjHidden) << "the source keeps its own bits";

    // Everything but the loose text, in the source's order, with the source's ids.
    const std::vector<int32_t> expected{s->UseObject(wall)->id,     s->UseObject(door)->id,
                                        s->UseObject(cabinet)->id,  s->UseObject(parts[0])->id,
                                        s->UseObject(parts[1])->id, s->UseObject(picture)->id};
    EXPECT_EQ(Ids(clip), expected);
    ExpectWhole(clip);
    EXPECT_EQ(+clip->UseObject(1)->host, 0);
    EXPECT_EQ(+clip->UseObject(3)->parent, 2);
    EXPECT_EQ(+clip->UseObject(4)->parent, 2);
    const OBJECT* c = clip->UseObject(2);
    EXPECT_FALSE(c->state & (kObjHidden | kObjActive));
    EXPECT_FALSE(c->flags2 & 0x10000);
    EXPECT_EQ(+c->line, -1);
    EXPECT_EQ(Extra(clip, 4, 3), Extra(s, parts[1], 3));
    EXPECT_EQ(Extra(clip, 5, 5), Extra(s, picture, 5));
    const auto copied = HMETAFILE(uint32_t(clip->UseObject(5)->element));
    EXPECT_NE(copied, wmf);
    EXPECT_EQ(MetafileBits(copied), MetafileBits(wmf));
    // Numbers given again in the clipboard: its three texts are 1, 2 and 3.
    EXPECT_EQ(+clip->UseObject(2)->number, 1);
    EXPECT_EQ(+clip->UseObject(4)->number, 3);
    // The cursor at the centre of the selection's plan rectangle, on the floor, unturned.
    RECT2D r;
    ASSERT_GT(s->GetSelectionRect2D(kObjSelected, &r, 0), 0);
    EXPECT_EQ(+clip->cursor1.pos.x, (r.xmin + r.xmax) / 2);
    EXPECT_EQ(+clip->cursor1.pos.y, (r.ymin + r.ymax) / 2);
    EXPECT_EQ(+clip->cursor1.pos.z, 0);
    EXPECT_EQ(+clip->cursor1.angleZ, 0.0);
    EXPECT_EQ(+clip->cursor1.angleY, 0.0);

    // Pasted twice: two sets with new ids, orders and numbers, each linked within itself.
    SCENE* t = NewScene();
    ASSERT_EQ(orvex::PasteTo(clip, t, orvex::kPasteByCursors), 1);
    ASSERT_EQ(orvex::PasteTo(clip, t, orvex::kPasteByCursors), 1);
    ASSERT_EQ(t->GetObjectNb(), 12);
    ExpectWhole(t);
    for (int set = 0; set < 2; ++set) {
        const int f = set * 6;
        EXPECT_EQ(+t->UseObject(f + 1)->host, f);
        EXPECT_EQ(+t->UseObject(f + 3)->parent, f + 2);
        EXPECT_EQ(+t->UseObject(f + 4)->parent, f + 2);
        EXPECT_EQ(Extra(t, f + 4, 3), Extra(s, parts[1], 3));
        const auto m = HMETAFILE(uint32_t(t->UseObject(f + 5)->element));
        EXPECT_EQ(MetafileBits(m), MetafileBits(wmf));
        EXPECT_NE(m, copied);
        EXPECT_NE(m, wmf);
    }
    EXPECT_NE(+t->UseObject(5)->element, +t->UseObject(11)->element);
    EXPECT_EQ(+t->UseObject(8)->number, 4) << "numbers run on across the sets";
    // Freeing the clipboard leaves the source's picture alone.
    FreeTestScene(clip);
    scenes_.erase(std::find(scenes_.begin(), scenes_.end(), clip));
    EXPECT_FALSE(MetafileBits(wmf).empty());
}

TEST_F(Copying, AConstituentOrAnOpeningAloneLosesItsLink) {
    Select({parts[1]});
    ASSERT_EQ(orvex::CopySelectionTo(s, kObjSelected, clip, 0), 1);
    ASSERT_EQ(clip->GetObjectNb(), 1);
    EXPECT_EQ(+clip->UseObject(0)->parent, -1);
    EXPECT_FALSE(clip->UseObject(0)->state & kObjComponent);
    EXPECT_EQ(+clip->UseObject(0)->order, 0);
    EXPECT_TRUE(s->UseObject(parts[1])->state & kObjComponent) << "the source keeps its link";

    SCENE* doorClip = HeaderCopy(s);
    Select({door});
    ASSERT_EQ(orvex::CopySelectionTo(s, kObjSelected, doorClip, orvex::kCopyKeepCursor), 1);
    ASSERT_EQ(doorClip->GetObjectNb(), 1);
    EXPECT_EQ(+doorClip->UseObject(0)->host, -1);
    // The cursor came along: the door lands where it was, in a scene with a wall there.
    EXPECT_EQ(+doorClip->cursor1.pos.x, 11);
    EXPECT_EQ(+doorClip->cursor1.pos.flags, 0x0102);
    EXPECT_EQ(+doorClip->cursor1.angleX, 0.5);
    SCENE* t = NewScene();
    ASSERT_EQ(testsupport::PutWall(t, {0, 0, 0, 0}, {4000, 0, 0, 0}), 0);
    t->cursor1 = s->cursor1;
    ASSERT_EQ(orvex::PasteTo(doorClip, t, orvex::kPasteByCursors), 1);
    EXPECT_EQ(+t->UseObject(1)->host, 0) << "it took the wall standing there";
    EXPECT_EQ(+t->UseObject(1)->hostDistance, +s->UseObject(door)->hostDistance);
}

TEST_F(Copying, OrdersAreRenumberedWithEveryLinkThatStaysInside) {
    // Orders that do not follow the ranks, as insertions leave them; two walls joined.
    SCENE* src = NewScene();
    for (int k = 0; k < 4; ++k)
        Record(src, OBJTYPE_WALL, {1000 * k, 0, 0, 0}, {1000, 200, 2500, 0});
    const int32_t orders[4] = {7, 3, 9, 5};
    for (int k = 0; k < 4; ++k) {
        OBJECT* o = src->UseObject(k);
        o->order = orders[k];
        o->state |= kObjSelected;
    }
    src->UseObject(0)->neighbour[1] = 3; // rank 1
    src->UseObject(1)->neighbour[0] = 7; // rank 0
    src->UseObject(0)->cutAngle[1] = 0.7;
    src->UseObject(2)->host = 5;         // rank 3
    src->UseObject(3)->neighbour[0] = 4; // nobody
    src->UseObject(3)->cutAngle[0] = 0.3;
    src->UseObject(1)->state &= ~kObjSelected;
    src->UseObject(1)->neighbour[1] = 9; // rank 2
    SCENE* c = HeaderCopy(src);
    ASSERT_EQ(orvex::CopySelectionTo(src, kObjSelected, c, 0), 1);
    // Rank 1 is neither selected nor hosted by a selected object: it stays out.
    ASSERT_EQ(c->GetObjectNb(), 3);
    ExpectWhole(c);
    // Relative order kept: 7, 9, 5 become 1, 2, 0.
    EXPECT_EQ(+c->UseObject(0)->order, 1);
    EXPECT_EQ(+c->UseObject(1)->order, 2);
    EXPECT_EQ(+c->UseObject(2)->order, 0);
    EXPECT_EQ(+c->UseObject(1)->host, 0);
    EXPECT_EQ(+c->UseObject(0)->neighbour[1], -1) << "its neighbour stayed behind";
    EXPECT_EQ(+c->UseObject(0)->cutAngle[1], 0.0);
    EXPECT_EQ(+c->UseObject(2)->neighbour[0], -1);
}

TEST_F(Copying, HeadingsGenericsAndTheUnitComeAlong) {
    // Two headings and a generic in the source; the clipboard's own generic list is empty.
    HEADING h;
    std::memset(&h, 0, sizeof h);
    std::snprintf(h.name, sizeof h.name, "%s", "Base units");
    ASSERT_EQ(s->UseMember(kMemberHeadings)->AddItem(&h), 1);
    std::snprintf(h.name, sizeof h.name, "%s", "Tall units");
    ASSERT_EQ(s->UseMember(kMemberHeadings)->AddItem(&h), 1);
    s->UseObject(loose)->generic = int16_t(AddGeneric(s, "Oak"));
    s->mmPerUnit = 1.0;
    Select({loose});
    SCENE* c = HeaderCopy(s);
    c->mmPerUnit = 25.4;
    ASSERT_EQ(orvex::CopySelectionTo(s, kObjSelected, c, orvex::kCopyKeepCursor), 1);
    EXPECT_EQ(+c->UseMember(kMemberHeadings)->count, 2);
    ASSERT_EQ(+c->UseMember(kMemberGenerics)->count, 1);
    EXPECT_EQ(+c->UseObject(0)->generic, 0);
    EXPECT_STREQ(static_cast<const GENERIC*>(c->UseMember(kMemberGenerics)->UseItem(0))->name,
                 "Oak");
    EXPECT_EQ(+c->mmPerUnit, 1.0);
    // A second copy into the same clipboard neither doubles the headings nor the generic.
    Select({cabinet});
    s->UseObject(cabinet)->generic = 0;
    ASSERT_EQ(orvex::CopySelectionTo(s, kObjSelected, c, orvex::kCopyKeepCursor), 1);
    EXPECT_EQ(+c->UseMember(kMemberHeadings)->count, 2);
    EXPECT_EQ(+c->UseMember(kMemberGenerics)->count, 1);
    ExpectWhole(c);
    ASSERT_EQ(c->GetObjectNb(), 4);
    // The objects already there come first; the new copies follow in their own order with
    // their links among themselves.
    EXPECT_EQ(+c->UseObject(0)->order, 0);
    EXPECT_EQ(+c->UseObject(1)->order, 1);
    EXPECT_EQ(+c->UseObject(2)->parent, 1);
    EXPECT_EQ(+c->UseObject(3)->parent, 1);
    EXPECT_EQ(+c->UseObject(1)->generic, 0);
}

TEST_F(Clipboard, CopiesLeaveTheirDisplayBitsBehind) {
    struct Case {
        int kind;
        uint32_t kept;
    };
    // A worktop piece is laid along a path again where it lands; a linear article keeps it.
    const Case cases[] = {{OBJTYPE_PLANARTICLE, kObjSelected | kObjCatalogued},
                          {OBJTYPE_LINEAR, kObjSelected | kObjCatalogued | kObjAlongPath},
                          {OBJTYPE_TEXT, kObjSelected | kObjCatalogued | kObjAlongPath}};
    for (const Case& c : cases) {
        SCENE* src = NewScene();
        const int r = Record(src, c.kind, {0, 0, 0, 0});
        src->UseObject(r)->state |=
            kObjSelected | kObjHidden | kObjActive | kObjAlongPath | kObjCatalogued;
        src->UseObject(r)->flags2 |= 0x10000 | 0x10;
        SCENE* clip = HeaderCopy(src);
        ASSERT_EQ(orvex::CopySelectionTo(src, kObjSelected, clip, 0), 1);
        ASSERT_EQ(clip->GetObjectNb(), 1);
        const uint32_t looked =
            kObjSelected | kObjHidden | kObjActive | kObjAlongPath | kObjCatalogued | kObjTempMark;
        EXPECT_EQ(clip->UseObject(0)->state & looked, c.kept) << c.kind;
        EXPECT_EQ(src->UseObject(r)->state & looked, looked & ~kObjTempMark) << c.kind;
        EXPECT_EQ(clip->UseObject(0)->flags2, 0x10u) << c.kind;
    }
}

TEST_F(Copying, MemoryRunningOutLeavesBothScenesWhole) {
    // The picture has a generic: carrying it over may fail before the picture is copied.
    s->UseObject(picture)->generic = int16_t(AddGeneric(s, "Walnut"));
    Select({wall, cabinet, picture});
    const std::string before = Objects(s);
    const std::string bits = MetafileBits(wmf);
    // Placing the cursor at the selection's centre goes over every object again: the copy
    // with the cursor kept shows a mark left behind.
    for (int flags : {orvex::kCopyKeepCursor, 0}) {
        bool completed = false;
        for (int skip = 0; skip < 4000 && !completed; ++skip) {
            SCENE* c = static_cast<SCENE*>(std::calloc(1, sizeof(SCENE)));
            c->CreateFromHeader(s);
            platform::HeapInjectFailures(skip, 1);
            const int r = orvex::CopySelectionTo(s, kObjSelected, c, flags);
            platform::HeapClearFailures();
            completed = r == 1;
            if (r == 1) {
                EXPECT_EQ(c->GetObjectNb(), 6);
            }
            EXPECT_EQ(Objects(s), before) << "no mark left behind";
            ExpectWhole(c);
            FreeTestScene(c);
            EXPECT_EQ(MetafileBits(wmf), bits);
            if (HasFailure()) {
                ADD_FAILURE() << "at allocation " << skip << ", flags " << flags;
                return;
            }
        }
        EXPECT_TRUE(completed);
    }
    EXPECT_EQ(orvex::CopySelectionTo(s, kObjSelected, nullptr, 0), 0);
    EXPECT_EQ(orvex::CopySelectionTo(s, kObjSelected, s, 0), 0);
    EXPECT_EQ(Objects(s), before);
}

// ---------------------------------------------------------------------------------------
// The edits that go through a clipboard

TEST_F(Copying, CopyAndMoveGivesASetOfItsOwnThatOneUndoTakesAway) {
    Select({wall, cabinet});
    const int n = s->GetObjectNb();
    std::vector<POINT3D> places;
    for (int r = 0; r < n; ++r)
        places.push_back(s->UseObject(r)->pos);
    const POINT3D from{0, 0, 0, 0}, to{0, 10000, 0, 0};
    orvex::SelectionMove3D(s, &from, 0, 0, 0, &to, 0, 0, 0, 1, 0, 0);
    // The wall with its door, the text with its two parts.
    ASSERT_EQ(s->GetObjectNb(), n + 5);
    ExpectWhole(s);
    for (int r = 0; r < n; ++r) {
        EXPECT_EQ(+s->UseObject(r)->pos.y, +places[size_t(r)].y) << "the originals stay";
        EXPECT_FALSE(s->UseObject(r)->state & kObjSelected) << r;
    }
    const OBJECT* w = s->UseObject(n);
    const OBJECT* d = s->UseObject(n + 1);
    EXPECT_EQ(+w->kind, OBJTYPE_WALL);
    EXPECT_EQ(+w->pos.y, 10000);
    EXPECT_EQ(+d->host, +w->order) << "the copied door stands in the copied wall";
    EXPECT_EQ(+d->pos.y, places[size_t(door)].y + 10000);
    EXPECT_EQ(+d->hostDistance, +s->UseObject(door)->hostDistance);
    EXPECT_EQ(+s->UseObject(n + 3)->parent, +s->UseObject(n + 2)->order);
    EXPECT_EQ(+s->UseObject(n + 4)->parent, +s->UseObject(n + 2)->order);
    // The copies without a parent carry the selection; the parts go with their text.
    for (int k : {0, 1, 2})
        EXPECT_TRUE(s->UseObject(n + k)->state & kObjSelected) << k;
    for (int k : {3, 4})
        EXPECT_FALSE(s->UseObject(n + k)->state & kObjSelected) << k;

    // One undo step takes every copy away, and the originals are as they were.
    ASSERT_EQ(orvex::GetActionType(s), 2);
    orvex::CancelAction(s);
    for (int k = 0; k < 5; ++k)
        EXPECT_TRUE(s->UseObject(n + k)->state & kObjDeleted) << k;
    for (int r = 0; r < n; ++r)
        EXPECT_FALSE(s->UseObject(r)->state & kObjDeleted) << r;
}

TEST_F(Copying, MirrorCopyAndRepeatPasteSetsLinkedWithinThemselves) {
    Select({wall});
    const int n = s->GetObjectNb();
    // Mirrored about the line y = 5000: the copies stand across it, unselected.
    const POINT3D centre{0, 5000, 0, 0};
    EXPECT_EQ(orvex::SymSelection(s, kObjSelected, &centre, 0, 1, 1), 2);
    ASSERT_EQ(s->GetObjectNb(), n + 2);
    ExpectWhole(s);
    EXPECT_EQ(+s->UseObject(n + 1)->host, +s->UseObject(n)->order);
    EXPECT_NEAR(s->UseObject(n)->pos.y, 10000, 1);
    EXPECT_FALSE(s->UseObject(n)->state & kObjSelected);
    EXPECT_FALSE(s->UseObject(wall)->state & kObjSelected) << "the originals left the mask";

    // Repeated three times by the cursors: two more sets on the originals, each door in its
    // own wall.
    Select({wall});
    s->options1 |= kSceneCursorMode;
    EXPECT_EQ(orvex::RepeatSelection(s, kObjSelected, 3), 1);
    ASSERT_EQ(s->GetObjectNb(), n + 6);
    ExpectWhole(s);
    for (int set = 0; set < 2; ++set) {
        const OBJECT* w = s->UseObject(n + 2 + 2 * set);
        const OBJECT* d = s->UseObject(n + 3 + 2 * set);
        EXPECT_EQ(+w->kind, OBJTYPE_WALL);
        EXPECT_EQ(+d->host, +w->order) << set;
        EXPECT_EQ(+w->pos.x, +s->UseObject(wall)->pos.x) << set;
        EXPECT_EQ(+d->pos.x, +s->UseObject(door)->pos.x) << set;
        EXPECT_FALSE(w->state & kObjSelected);
    }
}

// ---------------------------------------------------------------------------------------
// Pasting a clipboard

// A clipboard as a copy leaves it: orders from 0, links between its own objects.
class Pasting : public Clipboard {
  protected:
    void SetUp() override {
        Clipboard::SetUp();
        clip = HeaderCopy(s);
        const int wall = Record(clip, OBJTYPE_WALL, {0, 0, 0, 0}, {4000, 200, 2500, 0});
        clip->UseObject(wall)->wallHeight = 2500;
        const int door = Record(clip, OBJTYPE_DOOR, {1000, 0, 0, 0}, {900, 200, 2000, 0});
        clip->UseObject(door)->host = 0;
        clip->UseObject(door)->hostDistance = 1000;
        const int text = Record(clip, OBJTYPE_TEXT, {500, 1500, 0, 0});
        ASSERT_EQ(clip->SetObjectComment(text, 1, "label"), 1);
        const int part = Record(clip, OBJTYPE_TEXT, {500, 2000, 0, 0});
        clip->UseObject(part)->parent = clip->UseObject(text)->order;
        clip->UseObject(part)->state |= kObjComponent;
        ASSERT_EQ(clip->SetObjectComment(part, 3, "kept with it"), 1);
        const int picture = Record(clip, OBJTYPE_METAFILE, {2000, 3000, 0, 0});
        wmf = NewMetafile(40);
        ASSERT_NE(wmf, HMETAFILE(0));
        clip->UseObject(picture)->element = int32_t(wmf);
        const int enh = Record(clip, kObjectKindEnhancedMetafile, {2500, 3000, 0, 0});
        emf = NewEnhMetafile(50);
        ASSERT_NE(emf, HENHMETAFILE(0));
        clip->UseObject(enh)->element = int32_t(emf);
        for (int r = 0; r < clip->GetObjectNb(); ++r)
            clip->UseObject(r)->id = 7000 + r;
        target = NewScene();
    }
    SCENE* clip = nullptr;
    SCENE* target = nullptr;
    HMETAFILE wmf = 0;
    HENHMETAFILE emf = 0;
};

TEST_F(Pasting, TwiceGivesTwoSetsEachLinkedWithinItself) {
    const std::string clipBefore = Objects(clip);
    const int n = clip->GetObjectNb();
    ASSERT_EQ(orvex::PasteTo(clip, target, orvex::kPasteByCursors), 1);
    ASSERT_EQ(orvex::PasteTo(clip, target, orvex::kPasteByCursors), 1);
    EXPECT_EQ(Objects(clip), clipBefore) << "the clipboard can be pasted again";
    ASSERT_EQ(target->GetObjectNb(), 2 * n);
    ExpectWhole(target);
    EXPECT_EQ(target->store2D.GetEntryNb(), 2 * n) << "every pasted object was built";

    for (int set = 0; set < 2; ++set) {
        const int first = set * n;
        for (int k = 0; k < n; ++k) {
            const OBJECT* o = target->UseObject(first + k);
            const OBJECT* from = clip->UseObject(k);
            EXPECT_EQ(+o->order, first + k);
            EXPECT_NE(+o->id, +from->id) << "ids come from the target";
            EXPECT_EQ(+o->kind, +from->kind);
            if (from->host >= 0) {
                EXPECT_EQ(+o->host, first + from->host) << k;
            }
            if (from->parent >= 0) {
                EXPECT_EQ(+o->parent, first + from->parent) << k;
            }
        }
        EXPECT_EQ(Extra(target, first + 2, 1), Extra(clip, 2, 1));
        EXPECT_EQ(Extra(target, first + 3, 3), Extra(clip, 3, 3));
        EXPECT_TRUE(target->UseObject(first + 3)->state & kObjComponent);
    }
    // Numbers continue in each class: the second set's texts come after the first's.
    EXPECT_EQ(+target->UseObject(2)->number, 1);
    EXPECT_EQ(+target->UseObject(3)->number, 2);
    EXPECT_EQ(+target->UseObject(n + 2)->number, 3);
    EXPECT_EQ(+target->UseObject(n + 3)->number, 4);
    EXPECT_EQ(+target->UseObject(n)->number, 2) << "second wall";

    // Pictures: the same bits under handles of their own, the clipboard's untouched.
    std::set<uint32_t> wmfHandles{uint32_t(wmf)}, emfHandles{uint32_t(emf)};
    for (int set = 0; set < 2; ++set) {
        const auto m = HMETAFILE(uint32_t(target->UseObject(set * n + 4)->element));
        const auto e = HENHMETAFILE(uint32_t(target->UseObject(set * n + 5)->element));
        EXPECT_EQ(MetafileBits(m), MetafileBits(wmf));
        EXPECT_EQ(EnhMetafileBits(e), EnhMetafileBits(emf));
        EXPECT_TRUE(wmfHandles.insert(uint32_t(m)).second) << "a handle of its own";
        EXPECT_TRUE(emfHandles.insert(uint32_t(e)).second) << "a handle of its own";
    }
    // Taking a pasted picture away leaves the clipboard's.
    EXPECT_EQ(target->RemoveObject(4), 1);
    EXPECT_FALSE(MetafileBits(wmf).empty());
    ExpectWhole(target);
}

TEST_F(Pasting, LinksThatLeaveTheClipboardAreDropped) {
    // A clipboard read from a damaged file: links to orders it does not hold, a joined wall,
    // a parent link in the deleted-group form.
    clip->UseObject(1)->host = 57;
    clip->UseObject(2)->host = 33;
    clip->UseObject(3)->parent = -1 - 2; // deleted group of order 1 (not a group: kept)
    clip->UseObject(0)->neighbour[0] = 1;
    clip->UseObject(0)->neighbour[1] = 40;
    clip->UseObject(0)->cutAngle[0] = 0.5;
    clip->UseObject(2)->parent = 99;
    clip->UseObject(2)->state |= kObjComponent;
    target->nextObjectId = 10;
    PutText(target, 0, -3000);
    ASSERT_EQ(orvex::PasteTo(clip, target, orvex::kPasteByCursors), 1);
    ExpectWhole(target);
    const OBJECT* wall = target->UseObject(1);
    EXPECT_EQ(+wall->neighbour[0], -1) << "joins are made again by the rebuild, never copied";
    EXPECT_EQ(+wall->cutAngle[0], 0.0);
    EXPECT_EQ(+target->UseObject(3)->host, -1);
    EXPECT_EQ(+target->UseObject(2)->host, 1) << "the door found the wall it stands in";
    EXPECT_EQ(+target->UseObject(3)->parent, -1);
    EXPECT_FALSE(target->UseObject(3)->state & kObjComponent);
    EXPECT_EQ(+target->UseObject(4)->parent, -2 - 2) << "the deleted group moved with its set";
}

// A target whose id counter reached the top of its range (a damaged file, or a scene that ran
// through it), one object holding the top id and another deleted and kept for the undo, which
// takes its id back: every pasted object takes an id no object holds, and the counter never
// wraps.
TEST_F(Pasting, PastedObjectsTakeIdsNoObjectHoldsOnceTheCounterIsAtTheTop) {
    const int top = PutText(target, 0, -3000);
    const int kept = PutText(target, 0, -2000);
    target->UseObject(top)->id = INT32_MAX;
    target->UseObject(kept)->id = ~int32_t(0);
    target->UseObject(kept)->state |= kObjDeleted;
    target->nextObjectId = INT32_MAX;
    ASSERT_EQ(orvex::PasteTo(clip, target, orvex::kPasteByCursors), 1);
    ExpectWhole(target);
    ASSERT_GT(target->GetObjectNb(), 2);
    for (int r = 0; r < target->GetObjectNb(); ++r) {
        const OBJECT* o = target->UseObject(r);
        if (o->state & kObjDeleted) continue;
        EXPECT_GE(+o->id, 0) << r;
        EXPECT_NE(+o->id, 0) << r << " takes the id the deleted object gets back";
    }
    EXPECT_EQ(+target->nextObjectId, INT32_MAX);
}

TEST_F(Pasting, FlagsSelectClearAndKeepHeights) {
    // The clipboard's cursor sits 500 above its floor, the target's on its floor turned by a
    // quarter: without flag 2 the objects come down by 500; with it they keep their height.
    clip->cursor1.pos = POINT3D{0, 0, 500, 0};
    target->cursor1.pos = POINT3D{10000, 0, 0, 0};
    target->cursor1.angleZ = kPi / 2;
    clip->UseObject(2)->pos.z = 800;
    clip->UseObject(2)->flags2 |= 0x8 | 0x10 | 0x20;
    struct Case {
        int flags;
        int32_t z;
        bool selected;
        uint32_t flags2;
    };
    const Case cases[] = {{orvex::kPasteByCursors, 300, false, 0x38},
                          {orvex::kPasteByCursors | orvex::kPasteKeepHeights, 800, false, 0x38},
                          {orvex::kPasteByCursors | orvex::kPasteSelect, 300, true, 0x38},
                          {orvex::kPasteByCursors | orvex::kPasteClearFlags2, 300, false, 0x20},
                          {0xF, 800, true, 0x20}};
    for (const Case& c : cases) {
        SCENE* t = NewScene();
        t->cursor1 = target->cursor1;
        ASSERT_EQ(orvex::PasteTo(clip, t, c.flags), 1) << c.flags;
        const OBJECT* o = t->UseObject(2);
        EXPECT_EQ(+o->pos.z, c.z) << c.flags;
        // Turned a quarter about the cursor and moved to the target's.
        EXPECT_EQ(+o->pos.x, 10000 - 1500) << c.flags;
        EXPECT_EQ(+o->pos.y, 500) << c.flags;
        EXPECT_NEAR(+o->angle, kPi / 2, 1e-9);
        EXPECT_EQ((o->state & kObjSelected) != 0, c.selected) << c.flags;
        EXPECT_EQ(o->flags2 & 0x38, c.flags2) << c.flags;
        // A constituent is never selected on its own.
        EXPECT_FALSE(t->UseObject(3)->state & kObjSelected) << c.flags;
    }
}

TEST_F(Pasting, WithoutCursorsTheObjectsGoToTheViewCentre) {
    clip->cursor1.pos = POINT3D{500, 1500, 0, 0};
    clip->cursor1.angleZ = 1.0;
    ASSERT_EQ(orvex::PasteTo(clip, target, 0), 1);
    // The clipboard's cursor lands on the centre of the plan view, turned back to 0.
    const OBJECT* text = target->UseObject(2);
    EXPECT_EQ(+text->pos.x, 3000);
    EXPECT_EQ(+text->pos.y, 2000);
    EXPECT_NEAR(text->angle, 2 * kPi - 1.0, 1e-9);
}

TEST_F(Pasting, HeadingsTheTargetHoldsAreKeptForCountedParts) {
    HEADING h;
    std::memset(&h, 0, sizeof h);
    for (int k = 0; k < 2; ++k)
        ASSERT_EQ(target->UseMember(kMemberHeadings)->AddItem(&h), 1);
    // A counted part without amount under heading 1, another with an amount, and a text
    // under a heading the target does not have.
    for (int32_t amount : {0, 100}) {
        const int r = Record(clip, OBJTYPE_OPEN, {0, 0, 0, 0}, {0, 0, 0, 0});
        clip->UseObject(r)->amount = amount;
        clip->UseObject(r)->heading = 1;
        clip->UseObject(r)->id = 8000 + r;
    }
    clip->UseObject(2)->heading = 5;
    clip->UseObject(2)->flags2 |= 0x0800; // chosen by hand
    const int n = clip->GetObjectNb();
    ASSERT_EQ(orvex::PasteTo(clip, target, orvex::kPasteByCursors), 1);
    ASSERT_EQ(target->GetObjectNb(), n);
    EXPECT_EQ(+target->UseObject(n - 2)->heading, 1) << "kept as it was";
    EXPECT_NE(+target->UseObject(n - 1)->heading, 1) << "found again by the target";
    EXPECT_EQ(+target->UseObject(2)->heading, -1) << "no heading 5 in the target";
    EXPECT_FALSE(target->UseObject(2)->flags2 & 0x0800);
}

TEST_F(Pasting, PathPointsMoveWithTheirObject) {
    const int linear = Record(clip, OBJTYPE_LINEAR, {0, 0, 0, 0}, {1000, 50, 100, 0});
    const POINT3D path[3] = {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1000, 1000, 0, 0}};
    ASSERT_EQ(clip->SetObjectExtraData(linear, 0, path, 3), 1);
    target->cursor1.pos = POINT3D{500, 700, 0, 0};
    ASSERT_EQ(orvex::PasteTo(clip, target, orvex::kPasteByCursors), 1);
    int32_t count = 0;
    const auto* moved = static_cast<const POINT3D*>(target->UseObjectExtraData(linear, 0, &count));
    ASSERT_EQ(count, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(+moved[k].x, path[k].x + 500) << k;
        EXPECT_EQ(+moved[k].y, path[k].y + 700) << k;
    }
    int32_t kept = 0;
    const auto* own = static_cast<const POINT3D*>(clip->UseObjectExtraData(linear, 0, &kept));
    ASSERT_EQ(kept, 3);
    EXPECT_EQ(+own[1].x, 1000) << "the clipboard's path stays";
}

TEST_F(Pasting, AnEmptyClipboardAddsNothing) {
    SCENE* empty = HeaderCopy(s);
    PutText(target, 0, 0);
    const std::string before = Objects(target);
    for (int flags : {0, 1, 0xF})
        EXPECT_EQ(orvex::PasteTo(empty, target, flags), 1);
    EXPECT_EQ(Objects(target), before);
    target->viewMode = 1;
    target->store3D.elevation.flags |= kObserverElevation;
    EXPECT_EQ(orvex::PasteTo(empty, target, 0), 1);
    EXPECT_EQ(Objects(target), before);
    EXPECT_EQ(orvex::PasteTo(clip, nullptr, 0), -1);
    EXPECT_EQ(orvex::PasteTo(clip, clip, 0), -1);
}

// Pasting into an elevation: the first object lands on the centre of the view, turned to
// face the observer unless it is flat or reversed (those already face it).
TEST_F(Clipboard, PastingIntoAnElevationFacesTheObserver) {
    struct Case {
        int kind;
        int32_t depth;
        bool reversed;
        double turn; // added to the elevation's direction
    };
    const Case cases[] = {{OBJTYPE_WALL, 200, false, kPi},
                          {OBJTYPE_WALL, 200, true, 0},
                          {OBJTYPE_TEXT, 0, false, 0},
                          {OBJTYPE_TEXT, 100, false, kPi}};
    for (const Case& c : cases) {
        SCENE* clip = HeaderCopy(s);
        const int first = Record(clip, c.kind, {100, 200, 300, 0}, {1000, c.depth, 500, 0});
        clip->UseObject(first)->angle = 0.3;
        clip->UseObject(first)->angleY = 0.1;
        if (c.reversed) clip->UseObject(first)->state |= kObjReversed;
        Record(clip, OBJTYPE_TEXT, {1100, 200, 300, 0}, {500, 0, 100, 0});
        clip->UseObject(1)->angle = 0.3;

        SCENE* t = NewScene();
        t->viewMode = 1;
        OBSERVER& e = t->store3D.elevation;
        e.flags |= kObserverElevation;
        e.frame[0] = POINT3D{0, 0, 0, 0};
        e.frame[1] = POINT3D{0, 1000, 0, 0};
        e.frame[2] = POINT3D{5000, 0, 0, 0};
        e.h = kPi / 2;
        POINT3D centre;
        orvex::GetViewCenter3D(t, &centre);
        ASSERT_EQ(orvex::PasteTo(clip, t, 0), 1) << c.kind;
        const OBJECT* o = t->UseObject(0);
        EXPECT_EQ(+o->pos.x, centre.x) << c.kind;
        EXPECT_EQ(+o->pos.y, centre.y) << c.kind;
        EXPECT_EQ(+o->pos.z, centre.z) << c.kind;
        const double facing = std::fmod(kPi / 2 + c.turn, 2 * kPi);
        EXPECT_NEAR(+o->angle, facing, 1e-9) << c.kind << " " << c.reversed;
        EXPECT_NEAR(+o->angleY, 0.1, 1e-9) << "its own tilt is kept";
        // The next object keeps its place beside the first: 1000 away, at -0.3 from the
        // first's axis as in the clipboard.
        const OBJECT* next = t->UseObject(1);
        const double way = facing - 0.3;
        EXPECT_NEAR(next->pos.x - o->pos.x, 1000 * std::cos(way), 2.0) << c.kind;
        EXPECT_NEAR(next->pos.y - o->pos.y, 1000 * std::sin(way), 2.0) << c.kind;
        EXPECT_NEAR(+next->angle, facing, 1e-9) << "turned with the first";
    }
}

// Sizes of objects without a catalogue are in their own unit, which becomes the target's;
// catalogued objects keep their unit and sizes. Positions follow the scale of the scenes.
TEST_F(Clipboard, PastingIntoAnotherUnitConvertsUncataloguedSizes) {
    SCENE* cm = NewScene(kCentimetres);
    ASSERT_DOUBLE_EQ(cm->mmPerUnit, 10.0);
    SCENE* clip = HeaderCopy(cm);
    const int wall = Record(clip, OBJTYPE_WALL, {100, 50, 0, 0}, {400, 20, 250, 0});
    clip->UseObject(wall)->wallHeight = 250;
    const int door = Record(clip, OBJTYPE_DOOR, {150, 50, 0, 0}, {90, 20, 200, 0});
    clip->UseObject(door)->host = 0;
    clip->UseObject(door)->hostDistance = 45;
    const int cote = Record(clip, OBJTYPE_LINEARDIMENSION, {0, 0, 0, 0}, {300, 0, 0, 0});
    clip->UseObject(cote)->symbolSize = 4;
    const int arrow = Record(clip, OBJTYPE_ARROW, {0, 0, 0, 0}, {30, 0, 0, 0});
    clip->UseObject(arrow)->symbolSize = 3;
    // A catalogued article without drawings, in centimetres.
    const int article = Record(clip, OBJTYPE_STANDARD, {200, 200, 72, 0}, {60, 58, 72, 0});
    clip->UseObject(article)->state |= kObjCatalogued;
    clip->UseObject(article)->drawing2D = clip->UseObject(article)->drawing3D = -1;
    // An uncatalogued object kept in millimetres inside the centimetre scene.
    const int mmText = Record(clip, OBJTYPE_TEXT, {0, 0, 0, 0}, {1000, 0, 150, 0});
    clip->UseObject(mmText)->SetMeasureUnit(kMillimetres);

    SCENE* mm = NewScene(kMillimetres);
    ASSERT_EQ(orvex::PasteTo(clip, mm, orvex::kPasteByCursors), 1);
    ASSERT_EQ(mm->GetObjectNb(), 6);
    for (int r = 0; r < 6; ++r)
        EXPECT_EQ(+mm->UseObject(r)->displayUnit, kMillimetres) << r;
    const OBJECT* w = mm->UseObject(0);
    EXPECT_EQ(+w->unit, kMillimetres);
    EXPECT_DOUBLE_EQ(+w->mmPerUnit, 1.0);
    EXPECT_EQ(+w->size.x, 4000);
    EXPECT_EQ(+w->size.y, 200);
    EXPECT_EQ(+w->size.z, 2500);
    EXPECT_EQ(+w->wallHeight, 2500);
    EXPECT_EQ(+w->pos.x, 1000) << "positions grow tenfold with the scale";
    EXPECT_EQ(+w->pos.y, 500);
    EXPECT_EQ(+mm->UseObject(1)->size.x, 900);
    EXPECT_EQ(+mm->UseObject(1)->host, 0);
    EXPECT_EQ(+mm->UseObject(2)->symbolSize, 40);
    EXPECT_EQ(+mm->UseObject(3)->symbolSize, 30);
    const OBJECT* a = mm->UseObject(4);
    EXPECT_EQ(+a->unit, kCentimetres) << "a catalogued article keeps its own unit";
    EXPECT_EQ(+a->size.x, 60);
    EXPECT_EQ(+a->size.z, 72);
    EXPECT_EQ(+a->pos.z, 720);
    EXPECT_EQ(+mm->UseObject(5)->size.x, 1000) << "already in millimetres";
    EXPECT_EQ(+mm->UseObject(5)->size.z, 150);

    // Back from millimetres into centimetres: distances along the host round half away from
    // zero.
    SCENE* back = HeaderCopy(mm);
    const int d = Record(back, OBJTYPE_WMF, {0, 0, 0, 0}, {125, 0, 75, 0});
    back->UseObject(d)->hostDistance = 125;
    const int d2 = Record(back, OBJTYPE_WMF, {0, 0, 0, 0}, {-125, 0, 74, 0});
    back->UseObject(d2)->hostDistance = -125;
    SCENE* cm2 = NewScene(kCentimetres);
    ASSERT_EQ(orvex::PasteTo(back, cm2, orvex::kPasteByCursors), 1);
    EXPECT_EQ(+cm2->UseObject(0)->hostDistance, 13);
    EXPECT_EQ(+cm2->UseObject(1)->hostDistance, -13);
    EXPECT_EQ(+cm2->UseObject(0)->size.x, 13);
    EXPECT_EQ(+cm2->UseObject(0)->size.z, 8);
    EXPECT_EQ(+cm2->UseObject(1)->size.x, -13);
    EXPECT_EQ(+cm2->UseObject(1)->size.z, 7);
}

// ---------------------------------------------------------------------------------------
// Openings and their walls

TEST_F(Clipboard, PastedOpeningsStandOnTheirWalls) {
    SCENE* clip = HeaderCopy(s);
    // The door comes before its wall in the clipboard: it is put on the wall once the wall
    // stands, not left where it was.
    const int door = Record(clip, OBJTYPE_DOOR, {1000, 700, 0, 0}, {900, 200, 2000, 0});
    const int wall = Record(clip, OBJTYPE_WALL, {0, 0, 0, 0}, {4000, 200, 2500, 0});
    clip->UseObject(wall)->wallHeight = 2500;
    clip->UseObject(door)->host = clip->UseObject(wall)->order;
    // A door without a host, over a wall only the target has.
    Record(clip, OBJTYPE_DOOR, {2000, -2950, 0, 0}, {900, 200, 2000, 0});

    SCENE* t = NewScene();
    ASSERT_EQ(testsupport::PutWall(t, {0, -3000, 0, 0}, {4000, -3000, 0, 0}), 0);
    ASSERT_EQ(orvex::PasteTo(clip, t, orvex::kPasteByCursors), 1);
    ASSERT_EQ(t->GetObjectNb(), 4);
    ExpectWhole(t);
    const OBJECT* pastedDoor = t->UseObject(1);
    EXPECT_EQ(+pastedDoor->host, 2);
    EXPECT_EQ(+pastedDoor->pos.y, 0) << "put on the wall's face";
    EXPECT_EQ(+pastedDoor->hostDistance, 1000);
    const OBJECT* hostless = t->UseObject(3);
    EXPECT_EQ(+hostless->host, 0) << "it took the wall it stands in";
    EXPECT_EQ(+hostless->pos.y, -3000);
    EXPECT_EQ(+hostless->hostDistance, 2000);
}

// ---------------------------------------------------------------------------------------
// Failures

// Memory runs out from some allocation of the paste on, each one in turn until the paste
// no longer needs that many: wherever it stops, what was pasted before stays whole and the
// failing object and those after it are not there.
TEST_F(Pasting, AFailingRebuildTakesOnlyThatObjectAndThoseAfterIt) {
    const std::string clean = Objects(clip);
    const int n = clip->GetObjectNb();
    int failures = 0, partial = 0;
    for (int skip = 0;; ++skip) {
        SCOPED_TRACE(skip);
        ASSERT_LT(skip, 100000) << "the paste never got through";
        clip->UseMember(kMemberObjects)->SetItems(clean.data(), n);
        SCENE* t = NewScene();
        PutText(t, 0, -3000);
        const int before = t->GetObjectNb();
        platform::HeapInjectFailures(skip, -1);
        const int r = orvex::PasteTo(clip, t, orvex::kPasteByCursors);
        platform::HeapClearFailures();
        if (r == 1) {
            EXPECT_EQ(t->GetObjectNb(), before + n) << "memory enough for the whole paste";
            break;
        }
        ++failures;
        EXPECT_EQ(r, -1);
        EXPECT_GE(t->GetObjectNb(), before);
        EXPECT_LT(t->GetObjectNb(), before + n);
        partial += t->GetObjectNb() > before ? 1 : 0;
        ExpectWhole(t);
        EXPECT_EQ(t->store2D.GetEntryNb(), t->GetObjectNb());
        if (HasFailure()) break;
    }
    EXPECT_GT(failures, 0);
    EXPECT_GT(partial, 0) << "some failures came after objects were already pasted";
}

// A clipboard read from a damaged saved selection: orders repeated, missing or out of range
// and links anywhere. Each order is pasted once and every link lands inside the target.
TEST_F(Pasting, DamagedOrdersAndLinksStayInsideTheTarget) {
    std::mt19937 random(43);
    const int32_t values[] = {-1000, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 100, INT32_MAX, INT32_MIN};
    auto any = [&] { return values[random() % (sizeof values / sizeof values[0])]; };
    const std::string clean = Objects(clip);
    for (int round = 0; round < 60; ++round) {
        clip->UseMember(kMemberObjects)->SetItems(clean.data(), clip->GetObjectNb());
        for (int r = 0; r < clip->GetObjectNb(); ++r) {
            OBJECT* o = clip->UseObject(r);
            if (random() % 2) o->order = any();
            if (random() % 2) o->host = any();
            if (random() % 2) o->parent = any();
            if (random() % 3 == 0) o->neighbour[random() % 2] = any();
            if (random() % 3 == 0) o->state |= kObjComponent;
            if (o->kind == OBJTYPE_METAFILE || o->kind == kObjectKindEnhancedMetafile)
                o->element = (random() % 2) ? int32_t(random()) : 0; // stale picture handles
        }
        std::set<int32_t> distinct;
        for (int r = 0; r < clip->GetObjectNb(); ++r)
            distinct.insert(+clip->UseObject(r)->order);
        SCENE* t = NewTestScene();
        SetDefaults(t);
        PutText(t, 0, -5000);
        const int result = orvex::PasteTo(clip, t, int(random() % 16));
        EXPECT_EQ(result, 1) << round;
        EXPECT_EQ(t->GetObjectNb(), 1 + int(distinct.size())) << round;
        ExpectWhole(t);
        FreeTestScene(t);
        if (HasFailure()) {
            ADD_FAILURE() << "round " << round;
            break;
        }
    }
    // The clipboard's pictures are its own again for the fixture to free.
    clip->UseMember(kMemberObjects)->SetItems(clean.data(), clip->GetObjectNb());
}

TEST_F(Pasting, MemoryRunningOutLeavesBothScenesWhole) {
    // The pictures have a generic: carrying it over may fail before a picture is copied.
    const int g = AddGeneric(clip, "Walnut");
    clip->UseObject(4)->generic = int16_t(g);
    clip->UseObject(5)->generic = int16_t(g);
    const std::string emfBits = EnhMetafileBits(emf);
    const std::string clipBefore = Objects(clip);
    const std::string wmfBits = MetafileBits(wmf);
    bool completed = false;
    for (int skip = 0; skip < 4000 && !completed; ++skip) {
        SCENE* t = NewTestScene();
        SetDefaults(t);
        platform::HeapInjectFailures(skip, 1);
        const int r = orvex::PasteTo(clip, t, orvex::kPasteByCursors);
        platform::HeapClearFailures();
        completed = r == 1 && t->GetObjectNb() == clip->GetObjectNb();
        ExpectWhole(t);
        EXPECT_EQ(Objects(clip), clipBefore) << skip;
        EXPECT_EQ(MetafileBits(wmf), wmfBits) << skip;
        EXPECT_EQ(EnhMetafileBits(emf), emfBits) << skip;
        FreeTestScene(t);
        if (HasFailure()) {
            ADD_FAILURE() << "at allocation " << skip;
            break;
        }
    }
    EXPECT_TRUE(completed);
}

} // namespace
