// Drawing a store's entries on device contexts: the colour helpers, the black-and-white and
// colour pens and brushes, holes, layers, filters, entry adjustments, the light on turned
// faces, shadows, transparency on raster and metafile DCs, cancelling, the id image and the
// snap points. Stores are built by hand; pixels are read from a DIB section in a memory DC
// and metafile records from a recording DC.
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/view_test_util.h"

#include "engine/draw/dc.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/object.h"
#include "engine/model/view/draw_colour.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/heap.h"
#include "engine/model/view/draw_entries.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gditest::Canvas;
using gditest::kBlack;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;
using Points = std::vector<POINT2D>;

// The colour expected of a light pen when the drawing runs without colour. Pixels are compared
// with it exactly, so it has to match what the drawing writes on all three channels.
constexpr COLORREF kGrey = RGB(128, 128, 128);

// A primitive with its point slots.
struct Prim {
    // The primitive does not hold its points: Entry hands d and the slots side by side to the
    // store. A test can therefore still change the type, flags or intensity in d after Poly has
    // built it.
    DRAWPRIM d;
    Points slots;
};

// The corners run round the rectangle and the first is not repeated: Rect(10, 10, 30, 30) gives
// (10, 10), (30, 10), (30, 30), (10, 30). The pen falls on x = 10 and y = 10, which is why tests
// probe (10, 20) for the outline and (20, 20) for the fill.
Points Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Builds a drawable primitive from its points; by default a polygon filled red with a solid black
// outline. The brush colour comes before the pen colour here, while SetPenAndBrush takes the pen
// first.
Prim Poly(const Points& pts, uint8_t type = primkind::kPolygon, COLORREF brush = kRed,
          COLORREF pen = kBlack, int penStyle = PS_SOLID, int brushStyle = BS_SOLID) {
    Prim p;
    p.d.Init(type);
    // Class 3 passes the drawing's filters. With a class such as 35 or 255 the primitive would be
    // left out and the probes would read the bare canvas.
    p.d.colourClass = p.d.baseClass = 3;
    p.d.SetPenAndBrush(penStyle, pen, brushStyle, brush);
    p.slots = pts;
    return p;
}

// A solid brush with hatch -1: glass.
Prim Glass(const Points& pts, COLORREF colour) {
    // No pen, so that the pixels counted in the glass tests come from the fill alone.
    Prim p = Poly(pts, primkind::kPolygon, colour, kBlack, PS_NULL);
    p.d.brush.hatch = -1;
    return p;
}

// Gives each test an empty plan store in s. Entry appends an entry, Decor and Shadows add to its
// other layers, and Draw runs the drawing with defaults that a test overrides where it needs to.
// The heap is counted before the store is created and again after it is destroyed, so a block
// leaked by the store or by the drawing fails the test as well.
class DrawEntries : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::GdiReset();
        // Counted before Create, so that the store's own blocks have to be gone again when
        // TearDown compares.
        blocks_ = platform::HeapLiveBlocks();
        // The store is zeroed raw memory on which no constructor runs. Create is called on cleared
        // memory, and Use3DStore clears it again for the same reason.
        s = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        s->Create(kStorePlan);
    }
    void TearDown() override {
        s->Destroy();
        std::free(s);
        // Drops failures that are still injected, so that none of them can hit the SetUp of the
        // next test or of the next table case.
        platform::HeapClearFailures();
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
    }
    // A fresh store for the next case of a table.
    void Fresh() {
        // Runs the whole TearDown, so the leak check is made for each case of a table and not just
        // at the end. Afterwards s points to a new plan store: pointers into the old one are dead,
        // and a 3D case has to call Use3DStore again.
        TearDown();
        SetUp();
    }
    // A 3D store in place of the plan store: parts are entries, seen by the perspective
    // observer.
    void Use3DStore() {
        // Destroying the store drops its entries, so this has to come before the first call of
        // Entry. The memory is reused in place, and s keeps its value.
        s->Destroy();
        std::memset(static_cast<void*>(s), 0, sizeof *s);
        s->Create(kStore3D);
    }
    // Appends an entry with these layer-0 primitives (and, in a 3D store, its one part); its
    // rank.
    int Entry(const std::vector<Prim>& prims, uint8_t stateBits = 0,
              const ENTRY3DPART* part = nullptr) {
        EXPECT_EQ(s->NewEntry(), 1);
        // A new entry goes to the end, so its rank is the count less one: 0 for the first, 1 for
        // the second. Tests use these ranks directly as entry and caster numbers.
        const int e = s->GetEntryNb() - 1;
        for (const Prim& p : prims)
            EXPECT_EQ(s->AddEntryPrimitive(e, p.d, p.slots.data(), int(p.slots.size())), 1);
        // The last argument 1 switches the given bits on. With no bits the call is left out and
        // the entry stays as NewEntry made it.
        if (stateBits) s->SetEntriesStateBits(e, 1, stateBits, 1);
        // Adds one cluster of parts for this entry. The tests on a 3D store pass a part with every
        // entry, which keeps the ranks of the part clusters in step with those of the entries.
        if (part) {
            EXPECT_EQ(s->parts.AddCluster(part, 1), 1);
        }
        return e;
    }
    // A primitive of the last entry's decor layer.
    void Decor(const Prim& p) {
        // Adds to the end of layer 1, with the points going to the store's second point table, so
        // Entry must have been called before. A failed ASSERT leaves only this helper; the test
        // itself goes on.
        ASSERT_EQ(
            s->layer1.AddLastItemAndCluster(&p.d, &s->points1, p.slots.data(), int(p.slots.size())),
            1);
    }
    // Shadow primitives falling on entry `on`, each cast by entry `caster`.
    void Shadows(int on, int caster, const std::vector<Points>& rings) {
        // Clusters of layer 2 are ranked by the entry the shadow falls on, so empty ones are added
        // until cluster `on` exists. For on = 0 in a new store one is added; a second call for the
        // same entry adds none.
        while (s->layer2.clusters.count <= on)
            ASSERT_EQ(s->layer2.AddCluster(nullptr, 0), 1);
        for (const Points& r : rings) {
            DRAWPRIM d;
            d.Init(primkind::kPolygon);
            d.SetPenAndBrush(PS_NULL, COLORREF(caster), BS_SOLID, 0);
            // A shadow has no pen, so its pen colour is free to carry the rank of the casting
            // entry. The rank is stored directly once more, so that the field holds it unchanged.
            d.pen.color = uint32_t(caster);
            // The item and its ring are added in pairs, because the rings lie in one table in the
            // order they were appended. The tests place shadows on entry 0 alone, where this order
            // is also the order of the items.
            ASSERT_EQ(s->layer2.AddItemInCluster(&d, on), 1);
            ASSERT_EQ(s->points2.AddCluster(r.data(), int(r.size())), 1);
        }
    }
    // Calls the drawing with no second DC, no clip, no background, no darkening, shadows at 70
    // percent and entry -1, which stands for all entries. The result is 0 when the drawing ran to
    // its end and 1 when the callback stopped it. A test that needs a default brush or a second DC
    // calls orvex::DrawEntries itself.
    int Draw(HDC dc, uint32_t flags, int* drawn = nullptr, const RECT2D* clip = nullptr,
             const COLORREF* background = nullptr, int outlineDarken = 0,
             TexQuadAbortProc callback = nullptr, int entry = -1, int minPen = 0,
             int shadowPercent = 70) {
        return orvex::DrawEntries(s, dc, 0, clip, background, minPen, nullptr, nullptr, flags,
                                  shadowPercent, outlineDarken, callback, entry, drawn);
    }

    SCENE2D* s = nullptr;

  private:
    size_t blocks_ = 0;
};

// ---------------------------------------------------------------------------------------
// Colour helpers

TEST(DrawColours, HelpersWorkOnChannelsWithTruncatingDivisions) {
    // The expected values depend on where each division truncates. Brightening 99 by -33 takes
    // away 32 of 32.67 and leaves 67. Desaturating (255, 0, 0) by 50 goes halfway to its mean 85,
    // giving 170 and 42; lightening by 50 then adds half the distance to 255, 42 and 106, which
    // gives 212 and 148. Rounding at either step would change the result.
    struct Case {
        const char* what;
        COLORREF in;
        void (*apply)(COLORREF*);
        COLORREF out;
    } cases[] = {
        {"brighten 50", RGB(100, 100, 100), [](COLORREF* c) { COLOR_Brighten(c, 50); },
         RGB(150, 150, 150)},
        {"brighten caps", RGB(200, 10, 0), [](COLORREF* c) { COLOR_Brighten(c, 50); },
         RGB(255, 15, 0)},
        {"brighten negative", RGB(99, 10, 1), [](COLORREF* c) { COLOR_Brighten(c, -33); },
         RGB(67, 7, 1)},
        {"darken 20", RGB(200, 100, 50), [](COLORREF* c) { COLOR_Darken(c, 20); },
         RGB(160, 80, 40)},
        {"desaturate 100", RGB(255, 0, 0), [](COLORREF* c) { COLOR_DesaturateLighten(c, 100, 0); },
         RGB(85, 85, 85)},
        {"desaturate 50, lighten 50", RGB(255, 0, 0),
         [](COLORREF* c) { COLOR_DesaturateLighten(c, 50, 50); }, RGB(212, 148, 148)},
        {"lighten only", RGB(0, 100, 255), [](COLORREF* c) { COLOR_DesaturateLighten(c, 0, 20); },
         RGB(51, 131, 255)},
        {"grey", RGB(255, 0, 0), [](COLORREF* c) { COLOR_ToGreyTint(c, 255, 0, 0x1000); },
         RGB(85, 85, 85)},
        {"grey tinted red", RGB(30, 60, 90),
         [](COLORREF* c) { COLOR_ToGreyTint(c, 255, 0, 0x2000); }, RGB(255, 60, 60)},
        {"grey tinted green and blue", RGB(30, 60, 90),
         [](COLORREF* c) { COLOR_ToGreyTint(c, 200, 0, 0xC000); }, RGB(60, 200, 200)},
        {"to black without colour", RGB(30, 60, 90),
         [](COLORREF* c) { COLOR_ToGreyTint(c, 255, 1, 0x1000); }, RGB(0, 0, 0)},
        {"to black keeps grey in colour", RGB(30, 60, 90),
         [](COLORREF* c) { COLOR_ToGreyTint(c, 255, 1, 0x1001); }, RGB(60, 60, 60)},
    };
    for (const Case& c : cases) {
        COLORREF v = c.in;
        c.apply(&v);
        EXPECT_EQ(v, c.out) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Pens and brushes

TEST_F(DrawEntries, BlackAndWhiteGreysLightPensAndFillsWhite) {
    // The pen's channels add up to 255 + 255 + 128 = 638, above the limit of 576, so it turns
    // grey. The canvas is blue because a white fill could not be told from an untouched white
    // canvas.
    Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, RGB(255, 255, 128))});
    Canvas c(40, 40, kBlue);
    // Starts at -1, so that a later 0 or 1 shows that the drawing has written the result.
    int drawn = -1;
    EXPECT_EQ(Draw(c.dc, kDrawLayer0, &drawn), 0);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(c.At(20, 20), kWhite) << "no default brush: white";
    EXPECT_EQ(c.At(10, 20), kGrey) << "a pen brighter than 576 in sum turns grey";
    EXPECT_EQ(c.At(20, 10), kGrey);
    EXPECT_EQ(c.Count(kRed), 0);
    EXPECT_EQ(c.Count(RGB(255, 255, 128)), 0);

    // In colour the primitive keeps its own brush and pen.
    c.Fill(kBlue);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    EXPECT_EQ(c.At(20, 20), kRed);
    EXPECT_EQ(c.At(10, 20), RGB(255, 255, 128));
}

TEST_F(DrawEntries, ADefaultBrushTakesTheSolidFillsWithoutColour) {
    Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, kBlack)});
    Canvas c(40, 40);
    const SBRUSH green{uint16_t(BS_SOLID), RGB(0, 200, 0), 0};
    // Called directly because Draw passes no default brush. The flags hold no kDrawColour: the
    // green brush then takes the place of the primitive's own red one.
    orvex::DrawEntries(s, c.dc, 0, nullptr, nullptr, 0, nullptr, &green, kDrawLayer0, 70, 0,
                       nullptr, -1, nullptr);
    EXPECT_EQ(c.At(20, 20), RGB(0, 200, 0));
}

TEST_F(DrawEntries, OutlinesOfPolygonsAreDarkenedNotThoseOfOtherKinds) {
    // Both the polygon's edge and the polyline use the same pen, and both are expected 20 percent
    // darker: 200, 100 and 50 become 160, 80 and 40.
    Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kWhite, RGB(200, 100, 50)),
           Poly({{5, 35}, {35, 35}}, primkind::kPolyline, kWhite, RGB(200, 100, 50))});
    Canvas c(40, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0, nullptr, nullptr, nullptr, 20);
    EXPECT_EQ(c.At(10, 20), RGB(160, 80, 40));
    EXPECT_EQ(c.At(20, 35), RGB(160, 80, 40)) << "polylines are outlines too";
}

// Entry adjustments and view modes: the colour inside a red face (base colours brightened by
// the intensity without shading).
TEST_F(DrawEntries, EntryPercentagesGreyModesAndIntensityColourTheFill) {
    // The face is pure red, so its grey is 255 / 3 = 85. Intensity -50 takes 127 of 127.5 from the
    // red channel and leaves 128; lightening by 50 lifts the zero channels to 127. Fill code 2
    // paints nothing, so the blue of the canvas shows through, which also tells it from the white
    // of fill code 1.
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t grey, light, patterns;
        int8_t intensity;
        COLORREF inside;
    } cases[] = {
        {"plain colour", 0, 0, 0, 0, 0, kRed},
        {"intensity brightens", 0, 0, 0, 0, -50, RGB(128, 0, 0)},
        {"entry greying", 0, 100, 0, 0, 0, RGB(85, 85, 85)},
        {"entry lightening", 0, 0, 50, 0, 0, RGB(255, 127, 127)},
        {"raw ignores the entry's percentages", kDrawRaw, 100, 50, 0, 0, kRed},
        {"grey mode", kDrawGrey, 0, 0, 0, 0, RGB(85, 85, 85)},
        {"grey tinted with red", kDrawGrey | kDrawGreyRed, 0, 0, 0, 0, RGB(255, 85, 85)},
        {"fill code 1: white", 0, 0, 0, 0x01, 0, kWhite},
        {"fill code 2: hollow", 0, 0, 0, 0x02, 0, kBlue},
    };
    for (const Case& k : cases) {
        Fresh();
        Prim p = Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, kBlack);
        p.d.intensity = k.intensity;
        const int e = Entry({p});
        s->SetEntriesStateAndColor(e, 1, 0, k.grey, k.light, k.patterns);
        Canvas c(40, 40, kBlue);
        // Raw drawings look up the entry's object, which this store has not: see the id image.
        if (k.flags & kDrawRaw) {
            s->SetEntriesStateAndColor(e, 1, 0, 0, 0, 0);
            Draw(c.dc, kDrawColour | kDrawLayer0);
        } else {
            Draw(c.dc, kDrawColour | kDrawLayer0 | k.flags);
        }
        EXPECT_EQ(c.At(20, 20), k.inside) << k.what;
    }
}

TEST_F(DrawEntries, PenModesAndLineCodes) {
    // The patterns byte holds the line code in its upper four bits, so 0x60 is line code 6; the
    // fill codes of the test before sit in the lower ones. A red edge means that no line was drawn
    // and the fill reaches the border pixel. The grey pen is the mean of its channels, 200 / 3 =
    // 66.
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t patterns;
        int16_t primFlags;
        COLORREF edge;
    } cases[] = {
        {"own pen", 0, 0, 0, RGB(0, 0, 200)},
        {"black pens", kDrawPenBlack, 0, 0, kBlack},
        {"grey pens in colour", kDrawPenGrey, 0, 0, RGB(66, 66, 66)},
        {"line code 6: no line", kDrawLineCodes, 0x60, 0, kRed},
        {"line codes need their flag", 0, 0x60, 0, RGB(0, 0, 200)},
        {"primitive without outline pen", 0, 0, 0x40, kRed},
        {"outlines kept", kDrawKeepOutlines, 0, 0x40, RGB(0, 0, 200)},
    };
    for (const Case& k : cases) {
        Fresh();
        Prim p = Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, RGB(0, 0, 200));
        p.d.flags = k.primFlags;
        const int e = Entry({p});
        s->SetEntriesStateAndColor(e, 1, 0, 0, 0, k.patterns);
        Canvas c(40, 40, kWhite);
        Draw(c.dc, kDrawColour | kDrawLayer0 | k.flags);
        EXPECT_EQ(c.At(10, 20), k.edge) << k.what;
    }
}

TEST_F(DrawEntries, EntriesHiddenByTheUserAreDottedOutlinesOrSkipped) {
    Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, kBlack)}, kEntryHiddenByUser);
    Canvas c(40, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    EXPECT_EQ(c.At(20, 20), kWhite) << "hollow";
    // The 21 characters from 10 on are the pixels x = 10 to 30 of the top edge. A '#' marks a
    // black pixel, so a dotted line must show both characters, while a solid or a missing one
    // would show just one of them.
    const std::string edge = c.Row(10, kBlack).substr(10, 21);
    EXPECT_NE(edge.find('#'), std::string::npos);
    EXPECT_NE(edge.find('.'), std::string::npos) << "dotted: " << edge;

    c.Fill(kWhite);
    int drawn = -1;
    // The flag turns the dotted outline into nothing at all, and the drawing then reports 0.
    Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawSkipUserHidden, &drawn);
    EXPECT_EQ(c.Count(kWhite), 40 * 40);
    EXPECT_EQ(drawn, 0);
}

TEST_F(DrawEntries, HiddenEntriesAreNotDrawn) {
    // Each bit is set alone, since any one of them has to be enough to keep the entry off the
    // canvas.
    for (uint8_t bits : {kEntryLayerHidden, kEntryNotShown, kEntryDeleted, kEntryHidden}) {
        Fresh();
        Entry({Poly(Rect(10, 10, 30, 30))}, bits);
        Canvas c(40, 40);
        int drawn = -1;
        Draw(c.dc, kDrawColour | kDrawLayer0, &drawn);
        EXPECT_EQ(c.Count(kWhite), 40 * 40) << int(bits);
        EXPECT_EQ(drawn, 0);
    }
}

TEST_F(DrawEntries, PenWidthsAreRaisedToTheMinimumAndConvertedFromHundredths) {
    // The width is given in hundredths of a millimetre. 5 lies below the minimum of 10 that the
    // drawing is called with, so 10 counts: 10 x 12 / 100 = 1.2, written as 1.
    Prim p = Poly({{0, 20}, {40, 20}}, primkind::kPolyline, kWhite, kBlack);
    p.d.pen.width = 5;
    Entry({p});
    // A recording metafile DC mapped so that a millimetre is 12 logical units.
    const auto records = drawtest::RecordDrawing([&](HDC dc) {
        // Read while the DC still has its default mapping. Used as the viewport extent against a
        // window extent of 12, it makes the same length measure 12 logical units, whatever the
        // resolution of the device.
        const int pixels = DC1(dc);
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 12, 12, nullptr);
        SetViewportExtEx(dc, pixels, pixels, nullptr);
        ASSERT_EQ(DC1(dc), 12) << "the mapping the test relies on";
        Draw(dc, kDrawColour | kDrawLayer0, nullptr, nullptr, nullptr, 0, nullptr, -1, 10);
    });
    const auto pens = drawtest::OfFunction(records, META_CREATEPENINDIRECT);
    ASSERT_FALSE(pens.empty());
    // Other pens may be created earlier in the recording, so the last one is taken as the
    // polyline's. Its record begins with the style, followed by the width.
    const auto& last = pens.back();
    ASSERT_GE(last.params.size(), 2u);
    EXPECT_EQ(last.params[0], PS_SOLID);
    EXPECT_EQ(last.params[1], 1) << "10 hundredths of 12 units";
}

// ---------------------------------------------------------------------------------------
// Polygons with holes

TEST_F(DrawEntries, APolygonWithTwoHolesIsFilledOnceWithBothHolesEmpty) {
    // Holes are primitives of their own that follow their polygon in the same entry. They carry a
    // red brush as well, so a hole that was filled by itself would show red at (15, 15) where
    // white is expected.
    Entry({Poly(Rect(2, 2, 57, 37), primkind::kPolygon, kRed, kBlack),
           Poly(Rect(10, 10, 20, 20), primkind::kHole, kRed, kBlack),
           Poly(Rect(35, 10, 45, 30), primkind::kHole, kRed, kBlue)});
    Canvas c(60, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    EXPECT_EQ(c.At(15, 15), kWhite) << "first hole";
    EXPECT_EQ(c.At(40, 20), kWhite) << "second hole";
    EXPECT_EQ(c.At(28, 30), kRed);
    EXPECT_EQ(c.At(50, 5), kRed);
    // Three rings outlined, each hole with its own pen.
    EXPECT_EQ(c.At(2, 20), kBlack);
    EXPECT_EQ(c.At(10, 15), kBlack);
    EXPECT_EQ(c.At(35, 20), kBlue);
}

TEST_F(DrawEntries, WithoutMemoryForTheJoinedRingsThePolygonIsLeftOut) {
    Entry({Poly(Rect(2, 2, 57, 37), primkind::kPolygon, kRed, kBlack),
           Poly(Rect(10, 10, 20, 20), primkind::kHole, kRed, kBlack)});
    // The store and the canvas are complete before the failure is injected, so that it falls on
    // the drawing. Letting 0 allocations through and failing 1 hits the very first one; a new
    // allocation ahead of the joining of the rings would move the failure elsewhere.
    Canvas c(60, 40);
    // The joined table is the drawing's first block of the heap.
    platform::HeapInjectFailures(0, 1);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    platform::HeapClearFailures();
    EXPECT_EQ(c.Count(kRed), 0) << "no fill that would cover the hole";
    EXPECT_EQ(c.At(10, 15), kBlack) << "the hole still outlines itself";
}

// ---------------------------------------------------------------------------------------
// Layers, filters and the background

TEST_F(DrawEntries, LayerFlagsChooseWhatIsDrawn) {
    // Pen and brush share one colour per layer, so a single probe inside each square tells which
    // layer was drawn.
    Entry({Poly(Rect(2, 2, 15, 15), primkind::kPolygon, kRed, kRed)});
    Decor(Poly(Rect(25, 25, 38, 38), primkind::kPolygon, kBlue, kBlue));
    const COLORREF background = RGB(0, 200, 0);
    const RECT2D all{0, 0, 40, 40};
    struct Case {
        uint32_t flags;
        bool red, blue;
    } cases[] = {
        {kDrawLayer0, true, false},
        {kDrawLayer1, false, true},
        {kDrawLayer0 | kDrawLayer1, true, true},
        {0, false, false},
    };
    for (const Case& k : cases) {
        Canvas c(40, 40);
        int drawn = -1;
        // The clip covers the whole canvas, so the background fills all of its 1600 pixels. It is
        // painted even when no layer is chosen, while drawn then stays 0.
        Draw(c.dc, kDrawColour | k.flags, &drawn, &all, &background);
        EXPECT_EQ(c.At(8, 8) == kRed, k.red) << k.flags;
        EXPECT_EQ(c.At(30, 30) == kBlue, k.blue) << k.flags;
        EXPECT_EQ(drawn, k.red || k.blue) << k.flags;
        if (!k.red && !k.blue) {
            EXPECT_EQ(c.Count(background), 40 * 40) << "the background alone";
        }
    }
}

TEST_F(DrawEntries, FiltersLeaveOutAnnotationsMarksAndWhatLiesOutsideTheClip) {
    // The type is the primitive's kind, and cls replaces the colour class 3 that Poly has set.
    // Classes 35, 36 and 42 are annotations that need their flag, and 43 is drawn without it. The
    // footprint, the snap point and classes 254 and 255 stay out even with the flag set.
    struct Case {
        const char* what;
        uint8_t type, cls;
        uint32_t flags;
        bool clipped, drawn;
    } cases[] = {
        {"plain polygon", 0, 3, 0, false, true},
        {"annotation class", 0, 35, 0, false, false},
        {"annotation class 42", 0, 42, 0, false, false},
        {"class 43 is drawn", 0, 43, 0, false, true},
        {"annotations asked for", 0, 36, kDrawAnnotations, false, true},
        {"footprint is never drawn", 41, 3, kDrawAnnotations, false, false},
        {"class 255", 0, 255, kDrawAnnotations, false, false},
        {"class 254", 0, 254, kDrawAnnotations, false, false},
        {"measure mark", 45, 3, 0, false, false},
        {"measure mark asked for", 46, 3, kDrawMeasureKinds, false, true},
        {"outside the clip", 0, 3, 0, true, false},
        {"snap point", 30, 3, kDrawAnnotations, false, false},
    };
    for (const Case& k : cases) {
        Fresh();
        Prim p = Poly(Rect(10, 10, 30, 30), k.type, kRed, kRed);
        p.d.colourClass = k.cls;
        Entry({p});
        Canvas c(40, 40);
        // Shares no point with the rectangle from 10 to 30, so the primitive lies wholly outside
        // the clip.
        const RECT2D away{100, 100, 200, 200};
        int drawn = -1;
        Draw(c.dc, kDrawColour | kDrawLayer0 | k.flags, &drawn, k.clipped ? &away : nullptr);
        EXPECT_EQ(c.Count(kRed) > 0, k.drawn) << k.what;
        EXPECT_EQ(drawn, k.drawn ? 1 : 0) << k.what;
    }
}

TEST_F(DrawEntries, TheDrawOrderAndASingleEntryChooseTheEntries) {
    // The two squares overlap from 10 to 30. The probe (20, 20) lies in both and shows which was
    // painted last; (33, 33) lies in the second alone.
    Entry({Poly(Rect(5, 5, 30, 30), primkind::kPolygon, kRed, kRed)});
    Entry({Poly(Rect(10, 10, 35, 35), primkind::kPolygon, kBlue, kBlue)});
    Canvas c(40, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    EXPECT_EQ(c.At(20, 20), kBlue) << "rank order: the second on top";

    // Entry 1 is painted first and entry 0 over it. The list has an effect only with kDrawByOrder,
    // so the same store can be drawn in both ways.
    const int32_t order[2] = {1, 0};
    for (int32_t r : order)
        ASSERT_EQ(s->drawOrder.AddItem(&r), 1);
    Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawByOrder);
    EXPECT_EQ(c.At(20, 20), kRed) << "draw order: the first on top";

    c.Fill(kWhite);
    Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawByOrder, nullptr, nullptr, nullptr, 0, nullptr, 0);
    EXPECT_EQ(c.At(20, 20), kRed);
    EXPECT_EQ(c.At(33, 33), kWhite) << "entry 0 alone";
    int drawn = -1;
    c.Fill(kWhite);
    // Rank 7 in a store of two entries: the drawing has to check the rank and leave without
    // painting.
    Draw(c.dc, kDrawColour | kDrawLayer0, &drawn, nullptr, nullptr, 0, nullptr, 7);
    EXPECT_EQ(drawn, 0) << "no such entry";
    EXPECT_EQ(c.Count(kWhite), 40 * 40);
}

TEST_F(DrawEntries, PrimitivesWithFewerSlotsThanTheirKindNeedsAreSkipped) {
    // A text box, an arrow, an ellipse, a wall body, a metafile and a dimension whose chain
    // runs past its slots, each one slot short, then a polygon without any point cluster.
    const std::vector<std::pair<uint8_t, int>> kinds = {
        {primkind::kTextBox, 4},        {primkind::kArrow, 3},          {primkind::kEllipse, 2},
        {primkind::kWallBody, 4},       {primkind::kMetafile, 4},       {primkind::kTurnedRect, 2},
        {primkind::kAngleDimension, 4}, {primkind::kRadiusDimension, 4}};
    std::vector<Prim> prims;
    for (const auto& [type, slots] : kinds) {
        // All slots lie at (20, 20), inside the canvas, so even a small figure drawn from too few
        // slots could leave a mark there. The count of white pixels at the end would miss it.
        Prim p = Poly(Points(size_t(slots), POINT2D{20, 20}), type, kRed, kRed);
        prims.push_back(p);
    }
    // The x of slot 4 gives the number of partial lengths. What follows it is the y of slot 4 and
    // the whole of slot 5, 4 + 8 = 12 bytes, which hold 3 lengths and not 50. The drawing has to
    // compare the count with the slots before it reads the chain.
    Prim chain = Poly(Points(6, POINT2D{0, 0}), primkind::kDimension, kRed, kRed);
    chain.slots[4] = POINT2D{50, 0}; // 50 partial lengths in 12 bytes
    prims.push_back(chain);
    Entry(prims);
    DRAWPRIM bare;
    bare.Init(primkind::kPolygon);
    // Put into layer 0 directly, as AddEntryPrimitive would store points along with it. It comes
    // after all the others, so that their points still match their ranks.
    ASSERT_EQ(s->layer0.AddItemInCluster(&bare, 0), 1);
    Canvas c(40, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawLabelBoxes);
    EXPECT_EQ(c.Count(kWhite), 40 * 40);
}

TEST_F(DrawEntries, TurnedRectanglesAndBackgroundModesAreDrawnHere) {
    const double angle = 0.0;
    // The second slot is an extent and not a corner: the probe (20, 18) would lie outside a
    // rectangle that ran from (10, 10) to (20, 15). The angle is a double packed into the third
    // slot.
    Prim rect =
        Poly({{10, 10}, {20, 15}, DRAWPRIM_DoubleSlot(angle)}, primkind::kTurnedRect, kRed, kRed);
    // This kind has no points. It may set how backgrounds are drawn but must not paint, so (35,
    // 35) stays white.
    Prim opaque = Poly({}, primkind::kBackgroundMode, RGB(1, 2, 3), kBlack);
    Entry({rect, opaque});
    Canvas c(40, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    EXPECT_EQ(c.At(20, 18), kRed);
    EXPECT_EQ(c.At(35, 35), kWhite);
}

TEST_F(DrawEntries, ADecorDrawnFirstIsClippedToItsFace) {
    // The decor covers the whole canvas and the face just 10 to 30. With part flag 0x20000 the
    // decor is cut to the face and (5, 5) keeps the canvas colour; without it the decor spreads
    // over (5, 5) too.
    for (int32_t flags : {0, 0x20000}) {
        Fresh();
        Use3DStore();
        ENTRY3DPART part{};
        part.flags = flags;
        Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, kRed)}, 0, &part);
        Decor(Poly(Rect(0, 0, 40, 40), primkind::kPolygon, kBlue, kBlue));
        Canvas c(40, 40);
        Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawLayer1);
        EXPECT_EQ(c.At(20, 20), kBlue) << flags;
        EXPECT_EQ(c.At(5, 5) == kBlue, flags == 0) << flags;
        // The clip is given back: what follows is drawn everywhere.
        RECT all{0, 0, 40, 40};
        DC_FillRectWithColor(c.dc, &all, kBlack);
        EXPECT_EQ(c.At(5, 5), kBlack) << flags;
    }
}

TEST_F(DrawEntries, SmoothPartsHaveNoOutlinesInColour) {
    // The probe (10, 20) lies on the border. Red in the second row means that the smooth part has
    // lost its black line; red in the third means that a line is drawn, but in the colour of the
    // fill.
    struct Case {
        int32_t partFlags;
        uint32_t flags;
        COLORREF edge;
    } cases[] = {
        {0, kDrawColour, kBlack},
        {0x100000, kDrawColour, kRed},
        // Without colour a part's face is outlined in its fill colour, grey when light.
        {0, 0, kRed},
    };
    for (const Case& k : cases) {
        Fresh();
        Use3DStore();
        ENTRY3DPART part{};
        part.flags = k.partFlags;
        Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, kBlack)}, 0, &part);
        Canvas c(40, 40);
        Draw(c.dc, kDrawLayer0 | k.flags);
        EXPECT_EQ(c.At(10, 20), k.edge) << k.partFlags << "/" << k.flags;
    }
}

TEST_F(DrawEntries, ASecondDcGetsTheOutlinesOfTheFaces) {
    Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, kRed, kBlue)});
    Canvas c(40, 40), second(40, 40);
    // The second DC is passed directly, as Draw always gives 0 for it. It receives the face's
    // outline in the primitive's own pen and none of the fill.
    orvex::DrawEntries(s, c.dc, second.dc, nullptr, nullptr, 0, nullptr, nullptr,
                       kDrawColour | kDrawLayer0, 70, 0, nullptr, -1, nullptr);
    EXPECT_EQ(c.At(20, 20), kRed);
    EXPECT_EQ(second.At(10, 20), kBlue);
    EXPECT_EQ(second.At(20, 20), kWhite) << "outlines only";
}

// ---------------------------------------------------------------------------------------
// Light on the faces of the 3D store

TEST_F(DrawEntries, AFaceTurnedFromTheLightIsLitOnlyWhenItIsTheBackOfATwoSidedFace) {
    // The normal points away from the light. With part flag 0x10000 the face counts as lit by 0.5,
    // otherwise by 0. The first row gives 70 + 20 x 465 / 765 = 82.16, truncated to 82; the second
    // keeps half of 100.
    struct Case {
        int32_t partFlags;
        COLORREF inside;
    } cases[] = {
        // f1 = (50 + 40 x 0.5) / 100, f2 = 4 x 0.25 x 50 x 40 / 100 = 20:
        // 100 x 0.7 + 20 x (765 - 300) / 765 = 82.
        {0x10000, RGB(82, 82, 82)},
        // I = 0: f1 = 0.5, f2 = 0.
        {0, RGB(50, 50, 50)},
    };
    for (const Case& k : cases) {
        Fresh();
        Use3DStore();
        // With both angles at 0 the light lies along the x axis, so the normal's x alone decides
        // how much of it the face gets.
        s->light.horizontal = 0;
        s->light.vertical = 0;
        s->light.value1 = 50;
        s->light.value2 = 40;
        ENTRY3DPART part{};
        part.flags = k.partFlags;
        part.normal = POINT3DD{-0.5, 0, 0}; // normal . L = -0.5
        Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, RGB(100, 100, 100), kBlack, PS_NULL)},
              0, &part);
        Canvas c(40, 40);
        Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawShading);
        EXPECT_EQ(c.At(20, 20), k.inside) << k.partFlags;
    }
}

// A light whose angles are no number (a store that did not come through a scene's load) still
// draws every face in a defined colour: its own, unshaded.
TEST_F(DrawEntries, ALightThatIsNoNumberLeavesTheFacesUnshaded) {
    // The sine and cosine of an infinity are no numbers either, so all three angles spoil the
    // light's direction. Converting such a value to an integer is undefined in C++, so the drawing
    // must give up the shading before a channel is computed.
    for (const double angle : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        Fresh();
        Use3DStore();
        s->light.horizontal = angle;
        s->light.vertical = 0;
        s->light.value1 = 50;
        s->light.value2 = 40;
        ENTRY3DPART part{};
        part.normal = POINT3DD{-0.5, 0, 0};
        Entry({Poly(Rect(10, 10, 30, 30), primkind::kPolygon, RGB(100, 100, 100), kBlack, PS_NULL)},
              0, &part);
        Canvas c(40, 40);
        Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawShading);
        EXPECT_EQ(c.At(20, 20), RGB(100, 100, 100)) << angle;
    }
}

// ---------------------------------------------------------------------------------------
// Shadows and transparency

class DrawShadows : public DrawEntries {
  protected:
    // Entry 0: a light grey face; entry 1: the occluder, away from the canvas.
    void Faces(COLORREF casterBrush = kBlue, bool glass = false) {
        // Replaces the store by a 3D one, so it has to run after Fresh and before Shadows. The
        // face has rank 0 and covers the canvas of 80 x 40; the caster has rank 1 and lies at 500,
        // where none of its own pixels can be mistaken for a shadow.
        Use3DStore();
        ENTRY3DPART part{};
        Entry({Poly(Rect(0, 0, 80, 40), primkind::kPolygon, RGB(200, 200, 200), kBlack, PS_NULL)},
              0, &part);
        Prim caster = glass ? Glass(Rect(500, 500, 510, 510), casterBrush)
                            : Poly(Rect(500, 500, 510, 510), primkind::kPolygon, casterBrush,
                                   kBlack, PS_NULL);
        Entry({caster}, 0, &part);
    }
    // Row by row, so the pixel (x, y) is found at y x width + x.
    std::vector<COLORREF> Pixels(const Canvas& c) {
        std::vector<COLORREF> out;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                out.push_back(c.At(x, y));
        return out;
    }
    static constexpr uint32_t kFlags = kDrawColour | kDrawLayer0 | kDrawShadows;
};

TEST_F(DrawShadows, OverlappingShadowsOfOneEntryLookLikeOne) {
    // The rings overlap from x = 30 to 40. The store is drawn with both, with a alone and with b
    // alone, and the overlap must look the same in all three. That holds only if the shadows are
    // merged before painting and the stipple keeps its place on the canvas whichever ring it
    // fills.
    const Points a = Rect(10, 5, 40, 35), b = Rect(30, 5, 70, 35);
    std::vector<std::vector<COLORREF>> images;
    for (const std::vector<Points>& rings : std::vector<std::vector<Points>>{{a, b}, {a}, {b}}) {
        Fresh();
        Faces();
        Shadows(0, 1, rings);
        Canvas c(80, 40);
        int drawn = -1;
        Draw(c.dc, kFlags, &drawn);
        EXPECT_EQ(drawn, 1);
        images.push_back(Pixels(c));
    }
    // 70 percent of 200 is 140. A pixel darkened twice would be 98, which the test below accepts
    // nowhere.
    const COLORREF face = RGB(200, 200, 200), shadow = RGB(140, 140, 140);
    int stippled = 0;
    // Stays inside the overlap and clear of its edges: 28 rows of 8 columns, 224 pixels. Some of
    // them, but not all, have to be shadow.
    for (int y = 6; y < 34; ++y)
        for (int x = 31; x < 39; ++x) {
            const size_t i = size_t(y) * 80 + size_t(x);
            EXPECT_EQ(images[0][i], images[1][i]) << x << "," << y;
            EXPECT_EQ(images[0][i], images[2][i]) << x << "," << y;
            EXPECT_TRUE(images[0][i] == face || images[0][i] == shadow) << x << "," << y;
            stippled += images[0][i] == shadow;
        }
    EXPECT_GT(stippled, 0) << "the shadow shows as a stipple of 70% of the face";
    EXPECT_LT(stippled, 28 * 8);
}

TEST_F(DrawShadows, NeedColourTheirFlagAndAVisibleCasterWithAFill) {
    // The first row is the case that works; each of the others takes away one condition. A caster
    // hidden by the user loses its shadow here together with kDrawSkipUserHidden, the flag that
    // leaves the caster itself out.
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t casterBits;
        bool hollowCaster;
        bool shown;
    } cases[] = {
        {"shadows", kFlags, 0, false, true},
        {"without colour", kDrawLayer0 | kDrawShadows, 0, false, false},
        {"without the flag", kDrawColour | kDrawLayer0, 0, false, false},
        {"caster hidden", kFlags, kEntryHidden, false, false},
        {"caster hidden by the user, skipped", kFlags | kDrawSkipUserHidden, kEntryHiddenByUser,
         false, false},
        {"caster without fill", kFlags, 0, true, false},
    };
    for (const Case& k : cases) {
        Fresh();
        Faces();
        if (k.hollowCaster) {
            // Changes the stored primitive in place: item 0 of cluster 1 is the caster's only one.
            // It has to happen before the drawing reads the caster's fill.
            auto* p = static_cast<DRAWPRIM*>(s->layer0.UseItemInCluster(1, 0));
            p->brush.style = BS_HOLLOW;
        }
        if (k.casterBits) s->SetEntriesStateBits(1, 1, k.casterBits, 1);
        Shadows(0, 1, {Rect(10, 5, 40, 35)});
        Canvas c(80, 40);
        Draw(c.dc, k.flags);
        EXPECT_EQ(c.Count(RGB(140, 140, 140)) > 0, k.shown) << k.what;
    }
}

TEST_F(DrawShadows, GlassTintsItsShadowWithItsColour) {
    Faces(RGB(0, 0, 200), true);
    Shadows(0, 1, {Rect(10, 5, 40, 35)});
    Canvas c(80, 40);
    Draw(c.dc, kFlags);
    // (140 + 600 x 0 / 200) / 2 = 70 for red and green, (140 + 600) / 2 = 370 capped for blue.
    EXPECT_GT(c.Count(RGB(70, 70, 255)), 0);
    EXPECT_EQ(c.Count(RGB(140, 140, 140)), 0) << "drawn once, in the tint";
}

TEST_F(DrawShadows, GlassAndOpaqueCastersShadeTheSameFace) {
    Faces(RGB(0, 0, 200), true);
    ENTRY3DPART part{};
    Entry({Poly(Rect(600, 600, 610, 610), primkind::kPolygon, kBlue, kBlack, PS_NULL)}, 0, &part);
    // The opaque caster's shadow is added before the glass one, so it is already waiting when the
    // tinted shadow is painted by itself. The rings lie apart, at 50 to 75 and 5 to 30, so each
    // colour can be counted without the other.
    Shadows(0, 2, {Rect(50, 5, 75, 35)});
    Shadows(0, 1, {Rect(5, 5, 30, 35)});
    Canvas c(80, 40);
    Draw(c.dc, kFlags);
    int glass = 0, opaque = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x) {
            glass += c.At(x, y) == RGB(70, 70, 255);
            opaque += c.At(x, y) == RGB(140, 140, 140);
        }
    EXPECT_GT(glass, 0);
    EXPECT_GT(opaque, 0) << "the tinted shadow leaves the others gathered";
}

TEST_F(DrawShadows, AShadowOverTheWholeFaceEndsTheWalk) {
    Faces();
    Shadows(0, 1, {Rect(0, 0, 20, 40), Rect(60, 0, 80, 40)});
    // Flag 0x8000 on the first shadow says that it covers the whole face, so the walk ends after
    // it and the ring at 60 to 80 is not painted. The two halves of the canvas are counted apart
    // to show this.
    auto* whole = static_cast<DRAWPRIM*>(s->layer2.UseItemInCluster(0, 0));
    whole->flags = int16_t(0x8000);
    Canvas c(80, 40);
    Draw(c.dc, kFlags);
    int left = 0, right = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            (x < 40 ? left : right) += c.At(x, y) == RGB(140, 140, 140);
    EXPECT_GT(left, 0);
    EXPECT_EQ(right, 0);
}

TEST_F(DrawShadows, WithoutMemoryForTheirPointsNoShadowIsDrawn) {
    Faces();
    Shadows(0, 1, {Rect(10, 5, 40, 35)});
    Canvas c(80, 40);
    // The face's outline takes one block of the heap, the shadow buffer the next.
    platform::HeapInjectFailures(1, 1);
    Draw(c.dc, kFlags);
    platform::HeapClearFailures();
    // Losing the buffer costs the shadow and nothing more: the face is still painted in its own
    // colour.
    EXPECT_EQ(c.Count(RGB(140, 140, 140)), 0);
    EXPECT_GT(c.Count(RGB(200, 200, 200)), 0);
}

TEST_F(DrawEntries, GlassOnARasterDcIsAStippleOfItsColour) {
    Entry({Glass(Rect(8, 8, 32, 32), kRed)});
    Canvas c(40, 40);
    Draw(c.dc, kDrawColour | kDrawLayer0);
    // The square has 24 x 24 = 576 pixels, of which more than 36 and fewer than 144 have to be
    // red. The bounds leave room for the exact pattern but rule out an empty or a solid fill.
    const int red = c.Count(kRed);
    EXPECT_GT(red, 24 * 24 / 16);
    EXPECT_LT(red, 24 * 24 / 4);
    EXPECT_EQ(red + c.Count(kWhite), 40 * 40) << "nothing but the colour over what lay below";
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
}

TEST_F(DrawEntries, GlassOnAMetafileIsFilledUnderXorMaskXorThenCopy) {
    Entry({Glass(Rect(8, 8, 32, 32), kRed), Glass(Rect(0, 0, 5, 5), kRed)});
    // Built as glass first and then turned into a polyline. It is an entry of its own, so that it
    // can be recorded without the polygons.
    Prim glassLine = Glass({{0, 0}, {30, 30}}, kRed);
    glassLine.d.type = primkind::kPolyline;
    Entry({glassLine});
    const auto records = drawtest::RecordDrawing([&](HDC dc) {
        Draw(dc, kDrawColour | kDrawLayer0, nullptr, nullptr, nullptr, 0, nullptr, 0);
    });
    std::vector<std::string> sequence;
    for (const auto& r : records) {
        if (r.function == META_SETROP2) sequence.push_back("rop" + std::to_string(r.params[0]));
        if (r.function == META_POLYGON) sequence.push_back("polygon");
    }
    // With D below and C the colour, the first fill gives D xor C. The mask keeps that where the
    // pattern is white and clears it where it is black. The last xor with C turns these into D and
    // C, so the colour appears at the black pixels only. The order matters, and the copy mode has
    // to come back for whatever is drawn next.
    const std::vector<std::string> expected = {
        "rop" + std::to_string(R2_XORPEN), "polygon", "rop" + std::to_string(R2_MASKPEN), "polygon",
        "rop" + std::to_string(R2_XORPEN), "polygon", "rop" + std::to_string(R2_COPYPEN)};
    ASSERT_GE(sequence.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sequence.begin(), sequence.begin() + 7), expected);

    // Glass that is not a polygon is left out off the raster display.
    const auto lines = drawtest::RecordDrawing([&](HDC dc) {
        Draw(dc, kDrawColour | kDrawLayer0, nullptr, nullptr, nullptr, 0, nullptr, 1);
    });
    EXPECT_TRUE(drawtest::OfFunction(lines, META_POLYLINE).empty());
}

TEST(DrawTransparentFill, PaintsWhereThePatternIsBlack) {
    // This test does not use the fixture, so it resets the GDI itself.
    platform::GdiReset();
    Canvas c(16, 8, kBlue);
    HBITMAP half = 0;
    {
        // Left half black, right half white.
        const uint8_t rows[8][2] = {{0x0F, 0}, {0x0F, 0}, {0x0F, 0}, {0x0F, 0},
                                    {0x0F, 0}, {0x0F, 0}, {0x0F, 0}, {0x0F, 0}};
        // CreateBitmap takes rows padded to 16 bits, hence two bytes for 8 pixels. In 0x0F the
        // four high bits are 0, which makes the four pixels on the left black.
        half = CreateBitmap(8, 8, 1, 1, rows);
    }
    HBRUSH pattern = CreatePatternBrush(half);
    gditest::Selected brush(c.dc, CreateSolidBrush(kRed));
    gditest::Selected pen(c.dc, GetStockObject(NULL_PEN));
    // One unit larger than the canvas of 16 x 8, because without a pen the polygon's right and
    // bottom borders are not painted.
    const POINT2D square[4] = {{0, 0}, {17, 0}, {17, 9}, {0, 9}};
    DC_FillPolygonTransparent(c.dc, square, 4, pattern);
    // The pattern repeats every 8 pixels: x = 1 and x = 9 fall on its black half and take the
    // brush, x = 6 falls on the white half and keeps the canvas.
    EXPECT_EQ(c.At(1, 3), kRed);
    EXPECT_EQ(c.At(6, 3), kBlue);
    EXPECT_EQ(c.At(9, 3), kRed);
    EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
    DeleteObject(pattern);
    DeleteObject(half);
}

// ---------------------------------------------------------------------------------------
// Progress, the DC's state and the id image

int g_calls = 0;
// Any answer but 0 is meant to end the drawing. The callback takes no argument, so the calls are
// counted in a global that the test sets back before it draws.
int StopAtOnce() {
    ++g_calls;
    return 1;
}
int GoOn() {
    ++g_calls;
    return 0;
}

TEST_F(DrawEntries, AProgressCallbackThatStopsEndsTheDrawingWithTheDcRestored) {
    // Three primitives in two entries, of which just the first is red. If the drawing went on
    // after the first answer, within the entry or to the next one, blue would appear.
    Entry({Poly(Rect(2, 2, 15, 15), primkind::kPolygon, kRed, kRed),
           Poly(Rect(25, 25, 38, 38), primkind::kPolygon, kBlue, kBlue)});
    Entry({Poly(Rect(2, 25, 15, 38), primkind::kPolygon, kBlue, kBlue)});
    Canvas c(40, 40);
    // SaveDC returns the new level and RestoreDC takes it back at once, so the DC is unchanged. If
    // the drawing undoes each of its own saves, the next SaveDC returns the same number.
    const int level = SaveDC(c.dc);
    RestoreDC(c.dc, level);
    const HGDIOBJ pen = GetCurrentObject(c.dc, OBJ_PEN), brush = GetCurrentObject(c.dc, OBJ_BRUSH);

    g_calls = 0;
    EXPECT_EQ(Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawProgress, nullptr, nullptr, nullptr, 0,
                   StopAtOnce),
              1);
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(c.At(8, 8), kRed);
    EXPECT_EQ(c.Count(kBlue), 0) << "nothing after the answer";
    EXPECT_EQ(SaveDC(c.dc), level) << "the DC's save level as it was";
    RestoreDC(c.dc, level);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), brush);

    // Without the progress flag the callback is not called; with it, once per primitive.
    g_calls = 0;
    // The callback that stops is passed once more, but without kDrawProgress it must not be asked,
    // and the drawing ends with 0.
    EXPECT_EQ(Draw(c.dc, kDrawColour | kDrawLayer0, nullptr, nullptr, nullptr, 0, StopAtOnce), 0);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(
        Draw(c.dc, kDrawColour | kDrawLayer0 | kDrawProgress, nullptr, nullptr, nullptr, 0, GoOn),
        0);
    EXPECT_EQ(g_calls, 3);
}

TEST_F(DrawEntries, TheIdImageSkipsEntriesWithoutAnObject) {
    LIST objects{};
    objects.Create(4, int(sizeof(OBJECT)));
    OBJECT o;
    std::memset(&o, 0, sizeof o);
    o.id = 0x123456;
    // The list holds one object, for entry 0. Entry 1, the one drawn below, has no counterpart at
    // its rank.
    ASSERT_EQ(objects.AddItem(&o), 1);
    s->SetObjectList(&objects);
    Entry({Poly(Rect(2, 2, 15, 15), primkind::kPolygon, kRed, kRed)});
    Entry({Poly(Rect(20, 20, 35, 35), primkind::kPolygon, kRed, kRed)});
    Canvas c(40, 40);
    int drawn = -1;
    // Entry 1 has no object in the list: it has no id to be drawn in.
    Draw(c.dc, kDrawIdImage, &drawn, nullptr, nullptr, 0, nullptr, 1);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(c.Count(kWhite), 40 * 40);
    // The store is parted from the list before the list goes, so that TearDown does not work on a
    // destroyed one. Destroying it here also gives back its blocks before the leak check.
    s->SetObjectList(nullptr);
    objects.Destroy();
}

// ---------------------------------------------------------------------------------------
// Snap points

TEST_F(DrawEntries, SnapPointsAreDrawnAsCursorSquares) {
    const double zero = 0.0;
    // A snap point has two slots: its position and an angle packed as a double. The two of type 30
    // and the one of type 10 stand 100 apart.
    auto snap = [&](uint8_t type, int32_t x) {
        return Poly({{x, 50}, DRAWPRIM_DoubleSlot(zero)}, type, kWhite, kBlack);
    };
    Entry({snap(30, 40), snap(30, 140), snap(10, 240)});
    // Counts red over the full height within 30 pixels to each side. The ranges 10 to 70, 110 to
    // 170 and 210 to 270 do not meet and stay inside the canvas, so a mark is credited to one
    // point only.
    auto redNear = [](const Canvas& c, int x) {
        int n = 0;
        for (int y = 0; y < c.height; ++y)
            for (int dx = -30; dx <= 30; ++dx)
                n += c.At(x + dx, y) == kRed;
        return n;
    };
    {
        Canvas c(300, 100);
        orvex::DrawEntrySyncPoints(s, 0, 0, kRed, 60, c.dc);
        EXPECT_GT(redNear(c, 40), 0);
        EXPECT_EQ(redNear(c, 140), 0) << "mode 0: the first of each kind";
        EXPECT_GT(redNear(c, 240), 0);
    }
    {
        Canvas c(300, 100);
        // With mode 1 the second point of type 30 is drawn as well, so all three places show red.
        orvex::DrawEntrySyncPoints(s, 0, 1, kRed, 60, c.dc);
        EXPECT_GT(redNear(c, 40), 0);
        EXPECT_GT(redNear(c, 140), 0);
        EXPECT_GT(redNear(c, 240), 0);
    }
}

} // namespace
