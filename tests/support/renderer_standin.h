// The renderer stand-in of a draw mode loaded from its folder for one picture and let go after
// it: the photo renderer's (draw mode 6) or the 3D renderer's with its device (draw mode 8).
// Other modes load nothing. No test leaves a library, a device or a texture folder behind.
#pragma once

#include "engine/base/module.h"
#include "engine/model/view/direct3d.h"
#include "engine/model/view/photo_renderer.h"

#include <gtest/gtest.h>

namespace testsupport {

class RendererStandIn {
  public:
    RendererStandIn(int drawMode, const char* photoFolder, const char* d3Folder)
        : photo_(drawMode == 6), used_(drawMode == 6 || drawMode == 8) {
        if (!used_) return;
        orvex::SetEngineModuleFolder(photo_ ? photoFolder : d3Folder);
        if (!photo_) {
            DIRECT3D_Unload();
            EXPECT_NE(DIRECT3D_CreateDevice(0), 0);
        }
    }
    ~RendererStandIn() {
        if (!used_) return;
        if (photo_)
            PHOTO_ReleaseRenderer();
        else
            DIRECT3D_Unload();
        PHOTO_RemoveFolder();
        orvex::SetEngineModuleFolder(nullptr);
    }
    RendererStandIn(const RendererStandIn&) = delete;
    RendererStandIn& operator=(const RendererStandIn&) = delete;

  private:
    bool photo_, used_;
};

} // namespace testsupport
