// The bridge to the interactive 3D renderer library: loading it once from the engine's
// folder, its one device, the drawing exports and the texture and input wrappers.
//
// The record is engine-wide and unguarded: every call runs on the caller's thread, as the
// sessions and the view export make them. It has no constructor or destructor, so the
// engine's end reaches it whatever order the statics go in.
#include "engine/model/view/direct3d.h"
#include "engine/model/view/direct3d_reader.h"

#include "engine/base/dibsection.h"
#include "engine/base/dll.h"
#include "engine/base/module.h"
#include "engine/model/scene/scene.h"
#include "engine/model/view/direct3d_prepare.h"
#include "engine/model/view/scene_draw.h"
#include "platform/kernel/modules.h"
#include "platform/outside/d3/d3.h"

#include <string>

namespace {

constexpr uint32_t kFinalImage = 0x1000;
constexpr int kPerspective = 2;     // the perspective view's entry of the per-view arrays
constexpr int kFullPerspective = 4; // the draw mode whose flags the library is given

struct D3DLIB {
    HMODULE module;
    int tried;
    int device;
    D3CREATEDEVICEPROC createDevice;
    D3RELEASEDEVICEPROC releaseDevice;
    D3DRAWINWINDOWPROC drawInWindow;
    D3DRAWINFILEPROC drawInFile;
    D3DRAWINDIBSECTIONPROC drawInDibSection;
    D3CREATETEXTUREFROMFILEPROC createTextureFromFile;
    D3CREATETEXTUREFROMMEMORYPROC createTextureFromMemory;
    D3RELEASEPOINTERPROC releasePointer;
    DIGETSTATEPROC getState;
};

D3DLIB g_lib;              // zeroed at load
uint32_t g_generation = 0; // kept over unloads: it tells one device's textures from the next's

template <class F> F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// Once per process (until the exit routine): the library by absolute path from the engine's
// folder, never from a search path; it is handed the reader table before anything else.
void LoadOnce() {
    if (g_lib.tried) return;
    g_lib.tried = 1;
    char folder[MAX_PATH];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return;
    std::string path = folder;
    if (path.empty()) return;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    path += "d3.dll";
    // A missing renderer is a normal installation: no message.
    HMODULE module = LIBRARY_LoadSilently(path.c_str());
    if (!module) return;
    g_lib.module = module;
    g_lib.createDevice = Entry<D3CREATEDEVICEPROC>(module, "d3_CreateDevice");
    g_lib.releaseDevice = Entry<D3RELEASEDEVICEPROC>(module, "d3_ReleaseDevice");
    g_lib.drawInWindow = Entry<D3DRAWINWINDOWPROC>(module, "d3_DrawInWindow");
    g_lib.drawInFile = Entry<D3DRAWINFILEPROC>(module, "d3_DrawInFile");
    g_lib.drawInDibSection = Entry<D3DRAWINDIBSECTIONPROC>(module, "d3_DrawInDibSection");
    g_lib.createTextureFromFile =
        Entry<D3CREATETEXTUREFROMFILEPROC>(module, "d3_CreateTextureFromFile");
    g_lib.createTextureFromMemory =
        Entry<D3CREATETEXTUREFROMMEMORYPROC>(module, "d3_CreateTextureFromFileInMemory");
    g_lib.releasePointer = Entry<D3RELEASEPOINTERPROC>(module, "d3_ReleasePointer");
    g_lib.getState = Entry<DIGETSTATEPROC>(module, "di_GetState");
    // Optional: a library without it cannot read scenes, but may still make a device.
    if (auto setReader = Entry<D3SETREADERPROC>(module, "d3_SetReader"))
        setReader(DIRECT3D_UseReader());
}

// The drawing flags the library is given: the perspective view's, for the full perspective.
int DrawingFlags(const SCENE& scene) {
    return int(SCENE_GetDrawFlagsOfView(scene, kPerspective, kFullPerspective, 0));
}

// The render flag set or cleared for one drawing, put back after it.
class FinalImageFlag {
  public:
    FinalImageFlag(SCENE& scene, int flag) : scene_(scene), saved_(scene.renderFlags) {
        scene.renderFlags = flag ? (saved_ | kFinalImage) : (saved_ & ~kFinalImage);
    }
    ~FinalImageFlag() { scene_.renderFlags = saved_; }
    FinalImageFlag(const FinalImageFlag&) = delete;
    FinalImageFlag& operator=(const FinalImageFlag&) = delete;

  private:
    SCENE& scene_;
    uint32_t saved_;
};

} // namespace

int DIRECT3D_CreateDevice(HWND window) {
    LoadOnce();
    if (!g_lib.module || !g_lib.createDevice) return 0;
    g_lib.device = g_lib.createDevice(window);
    if (g_lib.device) ++g_generation;
    return g_lib.device;
}

void DIRECT3D_ReleaseDevice() {
    if (!g_lib.device) return;
    if (g_lib.releaseDevice) g_lib.releaseDevice();
    g_lib.device = 0;
}

int DIRECT3D_IsDeviceCreated() {
    return g_lib.device;
}

uint32_t DIRECT3D_DeviceGeneration() {
    return g_generation;
}

int DIRECT3D_DrawSceneInWindow(SCENE* scene, HWND window, HWND information, int flag) {
    SCENE* s = orvex::FindLiveScene(scene);
    if (!s) return 0;
    orvex::PrepareDirect3D(s, window, information);
    const FinalImageFlag final(*s, flag);
    if (g_lib.device && g_lib.drawInWindow) g_lib.drawInWindow(s, DrawingFlags(*s), window);
    return 0;
}

int DIRECT3D_DrawSceneInFile(SCENE* scene, int width, int height, int flag, const char* file) {
    SCENE* s = orvex::FindLiveScene(scene);
    if (!s) return 0;
    orvex::PrepareDirect3D(s, HWND(0), HWND(0));
    const FinalImageFlag final(*s, flag);
    // No file name, no file: the library is not asked to write one.
    if (!g_lib.device || !g_lib.drawInFile || !file) return 0;
    return g_lib.drawInFile(s, DrawingFlags(*s), width, height, file);
}

HBITMAP DIRECT3D_GetSceneDibSection(SCENE* scene, int width, int height, int flag) {
    SCENE* s = orvex::FindLiveScene(scene);
    if (!s) return 0;
    HBITMAP section = DIBSECTION_Create(width, height);
    if (!section) return 0;
    orvex::PrepareDirect3D(s, HWND(0), HWND(0));
    int drawn = 0;
    {
        const FinalImageFlag final(*s, flag);
        if (g_lib.device && g_lib.drawInDibSection)
            drawn = g_lib.drawInDibSection(s, DrawingFlags(*s), section);
    }
    if (!drawn) {
        DIBSECTION_Destroy(section);
        return 0;
    }
    return section;
}

uint32_t DIRECT3D_CreateTextureFromFile(int file) {
    if (!g_lib.device || !g_lib.createTextureFromFile) return 0;
    return g_lib.createTextureFromFile(file);
}

uint32_t DIRECT3D_CreateTextureFromMemory(const uint8_t* image, int size) {
    if (!g_lib.device || !g_lib.createTextureFromMemory) return 0;
    return g_lib.createTextureFromMemory(image, size);
}

void DIRECT3D_ReleasePointer(uint32_t* texture, int one) {
    if (!texture) return;
    if (g_lib.device && g_lib.releasePointer) g_lib.releasePointer(texture, one);
    // The caller's handle names nothing any more, whether or not the library was reached:
    // the library's table refuses a stale handle, and the record must not keep one.
    *texture = 0;
}

int DIRECT3D_GetInputState(uint8_t* state) {
    if (!state || !g_lib.device || !g_lib.getState) return 0;
    return g_lib.getState(state);
}

void DIRECT3D_Unload() {
    DIRECT3D_ReleaseDevice();
    if (g_lib.module) FreeLibrary(g_lib.module);
    g_lib = D3DLIB{};
}
