// A recording 3D renderer library for the bridge tests: it reads the scene through the table
// the engine hands it, as the real one does, and keeps what it saw for the tests. Built a
// second time with FAKED3_BARE, it has no entry point but "d3_CreateDevice", so that the
// engine's handling of a library with missing entry points can be seen.
#include "tests/fixtures_src/faked3.h"

#include "platform/outside/d3/d3.h"

#include <cstdint>
#include <cstring>

// Each entry point appends its letter to one call string, stores what it was given in a single
// global record, and answers from globals that the test sets beforehand. The drawing entries share
// one routine that reads the scene through the table last passed to d3_SetReader, so that call has
// to come first for a drawing to read anything. The FAKE_ exports work on the same globals from
// the test's side: they preset answers, copy the record out and clear it between cases.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

FAKED3RECORD g_record;
int g_device = 1, g_file = 1, g_section = 1, g_input = 1, g_texture = 1;
uint32_t g_nextTexture = 100;
uint8_t g_state[sizeof(D3INPUTSTATE)];

// Keeps the string terminated at all times. With 128 bytes, the last letter that fits goes to
// index 126 and its zero to 127; later letters are dropped.
void Called(char letter) {
    const size_t n = std::strlen(g_record.calls);
    if (n + 1 < sizeof g_record.calls) {
        g_record.calls[n] = letter;
        g_record.calls[n + 1] = 0;
    }
}

// The bare library draws nothing, so it reads nothing of the scene.
#ifndef FAKED3_BARE

const D3READER* g_reader = nullptr;

// Keeps the first non-empty polyline and ignores the rest. At most 8 points are copied, but the
// count stays the full one: 12 points leave 8 pairs stored and a count of 12.
int TakePolyline(void* context, const int32_t* xy, int count) {
    auto* r = static_cast<FAKED3RECORD*>(context);
    if (r->firstPolylineCount == 0 && count > 0) {
        const int n = count < 8 ? count : 8;
        std::memcpy(r->firstPolyline, xy, sizeof(int32_t) * 2 * size_t(n));
        r->firstPolylineCount = count;
    }
    return 1;
}

// What every drawing reads of the scene.
void ReadScene(const void* scene, int drawingFlags) {
    g_record.drawingFlags = drawingFlags;
    // The value -2 stays in the answers when no table is set, which marks them as never asked for.
    g_record.viewAnswer = -2;
    g_record.renderFlags = 0;
    g_record.textureRecords = -2;
    g_record.overlayAnswer = -2;
    g_record.firstPolylineCount = 0;
    std::memset(g_record.handles, 0, sizeof g_record.handles);
    if (!g_reader) return;
    PHOTOVIEW view;
    g_record.viewAnswer = g_reader->photo->ReadView(scene, &view);
    // The view starts uninitialised, so its flags are taken only when ReadView answers 0;
    // otherwise they stay 0.
    if (g_record.viewAnswer == 0) g_record.renderFlags = view.renderFlags;
    g_record.textureRecords = g_reader->ReadTextureHandles(scene, g_record.handles, 8);
    g_record.overlayAnswer = g_reader->ReadOverlay(scene, &g_record.overlayColour,
                                                   &g_record.overlayWidth, TakePolyline,
                                                   &g_record);
}

#endif

} // namespace

FAKE_EXPORT int d3_CreateDevice(HWND window) {
    Called('C');
    g_record.deviceWindow = uint64_t(uintptr_t(window));
    return g_device;
}

#ifndef FAKED3_BARE

// A null table is accepted and forgets the earlier one; drawings after that leave the scene
// unread.
FAKE_EXPORT int d3_SetReader(const D3READER* reader) {
    Called(reader ? 'S' : 'N');
    g_reader = reader;
    g_record.readerVersion = reader ? reader->version : 0;
    return 0;
}

FAKE_EXPORT void d3_ReleaseDevice() {
    Called('R');
}

FAKE_EXPORT void d3_DrawInWindow(const void* scene, int drawingFlags, HWND window) {
    Called('W');
    ReadScene(scene, drawingFlags);
    g_record.window = uint64_t(uintptr_t(window));
}

FAKE_EXPORT int d3_DrawInFile(const void* scene, int drawingFlags, int width, int height,
                              const char* file) {
    Called('F');
    ReadScene(scene, drawingFlags);
    g_record.width = width;
    g_record.height = height;
    // Copies at most 259 characters, so the last byte keeps the zero it has from the start or a
    // reset. The zero padding also wipes the rest of a longer earlier name.
    std::strncpy(g_record.file, file ? file : "", sizeof g_record.file - 1);
    return g_file;
}

FAKE_EXPORT int d3_DrawInDibSection(const void* scene, int drawingFlags, HBITMAP section) {
    Called('D');
    ReadScene(scene, drawingFlags);
    g_record.section = uint64_t(uintptr_t(section));
    return g_section;
}

FAKE_EXPORT uint32_t d3_CreateTextureFromFile(int) {
    Called('T');
    // A refused creation still shows in the call string but uses up no handle. Successful ones
    // give 100, 101 and so on, shared with creation from memory.
    if (!g_texture) return 0;
    ++g_record.texturesMade;
    return g_nextTexture++;
}

FAKE_EXPORT uint32_t d3_CreateTextureFromFileInMemory(const void*, int size) {
    Called('M');
    g_record.lastTextureSize = size;
    if (!g_texture) return 0;
    ++g_record.texturesMade;
    return g_nextTexture++;
}

FAKE_EXPORT void d3_ReleasePointer(uint32_t* texture, int one) {
    Called('P');
    g_record.lastReleaseOne = one;
    // A null pointer is logged with its second argument but not counted as a release. Otherwise
    // the handle is noted before the caller's copy is zeroed.
    if (!texture) return;
    ++g_record.texturesReleased;
    g_record.lastReleased = *texture;
    *texture = 0;
}

FAKE_EXPORT int di_GetState(void* state) {
    Called('I');
    if (!g_input || !state) return 0;
    std::memcpy(state, g_state, sizeof g_state);
    return 1;
}

#endif

FAKE_EXPORT int FAKE_GetRecord(FAKED3RECORD* out) {
    if (!out) return 0;
    *out = g_record;
    return 1;
}

// The table from d3_SetReader survives a reset, although readerVersion returns to 0.
FAKE_EXPORT void FAKE_Reset() {
    std::memset(&g_record, 0, sizeof g_record);
    std::memset(g_state, 0, sizeof g_state);
    g_device = g_file = g_section = g_input = g_texture = 1;
    g_nextTexture = 100;
}

FAKE_EXPORT void FAKE_SetAnswers(int device, int file, int section, int input, int texture) {
    g_device = device;
    g_file = file;
    g_section = section;
    g_input = input;
    g_texture = texture;
}

FAKE_EXPORT void FAKE_SetInputState(const void* state) {
    if (state)
        std::memcpy(g_state, state, sizeof g_state);
    else
        std::memset(g_state, 0, sizeof g_state);
}
