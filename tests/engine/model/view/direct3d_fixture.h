// Fixtures of the interactive 3D renderer bridge's tests: a demo scene whose library search
// and navigation state are put back after each test, hand-made faces with photo textures for
// the shadow volumes, and the recording fake library read back through its extra exports.
#pragma once

#include "tests/engine/model/view/demo_scene3d.h"
#include "tests/fixtures_src/faked3.h"
#include "tests/support/test_folder.h"

#include "engine/base/list.h"
#include "engine/base/material.h"
#include "engine/base/module.h"
#include "engine/base/vlist.h"
#include "engine/geometry/floatvec.h"
#include "engine/geometry/primitive.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/decor.h"
#include "engine/model/view/direct3d.h"
#include "engine/draw/drawprim.h"
#include "engine/model/view/phototexture.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/scene/scene2d_internal.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/modules.h"
#include "platform/kernel/paths.h"
#include "platform/outside/d3/d3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class Direct3DBridge : public DemoScene3D {
  protected:
    void SetUp() override {
        DemoScene3D::SetUp();
        if (HasFatalFailure()) return;
        // Whatever an earlier test left: the library is looked for again from this test's
        // folder.
        DIRECT3D_Unload();
        DIRECT3D_ResetNavigation();
        folder_ = testsupport::MakeTestFolder("d3");
    }
    void TearDown() override {
        DIRECT3D_Unload();
        DIRECT3D_ResetNavigation();
        orvex::SetEngineModuleFolder(nullptr);
        platform::ClearFakeClock();
        DemoScene3D::TearDown();
    }

    // An engine folder without the library.
    void UseEmptyFolder() {
        const std::string empty = testsupport::MakeTestFolder("nod3");
        orvex::SetEngineModuleFolder(empty.c_str());
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    static bool FileExists(const std::string& path) {
        return std::filesystem::exists(platform::HostPath(path));
    }
    static void CopyFileAs(const std::string& from, const std::string& to) {
        std::error_code error;
        std::filesystem::copy_file(platform::HostPath(from), platform::HostPath(to),
                                   std::filesystem::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << from << " to " << to;
    }
    SCENE2D& Store() { return s->store3D; }

    std::string folder_;
};

// Hand-made 3D entries of one face each, with a photo texture of their own.
class Direct3DShadows : public Direct3DBridge {
  protected:
    static std::vector<POINT3D> Square() {
        return {POINT3D{0, 0, 0, 0}, POINT3D{1000, 0, 0, 0}, POINT3D{1000, 1000, 0, 0},
                POINT3D{0, 1000, 0, 0}};
    }
    static DRAWPRIM Face(uint8_t type = primkind::kPolygon) {
        DRAWPRIM d;
        d.Init(type);
        d.colourClass = d.baseClass = 3;
        d.SetPenAndBrush(0, 0, 0, RGB(100, 100, 100));
        return d;
    }
    // A new photo texture record of that opacity; its rank.
    int16_t AddTexture(float fill) {
        MATERIALEX m;
        std::memset(&m, 0, sizeof m);
        m.fill = fill;
        PHOTOTEXTURE t;
        std::memcpy(&t, &m, sizeof t);
        t.decor = -1;
        t.texture = 0;
        t.references = 1;
        EXPECT_TRUE(Store().photoTextures.AddItem(&t));
        return int16_t(Store().photoTextures.count - 1);
    }
    // A new 3D entry of one part holding the face, with its normal, flags and (optionally) a
    // photo texture of that opacity; the rank of the 3D entry.
    int AddSquare(const std::vector<POINT3D>& points, POINT3DD normal, int32_t flags = 0,
                  float fill = 1.0f, bool texture = true) {
        EXPECT_DOUBLE_EQ(double(Store().unitFactor), 1.0) << "a millimetre a unit";
        EXPECT_EQ(Store().NewEntry3D(), 1);
        ENTRY3DPART part = scene2d_detail::NewPart3D(flags);
        part.normal = normal;
        part.photoTexture = texture ? AddTexture(fill) : int16_t(-1);
        EXPECT_EQ(Store().AddEntry3DPart(&part, 0), 1);
        const DRAWPRIM d = Face();
        EXPECT_EQ(Store().AddLastEntryPrimitive3D(&d, points.data(), int(points.size())), 1);
        return Store().GetEntry3DNb() - 1;
    }
    // The part (store entry) of a 3D entry of one part.
    int PartOf(int entry) {
        int32_t first = -1, total = 0;
        EXPECT_EQ(Store().GetEntry3DSpan(entry, 1, &first, &total), 1);
        return first;
    }
};

// The recording fake library in the engine's folder, and the test's own reference to it so
// that what it recorded survives the engine freeing it.
class Direct3DWithFake : public Direct3DBridge {
  protected:
    void SetUp() override {
        Direct3DBridge::SetUp();
        if (HasFatalFailure()) return;
        Use(ORVEX_FAKED3_DIR);
    }
    void TearDown() override {
        DIRECT3D_Unload();
        if (reset_) reset_();
        if (fake_) FreeLibrary(fake_);
        Direct3DBridge::TearDown();
    }
    // The fake in that folder; reset, and the engine to look for the library there.
    void Use(const char* folder) {
        DIRECT3D_Unload();
        if (reset_) reset_();
        if (fake_) FreeLibrary(fake_);
        fake_ = LoadLibraryA((std::string(folder) + "d3.dll").c_str());
        ASSERT_NE(fake_, HMODULE(0)) << folder;
        get_ = Entry<FAKED3GETRECORDPROC>("FAKE_GetRecord");
        reset_ = Entry<FAKED3RESETPROC>("FAKE_Reset");
        answers_ = Entry<FAKED3SETANSWERSPROC>("FAKE_SetAnswers");
        input_ = Entry<FAKED3SETINPUTSTATEPROC>("FAKE_SetInputState");
        ASSERT_TRUE(get_ && reset_ && answers_ && input_);
        reset_();
        orvex::SetEngineModuleFolder(folder);
    }
    template <class F> F Entry(const char* name) {
        return reinterpret_cast<F>(GetProcAddress(fake_, name));
    }
    FAKED3RECORD Record() {
        FAKED3RECORD r;
        std::memset(&r, 0, sizeof r);
        EXPECT_EQ(get_(&r), 1);
        return r;
    }
    void Device() { ASSERT_EQ(DIRECT3D_CreateDevice(HWND(0)), 1); }

    HMODULE fake_ = 0;
    FAKED3GETRECORDPROC get_ = nullptr;
    FAKED3RESETPROC reset_ = nullptr;
    FAKED3SETANSWERSPROC answers_ = nullptr;
    FAKED3SETINPUTSTATEPROC input_ = nullptr;
};
