// SCENE: life of a scene in memory, its member lists, settings and texts.
#include "engine/model/scene/scene.h"

#include "engine/base/measureunit.h"
#include "engine/base/number.h"
#include "engine/base/smalldlg.h"
#include "engine/base/string.h"
#include "engine/base/string_tags.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/scene/like_objects.h"
#include "engine/model/scene/marked_objects.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/plan_bounds_index.h"
#include "engine/model/scene/scene_session.h"
#include "engine/model/scene/tagged_text.h"
#include "engine/model/scene/undo_journal.h"
#include "engine/base/resources/string_table.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/heap.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/clock.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

namespace {

// Place and item size of each member list.
struct MemberSlot {
    int offset;
    int itemSize;
};

constexpr int ListOffset(int n) {
    if (n <= 18) return 11320 + 20 * n;
    if (n <= 26) return 12800 + 20 * (n - 19);
    if (n == 27) return 13065;
    return 11700 + 20 * (n - 28);
}

constexpr MemberSlot kMembers[kSceneMemberCount] = {
    {ListOffset(0), 1},    {ListOffset(1), 1051}, {ListOffset(2), 8},    {ListOffset(3), 2},
    {ListOffset(4), 8},    {ListOffset(5), 1},    {ListOffset(6), 4},    {ListOffset(7), 256},
    {ListOffset(8), 256},  {ListOffset(9), 256},  {ListOffset(10), 136}, {ListOffset(11), 8},
    {ListOffset(12), 31},  {ListOffset(13), 1},   {ListOffset(14), 148}, {ListOffset(15), 8},
    {ListOffset(16), 32},  {ListOffset(17), 32},  {ListOffset(18), 512}, {ListOffset(19), 1},
    {ListOffset(20), 14},  {ListOffset(21), 136}, {ListOffset(22), 8},   {ListOffset(23), 31},
    {ListOffset(24), 256}, {ListOffset(25), 256}, {ListOffset(26), 256}, {ListOffset(27), 16},
    {ListOffset(28), 16},  {ListOffset(29), 3},   {ListOffset(30), 8},   {ListOffset(31), 14},
    {ListOffset(32), 1},
};

static_assert(ListOffset(1) == offsetof(SCENE, savedLists) + 20);
static_assert(ListOffset(19) == offsetof(SCENE, lists19to26));
static_assert(ListOffset(27) == offsetof(SCENE, list27));
static_assert(ListOffset(28) == offsetof(SCENE, lists28to32));

int GrowStep(int itemSize) {
    return 248 / itemSize + 25;
}

// The run-time bindings of a scene: held beside the record, reached by a checked link that
// answers only for the record that made it.
struct Bindings {
    const SCENE* owner = nullptr; // compared, never read through, to find a live scene
    const char* iniPath = nullptr;
    TMEM* tmem = nullptr;
    SUPLIST* suplist = nullptr;
    SCENE* parent = nullptr;
    ObjectTally tally;          // counts of the scene's objects, never copied with the bindings
    UndoJournal undo;           // what the open undo step has kept
    PlanBoundsIndex planBounds; // where the plan outlines lie, never copied either
    MarkedObjects marked;       // which objects may carry a selection bit, nor this
    LikeObjectsIndex like;      // which objects a new one may take after, nor this
    bool lightFromFirstCamera = false; // a new scene's light still the installation's default
};

struct BindingTable {
    std::map<uint32_t, Bindings> entries;
    uint32_t next = 1;
};

BindingTable& Table() {
    static BindingTable table;
    return table;
}

const Bindings* FindBindings(const SCENE* scene) {
    auto& t = Table();
    auto it = t.entries.find(scene->bindingsLink);
    if (it == t.entries.end() || it->second.owner != scene) return nullptr;
    return &it->second;
}

Bindings* BindingsOf(SCENE* scene) {
    if (auto* found = FindBindings(scene)) return const_cast<Bindings*>(found);
    auto& t = Table();
    uint32_t id = t.next++;
    if (t.next == 0) t.next = 1;
    Bindings& b = t.entries[id];
    b.owner = scene;
    scene->bindingsLink = id;
    return &b;
}

void DropBindings(SCENE* scene) {
    auto& t = Table();
    auto it = t.entries.find(scene->bindingsLink);
    if (it != t.entries.end() && it->second.owner == scene) t.entries.erase(it);
    scene->bindingsLink = 0;
}

// Installed by the engine's start-up (the production services live with the session layer).
SceneSessionServices* g_session = nullptr;

void DeleteMetafiles(SCENE* scene) {
    LIST* objects = scene->UseMember(kMemberObjects);
    for (int i = 0; i < objects->count; ++i) {
        auto* o = static_cast<OBJECT*>(objects->UseItem(i));
        if (o) orvex::ReleaseObjectMetafile(o);
    }
}

// Replaces a byte list's items; on a memory failure the list keeps what it held.
int ReplaceBytes(LIST* list, const char* bytes, int n) {
    if (n <= list->capacity) return list->SetItems(bytes, n);
    LIST fresh;
    fresh.Create(list->growStep, 1);
    if (!fresh.AddItems(bytes, n)) {
        fresh.Destroy();
        return 0;
    }
    list->Destroy();
    *list = fresh;
    return 1;
}

} // namespace

ObjectTally* orvex::UseObjectTally(const SCENE* scene) {
    const Bindings* b = scene ? FindBindings(scene) : nullptr;
    return b ? &const_cast<Bindings*>(b)->tally : nullptr;
}

PlanBoundsIndex* orvex::UsePlanBoundsIndex(const SCENE* scene) {
    const Bindings* b = scene ? FindBindings(scene) : nullptr;
    return b ? &const_cast<Bindings*>(b)->planBounds : nullptr;
}

MarkedObjects* orvex::UseMarkedObjects(const SCENE* scene) {
    const Bindings* b = scene ? FindBindings(scene) : nullptr;
    return b ? &const_cast<Bindings*>(b)->marked : nullptr;
}

LikeObjectsIndex* orvex::UseLikeObjects(const SCENE* scene) {
    const Bindings* b = scene ? FindBindings(scene) : nullptr;
    return b ? &const_cast<Bindings*>(b)->like : nullptr;
}

UndoJournal* orvex::UseUndoJournal(const SCENE* scene) {
    const Bindings* b = scene ? FindBindings(scene) : nullptr;
    return b ? &const_cast<Bindings*>(b)->undo : nullptr;
}

UndoJournal* orvex::MakeUndoJournal(SCENE* scene) {
    return scene ? &BindingsOf(scene)->undo : nullptr;
}

void orvex::LetFirstCameraLightScene(SCENE* scene) {
    if (scene) BindingsOf(scene)->lightFromFirstCamera = true;
}

bool orvex::FirstCameraLightsScene(const SCENE* scene) {
    const Bindings* b = scene ? FindBindings(scene) : nullptr;
    if (!b || !b->lightFromFirstCamera) return false;
    const_cast<Bindings*>(b)->lightFromFirstCamera = false;
    return true;
}

SCENE* orvex::FindLiveScene(const void* address) {
    if (!address) return nullptr;
    for (const auto& [id, b] : Table().entries)
        if (b.owner == address) return const_cast<SCENE*>(b.owner);
    return nullptr;
}

void orvex::ReleaseObjectMetafile(OBJECT* o) {
    if (o->element == 0) return;
    if (o->kind == OBJTYPE_METAFILE) {
        DeleteMetaFile(HMETAFILE(uint32_t(o->element)));
        o->element = 0;
    } else if (o->kind == kObjectKindEnhancedMetafile) {
        DeleteEnhMetaFile(HENHMETAFILE(uint32_t(o->element)));
        o->element = 0;
    }
}

SceneSessionServices* SCENE_SetSessionServices(SceneSessionServices* services) {
    SceneSessionServices* previous = g_session;
    g_session = services;
    return previous;
}

SceneSessionServices* SCENE_UseSessionServices() {
    return g_session;
}

LIST* SCENE::UseMember(int n) {
    if (n < 0 || n >= kSceneMemberCount) return nullptr;
    return reinterpret_cast<LIST*>(reinterpret_cast<uint8_t*>(this) + kMembers[n].offset);
}

const LIST* SCENE::UseMember(int n) const {
    return const_cast<SCENE*>(this)->UseMember(n);
}

LIST* SCENE::UseMemberFrom1(int n) {
    return UseMember(n - 1);
}

void SCENE::Create() {
    // A record created again without having been destroyed gives up its old bindings.
    for (auto it = Table().entries.begin(); it != Table().entries.end();)
        it = it->second.owner == this ? Table().entries.erase(it) : std::next(it);
    bindingsLink = 0;
    // The bindings are made now so that callers outside the engine can find the scene.
    BindingsOf(this);
    // The stores take new empty lists and keep their cameras, lighting and decor settings.
    store3D.Create(16388);
    store2D.Create(1);
    // A scene read back in elevation projects its 3D store as an elevation from the start:
    // the elevation's dimension points are read from that projection.
    if (viewMode == 1) store3D.SetView3DProjectionMode(1);
    store3D.SetObjectList(UseMember(kMemberObjects));
    store2D.SetObjectList(UseMember(kMemberObjects));
    store2D.unitFactor = store3D.unitFactor = mmPerUnit;
    cursor1.type = kCursorSquare;
    cursor1.flags = 0;
    cursor1.SetForType();
    cursor2.type = kCursorMark;
    cursor2.flags = 0;
    cursor2.SetForType();
    for (int n = 0; n < kSceneMemberCount; ++n)
        UseMember(n)->Create(GrowStep(kMembers[n].itemSize), kMembers[n].itemSize);
    // The keyword context starts as a read scene's tail does, all zero; a header copy must not
    // share its source's entries.
    std::memset(static_cast<void*>(&keywordContext), 0, sizeof keywordContext);
}

void SCENE::CreateFromHeader(const SCENE* other) {
    const Bindings* source = FindBindings(other);
    const Bindings kept = source ? *source : Bindings{};
    std::memcpy(static_cast<void*>(this), other, sizeof(SCENE));
    // The undo step belongs to the source's lists: a copy starts with none.
    std::memset(undoSnapshot, 0, sizeof undoSnapshot);
    currentGeneric = 0;
    creationTime = int32_t(platform::UnixTimeNow());
    Create();
    // A header copy works in the same configuration as its source.
    if (source) {
        Bindings* b = BindingsOf(this);
        b->iniPath = kept.iniPath;
        b->tmem = kept.tmem;
        b->suplist = kept.suplist;
    }
}

int SCENE::CreateChildScene(SCENE* other) {
    CreateFromHeader(other);
    BindingsOf(this)->parent = other;
    options1 &= ~kSceneShownViewOnly;
    if (!UseMember(kMemberGenerics)->Copy(other->UseMember(kMemberGenerics), 0) ||
        !reinterpret_cast<VLIST*>(UseMember(kMemberGenericChoiceClusters))
             ->Copy(
                 reinterpret_cast<const VLIST*>(other->UseMember(kMemberGenericChoiceClusters)))) {
        Destroy();
        return 0;
    }
    if (viewMode == 1) store3D.flags |= kStoreParallel;
    return 1;
}

void SCENE::Destroy() {
    ::DeleteMetafiles(this);
    for (int n = 0; n < kSceneMemberCount; ++n)
        UseMember(n)->Destroy();
    store2D.Destroy();
    store3D.Destroy();
    keywordContext.entries.Destroy();
    DropBindings(this);
}

void SCENE::Clear() {
    ::DeleteMetafiles(this);
    for (int n = 0; n < kSceneMemberCount; ++n) {
        LIST* l = UseMember(n);
        if (l->capacity > 2 * l->growStep) {
            int step = l->growStep, size = l->itemSize;
            l->Destroy();
            l->Create(step, size);
            l->ReserveItems(step);
        } else {
            l->count = 0;
        }
    }
    store2D.Clear();
    store3D.Clear();
    orvex::TallyObjectsReplaced(this);
    orvex::PlanBoundsReplaced(this);
}

void SCENE::SetConfig(const char* iniPath, TMEM* tmem, SUPLIST* suplist) {
    Bindings* b = BindingsOf(this);
    b->iniPath = iniPath;
    b->tmem = tmem;
    b->suplist = suplist;
    // Price decimals 0 are the blank of every scene and template written before scenes took
    // their currency's decimals (nothing ever set them): such a scene, and a new one, rounds
    // its money as the installation's currency does (2 for the euro). A scene that holds
    // another count keeps it, so a template says otherwise by holding it. A count of 0 wanted
    // for a currency with cents cannot be told from the blank.
    if (priceDecimals == 0) priceDecimals = int16_t(TMEM_GetCurrencyDecimals(tmem));
    int32_t marginMM =
        iniPath ? int32_t(GetPrivateProfileIntA("Scene", "CrashMarginMM", 0, iniPath)) : 0;
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
    crashMargin = unit ? unit->ValueFromMM(marginMM) : MMToSceneUnit(marginMM);
    char temp[260] = {};
    GetTempPathA(sizeof temp, temp);
    size_t len = strnlen(temp, sizeof temp);
    while (len > 0 && (temp[len - 1] == '\\' || temp[len - 1] == '/'))
        temp[--len] = 0;
    orvex::CopyCut(tempFolder, sizeof tempFolder, temp);
    if (photoDensity == 0.0 && g_session && iniPath) g_session->ReadPhotoSettings(this, iniPath);
}

const char* SCENE::UseIniPath() const {
    const Bindings* b = FindBindings(this);
    return b ? b->iniPath : nullptr;
}
TMEM* SCENE::UseTmem() const {
    const Bindings* b = FindBindings(this);
    return b ? b->tmem : nullptr;
}
SUPLIST* SCENE::UseSuplist() const {
    const Bindings* b = FindBindings(this);
    return b ? b->suplist : nullptr;
}
SCENE* SCENE::UseParent() const {
    const Bindings* b = FindBindings(this);
    return b ? b->parent : nullptr;
}

uint32_t SCENE::DuplicateHeader() const {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(SCENE));
    if (!block) return 0;
    void* p = GlobalLock(block);
    if (!p) {
        GlobalFree(block);
        return 0;
    }
    std::memcpy(p, this, sizeof(SCENE));
    GlobalUnlock(block);
    return uint32_t(block);
}

void SCENE::RestoreHeader(uint32_t block) {
    if (!block) return;
    // Only the saved fields come back: the list headers and the tail describe memory the
    // live scene owns now, and copying the old ones over them would lose or double-free it.
    if (void* p = GlobalLock(HGLOBAL(block))) {
        if (GlobalSize(HGLOBAL(block)) >= sizeof(SCENE))
            std::memcpy(static_cast<void*>(this), p, kSceneSavedFieldsEnd);
        GlobalUnlock(HGLOBAL(block));
    }
    GlobalFree(HGLOBAL(block));
}

char* SCENE::GetSettingText(int index, char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    char text[kDb0TextMax] = {};
    switch (index) {
    case 0:
        orvex::CopyCut(text, sizeof text, (options1 & kSceneAutoDim2D) ? "1" : "0");
        break;
    case 1:
        orvex::CopyCut(text, sizeof text, (options1 & kSceneAutoDimEL) ? "1" : "0");
        break;
    case 2:
        orvex::CopyCut(text, sizeof text, orvex::FieldText(unitLabel, sizeof unitLabel).c_str());
        break;
    case 3:
        DB0(mmPerUnit, text, 8);
        break;
    case 4:
    case 5:
    case 6: {
        const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
        if (unit)
            unit->ValueToText(lastDrop[index - 4], text);
        else
            std::snprintf(text, sizeof text, "%d", lastDrop[index - 4]);
        break;
    }
    case 7:
        DB0(lastDropAngle * 180.0 / M_PI, text, -2);
        break;
    case 8:
    case 9:
    case 10: {
        uint32_t w = drawFlags[index - 8];
        const char* v = (w & kViewSurfaceTextured) ? "3"
                        : (w & kViewSurfaceHidden) ? "1"
                        : (w & kViewSurfaceFlat)   ? "2"
                                                   : "0";
        orvex::CopyCut(text, sizeof text, v);
        break;
    }
    case 11:
    case 12:
    case 13:
        orvex::CopyCut(text, sizeof text, (drawFlags[index - 11] & kViewNoOutline) ? "0" : "1");
        break;
    case 14:
    case 15:
    case 16:
        orvex::CopyCut(text, sizeof text, (drawFlags[index - 14] & kViewShadows) ? "1" : "0");
        break;
    case 17:
        GetFileName(text, sizeof text);
        break;
    default:
        break;
    }
    orvex::CopyCut(buffer, size, text);
    return buffer;
}

int SCENE::SetSettingFromText(int index, const char* text) {
    int v = text ? std::atoi(text) : 0;
    // Packed fields are read and written by value, never bound to references.
    auto with = [](uint32_t word, uint32_t bit, bool on) {
        return on ? (word | bit) : (word & ~bit);
    };
    bool isOne = text && std::strcmp(text, "1") == 0;
    switch (index) {
    case 0:
        options1 = with(options1, kSceneAutoDim2D, isOne);
        break;
    case 1:
        options1 = with(options1, kSceneAutoDimEL, isOne);
        break;
    case 8:
    case 9:
    case 10: {
        uint32_t w = drawFlags[index - 8];
        w = with(w, kViewSurfaceTextured, v == 3);
        w = with(w, kViewSurfaceHidden, v == 1);
        drawFlags[index - 8] = with(w, kViewSurfaceFlat, v != 0);
        break;
    }
    case 11:
    case 12:
    case 13:
        drawFlags[index - 11] = with(drawFlags[index - 11], kViewNoOutline, v == 0);
        break;
    case 14:
    case 15:
    case 16:
        drawFlags[index - 14] = with(drawFlags[index - 14], kViewShadows, v == 1);
        break;
    default:
        break; // read-only or unknown
    }
    return 0;
}

const char* SCENE::UseText(int i) const {
    static const char kEmpty[1] = {0};
    const LIST* texts = UseMember(kMemberTexts);
    const char* p = static_cast<const char*>(texts->UseItems());
    if (!p || texts->count <= 0) return kEmpty;
    int pos = 0;
    for (int k = 0; k < i; ++k) {
        // Walk to the next NUL; stop when it would be the last byte of the list.
        int end = pos;
        while (end < texts->count && p[end])
            ++end;
        if (end >= texts->count - 1) return kEmpty;
        pos = end + 1;
    }
    if (pos >= texts->count) return kEmpty;
    // A list damaged without its final NUL still reads within its bytes.
    if (!std::memchr(p + pos, 0, size_t(texts->count - pos))) return kEmpty;
    return p + pos;
}

int SCENE::GetText(int i, LSCHAR* out) const {
    return out ? out->AddString(UseText(i)) : 0;
}

int SCENE::SetText(int i, const char* text) {
    std::string t0 = (i == 0) ? (text ? text : "") : UseText(0);
    std::string t1 = (i == 1) ? (text ? text : "") : UseText(1);
    if (i < 0 || i > 1) return 0; // only two texts exist
    std::string all = t0;
    all.push_back('\0');
    all += t1;
    all.push_back('\0');
    return ReplaceBytes(UseMember(kMemberTexts), all.data(), int(all.size()));
}

int SCENE::GetCustomInfo(int i, const char* key, LSCHAR* out) const {
    return TAGGEDTEXT_GetSceneText(*this, i, key, out);
}

int SCENE::SetCustomInfo(int i, const char* key, const char* value) {
    return TAGGEDTEXT_SetSceneText(this, i, key, value);
}

int SCENE::DlgComment(uint32_t parentWindow) {
    char caption[64] = {};
    orvex::LoadStringA(0, 373, caption, sizeof caption);
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    int result = 0;
    if (text.AddString(UseText(0))) {
        result = ED1(&text, caption, HWND(parentWindow));
        const char* edited = static_cast<const char*>(text.UseItems());
        if (result == 1 &&
            !SetText(0, edited ? std::string(edited, strnlen(edited, size_t(text.count))).c_str()
                               : ""))
            result = 0;
    }
    text.Destroy();
    return result;
}

void SCENE::SetMeasureUnit(int rank) {
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(rank);
    if (!unit) return;
    unitRank = uint8_t(rank);
    char names[4][6] = {};
    double factors[4] = {};
    unit->GetUnits(&factors[0], names[0], &factors[1], names[1], &factors[2], names[2], &factors[3],
                   names[3]);
    std::memcpy(unitLabel, names[0], sizeof unitLabel);
    mmPerUnit = factors[0];
    std::memcpy(lengthLabel, names[1], sizeof lengthLabel);
    lengthFactor = factors[1];
    std::memcpy(areaLabel, names[2], sizeof areaLabel);
    areaFactor = factors[2];
    std::memcpy(volumeLabel, names[3], sizeof volumeLabel);
    volumeFactor = factors[3];
    store2D.unitFactor = store3D.unitFactor = mmPerUnit;
}

int32_t SCENE::MMToSceneUnit(double mm) const {
    double per = std::isfinite(mmPerUnit) && mmPerUnit > 0.0 ? mmPerUnit : 1.0;
    double v = std::round(mm / per); // half away from zero
    if (std::isnan(v)) return 0;
    if (v > 2147483647.0) return INT32_MAX;
    if (v < -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

int32_t SCENE::MMTextToSceneUnit(const char* text) const {
    double mm = text ? std::strtod(text, nullptr) : 0.0;
    const MEASUREUNIT* unit = MEASUREUNIT_UseFromRank(unitRank);
    return unit ? unit->ValueFromMM(mm) : MMToSceneUnit(mm);
}

namespace {
// The customer pair: company and "About", else name and first name; false when both empty.
bool CustomerPair(const SCENE* s, std::string* first, std::string* second) {
    std::string company = orvex::FieldText(s->company, sizeof s->company);
    if (!company.empty()) {
        *first = company;
        *second = orvex::FieldText(s->about, sizeof s->about);
        return true;
    }
    std::string name = orvex::FieldText(s->customer.name, sizeof s->customer.name);
    if (!name.empty()) {
        *first = name;
        *second = orvex::FieldText(s->customer.firstName, sizeof s->customer.firstName);
        return true;
    }
    return false;
}
} // namespace

char* SCENE::GetTitle(char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    std::string a, b;
    if (!CustomerPair(this, &a, &b)) return buffer;
    if (int(a.size()) < size) {
        std::memcpy(buffer, a.c_str(), a.size() + 1);
        int left = size - int(a.size());
        if (!b.empty() && int(b.size()) + 1 < left) {
            buffer[a.size()] = ' ';
            std::memcpy(buffer + a.size() + 1, b.c_str(), b.size() + 1);
        }
    }
    return buffer;
}

char* SCENE::GetContremarque(char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    std::string a, b;
    buffer[0] = 0;
    if (!CustomerPair(this, &a, &b)) return buffer;
    if (b.empty())
        orvex::CopyCut(buffer, size, a.c_str());
    else
        std::snprintf(buffer, size_t(size), "%s %s", a.c_str(), b.c_str());
    return buffer;
}

char* SCENE::GetUserName(char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    TMEM* tmem = UseTmem();
    if (!tmem || !g_session) return buffer;
    std::string code = orvex::FieldText(userCode, sizeof userCode);
    if (!g_session->FindUserName(tmem, code.c_str(), buffer, size) &&
        !g_session->GetCurrentUserName(tmem, buffer, size))
        buffer[0] = 0;
    buffer[size - 1] = 0;
    return buffer;
}

void SCENE::CheckAcceptanceDate() {
    if (statusRank == 2) {
        if (!acceptanceDate.IsValid()) acceptanceDate.GetCurrent();
    } else if (acceptanceDate.IsValid()) {
        acceptanceDate = kNoDate;
    }
}

char* SCENE::GetFileName(char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    buffer[0] = 0;
    const LIST* l = UseMember(kMemberFileName);
    const char* p = static_cast<const char*>(l->UseItems());
    if (p && l->count > 0) {
        size_t n = strnlen(p, size_t(l->count));
        if (n >= size_t(size)) n = size_t(size) - 1;
        std::memcpy(buffer, p, n);
        buffer[n] = 0;
    }
    return buffer;
}

int SCENE::SetFileName(const char* path) {
    if (!path) path = "";
    return ReplaceBytes(UseMember(kMemberFileName), path, int(std::strlen(path)) + 1);
}

void SCENE::InitExtraInfoChoices() {
    for (int i = 0; i < 8; ++i)
        extraInfoChoices[i] = 1;
}
