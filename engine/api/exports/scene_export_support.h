// What the scene file, view and image exports share: entering the session's scene, copying
// texts into callers' buffers, and the scratch scene an article or block preview is built in.
#pragma once

#include "engine/api/exports/export_guard.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cstring>
#include <string>

struct CATALOG;

namespace orvex {

// Runs work(session, scene) in the session's scene; failure when the session has none.
template <class R, class F> R InSessionScene(int32_t id, Prologue prologue, R failure, F work) {
    return InSession(id, prologue, failure, [&](IDATA* s) -> R {
        if (!s->scene) return failure;
        return work(s, s->scene);
    });
}

// A scene record from the global heap made a temporary child of the session's scene, for one
// export; destroyed, unlocked and freed when it goes, whatever happened.
class ScratchScene {
  public:
    explicit ScratchScene(SCENE* parent);
    ~ScratchScene();
    ScratchScene(const ScratchScene&) = delete;
    ScratchScene& operator=(const ScratchScene&) = delete;

    SCENE* get() const { return scene_; }
    SCENE* operator->() const { return scene_; }
    explicit operator bool() const { return scene_ != nullptr; }
    // The light of the article previews; the catalogue's unit when the spool has it.
    void SetUpForCatalog(const char* catalogName);

  private:
    uint32_t handle_ = 0;
    SCENE* scene_ = nullptr;
};

// The temporary scripted article: a block of the caller's script in its own section, and its
// one element.
inline const char* const kTempSection = "chap";
inline const char* const kTempBlock = "bloc_tmp";
inline const char* const kTempReference = "ref_tmp";

// Removes the temporary blocks an earlier call left in the catalogue (an image generation
// keeps its own), with their elements: a new one added beside them would not be found by its
// reference, the older one answering first.
void RemoveTemporaryBlocks(CATALOG* catalog);

// 1 when the plan store holds an entry for every object of the scene.
bool SceneIsBuilt(const SCENE* scene);

} // namespace orvex
