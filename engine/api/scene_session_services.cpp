// The session layer's answers to a scene: sellers' names from the parameter tables and the
// render settings of the configuration INI.
#include "engine/model/tables/tmem.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_session.h"

#include <cstring>
#include <string>

namespace {

// Answers a scene's questions about users from a TMEM and has the scene read its own render
// settings, through one shared object that keeps no state.
void CopyName(const TMEMUSER& u, char* out, int size) {
    // The field may be full with no terminator, so its size bounds the read.
    std::string name(u.person.name, strnlen(u.person.name, sizeof u.person.name));
    if (name.empty()) name.assign(u.identifier, strnlen(u.identifier, sizeof u.identifier));
    // Needs size >= 1, which both callers check: with size 8, a 12-byte name gives n = 7 and the
    // zero goes to out[7].
    const size_t n = std::min(name.size(), size_t(size - 1));
    std::memcpy(out, name.data(), n);
    out[n] = 0;
}

class TablesSession final : public SceneSessionServices {
  public:
    int FindUserName(const TMEM* tmem, const char* code, char* out, int size) override {
        if (!tmem || !code || !*code || !out || size <= 0) return 0;
        const TMEMUSER* u = tmem->FindUser(code, nullptr, nullptr);
        // On a 0 result out is left unwritten.
        if (!u) return 0;
        CopyName(*u, out, size);
        return 1;
    }
    int GetCurrentUserName(const TMEM* tmem, char* out, int size) override {
        if (!tmem || !out || size <= 0 || tmem->curUser <= 0) return 0;
        const TMEMUSER* u = tmem->UseCurUser();
        if (!u) return 0;
        CopyName(*u, out, size);
        return 1;
    }
    void ReadPhotoSettings(SCENE* scene, const char*) override {
        if (scene) scene->ReadRenderSettings();
    }
};

} // namespace

SceneSessionServices* SCENE_ProductionSessionServices() {
    // Made on the first call and shared by all callers, who must not delete it.
    static TablesSession session;
    return &session;
}
