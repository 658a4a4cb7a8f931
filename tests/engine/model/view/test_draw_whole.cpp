// The entry drawing with its renderers: a store's entries drawn through DrawEntries reach the
// dimension and figure renderers, textured faces and the id image of their objects.
#include "tests/engine/model/view/draw_test_util.h"
#include "tests/engine/model/view/texture_fixture.h"

#include "engine/geometry/primitive.h"
#include "engine/model/view/drawentries.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/gdi/gdi.h"
#include "engine/model/view/draw_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using drawtest::Points;
using gditest::Canvas;
using gditest::kBlue;
using gditest::kRed;
using gditest::kWhite;

constexpr COLORREF kBrush = RGB(200, 100, 50); // the brush of textest::Prim

using drawtest::YUp;
COLORREF At(const Canvas& c, int x, int y) {
    return drawtest::AtYUp(c, x, y);
}

// A plan store with its object list, a texture catalogue "@tx_pal" holding texture 9 (a
// picture of red then blue columns, one copy covering 100 x 40 units) and one object.
class DrawWhole : public textest::TextureFolder {
  protected:
    void SetUp() override {
        TextureFolder::SetUp();
        ASSERT_TRUE(textest::WritePicture(Path("wood.bmp"), 4, 2,
                                          [](int x, int) { return x < 2 ? kRed : kBlue; }));
        textest::Texture wood{"9", textest::Render(0.5f, "wood.bmp", 100)};
        wood.render.coverHeight = 40;
        ASSERT_TRUE(SaveCatalogue("@tx_pal", {wood}));
        AddObject("", 0);
        store_->unitFactor = unitScale_;
    }
    int Draw(HDC dc, uint32_t flags, int* drawn = nullptr) {
        return orvex::DrawEntries(store_, dc, 0, nullptr, nullptr, 0, nullptr, nullptr, flags, 70,
                                  0, nullptr, -1, drawn);
    }
};

const Points kFace = {{20, 20}, {20, 120}, {220, 120}, {220, 20}};

TEST_F(DrawWhole, ATextureBrushPaintsTexelsOnlyWhenTexturesAreAsked) {
    DRAWPRIM p = textest::Prim(0, 10); // texture 9
    p.SetPenAndBrush(PS_NULL, 0, BS_SOLID, kBrush);
    p.brush.hatch = 10;
    AddEntry(p, kFace);

    Canvas plain(260, 160);
    YUp(plain);
    int drawn = 0;
    EXPECT_EQ(Draw(plain.dc, kDrawColour | kDrawLayer0, &drawn), 0);
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(At(plain, 120, 70), kBrush) << "without 0x2000000 the face is filled plainly";
    EXPECT_EQ(plain.Count(kRed) + plain.Count(kBlue), 0);

    Canvas textured(260, 160);
    YUp(textured);
    EXPECT_EQ(Draw(textured.dc, kDrawColour | kDrawLayer0 | kDrawTextured), 0);
    // Texels of 25 units: red from x = 20, blue from 70, red from 120, blue from 170, darkened
    // by the brush's distance from mid grey ((350 - 384) / 3 x 0.78125, -8 %).
    const COLORREF red = RGB(234, 0, 0), blue = RGB(0, 0, 234);
    EXPECT_EQ(At(textured, 45, 70), red);
    EXPECT_EQ(At(textured, 95, 70), blue);
    EXPECT_EQ(At(textured, 145, 70), red);
    EXPECT_EQ(At(textured, 10, 10), kWhite) << "nothing outside the face";
    EXPECT_LE(textured.Count(kBrush), 101) << "the texture replaces the plain fill";
    EXPECT_GT(textured.Count(red) + textured.Count(blue), 190 * 95);

    Canvas noPictures(260, 160);
    YUp(noPictures);
    EXPECT_EQ(Draw(noPictures.dc, kDrawColour | kDrawLayer0 | kDrawTextured | kDrawNoPictures), 0);
    EXPECT_EQ(At(noPictures, 120, 70), kBrush) << "0x200 clears the textures";
}

TEST_F(DrawWhole, TheIdImagePaintsEachEntryInItsObjectsId) {
    DRAWPRIM p = textest::Prim(0, 0);
    p.SetPenAndBrush(PS_SOLID, kRed, BS_SOLID, kBlue);
    AddEntry(p, kFace);
    Canvas c(260, 160);
    YUp(c);
    int drawn = 0;
    // The id image is drawn through the draw order (the hidden-face order of a 3D view), which
    // this store does not have yet.
    EXPECT_EQ(Draw(c.dc, kDrawIdImage, &drawn), 0);
    EXPECT_EQ(drawn, 0);
    const int32_t first = 0;
    ASSERT_EQ(store_->drawOrder.AddItem(&first), 1);
    EXPECT_EQ(Draw(c.dc, kDrawIdImage, &drawn), 0);
    EXPECT_EQ(drawn, 1);
    const COLORREF id = COLORREF(100); // the fixture's first object
    EXPECT_EQ(At(c, 120, 70), id);
    EXPECT_EQ(At(c, 20, 70), id) << "the outline too";
    EXPECT_EQ(c.Count(id) + c.Count(kWhite), 260 * 160);
}

// A kind-5 primitive: position, {c, d}, angle, {f, mode}.
Points DimensionSlots(int32_t c, int32_t d, int32_t f, int32_t mode) {
    return {{0, 0}, {c, d}, DRAWPRIM_DoubleSlot(0.0), {f, mode}};
}

TEST_F(DrawWhole, DimensionsAndFiguresReachTheirRenderers) {
    DRAWPRIM dim;
    dim.Init(primkind::kDimension);
    dim.colourClass = dim.baseClass = 3;
    dim.SetPenAndBrush(PS_SOLID, 0, BS_SOLID, 0);
    AddEntry(dim, DimensionSlots(1000, 300, 100, 0));
    DRAWPRIM box;
    box.Init(primkind::kTextBox);
    box.colourClass = box.baseClass = 3;
    box.SetPenAndBrush(PS_SOLID, 0, BS_HOLLOW, 0);
    Points slots = {{2000, 0}, {600, 200}, DRAWPRIM_DoubleSlot(0.0), {0, 0}};
    POINT2D text{};
    std::memcpy(&text, "@L", 3);
    slots.push_back(text);
    AddEntry(box, slots);

    const auto records =
        drawtest::RecordDrawing([&](HDC dc) { EXPECT_EQ(Draw(dc, kDrawColour | kDrawLayer0), 0); });
    const std::vector<std::string> texts = drawtest::Texts(records);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1000"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "600"), texts.end());
    EXPECT_FALSE(drawtest::OfFunction(records, META_POLYGON).empty()) << "the arrow heads";
}

} // namespace
