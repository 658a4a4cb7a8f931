// A recording photo renderer library for the photo bridge tests: it reads the scene through
// the table the engine hands it, as the real one does, and keeps what it saw for the tests.
#include "tests/fixtures_src/fakeok.h"

#include "platform/kernel/files.h"
#include "platform/outside/ok/ok.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

// The engine hands over a table, then the build and render entries read the scene through it and
// note the results in one global record, answering with values the test has preset. A render can
// also be made to block: the test switches waiting on, starts the render on one thread, polls
// FAKE_IsRendering from another until it answers 1, and then calls PHOTO_StopImage. The flags of
// that exchange are atomic, and the call string has its own lock.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const PHOTOREADER* g_reader = nullptr;
FAKEOKRECORD g_record;
// In order, the answers of PHOTO_SetReader, PHOTO_BuildScene and PHOTO_RenderScene.
int g_answers[3] = {kPhotoOk, kPhotoOk, kPhotoOk};
int g_onlyVersion = 0;
// A render that waits for a stop, so that a test can act while it runs.
std::atomic<int> g_waitForStop{0};
std::atomic<int> g_rendering{0};
std::atomic<int> g_stopAsked{0};
std::mutex g_callsLock; // stops come from another thread

// Finding the end and writing there happen under one lock, since two threads could otherwise pick
// the same index. The string holds 63 letters; further ones are dropped.
void Called(char letter) {
    std::lock_guard<std::mutex> guard(g_callsLock);
    const size_t n = std::strlen(g_record.calls);
    if (n + 1 < sizeof g_record.calls) {
        g_record.calls[n] = letter;
        g_record.calls[n + 1] = 0;
    }
}

// Adds up batches: deliveries of 100 and 20 triangles give 120.
int CountTriangles(void* context, const PHOTOTRIANGLE*, int count) {
    *static_cast<int32_t*>(context) += count;
    return 1;
}

} // namespace

FAKE_EXPORT int PHOTO_SetReader(const PHOTOREADER* reader) {
    Called(reader ? 'S' : 'N');
    // Both refusals apply only to a real table, so forgetting with null always succeeds. A refused
    // table leaves the earlier one and its recorded version in place.
    if (reader && g_answers[0] != kPhotoOk) return g_answers[0];
    if (reader && g_onlyVersion != 0 && reader->version != g_onlyVersion)
        return kPhotoUnknownScene;
    g_reader = reader;
    g_record.readerVersion = reader ? reader->version : 0;
    return kPhotoOk;
}

FAKE_EXPORT int PHOTO_BuildScene(const void* scene, HWND, HWND) {
    Called('B');
    if (!g_reader) return kPhotoUnknownScene;
    // The view read into a record marked past its first-version fields.
    unsigned char view[sizeof(PHOTOVIEW)];
    // Every byte gets the same mark, so any byte beyond PHOTOVIEW1 that no longer holds it was
    // written by ReadView and is counted.
    std::memset(view, 0xA5, sizeof view);
    g_record.viewAtBuild = g_reader->ReadView(scene, reinterpret_cast<PHOTOVIEW*>(view));
    g_record.viewBytesPastVersion1 = 0;
    for (size_t i = sizeof(PHOTOVIEW1); i < sizeof view; ++i)
        if (view[i] != 0xA5) ++g_record.viewBytesPastVersion1;
    g_record.triangles = 0;
    g_reader->ReadTriangles(scene, CountTriangles, &g_record.triangles);
    // The first call passes no buffer and only asks for the number of records; the second fills a
    // vector of that size. Zero or a negative answer is recorded and skips the second call.
    const int n = g_reader->ReadTextures(scene, nullptr, 0);
    g_record.textures = n;
    g_record.filesNamed = g_record.filesFound = 0;
    if (n > 0) {
        std::vector<PHOTOTEXTUREINFO> infos(static_cast<size_t>(n));
        g_reader->ReadTextures(scene, infos.data(), n);
        for (const PHOTOTEXTUREINFO& t : infos) {
            if (!t.file[0]) continue;
            ++g_record.filesNamed;
            if (GetFileAttributesA(t.file) != INVALID_FILE_ATTRIBUTES) ++g_record.filesFound;
        }
    }
    // The preset answer comes after all the reading, so even a build told to fail leaves a filled
    // record.
    return g_answers[1];
}

FAKE_EXPORT int PHOTO_RenderScene(const void* scene, HDC dc1, HDC dc2, int width, int height) {
    Called('R');
    if (!g_reader) return kPhotoUnknownScene;
    PHOTOVIEW view;
    g_record.flagsAtRender = g_reader->ReadView(scene, &view) == 0 ? view.renderFlags : 0;
    g_record.width = width;
    g_record.height = height;
    g_record.dc1 = uint64_t(dc1);
    g_record.dc2 = uint64_t(dc2);
    if (g_waitForStop) {
        // The old stop is cleared before the render is announced. A stop sent once
        // FAKE_IsRendering answers 1 is therefore kept, while one from before the wait is
        // forgotten.
        g_stopAsked = 0;
        g_rendering = 1;
        // Bounded, so that a test that never stops cannot hang the run.
        for (int i = 0; i < 60000 && !g_stopAsked; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        g_rendering = 0;
        // Running through all 60000 sleeps, at least a minute, without a stop gives kPhotoEscaped.
        // The preset render answer is not used in this mode.
        return g_stopAsked ? kPhotoOk : kPhotoEscaped;
    }
    return g_answers[2];
}

FAKE_EXPORT int PHOTO_StopImage() {
    Called('T');
    ++g_record.stops;
    g_stopAsked = 1;
    return 1;
}

FAKE_EXPORT int PHOTO_EscapeImage() {
    Called('E');
    ++g_record.escapes;
    return 1;
}

FAKE_EXPORT int FAKE_GetRecord(FAKEOKRECORD* out) {
    if (!out) return 0;
    *out = g_record;
    return 1;
}

FAKE_EXPORT void FAKE_Reset() {
    std::memset(&g_record, 0, sizeof g_record);
    g_answers[0] = g_answers[1] = g_answers[2] = kPhotoOk;
    g_onlyVersion = 0;
    g_waitForStop = 0;
    g_stopAsked = 0;
}

FAKE_EXPORT void FAKE_SetAnswers(int setReader, int build, int render) {
    g_answers[0] = setReader;
    g_answers[1] = build;
    g_answers[2] = render;
}

// Switching this off does not release a render already waiting; that takes a stop or the end of
// its bound.
FAKE_EXPORT void FAKE_WaitForStop(int on) {
    g_waitForStop = on;
}

FAKE_EXPORT int FAKE_IsRendering() {
    return g_rendering;
}

FAKE_EXPORT void FAKE_AcceptOnlyVersion(int version) {
    g_onlyVersion = version;
}
