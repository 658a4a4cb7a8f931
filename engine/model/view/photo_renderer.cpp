// The photo renderer bridge: the photo build that prepares the 3D store for the renderers,
// the photo rendering through the outside library "ok.dll", and the flat exports that
// forward to it.
//
// The library is loaded once, by absolute path from the engine's folder, and kept: a host
// may call _PHOTO_StopImage or _PHOTO_EscapeImage from another thread at any moment, and a
// library unloaded under such a call would crash the process. Its handle and entry points
// live behind a mutex with a count of the calls in progress; only PHOTO_ReleaseRenderer,
// when no call uses it, frees it.
#include "engine/model/view/photo_reader.h"
#include "engine/model/view/photo_renderer.h"

#include "engine/base/dll.h"
#include "engine/base/module.h"
#include "engine/base/ui_helpers.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/interactivity.h"
#include "engine/model/scene/scene2d.h"
#include "engine/model/view/scene_draw.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/modules.h"
#include "engine/model/view/decor_build.h"
#include "engine/model/view/photo_textures.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMissing = 5;
// The draw flags that the decor depends on, and among them the one that only changes the
// 3D renderer's lighting.
constexpr uint32_t kDecorFlags = 0x2601001;
constexpr uint32_t kRealistFlag = 0x200000;
constexpr uint32_t kDecorRebuildFlags = kDecorFlags & ~kRealistFlag; // 0x2401001
constexpr int kPerspective = 2;   // the perspective view's entry of the per-view arrays
constexpr int kFullPerspective = 4; // the draw mode whose flags the photo build takes
constexpr int kNavigationMode = 9;
// Navigation state bits of the camera positions' record and replay.
constexpr int32_t kNavMoving = 0x20;
constexpr int32_t kNavRecord = 0x100;
constexpr int32_t kNavReplay = 0x200;
constexpr int32_t kNavReplayBack = 0x400;
constexpr int32_t kNavReplayRun = 0x800;
constexpr uint32_t kFinalImage = 0x1000;

struct Renderer {
    std::mutex lock;
    HMODULE module = 0;
    int uses = 0; // calls into the library in progress
    PHOTOSETREADERPROC setReader = nullptr;
    PHOTOBUILDSCENEPROC build = nullptr;
    PHOTORENDERSCENEPROC render = nullptr;
    PHOTOSTOPIMAGEPROC stop = nullptr;
    PHOTOESCAPEIMAGEPROC escape = nullptr;
};

// Never destroyed: the engine's shutdown releases the library at unload, after the statics
// of this file may already be gone.
Renderer& TheRenderer() {
    static auto& r = *new Renderer;
    return r;
}

template <class F> F Entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(module, name));
}

// Loads the library from the engine's folder and hands it the reader table; false, and
// nothing kept, when the file, an entry point or the library's consent is missing. Called
// under the lock.
bool LoadLocked(Renderer& r) {
    if (r.module) return true;
    char folder[MAX_PATH];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return false;
    std::string path = folder;
    if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
    path += "ok.dll";
    // A missing renderer is a normal installation: no message.
    HMODULE module = LIBRARY_LoadSilently(path.c_str());
    if (!module) return false;
    Renderer loaded;
    loaded.setReader = Entry<PHOTOSETREADERPROC>(module, "PHOTO_SetReader");
    loaded.build = Entry<PHOTOBUILDSCENEPROC>(module, "PHOTO_BuildScene");
    loaded.render = Entry<PHOTORENDERSCENEPROC>(module, "PHOTO_RenderScene");
    loaded.stop = Entry<PHOTOSTOPIMAGEPROC>(module, "PHOTO_StopImage");
    loaded.escape = Entry<PHOTOESCAPEIMAGEPROC>(module, "PHOTO_EscapeImage");
    // The current table first; a library that refuses it may be built to the first one.
    const auto consents = [&] {
        return loaded.setReader(PHOTO_UseReader(kPhotoReaderVersion)) == kPhotoOk ||
               loaded.setReader(PHOTO_UseReader(kPhotoReaderVersion1)) == kPhotoOk;
    };
    if (!loaded.setReader || !loaded.build || !loaded.render || !loaded.stop ||
        !loaded.escape || !consents()) {
        FreeLibrary(module);
        return false;
    }
    r.module = module;
    r.setReader = loaded.setReader;
    r.build = loaded.build;
    r.render = loaded.render;
    r.stop = loaded.stop;
    r.escape = loaded.escape;
    return true;
}

// One call's hold on the library: loaded when asked and missing, never freed while held.
class RendererUse {
  public:
    explicit RendererUse(bool load) {
        Renderer& r = TheRenderer();
        std::lock_guard<std::mutex> guard(r.lock);
        if (!(load ? LoadLocked(r) : r.module != 0)) return;
        ++r.uses;
        held_ = true;
        build_ = r.build;
        render_ = r.render;
        stop_ = r.stop;
        escape_ = r.escape;
    }
    ~RendererUse() {
        if (!held_) return;
        Renderer& r = TheRenderer();
        std::lock_guard<std::mutex> guard(r.lock);
        --r.uses;
    }
    RendererUse(const RendererUse&) = delete;
    RendererUse& operator=(const RendererUse&) = delete;

    bool Held() const { return held_; }
    int Build(const void* scene, HWND w1, HWND w2) const {
        return build_ ? build_(scene, w1, w2) : kMissing;
    }
    int Render(const void* scene, HDC dc1, HDC dc2, int width, int height) const {
        return render_ ? render_(scene, dc1, dc2, width, height) : kMissing;
    }
    int Stop() const { return stop_ ? stop_() : 0; }
    int Escape() const { return escape_ ? escape_() : 0; }

  private:
    bool held_ = false;
    PHOTOBUILDSCENEPROC build_ = nullptr;
    PHOTORENDERSCENEPROC render_ = nullptr;
    PHOTOSTOPIMAGEPROC stop_ = nullptr;
    PHOTOESCAPEIMAGEPROC escape_ = nullptr;
};

// Draw mode 9: the photo camera recorded into, or replayed from, the navigation record's
// camera positions.
void RecordOrReplayCamera(SCENE2D& store) {
    INTERACTIVITY* record = store.UseInteractivity();
    if (!record) return;
    OBSERVER& camera = store.perspective;
    int32_t state = record->state;
    if (state & kNavRecord) {
        float values[9];
        std::memcpy(values, camera.photo, sizeof values);
        if (record->cameraPositions.AddItem(values)) record->recorded = 1;
    }
    if (state & kNavReplay) {
        state &= ~kNavMoving;
        const int32_t index = record->replayIndex;
        const int count = record->cameraPositions.count;
        if (index >= 0 && index < count) {
            const bool back = (state & kNavReplayBack) != 0;
            const int item = back ? index - 1 : index;
            if (item >= 0) {
                std::memcpy(camera.photo, record->cameraPositions.UseItem(item),
                            sizeof camera.photo);
            }
            if (!back) record->replayIndex = index + 1;
        } else {
            state &= ~(kNavReplay | kNavReplayRun);
            record->replayIndex = 0;
        }
    }
    record->state = state;
}

} // namespace

namespace orvex {

int BuildForPhoto(SCENE* scene, HWND information, TexQuadAbortProc) {
    SCENE2D& store = scene->store3D;
    store.SetObjectList(scene->UseMember(kMemberObjects));
    store.decorBackground = uint32_t(scene->viewColour[kPerspective]);

    // The decor is built for the perspective view's settings, whatever view is shown.
    const uint32_t drawn =
        SCENE_GetDrawFlagsOfView(*scene, kPerspective, kFullPerspective, 0) & kDecorFlags;
    const int32_t byte = scene->viewBytes[kPerspective];
    const uint32_t before = uint32_t(store.decorDrawFlags);
    const int32_t byteBefore = store.decorByte;
    if (drawn != before || byte != byteBefore) {
        const uint32_t changed = drawn ^ before;
        // The decor bitmaps are drawn with the byte too: a new one makes them stale.
        if ((changed & kDecorRebuildFlags) || byte != byteBefore)
            orvex::InvalidateAllEntriesDecor(&store);
        if (changed & kRealistFlag) store.MarkInteractivityChanged();
        store.decorDrawFlags = int32_t(drawn);
        store.decorByte = byte;
    }

    int ok = 1;
    if (orvex::HasDecorToRebuild(&store)) {
        CWaitCursor hourglass;
        ok = UpdateDecorList(scene, information, nullptr);
    }
    scene->photoProgress = 0.0f;
    if (ok) {
        if (orvex::HasChangedParts(&store)) orvex::UpdatePhotoTextures(&store);
        if (store.texCoords.count == 0) orvex::BuildTextureCoordinates(&store);
    }

    store.perspective.SetPhotoCamera(float(double(store.unitFactor) * 0.001));
    const int16_t dimming = scene->photoLighting[0], share = scene->photoLighting[1];
    store.BuildPhotoLights(int(scene->renderFlags), dimming, share, int32_t(scene->room.z));

    if (scene->drawMode == kNavigationMode) RecordOrReplayCamera(store);
    return ok ? 1 : 0;
}

int DrawWithPhotoRenderer(SCENE* scene, HWND window1, HWND window2, HDC dc1, HDC dc2, int width,
                          int height, int flag) {
    const RendererUse renderer(true);
    if (!renderer.Held()) return kMissing;

    // The library reads outlines with one texture coordinate per outline vertex.
    SCENE2D& store = scene->store3D;
    store.BuildRendererVertices(1);
    store.texCoords.Clear();
    int result = kMissing;
    if (BuildForPhoto(scene, HWND(0), nullptr)) {
        char folder[MAX_PATH];
        // Files that cannot be written leave the faces their colours; the rendering goes on.
        if (PHOTO_GetFolder(folder, sizeof folder)) orvex::WritePhotoTextureFiles(&store, folder);
        result = renderer.Build(scene, window1, window2);
    }
    // The next builds of the other renderers read triangles again.
    store.BuildRendererVertices(0);
    store.texCoords.Clear();

    if (result == kPhotoOk) {
        const uint32_t saved = scene->renderFlags;
        scene->renderFlags = flag ? (saved | kFinalImage) : (saved & ~kFinalImage);
        result = renderer.Render(scene, dc1, dc2, width, height);
        scene->renderFlags = saved;
    }
    return result;
}

} // namespace orvex

int _PHOTO_BuildScene(void* scene, HWND window1, HWND window2) {
    if (!orvex::FindLiveScene(scene)) return kMissing;
    const RendererUse renderer(true);
    return renderer.Held() ? renderer.Build(scene, window1, window2) : kMissing;
}

int _PHOTO_RenderScene(void* scene, HDC dc1, HDC dc2, int width, int height) {
    if (!orvex::FindLiveScene(scene)) return kMissing;
    const RendererUse renderer(true);
    return renderer.Held() ? renderer.Render(scene, dc1, dc2, width, height) : kMissing;
}

int _PHOTO_StopImage() {
    // Reaches only a library already loaded: asking to stop never loads one.
    const RendererUse renderer(false);
    return renderer.Held() ? renderer.Stop() : 0;
}

int _PHOTO_EscapeImage() {
    const RendererUse renderer(false);
    return renderer.Held() ? renderer.Escape() : 0;
}

int PHOTO_ReleaseRenderer() {
    Renderer& r = TheRenderer();
    std::lock_guard<std::mutex> guard(r.lock);
    if (!r.module) return 1;
    if (r.uses > 0) return 0;
    // Nothing is called in the library on the way out: at the engine's end it may already
    // have been finalised. A table it still holds (another holder keeps it loaded) names only
    // the engine's own functions, which check every scene they are given.
    FreeLibrary(r.module);
    r.module = 0;
    r.setReader = nullptr;
    r.build = nullptr;
    r.render = nullptr;
    r.stop = nullptr;
    r.escape = nullptr;
    return 1;
}

namespace {

// The photo folder this engine made, "" until the first call; guarded by its own mutex.
// Never destroyed: the engine's shutdown removes the folder after statics may be gone.
struct PhotoFolder {
    std::mutex lock;
    std::string path;
};

PhotoFolder& ThePhotoFolder() {
    static auto& f = *new PhotoFolder;
    return f;
}

bool IsFolder(const std::string& folder) {
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

int PHOTO_GetFolder(char* out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    PhotoFolder& f = ThePhotoFolder();
    std::lock_guard<std::mutex> lock(f.lock);
    std::string& made = f.path;
    if (made.empty() || !IsFolder(made)) {
        made.clear();
        char temp[MAX_PATH];
        const DWORD n = GetTempPathA(sizeof temp, temp);
        if (n == 0 || n >= sizeof temp) return 0;
        std::string base = temp;
        if (base.back() != '\\' && base.back() != '/') base += '\\';
        // One folder per process, and one this call made itself: a folder of that name left
        // by another process, or put there by someone else, is never written into.
        base += "photo" + std::to_string(long(getpid()));
        for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
            const std::string folder =
                attempt == 0 ? base : base + "-" + std::to_string(attempt);
            if (CreateDirectoryA(folder.c_str(), nullptr)) made = folder;
        }
        if (made.empty()) return 0;
    }
    if (made.size() + 1 > size_t(size)) return 0;
    std::memcpy(out, made.c_str(), made.size() + 1);
    return 1;
}

void PHOTO_RemoveFolder() {
    PhotoFolder& f = ThePhotoFolder();
    std::lock_guard<std::mutex> lock(f.lock);
    std::string& made = f.path;
    if (made.empty()) return;
    // Only the files the engine wrote there: the folder holds nothing else.
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((made + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((made + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(find, &found));
        FindClose(find);
    }
    RemoveDirectoryA(made.c_str());
    made.clear();
}
