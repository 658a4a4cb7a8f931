// The scene information exports: thin entries into the session's scene.
#include "engine/api/exports/scene_information.h"

#include "engine/api/exports/export_guard.h"
#include "engine/api/keyword_engine.h"
#include "engine/base/list.h"
#include "engine/base/measureunit.h"
#include "engine/base/string.h"
#include "engine/model/scene/countable_objects.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_layer_sets.h"
#include "engine/model/scene/tagged_text.h"
#include "engine/model/estimate/object_prices.h"

#include <algorithm>
#include <cstring>

using orvex::InSession;
using orvex::Prologue;

namespace {

// A length text: callers hand a buffer without its size, 64 bytes is what they are told.
constexpr int kLengthTextRoom = 64;

// The session's own switch, not the scene's: "1" while the caller writes what a view alone
// wants (walls hidden before the camera: the selection hidden or shown, a wall's plan fill
// turned hollow or solid), which then takes no undo step.
constexpr int kInfoViewWrites = 18;

// The scene information ids that are written; the others are read only.
bool WritableInfo(int id) { return id == 0 || id == 1 || (id >= 8 && id <= 16); }

// Copies the text of a char list (up to its first NUL) into out, cut to size - 1 and ended.
void CopyListText(const LIST& text, char* out, int size) {
    const char* b = static_cast<const char*>(text.UseItems());
    const size_t n = b && text.count > 0 ? strnlen(b, size_t(text.count)) : 0;
    const size_t kept = std::min(n, size_t(size - 1));
    if (kept) std::memcpy(out, b, kept);
    out[kept] = 0;
}

int GenericCount(const SCENE* s) { return s->UseMember(kMemberGenerics)->count; }

// Kinds of the scene texts the keyed exports reach: 0 the comment, 1 the custom text.
int SceneTextOfKind(int kind) { return kind == 0 || kind == 1 ? kind : -1; }

} // namespace

int SS0001(int32_t session, const char* text, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !out || size <= 0) return 0;
        LSCHAR expanded;
        expanded.Create(kLsCharStep, 1);
        const int ok = orvex::ParseLine(d->scene, text ? text : "", &expanded);
        if (ok) CopyListText(expanded, out, size);
        expanded.Destroy();
        return ok ? 1 : 0;
    });
}

int SS0002(int32_t session, const char* keyword, const char* value) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !keyword) return 0;
        // The write's own answer: a keyword the scene refuses (a billbook line outside 1 to
        // 10), or a write the installation's tables did not take, is not reported as written.
        return orvex::SetInfo(d->scene, keyword, value ? value : "") ? 1 : 0;
    });
}

int SS0003(int32_t session, int id, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !out || size <= 0) return 0;
        if (id == kInfoViewWrites) {
            orvex::CopyCut(out, size, d->viewWrites ? "1" : "0");
            return 1;
        }
        d->scene->GetSettingText(id, out, size);
        return 1;
    });
}

int SS0004(int32_t session, int id, const char* value) {
    // 1 when the field was written: a caller can tell a read-only id from a write.
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !value) return 0;
        if (id == kInfoViewWrites) {
            d->viewWrites = std::strcmp(value, "0") != 0 && value[0] != 0;
            return 1;
        }
        if (!WritableInfo(id)) return 0;
        d->scene->SetSettingFromText(id, value);
        return 1;
    });
}

int SS0005(int32_t session, const char* length) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !length || !*length) return 0;
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(d->scene->unitRank);
        if (!unit) return 0;
        int32_t steps = 0;
        // No bounds and no window: a text that is no length gives 0 without a message.
        if (!unit->ValueFromText(length, &steps, 0, 0, HWND(0))) return 0;
        return int(steps);
    });
}

int SS0006(int32_t session, int increments, char* out) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        if (!d->scene || !out) return 0;
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(d->scene->unitRank);
        if (!unit) return 0;
        char text[256] = {};
        unit->ValueToText(int32_t(increments), text);
        const size_t n = std::min(strnlen(text, sizeof text), size_t(kLengthTextRoom - 1));
        std::memcpy(out, text, n);
        out[n] = 0;
        return 1;
    });
}

int SS1000(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        return d->scene ? GenericCount(d->scene) : 0;
    });
}

int SS1001(int32_t session, int generic) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        SCENE* s = d->scene;
        if (!s || generic < 0 || generic >= GenericCount(s)) return 0;
        if (s->IsGenericUsed(generic)) return 0;
        s->DeleteGeneric(generic);
        return 1;
    });
}

int SS1002(int32_t session, const char* catalogFile) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene || !catalogFile || !*catalogFile) return 0;
        return d->scene->AppendGeneric(catalogFile) >= 0 ? 1 : 0;
    });
}

int SS1004(int32_t session, int generic, const char* catalogFile) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        SCENE* s = d->scene;
        if (!s || !catalogFile || !*catalogFile) return 0;
        // -1 or the count append; any other rank outside the list is refused.
        if (generic < -1 || generic > GenericCount(s)) return 0;
        return s->InsertGeneric(generic, "", catalogFile, -1, nullptr, nullptr, nullptr, nullptr)
                   ? 1
                   : 0;
    });
}

int SS1003(int32_t session, int components, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene || !out || size <= 0) return 0;
        LSCHAR script;
        script.Create(kLsCharStep, 1);
        const int ok = d->scene->GenerateScript(&script, components, 1);
        if (ok) CopyListText(script, out, size);
        script.Destroy();
        return ok ? 1 : 0;
    });
}

int SS0009(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        return d->scene ? SCENE_GetCountableObjectNb(d->scene) : 0;
    });
}

int SS0011(int32_t session, int rank) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* d) {
        return d->scene ? int(SCENE_GetCountableObjectId(d->scene, rank)) : -1;
    });
}

int SS0012(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        return d->scene ? orvex::UpdateObjectsPrice(d->scene, 1) : 0;
    });
}

int SS0010(int32_t session, const char* layersFile, const char* setName) {
    // 1 when the layers file was read and the layers applied, so that a caller can tell.
    return InSession(session, Prologue::Touch, 0, [&](IDATA* d) {
        if (!d->scene) return 0;
        return SCENE_ApplyLayerSet(d->scene, layersFile, setName ? setName : "");
    });
}

int SS0007(int32_t session, int kind, const char* key, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        const int text = SceneTextOfKind(kind);
        if (!d->scene || !out || size <= 0 || text < 0) return 0;
        LSCHAR value;
        value.Create(kLsCharStep, 1);
        const int ok = TAGGEDTEXT_GetSceneText(*d->scene, text, key, &value);
        if (ok) CopyListText(value, out, size);
        value.Destroy();
        return ok ? 1 : 0;
    });
}

int SS0008(int32_t session, int kind, const char* key, const char* value) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* d) {
        const int text = SceneTextOfKind(kind);
        if (!d->scene || text < 0) return 0;
        return TAGGEDTEXT_SetSceneText(d->scene, text, key, value) ? 1 : 0;
    });
}
