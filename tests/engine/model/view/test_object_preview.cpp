// Previews of one object drawn alone into a window, with other finishes on request.
#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/platform/gdi/gdi_fixture.h"

#include "engine/geometry/rect2d.h"
#include "engine/draw/dc.h"
#include "engine/draw/drawprim.h"
#include "engine/model/edit/object_update.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/object_preview.h"
#include "engine/model/view/scene_views.h"
#include "platform/kernel/heap.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kUntouched = RGB(90, 20, 140);

// A visible window whose client area the previews draw into, read back through a DIB.
class PreviewWindow {
  public:
    PreviewWindow(int width, int height) : width_(width), height_(height) {
        window_ = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 10, width, height,
                                  0, 0, 0, nullptr);
    }
    ~PreviewWindow() {
        if (window_) DestroyWindow(window_);
    }
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    HWND Handle() const { return window_; }
    // The client area painted with one colour.
    void Paint(COLORREF colour) {
        HDC dc = GetDC(window_);
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, width_, height_};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window_, dc);
    }
    std::vector<COLORREF> Pixels() const {
        gditest::Canvas c(width_, height_);
        HDC dc = GetDC(window_);
        BitBlt(c.dc, 0, 0, width_, height_, dc, 0, 0, SRCCOPY);
        ReleaseDC(window_, dc);
        std::vector<COLORREF> out;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out.push_back(c.At(x, y) & 0xFFFFFF);
        return out;
    }
    // The bounding box of the pixels that are neither white nor the untouched colour.
    RECT Drawn() const {
        const std::vector<COLORREF> p = Pixels();
        RECT box{width_, height_, -1, -1};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const COLORREF c = p[size_t(y) * width_ + x];
                if (c == kWhite || c == kUntouched) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        return box;
    }
    int Count(COLORREF colour) const {
        int n = 0;
        for (COLORREF c : Pixels()) n += c == colour;
        return n;
    }

  private:
    HWND window_ = 0;
    int width_, height_;
};

class ObjectPreview : public DemoScene3D {
  protected:
    OBJECT Record(const char* reference) {
        OBJECT o;
        EXPECT_EQ(o.InitFromReference("DEMO", reference, 0, 0), 1);
        o.host = o.parent = -1;
        return o;
    }
    // The preview's pixels, the window painted over first.
    std::vector<COLORREF> Preview(const OBJECT& o, int mode, int syncPoints = 0) {
        w.Paint(kUntouched);
        orvex::DrawObjectInWindow(s, &o, mode, w.Handle(), syncPoints);
        EXPECT_EQ(orvex::PreviewSyncPointSwitch(), 0) << "the switch is off after a preview";
        return w.Pixels();
    }
    bool Untouched() const { return w.Count(kUntouched) == 240 * 180; }
    PreviewWindow w{240, 180};
};

TEST_F(ObjectPreview, TheObjectIsDrawnAloneFittedIntoTheClientArea) {
    ASSERT_NE(w.Handle(), 0u);
    const OBJECT unit = Record("MB1P060");
    const int before = s->GetObjectNb();
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Preview(unit, mode);
        EXPECT_EQ(w.Count(kUntouched), 0) << "the client area is filled white first";
    }
    // Fitted with margins of 6 pixels: the perspective fills the area in one direction and
    // keeps within the margins.
    Preview(unit, 2);
    const RECT box = w.Drawn();
    ASSERT_GE(box.right, 0) << "something drawn";
    EXPECT_GE(box.left, 2);
    EXPECT_GE(box.top, 2);
    EXPECT_LE(box.right, 240 - 2);
    EXPECT_LE(box.bottom, 180 - 2);
    EXPECT_TRUE(box.right - box.left >= 240 - 12 || box.bottom - box.top >= 180 - 12)
        << box.left << "," << box.top << " " << box.right << "," << box.bottom;
    EXPECT_EQ(s->GetObjectNb(), before) << "the scene's objects are left alone";
}

// A linear article is shown twice as wide as it is high, whatever its length.
TEST_F(ObjectPreview, ALinearObjectIsTwiceAsWideAsHigh) {
    OBJECT plinth = Record("PLI240");
    ASSERT_EQ(+plinth.kind, OBJTYPE_LINEAR);
    // The scene's elevation faces the front of an article at the origin: the scratch scene of
    // the preview sees its object the same way.
    const int placed = Article("MB1P060", 0, 0);
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    ASSERT_EQ(orvex::SetElevationFrameFromObject(s, placed), 1);
    Preview(plinth, 1);
    const RECT box = w.Drawn();
    ASSERT_GT(box.right, box.left);
    const double ratio = double(box.right - box.left) / double(box.bottom - box.top);
    EXPECT_NEAR(ratio, 2.0, 0.05) << box.right - box.left << " x " << box.bottom - box.top;
}

// A tile is always previewed in plan: in perspective and in elevation its preview is the
// plan's, the window painted over.
TEST_F(ObjectPreview, ATilesPreviewInPerspectiveIsDrawnInPlan) {
    OBJECT tile = Record("MB1P060");
    tile.kind = OBJTYPE_TILE;
    const std::vector<COLORREF> plan = Preview(tile, 0);
    EXPECT_FALSE(Untouched()) << "the preview paints its window";
    EXPECT_EQ(Preview(tile, 2), plan);
    EXPECT_EQ(Preview(tile, 1), plan);
    const std::set<COLORREF> colours(plan.begin(), plan.end());
    EXPECT_LE(colours.size(), 3u) << "nothing of the shaded faces of a perspective";
}

TEST_F(ObjectPreview, AReversedObjectIsShownUnreversed) {
    const OBJECT sink = Record("EVIER");
    OBJECT reversed = sink;
    reversed.state |= kObjReversed | kObjToBePut;
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Preview(reversed, mode, 1), Preview(sink, mode, 1));
    }
    EXPECT_NE(reversed.state & kObjReversed, 0u) << "the caller's record is left alone";
}

// In plan the switch adds the sync points of the object's entry; in elevation and perspective
// it changes nothing, and it is off again after each preview.
TEST_F(ObjectPreview, TheSyncPointSwitchDrawsTheSyncPointsInPlanOnly) {
    const OBJECT unit = Record("MB1P060");
    const std::vector<COLORREF> plain = Preview(unit, 0, 0);
    const std::vector<COLORREF> marked = Preview(unit, 0, 1);
    EXPECT_NE(marked, plain);
    // The red marks are drawn over the symbol's fill, with which they mix.
    int changed = 0;
    for (size_t i = 0; i < marked.size(); ++i)
        changed += marked[i] != plain[i];
    EXPECT_GT(changed, 4) << "the sync points are marked";
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(Preview(unit, mode, 1), Preview(unit, mode, 0));
    }
}

TEST_F(ObjectPreview, NothingIsDrawnWithoutTheCatalogueOrAWindow) {
    OBJECT lost = Record("MB1P060");
    std::memcpy(lost.catalog, "NOWHERE\0", 8);
    Preview(lost, 0);
    EXPECT_TRUE(Untouched());
    orvex::DrawObjectInWindow(s, nullptr, 0, w.Handle(), 0);
    EXPECT_TRUE(Untouched());
    const OBJECT unit = Record("MB1P060");
    orvex::DrawObjectInWindow(s, &unit, 0, 0, 0);
    orvex::DrawObjectInWindow(s, &unit, 0, HWND(0x7777), 0);
}

// Memory running out at any step of a preview draws either nothing or the preview's white
// ground first, leaves no block behind and never reaches the switch.
TEST_F(ObjectPreview, MemoryRunningOutAtAnyStepLeavesNothingBehind) {
    const OBJECT unit = Record("MB1P060");
    Preview(unit, 0, 1);
    const std::vector<COLORREF> whole = w.Pixels();
    int untouched = 0;
    for (int skip = 0; skip < 2000; ++skip) {
        w.Paint(kUntouched);
        const size_t blocks = platform::HeapLiveBlocks();
        platform::HeapInjectFailures(skip, -1);
        orvex::DrawObjectInWindow(s, &unit, 0, w.Handle(), 1);
        platform::HeapClearFailures();
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks) << skip;
        EXPECT_EQ(orvex::PreviewSyncPointSwitch(), 0);
        const std::vector<COLORREF> p = w.Pixels();
        if (p == whole) break;
        if (Untouched()) ++untouched;
        else EXPECT_EQ(p[0], kWhite) << skip;
    }
    EXPECT_GT(untouched, 0);
}

// ---------------------------------------------------------------------------------------
// Preview with other finishes

class FinishesPreview : public ObjectPreview {
  protected:
    LSSHORT Choices(std::vector<int16_t> ids) {
        LSSHORT l;
        std::memset(&l, 0, sizeof l);
        l.Create(8, 2);
        for (int16_t id : ids) l.AddItem(&id);
        return l;
    }
};

// A cabinet of the scene is copied with its parts into a scratch scene, brought to the origin
// unturned and drawn in perspective: wherever it stands and however it is turned, the same
// picture; the scene's object is left as it was, its temporary mark included.
TEST_F(FinishesPreview, ACabinetOfTheSceneIsShownUnturnedAndLeftAsItWas) {
    const int rank = Article("MB1P060", 500, 300);
    const int other = Article("MB1P060", -2000, 1200);
    s->UseObject(rank)->angle = 0.7;
    ASSERT_EQ(orvex::BuildAllObjects(s, 0, 0, 0), 0);
    const OBJECT* o = s->UseObject(rank);
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(o),
                                      reinterpret_cast<const uint8_t*>(o) + sizeof(OBJECT));
    const int objects = s->GetObjectNb();
    LSSHORT model = Choices({});
    LSSHORT block = Choices({});
    o->GetFinishes(nullptr, nullptr, &model, nullptr, &block);

    w.Paint(kUntouched);
    orvex::DrawObjectFinishesInWindow(s, rank, o, o->model, &model, &block, w.Handle());
    const std::vector<COLORREF> shown = w.Pixels();
    EXPECT_EQ(w.Count(kUntouched), 0);
    EXPECT_GE(w.Drawn().right, 0);
    w.Paint(kUntouched);
    orvex::DrawObjectFinishesInWindow(s, other, s->UseObject(other), o->model, &model, &block,
                                      w.Handle());
    EXPECT_EQ(w.Pixels(), shown);
    EXPECT_NE(Preview(*s->UseObject(rank), 0), shown) << "not the plan";

    EXPECT_EQ(s->GetObjectNb(), objects);
    EXPECT_TRUE(std::memcmp(s->UseObject(rank), before.data(), sizeof(OBJECT)) == 0);
    for (int r = 0; r < s->GetObjectNb(); ++r)
        EXPECT_EQ(s->UseObject(r)->state & kObjTempMark, 0u) << r;
    model.Destroy();
    block.Destroy();
}

// Without a rank (or for another kind) the given record is previewed in perspective.
TEST_F(FinishesPreview, WithoutARankTheRecordIsPreviewedInPerspective) {
    const OBJECT unit = Record("MB1P060");
    LSSHORT model = Choices({});
    LSSHORT block = Choices({});
    unit.GetFinishes(nullptr, nullptr, &model, nullptr, &block);
    w.Paint(kUntouched);
    orvex::DrawObjectFinishesInWindow(s, -1, &unit, unit.model, &model, &block, w.Handle());
    const std::vector<COLORREF> finishes = w.Pixels();
    EXPECT_EQ(finishes, Preview(unit, 2));
    w.Paint(kUntouched);
    orvex::DrawObjectFinishesInWindow(s, -1, nullptr, 0, &model, &block, w.Handle());
    EXPECT_TRUE(Untouched());
    model.Destroy();
    block.Destroy();
}

} // namespace
