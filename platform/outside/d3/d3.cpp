// The interactive 3D renderer library: the entry points the engine looks up by name, the
// reader table it hands over, the one device, the texture table and the input state.
//
// Every call runs on the caller's thread; one lock keeps the table, the device and the
// textures whole, and is held through a drawing, so that no texture goes while it is drawn.
#include "platform/outside/d3/d3.h"

#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/kernel/files.h"
#include "platform/outside/d3/d3_file.h"
#include "platform/outside/d3/d3_image.h"
#include "platform/outside/d3/d3_raster.h"
#include "platform/user/system.h"
#include "platform/user/window.h"
#include "platform/user/window_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <vector>

#define D3_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using d3r::Image;
using d3r::Picture;

constexpr int kJpegQuality = 90;
// Overlay lines wider than this are drawn at this width: a wider pen only costs time.
constexpr int kMaxOverlayWidth = 64;

// Textures: slots of the library's own table, named by handles of the slot's index (low 16
// bits) and its generation (high 16 bits, never 0), so that a handle outlived by its texture
// names nothing.
struct TextureSlot {
    uint16_t generation = 1;
    std::shared_ptr<const Image> image;
};
static_assert(kD3MaxTextures <= 0x10000, "slot indexes take 16 bits");

struct State {
    std::mutex lock;
    bool haveReader = false;
    D3READER reader{};
    PHOTOREADER photo{};
    uint32_t device = 0;     // non-zero while the device exists
    uint32_t lastDevice = 0; // each device gets a new number
    std::vector<TextureSlot> slots;
    std::vector<uint32_t> freeSlots;
    int textures = 0; // alive
    // The last picture and its depth buffer, kept for the next drawing: a picture of the
    // same size then needs no new memory.
    Picture picture;
    std::vector<float> depth;
    std::vector<d3r::Triangle> triangles; // of the scene drawn last
    std::vector<int32_t> ranks;           // their texture ranks

    std::mutex inputLock;
    bool haveCursor = false; // a cursor position read before
    POINT cursor{0, 0};
};

// The state lives from the library's first use to its unloading. At the process's end the
// engine releases the device from its own end, which comes after this library's: it then
// finds no state and does nothing.
State* g_state = nullptr;
bool g_ended = false;

State* UseState() {
    static std::once_flag made;
    std::call_once(made, [] {
        if (!g_ended) g_state = new State;
    });
    return g_state;
}

__attribute__((destructor)) void EndState() {
    delete g_state;
    g_state = nullptr;
    g_ended = true;
}

const Image* FindTexture(const State& s, uint32_t handle) {
    const uint32_t index = handle & 0xFFFFu, generation = handle >> 16;
    if (index >= s.slots.size()) return nullptr;
    const TextureSlot& slot = s.slots[index];
    return slot.image && slot.generation == generation ? slot.image.get() : nullptr;
}

uint32_t AddTexture(State& s, std::shared_ptr<const Image> image) {
    if (s.textures >= kD3MaxTextures) return 0;
    uint32_t index;
    if (!s.freeSlots.empty()) {
        index = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        if (s.slots.size() >= size_t(kD3MaxTextures)) return 0;
        s.slots.emplace_back();
        index = uint32_t(s.slots.size() - 1);
    }
    TextureSlot& slot = s.slots[index];
    slot.image = std::move(image);
    ++s.textures;
    return uint32_t(slot.generation) << 16 | index;
}

uint32_t TextureFromBytes(const uint8_t* data, size_t size) {
    try {
        auto image = std::make_shared<Image>();
        if (d3r::DecodeImage(data, size, kD3MaxSide, image.get()) != d3r::ImageResult::Ok) return 0;
        State* held = UseState();
        if (!held) return 0;
        State& s = *held;
        std::lock_guard<std::mutex> g(s.lock);
        // The free list has room for every slot, so that a release never needs memory.
        s.freeSlots.reserve(size_t(kD3MaxTextures));
        return AddTexture(s, std::move(image));
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
}

// ---- Reading and drawing a scene ---------------------------------------------------------

struct TriangleSink {
    std::vector<d3r::Triangle>* triangles;
    std::vector<int32_t>* ranks;
    bool tooMany = false;
    bool noMemory = false;
};

// Takes the triangles the table delivers; nothing may be thrown back through the table.
int TakeTriangles(void* context, const PHOTOTRIANGLE* triangles, int count) {
    auto* c = static_cast<TriangleSink*>(context);
    if (!c || c->tooMany || c->noMemory) return 0;
    if (!triangles || count <= 0) return 1;
    // A run is counted as given, before anything is dropped: a table cannot slip past the
    // cap with triangles that have no area.
    if (size_t(count) >
        size_t(kD3MaxTriangles) - std::min(c->triangles->size(), size_t(kD3MaxTriangles))) {
        c->tooMany = true;
        return 0;
    }
    try {
        d3r::AddTriangles(triangles, count, c->triangles, c->ranks);
    } catch (const std::bad_alloc&) {
        c->noMemory = true;
        return 0;
    } catch (const std::length_error&) {
        c->noMemory = true;
        return 0;
    }
    return 1;
}

int OverlayWidth(float width) {
    if (!std::isfinite(width) || width < 1.0f) return 1;
    if (width >= float(kMaxOverlayWidth)) return kMaxOverlayWidth;
    return int(std::lround(width));
}

// The scene drawn at width x height into the picture; false when the table does not know the
// scene, a count is beyond the limits, memory fails or there is no device or table.
bool Render(State& s, const void* scene, int drawingFlags, int width, int height,
            Picture* picture) {
    if (!s.device || !s.haveReader) return false;
    if (width < 1 || height < 1 || width > kD3MaxSide || height > kD3MaxSide) return false;
    PHOTOVIEW view{};
    if (PhotoReadView(s.photo, scene, &view) != 0) return false;
    d3r::Camera camera;
    if (!camera.Make(view, width, height)) return false;

    std::vector<d3r::Triangle>& triangles = s.triangles;
    std::vector<int32_t>& ranks = s.ranks;
    triangles.clear();
    ranks.clear();
    TriangleSink sink{&triangles, &ranks};
    if (s.photo.ReadTriangles(scene, TakeTriangles, &sink) < 0) return false;
    if (sink.tooMany || sink.noMemory) return false;

    // Texture records and their renderer textures: a rank names a texture only when both
    // lists have it.
    PHOTOTEXTUREINFO probeInfo{};
    const int records = s.photo.ReadTextures(scene, &probeInfo, 0);
    if (records < 0) return false;
    if ((drawingFlags & kD3TexturedFaces) && records > 0) {
        uint32_t probe = 0;
        const int count = s.reader.ReadTextureHandles(scene, &probe, 0);
        if (count < 0) return false;
        const int wanted = std::min({count, records, kPhotoMaxTextures});
        std::vector<uint32_t> handles(size_t(std::max(wanted, 1)), 0);
        const int given = s.reader.ReadTextureHandles(scene, handles.data(), wanted);
        if (given < 0) return false;
        handles.resize(size_t(std::min(wanted, given)));
        for (size_t i = 0; i < triangles.size(); ++i) {
            const int32_t rank = ranks[i];
            if (rank >= 0 && size_t(rank) < handles.size())
                triangles[i].texture = FindTexture(s, handles[size_t(rank)]);
        }
    }

    // The first lights the table gives. A table may answer a count larger than what it wrote:
    // the lamps start zeroed, and a zeroed lamp (a sun without direction) lights nothing.
    PHOTOLAMP lamps[kD3MaxLights] = {};
    const int lightCount = s.photo.ReadLights(scene, lamps, 0);
    if (lightCount < 0) return false;
    const int wantedLights = std::min(lightCount, kD3MaxLights);
    const int givenLights = wantedLights ? s.photo.ReadLights(scene, lamps, wantedLights) : 0;
    if (givenLights < 0) return false;
    const std::vector<d3r::Light> lights =
        d3r::MakeLights(lamps, std::min(wantedLights, givenLights));

    d3r::Draw(camera, triangles, lights, picture, &s.depth);

    // The table writes the colour and width before its first polyline: each polyline takes
    // them as they are when it comes.
    struct Overlay {
        Picture* picture;
        uint32_t colour = 0;
        float width = 1;
    } overlay{picture};
    auto take = [](void* context, const int32_t* xy, int count) -> int {
        auto* o = static_cast<Overlay*>(context);
        d3r::DrawPolyline(o->picture, xy, count, o->colour, OverlayWidth(o->width));
        return 1;
    };
    if (s.reader.ReadOverlay(scene, &overlay.colour, &overlay.width, take, &overlay) < 0)
        return false;
    return true;
}

// Buffers of a very large picture are not kept: they would hold gigabytes between drawings.
constexpr size_t kKeptPixels = size_t(1) << 24;
struct TrimAfterDrawing {
    State& s;
    ~TrimAfterDrawing() {
        if (s.depth.size() > kKeptPixels) {
            s.picture = Picture{};
            s.depth = std::vector<float>{};
        }
        // Textures may go before the next drawing: no triangle keeps pointing at one.
        s.triangles.clear();
        s.ranks.clear();
    }
};

bool RenderSafely(State& s, const void* scene, int drawingFlags, int width, int height,
                  Picture* picture) {
    try {
        return Render(s, scene, drawingFlags, width, height, picture);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

} // namespace

// ---- Entry points --------------------------------------------------------------------------

D3_EXPORT int d3_SetReader(const D3READER* reader) {
    State* held = UseState();
    if (!held) return 0;
    State& s = *held;
    std::lock_guard<std::mutex> g(s.lock);
    s.haveReader = false;
    if (!reader) return 0;
    if (reader->version != kD3ReaderVersion || reader->size != int32_t(sizeof(D3READER)) ||
        !reader->photo || !reader->ReadTextureHandles || !reader->ReadOverlay)
        return 1;
    const PHOTOREADER& p = *reader->photo;
    if (!PhotoReaderAccepted(&p)) return 1;
    s.reader = *reader;
    s.photo = p; // kept: the caller's table need not outlive this call
    s.reader.photo = &s.photo;
    s.haveReader = true;
    return 0;
}

D3_EXPORT int d3_CreateDevice(HWND window) {
    // A null window makes a device that draws into files and DIB sections only.
    if (window && !IsWindow(window)) return 0;
    State* held = UseState();
    if (!held) return 0;
    State& s = *held;
    std::lock_guard<std::mutex> g(s.lock);
    if (s.device) return 0; // one device per process
    if (++s.lastDevice == 0) s.lastDevice = 1;
    s.device = s.lastDevice;
    return int(s.device);
}

D3_EXPORT void d3_ReleaseDevice() {
    State* held = UseState();
    if (!held) return;
    State& s = *held;
    std::lock_guard<std::mutex> g(s.lock);
    s.device = 0;
    s.picture = Picture{};
    s.depth = std::vector<float>{};
    s.triangles = std::vector<d3r::Triangle>{};
    s.ranks = std::vector<int32_t>{};
}

D3_EXPORT void d3_DrawInWindow(const void* scene, int drawingFlags, HWND window) {
    if (!window || !IsWindow(window)) return;
    RECT client{};
    if (!GetClientRect(window, &client)) return;
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width < 1 || height < 1) return;
    State* held = UseState();
    if (!held) return;
    State& s = *held;
    std::lock_guard<std::mutex> g(s.lock);
    TrimAfterDrawing trim{s};
    Picture& picture = s.picture;
    if (!RenderSafely(s, scene, drawingFlags, width, height, &picture)) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    // The picture's pixels are rows from the top of 32-bit blue, green, red, unused.
    const int saved = SaveDC(dc);
    if (saved) {
        SetMapMode(dc, MM_TEXT);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                          picture.pixels.data(), &info, DIB_RGB_COLORS);
        RestoreDC(dc, saved);
    }
    ReleaseDC(window, dc);
}

D3_EXPORT int d3_DrawInFile(const void* scene, int drawingFlags, int width, int height,
                            const char* file) {
    if (!file || !*file) return 0;
    State* held = UseState();
    if (!held) return 0;
    State& s = *held;
    std::lock_guard<std::mutex> g(s.lock);
    TrimAfterDrawing trim{s};
    Picture& picture = s.picture;
    if (!RenderSafely(s, scene, drawingFlags, width, height, &picture)) return 0;
    std::vector<uint8_t> bytes;
    bool encoded = false;
    try {
        switch (d3r::KindOfFile(file)) {
        case d3r::FileKind::Jpeg:
            encoded = d3r::EncodeJpeg(picture, kJpegQuality, &bytes);
            break;
        case d3r::FileKind::Tga:
            encoded = d3r::EncodeTga(picture, &bytes);
            break;
        case d3r::FileKind::Bmp:
            encoded = d3r::EncodeBmp(picture, &bytes);
            break;
        }
    } catch (const std::bad_alloc&) {
        encoded = false;
    }
    return encoded && d3r::WriteWholeFile(file, bytes) ? 1 : 0;
}

D3_EXPORT int d3_DrawInDibSection(const void* scene, int drawingFlags, HBITMAP section) {
    DIBSECTION ds{};
    if (!section || GetObject(section, int(sizeof ds), &ds) != int(sizeof ds)) return 0;
    const int bits = ds.dsBmih.biBitCount;
    if ((bits != 24 && bits != 32) || ds.dsBmih.biCompression != BI_RGB || !ds.dsBm.bmBits)
        return 0;
    const int width = ds.dsBmih.biWidth;
    const int64_t rawHeight = ds.dsBmih.biHeight;
    const int height = int(rawHeight < 0 ? -rawHeight : rawHeight);
    const size_t stride = size_t(ds.dsBm.bmWidthBytes);
    if (width < 1 || height < 1 || stride < size_t(width) * size_t(bits / 8)) return 0;
    State* held = UseState();
    if (!held) return 0;
    State& s = *held;
    std::lock_guard<std::mutex> g(s.lock);
    TrimAfterDrawing trim{s};
    const Picture& picture = s.picture;
    if (!RenderSafely(s, scene, drawingFlags, width, height, &s.picture)) return 0;
    auto* base = static_cast<uint8_t*>(ds.dsBm.bmBits);
    const size_t bpp = size_t(bits / 8);
    for (int y = 0; y < height; ++y) {
        // A positive height stores the rows from the bottom.
        const size_t row = rawHeight > 0 ? size_t(height - 1 - y) : size_t(y);
        uint8_t* d = base + row * stride;
        const uint32_t* p = picture.pixels.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x, d += bpp) {
            d[0] = uint8_t(p[x]);
            d[1] = uint8_t(p[x] >> 8);
            d[2] = uint8_t(p[x] >> 16);
            if (bpp == 4) d[3] = 0;
        }
    }
    return 1;
}

D3_EXPORT uint32_t d3_CreateTextureFromFile(int file) {
    const HFILE f = HFILE(file);
    const LONG start = _llseek(f, 0, FILE_CURRENT);
    if (start == HFILE_ERROR || start < 0) return 0;
    const LONG end = _llseek(f, 0, FILE_END);
    if (end == HFILE_ERROR || end < start || _llseek(f, start, FILE_BEGIN) != start) return 0;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(size_t(end - start));
    } catch (const std::bad_alloc&) {
        return 0;
    } catch (const std::length_error&) {
        return 0;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        const UINT want = UINT(std::min(bytes.size() - done, size_t(1) << 30));
        const UINT got = _lread(f, bytes.data() + done, want);
        if (got == UINT(HFILE_ERROR)) return 0;
        if (got == 0) break;
        done += got;
    }
    return TextureFromBytes(bytes.data(), done);
}

D3_EXPORT uint32_t d3_CreateTextureFromFileInMemory(const void* image, int size) {
    if (!image || size <= 0) return 0;
    return TextureFromBytes(static_cast<const uint8_t*>(image), size_t(size));
}

D3_EXPORT void d3_ReleasePointer(uint32_t* texture, int) {
    if (!texture) return;
    State* held = UseState();
    if (!held) {
        *texture = 0;
        return;
    }
    State& s = *held;
    {
        std::lock_guard<std::mutex> g(s.lock);
        const uint32_t handle = *texture;
        if (FindTexture(s, handle)) {
            const uint32_t index = handle & 0xFFFFu;
            TextureSlot& slot = s.slots[index];
            slot.image.reset();
            if (++slot.generation == 0) slot.generation = 1;
            s.freeSlots.push_back(index); // room reserved when the slot was made
            --s.textures;
        }
    }
    *texture = 0;
}

// ---- Input ---------------------------------------------------------------------------------

namespace {

// DirectInput key codes of the platform's virtual keys.
struct KeyCode {
    int vk;
    int dik;
};
constexpr KeyCode kKeys[] = {
    {'A', 0x1E},        {'B', 0x30},        {'C', 0x2E},       {'D', 0x20},       {'E', 0x12},
    {'F', 0x21},        {'G', 0x22},        {'H', 0x23},       {'I', 0x17},       {'J', 0x24},
    {'K', 0x25},        {'L', 0x26},        {'M', 0x32},       {'N', 0x31},       {'O', 0x18},
    {'P', 0x19},        {'Q', 0x10},        {'R', 0x13},       {'S', 0x1F},       {'T', 0x14},
    {'U', 0x16},        {'V', 0x2F},        {'W', 0x11},       {'X', 0x2D},       {'Y', 0x15},
    {'Z', 0x2C},        {'1', 0x02},        {'2', 0x03},       {'3', 0x04},       {'4', 0x05},
    {'5', 0x06},        {'6', 0x07},        {'7', 0x08},       {'8', 0x09},       {'9', 0x0A},
    {'0', 0x0B},        {VK_ESCAPE, 0x01},  {VK_TAB, 0x0F},    {VK_RETURN, 0x1C}, {VK_SPACE, 0x39},
    {VK_UP, 0xC8},      {VK_DOWN, 0xD0},    {VK_LEFT, 0xCB},   {VK_RIGHT, 0xCD},  {VK_PRIOR, 0xC9},
    {VK_NEXT, 0xD1},    {VK_HOME, 0xC7},    {VK_END, 0xCF},    {VK_INSERT, 0xD2}, {VK_DELETE, 0xD3},
    {0x6B, 0x4E}, // numeric-pad plus
    {0x6D, 0x4A}, // numeric-pad minus
    {VK_F1, 0x3B},      {VK_F1 + 1, 0x3C},  {VK_F1 + 2, 0x3D}, {VK_F1 + 3, 0x3E}, {VK_F1 + 4, 0x3F},
    {VK_F1 + 5, 0x40},  {VK_F1 + 6, 0x41},  {VK_F1 + 7, 0x42}, {VK_F1 + 8, 0x43}, {VK_F1 + 9, 0x44},
    {VK_F1 + 10, 0x57}, {VK_F1 + 11, 0x58},
};
// Keys with a left and a right one: the platform may report only the shared virtual key,
// which then counts as the left one (unless the right one is the one down).
struct SidedKey {
    int shared, left, right; // virtual keys
    int dikLeft, dikRight;
};
constexpr SidedKey kSidedKeys[] = {
    {VK_CONTROL, 0xA2, 0xA3, 0x1D, 0x9D},
    {VK_SHIFT, 0xA0, 0xA1, 0x2A, 0x36},
    {VK_MENU, 0xA4, 0xA5, 0x38, 0xB8},
};

bool Down(int vk) {
    return (GetKeyState(vk) & 0x8000) != 0;
}

} // namespace

D3_EXPORT int di_GetState(void* buffer) {
    if (!buffer) return 0;
    D3INPUTSTATE state{};
    for (const KeyCode& k : kKeys)
        if (Down(k.vk)) state.keys[k.dik] = 0x80;
    for (const SidedKey& k : kSidedKeys) {
        const bool right = Down(k.right);
        const bool left = Down(k.left) || (Down(k.shared) && !right);
        if (left) state.keys[k.dikLeft] = 0x80;
        if (right) state.keys[k.dikRight] = 0x80;
    }
    state.mouse.buttons[0] = Down(VK_LBUTTON) ? 0x80 : 0;
    state.mouse.buttons[1] = Down(VK_RBUTTON) ? 0x80 : 0;
    state.mouse.buttons[2] = Down(VK_MBUTTON) ? 0x80 : 0;
    POINT now{0, 0};
    if (GetCursorPos(&now)) {
        State* held = UseState();
        if (!held) return 0;
        State& s = *held;
        std::lock_guard<std::mutex> g(s.inputLock);
        // Movements since the previous read; none at the first.
        if (s.haveCursor) {
            state.mouse.x = now.x - s.cursor.x;
            state.mouse.y = now.y - s.cursor.y;
        }
        s.cursor = now;
        s.haveCursor = true;
    }
    std::memcpy(buffer, &state, sizeof state);
    return 1;
}
