// A session opened through the flat exports, as the desktop opens one, on a private copy of the
// demo installation; closed with the catalogues its placings opened, so that the engine is left
// as the test found it. Fixture is ::testing::Test or a ::testing::TestWithParam.
#pragma once

#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_editing.h"
#include "engine/api/exports/scene_files.h"
#include "engine/api/session.h"
#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/geometry/point2d.h"
#include "engine/geometry/rect2d.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/scene_zoom.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/user/system.h"
#include "platform/user/user_types.h"
#include "tests/support/demo_data.h"
#include "tests/support/room_walls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace testsupport {

// After the sessions on a demo copy are closed: the catalogues their placings opened go with
// the copy, and the engine's folder and INI file are the ones the test found (`ini`).
inline void LeaveDemoCopy(const std::string& ini) {
    CATALOGSPOOL_Shutdown();
    CATALOGSPOOL_Startup();
    LSCATINFO_Use()->Clear();
    orvex::ResetSceneLookupCaches();
    orvex::SetEngineModuleFolder(nullptr);
    INIFILE_Set(ini.c_str());
}

template <class Fixture = ::testing::Test> class DemoExportsSession : public Fixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(copy_.Ok());
        ini_ = INIFILE_Get() ? INIFILE_Get() : "";
        const std::string engineIni = copy_.EngineIni();
        // The engine's tables and suppliers stay empty: the next context installed finds them so.
        WritePrivateProfileStringA("Veltura", "BaseDir", "", engineIni.c_str());
        WritePrivateProfileStringA("Veltura", "CatalogsDir", "", engineIni.c_str());
        orvex::SetEngineModuleFolder(platform::EnginePath(copy_.Folder()).c_str());
        id_ = A10001("SPACE.INI");
        ASSERT_NE(id_, 0);
        UseSessionScene();
    }
    void TearDown() override {
        platform::ui::SetKeyDown(VK_CONTROL, false);
        if (id_) A10003(id_);
        SDK_ResetSessionsForTests();
        LeaveDemoCopy(ini_);
    }

    // The session's scene, again after a call that replaces it (a load, a new room).
    void UseSessionScene() {
        session_ = SDK_FindSession(id_);
        ASSERT_NE(session_, nullptr);
        s = session_->scene;
        ASSERT_NE(s, nullptr);
    }

    // A room template of the demo opened in the session: its walls as stored (clockwise) or each
    // laid again the other way round, as a room drawn by hand may be.
    void OpenRoom(const std::string& name, bool clockwise) {
        ASSERT_EQ(SF1000(id_, copy_.Path(name).c_str()), 1) << name;
        UseSessionScene();
        if (!clockwise) {
            ASSERT_TRUE(LayWallsTheOtherWay(id_, s));
        }
    }

    // The pixel of a scene point in an image × image picture of the current view.
    POINT2D ImagePixel(int image, int32_t x, int32_t y) const {
        const POINT2D p{x, y};
        POINT2D out{};
        orvex::Point2DToPixel(s, image, image, 0, 0, &p, &out);
        return out;
    }
    // An article dropped as the desktop drops one from the catalogue, its put position on the
    // pixel of (x, y) in an image × image picture; its id, or -1.
    int32_t DropOnPixel(int image, const char* catalogue, const char* reference, int32_t x,
                        int32_t y, double angle, int percussion = -1) {
        const POINT2D p = ImagePixel(image, x, y);
        return SE1011(id_, catalogue, reference, 0, -1, -1, -1, image, image, p.x, p.y, -1, -1,
                      angle, 0, percussion, 0);
    }
    RECT2D PlanRect(int32_t id) const {
        RECT2D r{};
        s->GetObjectRect2D(s->GetObjectRankFromId(id), &r, 1, 1);
        return r;
    }
    const OBJECT* Object(int32_t id) const { return s->UseObject(s->GetObjectRankFromId(id)); }
    // A unit's plan box and angle in degrees, for a failure's message.
    std::string DescribeUnit(int32_t id) const {
        const RECT2D r = PlanRect(id);
        return "unit at (" + std::to_string(r.xmin) + ", " + std::to_string(r.ymin) + ")-(" +
               std::to_string(r.xmax) + ", " + std::to_string(r.ymax) + "), angle " +
               std::to_string(Object(id)->angle * 180 / M_PI);
    }

    DemoCopy copy_;
    std::string ini_;
    int32_t id_ = 0;
    IDATA* session_ = nullptr;
    SCENE* s = nullptr;
};

} // namespace testsupport
