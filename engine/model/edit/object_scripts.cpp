// Object scripts: a catalogued object may carry a block script of its own (extra data slot 8),
// and then stands on a block of a local copy of its catalogue that carries that script; slot 9
// keeps the reference and element flags it had before ("%s:%d"). Here: reading and setting
// the script, rebuilding the object on its script block, putting it back on its reference,
// the directives of its block and the object wizard runner.
#include "engine/base/hooks.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_script.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_wizards.h"
#include "engine/model/edit/object_replace.h"
#include "engine/model/edit/object_scripts.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/object_wizard_launcher.h"
#include "platform/user/user_types.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kScriptKey = 8;
constexpr int kScriptRefKey = 9;
constexpr int kScriptText = 24; // text field of a block record holding its script
constexpr uint16_t kHanding = kObjEltLeft | kObjEltRight;
// The longest directive text the runner reads, and the room the marker filling writes into.
constexpr int kDirectiveMax = 256;

const OBJECT* Catalogued(const SCENE* s, int rank) {
    const OBJECT* o = s->UseObject(rank);
    return o && (o->state & kObjCatalogued) ? o : nullptr;
}

// An extra-data text, read only up to its stored length (the blob may come from a damaged
// file without its NUL); empty when absent.
std::string SlotText(const SCENE* s, int rank, int key) {
    int32_t n = 0;
    const char* p = static_cast<const char*>(s->UseObjectExtraData(rank, key, &n));
    if (!p || n <= 0) return {};
    return std::string(p, strnlen(p, size_t(n)));
}

int SetSlotText(SCENE* s, int rank, int key, const std::string& text) {
    return s->SetObjectExtraData(rank, key, text.c_str(), int(text.size()) + 1);
}

std::string OwnReference(const OBJECT* o) {
    return std::string(o->reference, strnlen(o->reference, sizeof o->reference));
}

// The script reference text of step one of a rebuild: slot 9, else the object's own.
std::string ScriptRefText(const SCENE* s, int rank, const OBJECT* o) {
    std::string text = SlotText(s, rank, kScriptRefKey);
    if (!text.empty()) return text;
    char own[sizeof o->reference + 16];
    std::snprintf(own, sizeof own, "%s:%d", OwnReference(o).c_str(), unsigned(o->eltFlags));
    return own;
}

void SetListText(LSCHAR* out, const std::string& text) {
    if (out->itemSize != 1) out->SetItemSize(1);
    out->Clear();
    out->AddItems(text.c_str(), int(text.size()) + 1);
}

// The block a directive of the object is read from: its script block, else its own block.
int DirectiveBlock(const SCENE* s, int rank, const OBJECT* o) {
    const int b = orvex::GetObjectScriptBlockRank(s, rank);
    return b >= 0 ? b : o->block;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The script and its reference

namespace orvex {

int GetObjectScript(const SCENE* scene, long rank, LSCHAR* out) {
    const OBJECT* o = Catalogued(scene, int(rank));
    if (!o || !out) return 0;
    const std::string own = SlotText(scene, int(rank), kScriptKey);
    if (!own.empty()) {
        SetListText(out, own);
        return out->count == int(own.size()) + 1 ? 1 : 0;
    }
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    if (!c || o->block < 0) {
        SetListText(out, std::string());
        return 0;
    }
    return c->GetItemText(out, kCatListBlocks, o->block, kScriptText, file);
}

int SetObjectScript(SCENE* scene, long rank, const char* script) {
    const int r = int(rank);
    if (!Catalogued(scene, r) || !script) return 0;
    LSCHAR current;
    current.Create(64, 1);
    const int known = GetObjectScript(scene, rank, &current);
    const char* p = static_cast<const char*>(current.UseItems());
    const bool same = known && p && std::strcmp(p, script) == 0;
    current.Destroy();
    if (same) return 1;
    // A failed rebuild leaves the object as it was, its former script with it.
    int32_t n = 0;
    const void* blob = scene->UseObjectExtraData(r, kScriptKey, &n);
    const std::string former =
        blob && n > 0 ? std::string(static_cast<const char*>(blob), size_t(n)) : std::string();
    if (!SetSlotText(scene, r, kScriptKey, script)) return 0;
    if (RebuildObjectFromScript(scene, r, 0)) return 1;
    if (former.empty())
        scene->SetObjectExtraData(r, kScriptKey, "", 0);
    else
        scene->SetObjectExtraData(r, kScriptKey, former.data(), int(former.size()));
    return 0;
}

int GetObjectScriptRef(const SCENE* scene, int rank, char* reference, int16_t* flags) {
    const OBJECT* o = Catalogued(scene, rank);
    if (!o || !reference) return 0;
    const std::string text = SlotText(scene, rank, kScriptRefKey);
    const size_t colon = text.find(':');
    std::string ref;
    unsigned long value = o->eltFlags;
    if (colon == std::string::npos) {
        ref = OwnReference(o);
    } else {
        ref = text.substr(0, colon);
        value = std::strtoul(text.c_str() + colon + 1, nullptr, 10);
    }
    // The reference buffer holds a reference of the record and its NUL.
    std::snprintf(reference, sizeof o->reference + 1, "%s", ref.c_str());
    if (flags) *flags = int16_t(uint16_t(value));
    return 1;
}

int GetObjectScriptBlockRank(const SCENE* scene, int rank) {
    const OBJECT* o = Catalogued(scene, rank);
    if (!o) return -1;
    char ref[sizeof o->reference + 1];
    int16_t flags = 0;
    if (!GetObjectScriptRef(scene, rank, ref, &flags)) return -1;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    if (!c) return -1;
    const int element =
        c->BSearchUserRef(ref, uint16_t(flags) & kHanding, -1, -1, nullptr, nullptr, file);
    const VLIST* elements = element >= 0 ? c->UseVList(kCatListElements) : nullptr;
    return elements ? elements->GetClusterRank(element, file) : -1;
}

int GetObjectScriptDirectiveText(const SCENE* scene, int rank, int directive, char* buffer,
                                 int max) {
    if (!buffer || max <= 0) return 0;
    buffer[0] = 0;
    const OBJECT* o = Catalogued(scene, rank);
    if (!o) return 0;
    const int block = DirectiveBlock(scene, rank, o);
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
    if (!c || block < 0) return 0;
    return c->GetScriptDirectiveText(kCatListBlocks, block, directive, buffer, max, file) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Rebuilding on the script block

int RebuildObjectFromScript(SCENE* scene, int rank, int inPlace) {
    const OBJECT* o = Catalogued(scene, rank);
    if (!o) return 0;
    const std::string refText = ScriptRefText(scene, rank, o);
    const std::string script = SlotText(scene, rank, kScriptKey);
    // Without a script of its own the object stands on its catalogue's script already.
    if (script.empty()) return 1;

    int element = -1;
    const int other = scene->FindObjectWithSameExtraData(rank, kScriptKey);
    const OBJECT* twin = other >= 0 ? scene->UseObject(other) : nullptr;
    int16_t ownIndex = 0, twinIndex = 0;
    if (twin && twin->FindOwnReference() >= 0 &&
        GetObjectScriptBlockRank(scene, other) == GetObjectScriptBlockRank(scene, rank) &&
        o->SplitElementRank(nullptr, nullptr, &ownIndex) &&
        twin->SplitElementRank(nullptr, nullptr, &twinIndex)) {
        element = twin->element + (ownIndex - twinIndex);
    } else {
        char name[kObjectCatalogNameSize + 1];
        o->GetCatalogName(name);
        element = CATALOGSPOOL_FindOrAddScriptElement(name, o->element, script.c_str());
    }
    // No block carries the script and none could be added: nothing was rebuilt.
    if (element < 0) return 0;
    if (inPlace) return scene->UseObject(rank)->SetElementRank(element, 1);
    const int added = ReplaceObjectElement(scene, rank, element, 1);
    if (added <= 0) return 0;
    const int first = scene->GetObjectNb() - added;
    const int ok = SetSlotText(scene, first, kScriptRefKey, refText) &&
                   SetSlotText(scene, first, kScriptKey, script);
    return ok ? 1 : 0;
}

int ReapplyObjectScript(SCENE* scene, int rank) {
    OBJECT* o = scene->UseObject(rank);
    if (!o || !(o->state & kObjCatalogued)) return 0;
    char ref[sizeof o->reference + 1];
    int16_t flags = 0;
    if (!GetObjectScriptRef(scene, rank, ref, &flags)) return 0;
    if (!o->SetElementByReference(ref, uint16_t(flags) & kHanding, 1)) return 0;
    return RebuildObjectFromScript(scene, rank, 1) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Object wizards

int RunObjectWizard(SCENE* scene, long rank, HWND window, int) {
    return RunObjectWizardCall(scene, rank, window, 0);
}

int RunObjectWizardCall(SCENE* theScene, long rank, HWND window, int testOnly) {
    const OBJECT* o = Catalogued(theScene, int(rank));
    if (!o) return 0;
    static const int kDirectives[] = {kTokWizard, kTokExe, kTokDll};
    char text[kDirectiveMax] = {};
    int kind = 0;
    for (const int d : kDirectives)
        if (GetObjectScriptDirectiveText(theScene, int(rank), d, text, sizeof text)) {
            kind = d;
            break;
        }
    if (!kind) return 0;
    if (testOnly || kind == kTokWizard) return 1;

    if (kind == kTokExe) {
        // The markers of the program text are filled as for a link of the block.
        HFILE file = 0;
        const CATALOG* c = OBJECT_UseCatalog(o, &file, 0);
        const int block = DirectiveBlock(theScene, int(rank), o);
        if (c && block >= 0) c->ExpandDirectiveMarkers(text, kCatListBlocks, -1, block);
    }
    WIZARDTARGET target;
    if (!WIZARD_ResolveDirective(kind, text, &target)) {
        orvex::ShowMessageBox(target.message.c_str(), "Attention", MB_OK | MB_ICONWARNING);
        return 0;
    }
    OBJECTWIZARDREQUEST request;
    request.kind = kind;
    request.path = target.path;
    request.objectId = o->id;
    request.window = window;
    request.scene = theScene;
    if (kind == kTokExe) {
        request.arguments = target.arguments;
        const int handing = (o->eltFlags & kObjEltLeft) ? 1 : (o->eltFlags & kObjEltRight) ? 2 : 0;
        for (const int32_t v : {o->id, o->size.x, o->size.y, o->size.z, int32_t(handing)})
            request.arguments.push_back(std::to_string(v));
    }
    return SCENE_UseObjectWizardLauncher()->Launch(request);
}

} // namespace orvex
