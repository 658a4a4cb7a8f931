// The photo-realistic renderer library: the entry points the engine looks up by name, the
// reader table it hands over, and the one scene built for rendering. Building and rendering
// run on the caller's thread, one at a time; stopping and abandoning a rendering may come from
// any thread and only raise flags that the rendering reads between rows.
#include "platform/outside/ok/ok.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/outside/ok/ok_tga.h"
#include "platform/outside/ok/ok_trace.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#define OK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using okr::PhotoScene;

struct State {
    std::mutex lock; // the table and the built scene
    bool haveReader = false;
    PHOTOREADER reader{};
    std::unique_ptr<PhotoScene> scene;
    const void* sceneAddress = nullptr;

    std::mutex controlLock; // whether a rendering runs, against Stop and Escape
    bool running = false;
    okr::RenderControl control;
};

State& TheState() {
    static State state;
    return state;
}

struct SinkContext {
    PhotoScene* scene = nullptr;
    bool tooMany = false;
    bool noMemory = false;
};

// Takes the triangles the table delivers; nothing may be thrown back through the table.
int TakeTriangles(void* context, const PHOTOTRIANGLE* triangles, int count) {
    auto* c = static_cast<SinkContext*>(context);
    if (!c || c->tooMany || c->noMemory) return 0;
    try {
        if (!c->scene->AddTriangles(triangles, count, kPhotoMaxTriangles)) {
            c->tooMany = true;
            return 0;
        }
    } catch (const std::bad_alloc&) {
        c->noMemory = true;
        return 0;
    } catch (const std::length_error&) {
        c->noMemory = true;
        return 0;
    }
    return 1;
}

// The records of a table list: the count first, then at most that many read; -1 unknown
// scene, -2 beyond the limit.
template <class T, class Read>
int ReadList(Read read, const void* scene, int limit, std::vector<T>* out) {
    T probe{};
    const int count = read(scene, &probe, 0);
    if (count < 0) return -1;
    if (count > limit) return -2;
    out->assign(size_t(std::max(count, 1)), T{});
    const int given = read(scene, out->data(), count);
    if (given < 0) return -1;
    out->resize(size_t(std::min(count, given)));
    return 0;
}

int Build(State& s, const void* scene) {
    PHOTOVIEW view{};
    if (PhotoReadView(s.reader, scene, &view) != 0) return kPhotoUnknownScene;
    auto built = std::make_unique<PhotoScene>();

    SinkContext sink;
    sink.scene = built.get();
    if (s.reader.ReadTriangles(scene, TakeTriangles, &sink) < 0) return kPhotoUnknownScene;
    if (sink.tooMany || sink.noMemory) return kPhotoTooLarge;

    std::vector<PHOTOTEXTUREINFO> infos;
    int r = ReadList(s.reader.ReadTextures, scene, kPhotoMaxTextures, &infos);
    if (r != 0) return r == -1 ? kPhotoUnknownScene : kPhotoTooLarge;
    // Each file is read once, however many records name it; one that cannot be read leaves
    // its records without image, and their faces show their own colour.
    std::map<std::string, std::shared_ptr<const okr::TgaImage>> loaded;
    std::vector<okr::Texture> textures(infos.size());
    for (size_t i = 0; i < infos.size(); ++i) {
        const char* file = infos[i].file;
        const size_t len = strnlen(file, sizeof infos[i].file);
        if (len == 0 || len == sizeof infos[i].file) continue; // none, or not terminated
        const std::string name(file, len);
        auto found = loaded.find(name);
        if (found == loaded.end()) {
            auto image = std::make_shared<okr::TgaImage>();
            if (okr::LoadTgaFile(name.c_str(), kPhotoMaxTextureSide, image.get()) !=
                okr::TgaResult::Ok)
                image.reset();
            found = loaded.emplace(name, std::move(image)).first;
        }
        textures[i].image = found->second;
    }
    built->SetTextures(std::move(textures));

    std::vector<PHOTOLAMP> lamps;
    r = ReadList(s.reader.ReadLights, scene, kPhotoMaxLights, &lamps);
    if (r != 0) return r == -1 ? kPhotoUnknownScene : kPhotoTooLarge;
    built->SetLights(lamps.data(), int(lamps.size()));

    built->BuildHierarchy();
    s.scene = std::move(built);
    s.sceneAddress = scene;
    return kPhotoOk;
}

// Rows of 24-bit pixels from the top onto the DC's device pixels from its top-left corner,
// whatever mapping the DC has; the DC's state is given back.
bool Show(HDC dc, const uint8_t* rows, int width, int height) {
    const int saved = SaveDC(dc);
    if (!saved) return false;
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const int lines = SetDIBitsToDevice(dc, 0, 0, DWORD(width), DWORD(height), 0, 0, 0,
                                        UINT(height), rows, &info, DIB_RGB_COLORS);
    RestoreDC(dc, saved);
    return lines != 0;
}

int Render(State& s, const void* scene, HDC dc, int width, int height) {
    if (!s.haveReader) return kPhotoUnknownScene;
    if (!s.scene || s.sceneAddress != scene) return kPhotoNotBuilt;
    // The camera may have moved since the build, and the render flags are set for this call.
    PHOTOVIEW view{};
    if (PhotoReadView(s.reader, scene, &view) != 0) return kPhotoUnknownScene;
    okr::Camera camera;
    if (!okr::MakeCamera(view, width, height, &camera)) return kPhotoBadArgument;

    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> rows(stride * size_t(height));
    const uint8_t bg[3] = {uint8_t(camera.background >> 16), uint8_t(camera.background >> 8),
                           uint8_t(camera.background)};
    for (int y = 0; y < height; ++y) {
        uint8_t* p = rows.data() + size_t(y) * stride;
        for (int x = 0; x < width; ++x, p += 3)
            std::memcpy(p, bg, 3);
    }

    {
        std::lock_guard<std::mutex> g(s.controlLock);
        s.control.stop = false;
        s.control.escape = false;
        s.running = true;
    }
    okr::RenderRows(*s.scene, camera, width, height, rows.data(), stride, s.control);
    bool escaped;
    {
        std::lock_guard<std::mutex> g(s.controlLock);
        s.running = false;
        escaped = s.control.escape;
    }
    if (escaped) return kPhotoEscaped;
    return Show(dc, rows.data(), width, height) ? kPhotoOk : kPhotoBadArgument;
}

// Raises a flag of the running rendering; 1 when one runs.
int Ask(std::atomic<bool> okr::RenderControl::*flag) {
    State& s = TheState();
    std::lock_guard<std::mutex> g(s.controlLock);
    if (!s.running) return 0;
    (s.control.*flag) = true;
    return 1;
}

} // namespace

OK_EXPORT int PHOTO_SetReader(const PHOTOREADER* reader) {
    State& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    // Scenes built through an earlier table are no longer ours to render.
    s.scene.reset();
    s.sceneAddress = nullptr;
    s.haveReader = false;
    if (!reader) return kPhotoOk;
    if (!PhotoReaderAccepted(reader)) return kPhotoUnknownScene;
    s.reader = *reader;
    s.haveReader = true;
    return kPhotoOk;
}

OK_EXPORT int PHOTO_BuildScene(const void* scene, HWND, HWND) {
    State& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    // A failed build leaves nothing to render.
    s.scene.reset();
    s.sceneAddress = nullptr;
    if (!s.haveReader) return kPhotoUnknownScene;
    try {
        return Build(s, scene);
    } catch (const std::bad_alloc&) {
        return kPhotoTooLarge;
    } catch (const std::length_error&) {
        return kPhotoTooLarge;
    }
}

OK_EXPORT int PHOTO_RenderScene(const void* scene, HDC dc1, HDC dc2, int width, int height) {
    const HDC dc = dc2 ? dc2 : dc1;
    if (!dc || width < 1 || height < 1 || width > kPhotoMaxSide || height > kPhotoMaxSide)
        return kPhotoBadArgument;
    State& s = TheState();
    std::lock_guard<std::mutex> g(s.lock);
    try {
        return Render(s, scene, dc, width, height);
    } catch (const std::bad_alloc&) {
        return kPhotoTooLarge;
    } catch (const std::length_error&) {
        return kPhotoTooLarge;
    }
}

OK_EXPORT int PHOTO_StopImage() {
    return Ask(&okr::RenderControl::stop);
}

OK_EXPORT int PHOTO_EscapeImage() {
    return Ask(&okr::RenderControl::escape);
}
