// Keyed values in texts that came from files: an object's comment and custom slots and the
// scene's XML text filled from the input, then keyed reads and writes through the scene object
// exports and through the scene-text routine the scene information exports share. Every read
// gives a terminated text within its buffer, every write reads back as written, and nothing is
// left on the heap. The input is cut at its first two TABs into the text, a key and a value.
#include "engine/api/exports/application.h"
#include "engine/api/exports/scene_objects.h"
#include "engine/api/session.h"
#include "engine/base/list.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/tagged_text.h"
#include "tests/fuzz/fuzz_demo_support.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstring>
#include <string>

namespace {

constexpr int kOut = 256;
const char* const kKept = "<Scene/>";

// A session of the demo installation whose scene holds a few articles, made once.
struct World {
    int32_t session = 0;
    SCENE* scene = nullptr;
    int32_t object = -1;
};

World& TheWorld() {
    static World* world = [] {
        fuzz::ResetSpool();
        auto* w = new World;
        w->session = A10001("");
        IDATA* data = SDK_FindSession(w->session);
        if (!data || !data->scene) fuzz::Fail("no session scene");
        w->scene = data->scene;
        // The session's start installed its own context: the spool is pointed again.
        fuzz::ResetSpool();
        if (fuzz::PutArticles(w->scene, "DEMO", 2, 2) <= 0) fuzz::Fail("no article put");
        w->object = w->scene->UseObject(0)->id;
        // The texts hold a block from the start, so that putting them back frees nothing.
        for (int kind = 0; kind <= 1; ++kind)
            SO1010(w->session, w->object, kind, "", kKept);
        TAGGEDTEXT_SetSceneText(w->scene, 0, "", kKept);
        TAGGEDTEXT_SetSceneText(w->scene, 1, "", kKept);
        return w;
    }();
    return *world;
}

void WriteSeeds(const std::string& dir) {
    fuzz::Seed(dir, "plain.txt", "début\r\n<k>v</k>\r\n\tk\tw");
    fuzz::Seed(dir, "remove.txt", "<a>1</a>\r\n<k>v</k>\r\n<b>2</b>\tk\t");
    fuzz::Seed(dir, "whole.txt", "<k>v</k>\t\tnouveau");
    fuzz::Seed(dir, "damaged.txt", "<k><k>a</k</k>\r<k>\t<k>\t</k>");
    fuzz::Seed(dir, "unclosed.txt", "<k>abc<k\tk\tx");
}

std::string Field(const std::string& text, size_t* from) {
    const size_t tab = text.find('\t', *from);
    std::string part =
        text.substr(*from, tab == std::string::npos ? std::string::npos : tab - *from);
    *from = tab == std::string::npos ? text.size() : tab + 1;
    return part;
}

// A read into a buffer with room after it: terminated within its size, nothing past it.
std::string ReadObject(const World& w, int kind, const std::string& key) {
    char out[kOut + 16];
    std::memset(out, 0x5A, sizeof out);
    const int r = SO1009(w.session, w.object, kind, key.c_str(), out, kOut);
    FUZZ_CHECK(r == 1);
    FUZZ_CHECK(std::memchr(out, 0, kOut) != nullptr);
    for (int i = kOut; i < int(sizeof out); ++i)
        FUZZ_CHECK(out[i] == 0x5A);
    return out;
}

std::string ReadScene(const World& w, const std::string& key) {
    LSCHAR out;
    out.Create(kLsCharStep, 1);
    FUZZ_CHECK(TAGGEDTEXT_GetSceneText(*w.scene, 1, key.c_str(), &out) == 1);
    const char* b = static_cast<const char*>(out.UseItems());
    FUZZ_CHECK(b && out.count > 0 && b[out.count - 1] == 0);
    std::string value(b, strnlen(b, size_t(out.count)));
    out.Destroy();
    return value;
}

} // namespace

ORVEX_FUZZ_INIT(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = TheWorld();
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    const std::string text = Field(input, &at);
    const std::string key = Field(input, &at);
    const std::string value = Field(input, &at);
    const int rank = w.scene->GetObjectRankFromId(w.object);
    FUZZ_CHECK(rank >= 0);
    {
        fuzz::HeapGuard guard;
        // The slots and the scene text as a file could hold them (up to the first NUL).
        for (int kind = 0; kind <= 1; ++kind)
            FUZZ_CHECK(SO1010(w.session, w.object, kind, "", text.c_str()) == 1);
        FUZZ_CHECK(TAGGEDTEXT_SetSceneText(w.scene, 1, "", text.c_str()) == 1);

        for (int kind = 0; kind <= 1; ++kind) {
            ReadObject(w, kind, key);
            FUZZ_CHECK(SO1010(w.session, w.object, kind, key.c_str(), value.c_str()) == 1);
            // A value reads back as written, unless it holds the key's tags itself (or is too
            // long for the buffer). An empty value takes one pair away: another pair of the
            // same key (a damaged text) may then show. A key holding tag characters is no tag
            // name: its tags can overlap what the text held before, and only the bounds hold.
            const std::string shown = value.c_str();
            const bool plain =
                !key.empty() && !shown.empty() && key.find('\0') == std::string::npos &&
                key.find_first_of("<>") == std::string::npos &&
                shown.find("<" + key + ">") == std::string::npos &&
                shown.find("</" + key + ">") == std::string::npos && shown.size() < size_t(kOut);
            if (plain) FUZZ_CHECK(ReadObject(w, kind, key) == shown);
        }
        FUZZ_CHECK(SO1009(w.session, w.object, 2, key.c_str(), nullptr, 0) == 0);
        ReadScene(w, key);
        FUZZ_CHECK(TAGGEDTEXT_SetSceneText(w.scene, 1, key.c_str(), value.c_str()) == 1);
        ReadScene(w, key);
        FUZZ_CHECK(TAGGEDTEXT_SetSceneText(w.scene, 0, key.c_str(), value.c_str()) == 1);
        // Put back, so that the run leaves the blocks it found.
        for (int kind = 0; kind <= 1; ++kind)
            SO1010(w.session, w.object, kind, "", kKept);
        TAGGEDTEXT_SetSceneText(w.scene, 0, "", kKept);
        TAGGEDTEXT_SetSceneText(w.scene, 1, "", kKept);
    }
    return 0;
}
