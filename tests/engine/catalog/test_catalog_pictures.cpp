// Pictures of catalogue items through a drawing-store double, the DXF of an element and the
// element price text.
#include "catalog_blocks_build.h"

#include "engine/base/number.h"
#include "engine/catalog/catalog_pictures.h"
#include "engine/catalog/catalog_embedded.h"
#include "engine/base/dibsection.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/files.h"

#include <cmath>
#include <filesystem>

using namespace cattest;
namespace fs = std::filesystem;

namespace {

// What the drawing store was asked, in order.
struct StoreLog {
    std::vector<std::string> calls;
    // Here -1 means the hook was not called, which a test can tell from a call with 0.
    int createFlags = -1, mode = -1;
    std::string objectName;
    int objectKind = -1, objectFlags = -1;
    POINT2D size{}, position{};
    double angle = -1;
    int observer[6] = {};
    double light[2] = {};
    int lightValues[2] = {};
    std::vector<int> recoloured; // first class of each range
    int drawFlags = -1;
    int syncPoints = 0;
    // An answer, not a record: tests set this, buildResult and dxfResult to steer what the hooks
    // report back.
    int decorCount = 0;
    int callOptions = -1;
    int buildResult = 1;
    int dxfResult = 1;
};
// The hooks are plain function pointers whose lambdas cannot capture, so what they record has to
// live in a global. SetUp() resets it, and tests that draw several times reset it in between.
StoreLog g_log;
// Only its address is used, as a non-null store for the caller to pass back; the hooks do not look
// through that pointer.
int g_store = 0;

// The object is recorded only when exactly one is handed over; otherwise its name stays empty and
// its kind and flags stay at -1. The name may fill its 16 bytes without an ending zero, so strnlen
// limits the length.
void* Create(int flags, LIST* objects) {
    g_log.calls.push_back("create");
    g_log.createFlags = flags;
    if (objects && objects->count == 1) {
        const auto* o = static_cast<const uint8_t*>(objects->UseItem(0));
        g_log.objectName = std::string(reinterpret_cast<const char*>(o),
                                       strnlen(reinterpret_cast<const char*>(o), 16));
        g_log.objectKind = o[kPictureObjectKindOffset];
        g_log.objectFlags = Get16(o, kPictureObjectFlagsOffset);
    }
    return &g_store;
}

// The entries match the members by position. Some share a signature, such as destroy, visible,
// observe and sort, so swapping two of them would still compile and show only as a wrong order of
// calls.
const CATALOGPICTUREHOOKS kHooks = {
    Create,
    [](void*) { g_log.calls.push_back("destroy"); },
    [](void*, int mode) { g_log.mode = mode; },
    [](void*) {
        g_log.calls.push_back("entry");
        return 1;
    },
    [](void*) {
        g_log.calls.push_back("entry3D");
        return 1;
    },
    [](void*, const POINT2D* size, const POINT2D* position, double angle) {
        g_log.size = *size;
        g_log.position = *position;
        g_log.angle = angle;
    },
    [](void*, CATALOG*, HFILE, int, int, const POINT2D*, const POINT2D*, double, int, int, int) {
        g_log.calls.push_back("build2D");
        return 1;
    },
    [](void*, CATALOG*, HFILE, int, const POINT3D* position, const POINT3D*, int, int, int) {
        g_log.calls.push_back("build3D");
        // Shares its field with the size and position hook above; the height is dropped.
        g_log.position = {position->x, position->y};
        return 1;
    },
    [](void*) { g_log.calls.push_back("visible"); },
    [](void*, int w, int d, int h, int vh, int vv, int field) {
        g_log.calls.push_back("observer");
        const int v[6] = {w, d, h, vh, vv, field};
        std::copy(v, v + 6, g_log.observer);
    },
    [](void*, double a, double b, int v1, int v2) {
        g_log.light[0] = a;
        g_log.light[1] = b;
        g_log.lightValues[0] = v1;
        g_log.lightValues[1] = v2;
    },
    [](void*) { g_log.calls.push_back("observe"); },
    [](void*) { g_log.calls.push_back("sort"); },
    [](void*, CATALOG*, HFILE, int, int, int, int) {
        g_log.calls.push_back("decor");
        return 1;
    },
    [](void*, int, int first, int, const int16_t*, const SPEN*, const SBRUSH*) {
        g_log.recoloured.push_back(first);
        return 1;
    },
    [](void*, RECT2D* out) {
        *out = RECT2D{0, 0, 1000, 1000};
        return 1;
    },
    [](void*) { return g_log.decorCount; },
    [](void*, HDC, int flags, int, int) {
        g_log.calls.push_back("draw");
        g_log.drawFlags = flags;
        return 1;
    },
    [](void*, HDC, int, int) {
        ++g_log.syncPoints;
        return 1;
    },
    [](void*, CATALOG*, const void*, int count, int options) {
        g_log.calls.push_back("calls" + std::to_string(count));
        g_log.callOptions = options;
        return g_log.buildResult;
    },
    [](void*, HFILE file) {
        // With dxfResult 0 it fails before writing a byte. Otherwise it writes a short entity the
        // test can find in the file; sizeof face - 1 leaves out the ending zero, and a short write
        // counts as failure.
        if (!g_log.dxfResult) return 0;
        const char face[] = "  0\r\nPOLYLINE\r\n";
        return int(_lwrite(file, face, sizeof face - 1) == sizeof face - 1);
    },
    nullptr, // a primitive replaced by faces: not drawn here
    nullptr,
};

// Fixture that swaps the recording hooks in for the engine's and offers a 200 by 100 bitmap in a
// memory device context, plus a folder for exported files. The hooks paint nothing; tests read
// g_log to see what the catalogue asked for.
class CatalogPictures : public BlockCatalogue {
  protected:
    void SetUp() override {
        BlockCatalogue::SetUp();
        g_log = StoreLog{};
        engineHooks_ = CATALOG_SetPictureHooks(&kHooks);
        folder_ = testsupport::MakeTestFolder("pictures");
        section_ = DIBSECTION_Create(200, 100);
        dc_ = CreateCompatibleDC(0);
        old_ = SelectObject(dc_, section_);
    }
    void TearDown() override {
        // GDI does not delete a bitmap that is still selected, so the old object goes back in
        // first, then the context is deleted, then the bitmap is destroyed.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DIBSECTION_Destroy(section_);
        CATALOG_SetPictureHooks(engineHooks_);
        // Undoes the comma set by the price text test, also when that test stopped at a failed
        // ASSERT.
        SYSTEM_ResetDecSep();
        BlockCatalogue::TearDown();
    }
    // A 3D drawing with the given vertical view angle; its rank.
    int Drawing3D(int viewV) {
        EXPECT_EQ(c()->Add3DDrawing("box"), 1);
        const int rank = c()->UseList(kCatListDrawings3D)->count - 1;
        auto* rec = static_cast<uint8_t*>(c()->UseList(kCatListDrawings3D)->UseItem(rank));
        // 16-bit fields at fixed byte offsets: the sizes at 25, 27 and 29, then the horizontal and
        // vertical view angles at 33 and 35. The drawing test expects values from here to reach
        // the observer hook.
        Put16(rec, 25, 600);
        Put16(rec, 27, 560);
        Put16(rec, 29, 720);
        Put16(rec, 33, 30);
        Put16(rec, 35, viewV);
        return rank;
    }
    int Draw(int drawing2D, int drawing3D, const POINT3D* sizes = nullptr, int drawFlags = 0,
             int kind = 1, int sync = 0) {
        RECT target{0, 0, 200, 100};
        // The file name comes back as the object name "Kitchen", without folder and extension. The
        // 0x100 near the end turns up in the flags of the draw hook, so the tests add it to what
        // they expect.
        return c()->DrawItem("C:\\cats\\Kitchen.cat", 0, drawing2D, drawing3D, sizes, kind, 0, 0,
                             nullptr, nullptr, -1, 1, nullptr, 0, nullptr, 0, drawFlags, sync,
                             0x100, dc_, &target, 0);
    }
    std::string folder_;
    const CATALOGPICTUREHOOKS* engineHooks_ = nullptr; // the views' own, put back after
    HBITMAP section_ = 0;
    HDC dc_ = 0;
    HGDIOBJ old_ = 0;
};

TEST_F(CatalogPictures, ThreeDimensionalDrawingsFollowTheirViewAngle) {
    // At a vertical angle of 90 or -90 the base flags are 31; at 30 they are 159, which is 31 +
    // 128. A decor count below 30 adds kPictureDrawFew: 0 and 29 do, 30 and 40 do not.
    struct Case {
        int viewV, decor, wantFlags;
    } cases[] = {
        {90, 0, 31 | kPictureDrawFew},
        {-90, 40, 31},
        {30, 29, 159 | kPictureDrawFew},
        {30, 30, 159},
    };
    for (const Case& k : cases) {
        g_log = StoreLog{};
        g_log.decorCount = k.decor;
        const int drawing = Drawing3D(k.viewV);
        ASSERT_EQ(Draw(-1, drawing), 1);
        EXPECT_EQ(g_log.drawFlags, k.wantFlags | 0x100) << k.viewV << " " << k.decor;
        EXPECT_EQ(g_log.mode, kPictureStore3D);
        EXPECT_EQ(g_log.objectName, "Kitchen");
        EXPECT_EQ(g_log.objectKind, 1);
        EXPECT_EQ(g_log.objectFlags, 0x40);
        EXPECT_EQ(g_log.observer[0], 600);
        EXPECT_EQ(g_log.observer[3], 30);
        EXPECT_EQ(g_log.observer[4], k.viewV);
        EXPECT_EQ(g_log.observer[5], 60);
        EXPECT_DOUBLE_EQ(g_log.light[0], -M_PI / 4);
        EXPECT_EQ(g_log.lightValues[1], 30);
        // Minus half the width of 600, so the item is centred on x = 0.
        EXPECT_EQ(g_log.position.x, -300);
        // Compared whole, so an extra call fails the test just as a missing or misplaced one does.
        EXPECT_EQ(g_log.calls,
                  (std::vector<std::string>{"create", "entry3D", "build3D", "visible", "observer",
                                            "observe", "sort", "draw", "destroy"}));
        // The block side and, with a model, the model side are recoloured; no handles.
        EXPECT_EQ(g_log.recoloured, (std::vector<int>{3, 11, 19}));
    }
}

TEST_F(CatalogPictures, PlanDrawingsAreTurnedAndShifted) {
    ASSERT_EQ(c()->Add2DDrawing("plan"), 1);
    const int drawing = c()->Get2DDrawingNb(0, 0) - 1;
    POINT3D size{};
    size.x = 800;
    size.y = 500;
    size.z = 700;
    ASSERT_EQ(Draw(drawing, -1, &size, 0, 1, 1), 1);
    EXPECT_EQ(g_log.mode, kPictureStorePlan);
    EXPECT_EQ(g_log.drawFlags, 7 | kPictureDrawFew | 0x100);
    EXPECT_DOUBLE_EQ(g_log.angle, M_PI);
    // Turned by pi, the plan runs back from its starting point, so it starts at the full width of
    // 800 to cover 0 to 800.
    EXPECT_EQ(g_log.position.x, 800);
    EXPECT_EQ(g_log.syncPoints, 1);
    // Shifted by the width along the angle: (800, 0) turned by pi.
    g_log = StoreLog{};
    ASSERT_EQ(Draw(drawing, -1, &size, kPictureFlagShift), 1);
    // The shift adds 800 * cos(pi) = -800 to x, so 800 becomes 0; y gains 800 * sin(pi) = 0 and
    // stays at 500.
    EXPECT_EQ(g_log.position.x, 0);
    EXPECT_EQ(g_log.position.y, 500);
    // A trim (kind 6) is as wide as twice its height.
    g_log = StoreLog{};
    ASSERT_EQ(Draw(drawing, -1, &size, 0, 6), 1);
    // This is 2 * 700, taken from z in place of the x of 800.
    EXPECT_EQ(g_log.size.x, 1400);
    // Without a drawing and with a zero size nothing is drawn.
    g_log = StoreLog{};
    size.z = 0;
    EXPECT_EQ(Draw(-1, -1, &size), 0);
    // The refusal comes before a store is created, so there is none to free.
    EXPECT_TRUE(g_log.calls.empty());
}

TEST_F(CatalogPictures, WithoutTheStoreNothingIsDrawn) {
    CATALOG_SetPictureHooks(nullptr);
    EXPECT_EQ(Draw(-1, Drawing3D(90)), 0);
    // Put back so that the next refusal is about the null device context and not about missing
    // hooks.
    CATALOG_SetPictureHooks(&kHooks);
    RECT target{0, 0, 10, 10};
    EXPECT_EQ(c()->DrawItem(nullptr, 0, -1, Drawing3D(0), nullptr, 1, 0, 0, nullptr, nullptr, -1, 0,
                            nullptr, 0, nullptr, 0, 0, 0, 0, 0, &target, 0),
              0)
        << "no device context";
}

TEST_F(CatalogPictures, ImageFilesAreSavedReduced) {
    const int drawing = Drawing3D(90);
    const std::string file = folder_ + "/item.bmp";
    ASSERT_EQ(c()->ExportItemImage("K.cat", 0, -1, drawing, nullptr, 1, 0, 0, nullptr, nullptr, -1,
                                   0, nullptr, 0, nullptr, 0, 0, 0, 0, file.c_str(), 40, 30, 2, 0),
              1);
    const std::string bytes = testsupport::ReadHostFile(file);
    // A bitmap file of this kind starts with 54 bytes of headers, so more than that means pixels
    // follow. Width and height at bytes 18 and 22 must be the 40 by 30 asked for, whatever the 2
    // passed after them does to the drawing size.
    ASSERT_GT(bytes.size(), 54u);
    EXPECT_EQ(Int32At(bytes, 18), 40);
    EXPECT_EQ(Int32At(bytes, 22), 30);
    EXPECT_EQ(c()->ExportItemImage("K.cat", 0, -1, drawing, nullptr, 1, 0, 0, nullptr, nullptr, -1,
                                   0, nullptr, 0, nullptr, 0, 0, 0, 0,
                                   (folder_ + "/no/dir/x.bmp").c_str(), 40, 30, 1, 0),
              0);
    EXPECT_EQ(c()->ExportItemImage("K.cat", 0, -1, drawing, nullptr, 1, 0, 0, nullptr, nullptr, -1,
                                   0, nullptr, 0, nullptr, 0, 0, 0, 0, file.c_str(), 0, 30, 1, 0),
              0);
}

// ---- DXF of an element ----------------------------------------------------------------------

TEST_F(CatalogPictures, ElementDxf) {
    const int cat = Category("Cabinets");
    Block(cat, "Base");
    Element(cat, 0, "A1", ELEMF_LEFT, 600, 560, 720);
    const std::string path = folder_ + "/a1.dxf";
    // D2056 returns 0 for success and a code otherwise: 2005 for a path that cannot be created,
    // 2008 when the faces fail to be written, kDxfNoElement when the element is not found or
    // cannot be built.
    ASSERT_EQ(D2056(c(), cat, 0, 0, 0, path.c_str()), 0);
    const std::string dxf = testsupport::ReadHostFile(path);
    const std::string head =
        "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n"
        "  2\r\nTABLES\r\n";
    const std::string tail = "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    EXPECT_EQ(dxf.substr(0, head.size()), head);
    ASSERT_GE(dxf.size(), tail.size());
    EXPECT_EQ(dxf.substr(dxf.size() - tail.size()), tail);
    EXPECT_NE(
        dxf.find("  0\r\nLAYER\r\n  2\r\n0\r\n  6\r\nCONTINUOUS\r\n 62\r\n15\r\n 70\r\n64\r\n"),
        std::string::npos);
    EXPECT_NE(dxf.find("ENTITIES\r\n  0\r\nPOLYLINE\r\n  0\r\nENDSEC"), std::string::npos);
    EXPECT_EQ(g_log.callOptions, 2 | 0x20000) << "left-handed";
    EXPECT_EQ(g_log.createFlags, kPictureStore3D);

    struct Case {
        const char* what;
        int category, block, index;
        int want;
    } failing[] = {
        {"category 0x8000", 0x8000, 0, 0, kDxfNoElement},
        {"block 0x8000", cat, 0x8000, 0, kDxfNoElement},
        {"no such element", cat, 0, 5, kDxfNoElement},
    };
    for (const Case& k : failing) {
        const std::string none = folder_ + "/none.dxf";
        EXPECT_EQ(D2056(c(), k.category, k.block, k.index, 0, none.c_str()), k.want) << k.what;
        EXPECT_FALSE(fs::exists(none)) << k.what;
    }
    EXPECT_EQ(D2056(c(), cat, 0, 0, 0, (folder_ + "/no/dir/x.dxf").c_str()), 2005);
    g_log.buildResult = 0;
    EXPECT_EQ(D2056(c(), cat, 0, 0, 0, (folder_ + "/b.dxf").c_str()), kDxfNoElement);
    EXPECT_FALSE(fs::exists(folder_ + "/b.dxf"));
    // Back to 1, so that the next failure comes from writing the faces and not from building them.
    g_log.buildResult = 1;
    g_log.dxfResult = 0;
    EXPECT_EQ(D2056(c(), cat, 0, 0, 0, (folder_ + "/c.dxf").c_str()), 2008);
    // The log is not reset within this test, so the counts cover the successful export and the
    // failing ones together.
    EXPECT_EQ(std::count(g_log.calls.begin(), g_log.calls.end(), "create"),
              std::count(g_log.calls.begin(), g_log.calls.end(), "destroy"))
        << "the store is freed in every case";
}

// ---- Element price text -----------------------------------------------------------------

TEST_F(CatalogPictures, ElementPriceText) {
    SYSTEM_SetDecSep(',');
    const int cat = Category("Cabinets");
    const int own = Block(cat, "Own", BLOCKF_PRICED);
    // Adds an element to the block at the given position in the category. Prices are whole
    // hundredths: 250 is written as 2,5, 1999 as 19,99 and 300000 as 3000, without trailing zeros.
    auto priced = [&](int rank, const char* ref, uint16_t flags, int32_t price) {
        ELEMENT e = MakeElement(ref, flags);
        e.price = price;
        ASSERT_EQ(D2050(c(), &e, cat, rank), 1);
    };
    priced(0, "REF", ELEMF_LEFT, 250);
    priced(0, "REF", ELEMF_RIGHT, 1999);
    priced(0, "SKIP_ME", 0, 100);
    priced(0, "PLAIN", 0, 300000);
    // Neither this block, priced by model, nor the one below without BLOCKF_PRICED puts a line
    // into the text.
    Block(cat, "ByModel", BLOCKF_PRICED | BLOCKF_MODEL_PRICES);
    priced(1, "MODEL", 0, 500);
    Block(cat, "Unpriced", 0);
    priced(2, "FREE", 0, 700);
    (void)own;
    const std::string path = folder_ + "/prices.txt";
    ASSERT_EQ(c()->ExportElementPricesText(path.c_str()), 1);
    // The middle column is G for ELEMF_LEFT, D for ELEMF_RIGHT and empty for neither, which keeps
    // the two REF lines apart.
    EXPECT_EQ(testsupport::ReadHostFile(path), "REF\tG\t2,5\r\nREF\tD\t19,99\r\nPLAIN\t\t3000\r\n");
    EXPECT_EQ(c()->ExportElementPricesText((folder_ + "/no/dir/p.txt").c_str()), 0);
}

} // namespace
