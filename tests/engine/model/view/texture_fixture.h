// What the texture and material tests of the drawing share: a catalogues folder of their own
// with the two texture catalogues and an object catalogue written into it, picture files, a
// list of scene objects, and a plan store that holds that list.
#pragma once

#include "tests/engine/catalog/test_catalog_support.h"

#include "engine/base/dib.h"
#include "engine/base/material.h"
#include "engine/base/penbrush.h"
#include "engine/base/texture.h"
#include "engine/catalog/catalog_textures.h"
#include "engine/model/scene/object.h"
#include "engine/draw/drawprim.h"
#include "engine/model/scene/scene2d.h"
#include "platform/kernel/heap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace textest {

// One texture of a catalogue: its code (the texture number in decimal), its 2D brush and its
// rendering material.
struct Texture {
    std::string code;
    MATERIALEX render;
    SBRUSH brush{BS_SOLID, 0, 0};
};

inline MATERIALEX Render(float channel26, const char* picture = "", int16_t cover = 1000) {
    MATERIALEX x;
    x.Init();
    x.coef26 = channel26;
    std::strncpy(x.picture, picture, sizeof x.picture - 1);
    x.coverWidth = cover;
    x.coverHeight = cover;
    return x;
}

// A packed 24-bit DIB of w x h (0 without memory); colour(x, y) with y from the bottom.
inline HGLOBAL Picture(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    HGLOBAL dib = DIB_New24(w, h);
    if (!dib) return 0;
    orvex::DibLock d(dib);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            uint8_t* p = d.row(y) + size_t(x) * 3;
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return dib;
}

// A 24-bit picture written as a BMP file; colour(x, y) with y from the bottom.
inline bool WritePicture(const std::string& path, int w, int h,
                         const std::function<COLORREF(int, int)>& colour) {
    HGLOBAL dib = Picture(w, h, colour);
    if (!dib) return false;
    const int r = DI3(dib, path.c_str());
    DI1(dib);
    return r == 0;
}

class TextureFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        cattest::ResetSpool();
        blocks_ = platform::HeapLiveBlocks();
        folder_ = testsupport::MakeTestFolder("tex");
        cattest::UseCatalogueFolder(folder_);
        TXSCP1((cattest::Slash(folder_) + "textures").c_str());
        objects_.Create(4, int(sizeof(OBJECT)));
        store_ = static_cast<SCENE2D*>(std::calloc(1, sizeof(SCENE2D)));
        store_->Create(kStorePlan);
        store_->unitFactor = 1.0;
        store_->SetObjectList(&objects_);
    }
    void TearDown() override {
        store_->SetObjectList(nullptr);
        store_->Destroy();
        std::free(store_);
        objects_.Destroy();
        cattest::ResetSpool();
        orvex::ResetTextureFolders();
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks left behind";
    }

    std::string Path(const std::string& file) const { return cattest::Slash(folder_) + file; }

    // Writes "<name>.cat" into the folder with these textures; false when it cannot.
    bool SaveCatalogue(const std::string& name, const std::vector<Texture>& textures,
                       const std::function<void(CATALOG*)>& more = nullptr) {
        cattest::CatalogPtr c = cattest::NewCatalogue();
        for (const Texture& t : textures) {
            MATERIAL m;
            m.Init();
            std::strncpy(m.name, t.code.c_str(), sizeof m.name - 1);
            std::strncpy(m.code, t.code.c_str(), sizeof m.code - 1);
            m.brush = t.brush;
            if (D2030(c.get(), &m, &t.render, nullptr, nullptr) != 1) return false;
        }
        if (more) more(c.get());
        unitScale_ = c->unitScale;
        return c->Save(Path(name + ".cat").c_str()) == 1;
    }

    // Appends an object of a catalogue, state word and kind; its rank.
    int AddObject(const char* catalogue, uint32_t state, uint8_t kind = OBJTYPE_STANDARD) {
        OBJECT o;
        o.Init();
        std::memcpy(o.catalog, catalogue, std::min(std::strlen(catalogue), sizeof o.catalog));
        o.state = state;
        o.kind = kind;
        o.id = 100 + objects_.count;
        EXPECT_EQ(objects_.AddItem(&o), 1);
        return objects_.count - 1;
    }

    // Appends a plan entry with one primitive of these points; its rank.
    int AddEntry(const DRAWPRIM& p, const std::vector<POINT2D>& points) {
        EXPECT_EQ(store_->NewEntry(), 1);
        const int e = store_->GetEntryNb() - 1;
        EXPECT_EQ(store_->AddEntryPrimitive(e, p, points.data(), int(points.size())), 1);
        return e;
    }

    std::string folder_;
    LIST objects_{};
    SCENE2D* store_ = nullptr;
    double unitScale_ = 1.0;
    size_t blocks_ = 0;
};

// A primitive of a type with a brush (solid, of this hatch, unless a style is given) and value.
inline DRAWPRIM Prim(uint8_t type, int16_t hatch, int16_t value = -1, uint16_t style = BS_SOLID,
                     int16_t flags = 0) {
    DRAWPRIM d;
    d.Init(type);
    d.value = value;
    d.flags = flags;
    d.brush = SBRUSH{style, RGB(200, 100, 50), hatch};
    d.SaveBrushBaseColour();
    return d;
}

} // namespace textest
