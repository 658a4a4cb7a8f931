// The scene file: a new scene's defaults, writing through a temporary file, and a reader that
// checks every count, size and cluster it takes from the file before using it.
//
// File: the 17,701-byte record, then the items of member lists 0 to 18 in order, then the bits
// of each metafile object's picture, in object rank order.
#include "engine/model/scene/scene_file.h"

#include "engine/base/date.h"
#include "engine/base/dico.h"
#include "engine/base/measureunit.h"
#include "engine/draw/metafile.h"
#include "engine/geometry/geomath.h"
#include "engine/base/msg.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/price_bits.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/scene/scene.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/scene_estimate.h"
#include "platform/gdi/enhmetafile.h"
#include "platform/gdi/metafile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/clock.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int kOldHeaderSize = 3660;
constexpr int kOldEstimateSize = 4259;
constexpr int kBillbookSize = 550;

// The 3D store's view block saved with the scene: its light and the bytes that travel with it.
static_assert(offsetof(SCENE2D, lightIntensity) - offsetof(SCENE2D, light) ==
              sizeof(SCENE::savedViewBlock));

bool IsMetafileKind(uint8_t kind) {
    return kind == OBJTYPE_METAFILE || kind == kObjectKindEnhancedMetafile;
}

// Current item size of saved list n.
int CurrentItemSize(int n) {
    static constexpr int kSizes[kSceneSavedLists] = {1,   1051, 8,  2, 8,   1, 4,  256, 256, 256,
                                                     136, 8,    31, 1, 148, 8, 32, 32,  512};
    return kSizes[n];
}

void SetDate(void* field, const DATE_STRUCT& date) {
    std::memcpy(field, &date, sizeof date);
}

// Bytes between the file's position and its end; -1 when unknown.
int64_t BytesLeft(HFILE file) {
    LONG here = _llseek(file, 0, FILE_CURRENT);
    LONG end = _llseek(file, 0, FILE_END);
    if (here < 0 || end < 0) return -1;
    _llseek(file, here, FILE_BEGIN);
    return int64_t(end) - here;
}

bool ReadExactly(HFILE file, void* buffer, int64_t bytes) {
    if (bytes == 0) return true;
    UINT got = _lread(file, buffer, UINT(bytes));
    return got != UINT(HFILE_ERROR) && int64_t(got) == bytes;
}

bool WriteExactly(HFILE file, const void* buffer, int64_t bytes) {
    if (bytes == 0) return true;
    UINT put = _lwrite(file, static_cast<const char*>(buffer), UINT(bytes));
    return put != UINT(HFILE_ERROR) && int64_t(put) == bytes;
}

// A stored cluster index must tile its item list exactly: cluster k starts where k - 1 ends,
// none is negative, the last ends at the item count, and there are `clusters` of them.
bool ClustersTile(const VLIST* v, int clusters) {
    if (v->clusters.count != clusters) return false;
    if (clusters == 0) return v->items.count == 0;
    auto* d = static_cast<const INDEX*>(v->clusters.UseItems());
    if (!d) return false;
    int64_t end = 0;
    for (int k = 0; k < clusters; ++k) {
        if (d[k].first != end || d[k].count < 0) return false;
        end += d[k].count;
        if (end > v->items.count) return false;
    }
    return end == v->items.count;
}

// Within its items, without the exact tiling (the generic choices are mended after reading).
bool ClustersInside(const VLIST* v) {
    auto* d = static_cast<const INDEX*>(v->clusters.UseItems());
    if (v->clusters.count > 0 && !d) return false;
    return v->clusters.count >= 0 && v->items.count >= 0;
}

const VLIST* AsVlist(const SCENE* s, int n) {
    return reinterpret_cast<const VLIST*>(s->UseMember(n));
}

// The int32 hundredths a price in points is saved as.
int32_t Hundredths(double value) {
    if (value == -1.0) return -100;
    double h = std::trunc(value * 100.0 + 0.5);
    if (!(h >= -2147483648.0)) return INT32_MIN; // NaN too
    if (h > 2147483647.0) return INT32_MAX;
    return int32_t(h);
}

} // namespace

int SceneExpectedItemSize(int list, int dataVersion) {
    if (list < 0 || list >= kSceneSavedLists) return 0;
    if (list == kMemberObjects) return dataVersion <= 11 ? 512 : dataVersion <= 14 ? 583 : 1051;
    if (list == kMemberGenerics) return dataVersion <= 14 ? 128 : 136;
    if (list == kMemberHeadings) return dataVersion <= 14 ? 128 : 148;
    return CurrentItemSize(list);
}

int SCENE::New(const char* iniPath, TMEM* tmem) {
    std::memset(static_cast<void*>(this), 0, sizeof(SCENE));
    Create();
    magic = kSceneMagic;
    format = kSceneFormat;
    headerSize = kSceneSize;
    dataVersion = kSceneDataVersion;
    creationDataVersion = kSceneDataVersion;
    compatibility = 1;
    int32_t now = int32_t(platform::UnixTimeNow());
    creationTime = saveTime = updateTime = now;
    field40 = -1;
    currentHeading = -1;
    currentGeneric = -1;
    salesCoefficient = 1.0;
    currencyRate = 1.0;
    // A new scene rounds its money on the VAT-inclusive amounts: a retail price list, given
    // with VAT, then keeps its prices to the cent (its gross prices are the list's divided by
    // the VAT coefficient, and rounding those quotients first would read some a cent off).
    // The designer may clear the flag for a trade list given without VAT.
    options1 |= kSceneRoundWithVAT;
    char money[8] = {};
    GetProfileStringA("Intl", "sCurrency", "", money, sizeof money);
    std::memcpy(currency, money, sizeof currency);
    std::memcpy(currency2, money, sizeof currency2);
    SetConfig(iniPath, tmem, nullptr);
    ReadSettings();
    orvex::LetFirstCameraLightScene(this);
    SCENE_UseEstimateServices().LoadHeadings(this, iniPath);
    for (CURSOR* c : {&cursor1, &cursor2}) {
        c->pos.x = -room.x / 2;
        c->pos.y = -room.y / 2;
        c->pos.z = 0;
        c->angleZ = M_PI / 2;
    }
    customer.title = 1;
    customerAddress.country = 1;
    deliveryContact.title = 1;
    deliveryAddress.country = 1;
    statusRank = 1;
    statusReason = 1;
    topic = 1;
    estimateVersion = 1;
    std::memcpy(decisionWeek, "999999", 7);
    InitExtraInfoChoices();
    acceptanceDate = kNoDate;
    validityDate = kNoDate;
    SetDate(deliveryPlanning + 2, kNoDate);
    SetDate(deliveryPlanning + 8, kNoDate);
    SetDate(installationPlanning + 2, kNoDate);
    SetDate(installationPlanning + 8, kNoDate);
    if (const char* language = DUCLC1())
        std::snprintf(languageCode, sizeof languageCode, "%s", language);
    reinterpret_cast<BILLBOOK*>(billbook)->InitFromSetup(
        0, tmem ? tmem->UseList(kTmemBillbookLines) : nullptr);
    char text[260] = {};
    if (TMEM_GetCurUserCode(tmem, text, sizeof text))
        std::memcpy(userCode, text, strnlen(text, sizeof userCode - 1));
    if (TMEM_GetCurUserIniFileName(tmem, text, sizeof text) && text[0])
        topic = int16_t(GetPrivateProfileIntA("DataBase", "DefaultTopic", 0, text) + 1);
    if (TMEM_GetFirstCurrencyCode(tmem, text, sizeof text) && text[0]) {
        std::memset(currency2, 0, sizeof currency2);
        std::memcpy(currency2, text, strnlen(text, sizeof currency2 - 1));
    }
    // Paths are not saved: every scene starts with one empty path.
    NewPath();
    return 1;
}

void SCENE::DeleteMetafiles() {
    LIST* objects = UseMember(kMemberObjects);
    for (int i = 0; i < objects->count; ++i) {
        auto* o = static_cast<OBJECT*>(objects->UseItem(i));
        if (!o || !o->element || !IsMetafileKind(o->kind)) continue;
        if (o->kind == OBJTYPE_METAFILE)
            DeleteMetaFile(HMETAFILE(uint32_t(o->element)));
        else
            DeleteEnhMetaFile(HENHMETAFILE(uint32_t(o->element)));
        o->element = 0;
    }
}

int SCENE::WriteMetafiles(HFILE file) {
    LIST* objects = UseMember(kMemberObjects);
    const orvex::ObjectArray array(this);
    for (int i = 0; i < objects->count; ++i) {
        auto* o = array[i];
        if (!o || !IsMetafileKind(o->kind)) continue;
        if (o->block == 0) continue; // a picture without bits writes nothing
        int ok = o->kind == OBJTYPE_METAFILE
                     ? METAFILE_WriteBits(HMETAFILE(uint32_t(o->element)), file, o->block)
                     : ENHMETAFILE_WriteBits(HENHMETAFILE(uint32_t(o->element)), file, o->block);
        if (!ok) return 0;
    }
    return 1;
}

int SCENE::Write(HFILE file) {
    for (int n = 0; n < kSceneSavedLists; ++n) {
        const LIST* l = UseMember(n);
        if (l->count == 0) continue;
        if (!l->Write(file)) return 0;
    }
    return WriteMetafiles(file);
}

namespace {
bool ObjectsSound(SCENE* s);
bool UnitFactorSound(double mmPerUnit);
bool ZoomWindowsSound(const SCENE* s);
} // namespace

int SCENE::WriteFile(const char* path) {
    if (!path || !*path) return 2005;
    // Never a file the reader would refuse: the old one stays, and the designer is told.
    if (!ObjectsSound(this) || !UnitFactorSound(mmPerUnit) || !ZoomWindowsSound(this)) {
        MSG_ResultWarning(0, nullptr, ERR_DATA);
        return ERR_DATA;
    }
    saveTime = int32_t(platform::UnixTimeNow());
    std::memcpy(savedViewBlock, &store3D.light, sizeof savedViewBlock);
    std::memcpy(&savedPerspective, &store3D.perspective, sizeof(OBSERVER));
    std::memcpy(&savedElevation, &store3D.elevation, sizeof(OBSERVER));
    SCENE_UseEstimateServices().UpdateBillbookTotal(this);
    LIST* objects = UseMember(kMemberObjects);
    const orvex::ObjectArray array(this);
    for (int i = 0; i < objects->count; ++i) {
        auto* o = array[i];
        if (!o) continue;
        o->carried[2] = Hundredths(o->price);
        o->carried[3] = Hundredths(o->basePrice);
        // The size written must be the size of the bits the handle really holds, or the
        // reader would cut or overrun the picture.
        if (IsMetafileKind(o->kind)) {
            o->block = !o->element ? 0
                       : o->kind == OBJTYPE_METAFILE
                           ? METAFILE_GetBitsSize(HMETAFILE(uint32_t(o->element)))
                           : ENHMETAFILE_GetBitsSize(HENHMETAFILE(uint32_t(o->element)));
            if (o->block < 0) o->block = 0;
        }
    }

    // Written beside the target and renamed over it: a failed save leaves the previous file,
    // and another program's save of the same file is waited for, never interleaved.
    platform::SafeSave save;
    if (!save.Begin(path)) {
        MSG_LastSystemError();
        return 2005;
    }
    HFILE file = save.File();
    // The tail is run-time state: what it holds is nobody's business outside this process,
    // and the reader zeroes it. The lists' block handles are too: the reader drops them.
    // Both are written as zeros, so that two saves of one scene give the same bytes.
    std::vector<uint8_t> header(kSceneSize);
    std::memcpy(header.data(), static_cast<const void*>(this), kSceneTailStart);
    for (int n = 0; n < kSceneMemberCount; ++n) {
        const auto offset = reinterpret_cast<const uint8_t*>(UseMember(n)) -
                            reinterpret_cast<const uint8_t*>(this);
        if (offset < 0 || size_t(offset) + sizeof(LIST) > header.size()) continue;
        LIST copy;
        std::memcpy(static_cast<void*>(&copy), header.data() + offset, sizeof copy);
        copy.data = 0;
        std::memcpy(header.data() + offset, static_cast<const void*>(&copy), sizeof copy);
    }
    bool ok = WriteExactly(file, header.data(), kSceneSize) && Write(file) && save.Commit();
    if (!ok) {
        MSG_LastSystemError();
        save.Abandon();
        return 2008;
    }
    return 0;
}

int SCENE::ReadHeaderFromFile(void* buffer, const char* path) {
    if (!buffer || !path) return 0;
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR || file <= 0) return 0;
    bool ok = ReadExactly(file, buffer, kSceneSize);
    _lclose(file);
    if (!ok) return 0;
    uint16_t m;
    int16_t f;
    std::memcpy(&m, buffer, 2);
    std::memcpy(&f, static_cast<const uint8_t*>(buffer) + 2, 2);
    return m == kSceneMagic && f >= kSceneFormat ? 1 : 0;
}

char* SCENE::BuildFileName(const char* folder, char* buffer, int size) const {
    if (!buffer || size <= 0) return buffer;
    // The internal number comes from the user or another program: it must not lead the
    // name out of the folder or make a name the file system refuses.
    char number[33] = {};
    std::memcpy(number, estimateInternalNumber, sizeof estimateInternalNumber);
    for (char* p = number; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 32 || std::strchr("\\/:*?\"<>|", c)) *p = '_';
    }
    // The number takes at least four places, padded with zeros in front.
    std::string padded(number);
    if (padded.size() < 4) padded.insert(0, 4 - padded.size(), '0');
    char name[64] = {};
    std::snprintf(name, sizeof name, "%08X_%s_%02d", uint32_t(creationTime), padded.c_str(),
                  int(estimateVersion));
    // The extension is put on here: the number may hold dots that must not pass for one.
    std::strcat(name, ".scn");
    char full[MAX_PATH + 1] = {};
    if (!STRING_BuildFullFileName(full, folder, name, nullptr)) {
        buffer[0] = 0;
        return buffer;
    }
    std::snprintf(buffer, size_t(size), "%s", full);
    return buffer;
}

int SCENE::RecreateLists() {
    LIST kept[kSceneSavedLists];
    for (int n = 0; n < kSceneSavedLists; ++n) {
        kept[n] = *UseMember(n);
        kept[n].data = 0;
    }
    Create();
    for (int n = 0; n < kSceneSavedLists; ++n) {
        LIST* l = UseMember(n);
        // The growth step is this program's choice, not the file's.
        int16_t step = l->growStep;
        *l = kept[n];
        l->growStep = step;
    }
    return 1;
}

int SCENE::ReadLists(HFILE file) {
    for (int n = 0; n < kSceneSavedLists; ++n) {
        LIST* l = UseMember(n);
        if (l->count == 0) {
            l->data = 0;
            l->capacity = 0;
            continue;
        }
        if (!l->AllocAndRead(file)) {
            // Part of the items may be in: none of them is trusted, the block is still freed.
            // The lists not reached hold nothing either.
            l->count = 0;
            if (!l->data) l->capacity = 0;
            for (int m = n + 1; m < kSceneSavedLists; ++m) {
                LIST* rest = UseMember(m);
                if (!rest->data) rest->count = rest->capacity = 0;
            }
            return 0;
        }
        if (n == kMemberObjects) {
            // A handle in the file names nothing of ours: pictures get theirs from their bits.
            const orvex::ObjectArray array(this);
            const orvex::ObjectReadAhead ahead(this, {offsetof(OBJECT, kind)});
            for (int i = 0; i < l->count; ++i) {
                ahead.Ahead(i);
                auto* o = array[i];
                if (l->itemSize >= int(offsetof(OBJECT, element) + 4) && IsMetafileKind(o->kind))
                    o->element = 0;
            }
        }
    }
    return 1;
}

int SCENE::ReadMetafiles(HFILE file) {
    LIST* objects = UseMember(kMemberObjects);
    const orvex::ObjectArray array(this);
    const orvex::ObjectReadAhead ahead(this, {offsetof(OBJECT, kind)});
    for (int i = 0; i < objects->count; ++i) {
        ahead.Ahead(i);
        auto* o = array[i];
        if (!o || !IsMetafileKind(o->kind)) continue;
        o->element = 0;
        if (o->block == 0) continue;
        int64_t left = BytesLeft(file);
        if (o->block < 0 || left < 0 || o->block > left) return 0;
        int ok;
        if (o->kind == OBJTYPE_METAFILE) {
            HMETAFILE h = 0;
            ok = METAFILE_ReadBits(&h, file, o->block);
            if (ok) o->element = int32_t(uint32_t(h));
        } else {
            HENHMETAFILE h = 0;
            ok = ENHMETAFILE_ReadBits(&h, file, o->block);
            if (ok) o->element = int32_t(uint32_t(h));
        }
        if (!ok) return 0;
    }
    return 1;
}

namespace {

// Checks of the header before any list is touched: 0 or the error code.
int CheckListHeaders(SCENE* s, int64_t bytesLeft) {
    int64_t need = 0;
    for (int n = 0; n < kSceneSavedLists; ++n) {
        LIST* l = s->UseMember(n);
        if (l->count < 0 || l->capacity < l->count) return 2002;
        if (l->count == 0) {
            // Nothing of it is read; an empty list must still take items of the right size.
            l->itemSize = int16_t(CurrentItemSize(n));
            l->capacity = 0;
            continue;
        }
        if (l->itemSize != SceneExpectedItemSize(n, s->dataVersion)) return 2002;
        // The capacity is only a reservation, but one no heap block could hold is damage.
        if (int64_t(l->capacity) * l->itemSize >= int64_t(INT32_MAX)) return 2002;
        need += int64_t(l->count) * l->itemSize;
    }
    // Lists are read one after the other: all of them must fit in what the file holds.
    if (need > bytesLeft) return 2007;
    return 0;
}

// Objects whose sizes, positions, drawing points or angles no drawing could hold: a damaged
// file. Every later computation on them (put positions, wall chains, draw order) adds and
// turns these values in 32 bits, so they are held well inside that range; angles must be
// numbers. A drawing point lies on its article's drawing, never farther from the article than
// the article's own size: one beyond the bound of sizes is damage, and the file is refused
// rather than clamped (a clamped point would put a reversed object somewhere it never was).
// Within the bounds, a position moved by a turned drawing point stays below 2^30.
constexpr int32_t kMaxObjectCoordinate = 1 << 28;

bool ObjectValuesSound(const OBJECT* o) {
    const auto within = [](int32_t v) {
        return v >= -kMaxObjectCoordinate && v <= kMaxObjectCoordinate;
    };
    const POINT3D size = o->size, pos = o->pos;
    const int32_t drawX = o->drawPoint[0], drawY = o->drawPoint[1];
    for (int32_t v : {size.x, size.y, size.z, pos.x, pos.y, pos.z, drawX, drawY})
        if (!within(v)) return false;
    const double cutStart = o->cutAngle[0], cutEnd = o->cutAngle[1];
    for (double a : {double(o->angle), double(o->angleX), double(o->angleY), cutStart, cutEnd,
                     double(o->drawAngle)})
        if (!std::isfinite(a)) return false;
    return true;
}

// A scene's unit in millimetres: from a thousandth of a millimetre to a kilometre. A factor
// outside it makes every length divided by it leave the 32-bit range (a dropped unit's plinth
// held at INT32_MIN), so the scene could be saved but never read again.
constexpr double kMinMmPerUnit = 1e-3, kMaxMmPerUnit = 1e6;

bool UnitFactorSound(double mmPerUnit) {
    return std::isfinite(mmPerUnit) && mmPerUnit >= kMinMmPerUnit && mmPerUnit <= kMaxMmPerUnit;
}

bool ZoomWindowsSound(const SCENE* s) {
    for (int v = 0; v < 3; ++v)
        for (int k = 0; k < 2; ++k)
            for (int32_t value : {s->zoomCentre[v][k], s->zoomSecond[v][k]})
                if (value < -kMaxObjectCoordinate || value > kMaxObjectCoordinate) return false;
    return true;
}

bool ObjectsSound(SCENE* s) {
    const orvex::ObjectArray objects(s);
    // A large kitchen's records are no longer in the cache once read: the fields looked at are
    // asked for ahead.
    const orvex::ObjectReadAhead ahead(
        s, {offsetof(OBJECT, size), offsetof(OBJECT, angleY), offsetof(OBJECT, cutAngle),
            offsetof(OBJECT, cutAngle) + sizeof(double), offsetof(OBJECT, drawPoint),
            offsetof(OBJECT, drawAngle)});
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        ahead.Ahead(i);
        if (!ObjectValuesSound(objects[i])) return false;
    }
    return true;
}

// Cluster stores and item sizes after the item-size migrations.
bool ListsConsistent(const SCENE* s) {
    for (int n = 0; n < kSceneSavedLists; ++n) {
        const LIST* l = s->UseMember(n);
        if (l->count > 0 && l->itemSize != CurrentItemSize(n)) return false;
    }
    const VLIST* keys = AsVlist(s, kMemberExtraKeyClusters);
    const VLIST* blobs = AsVlist(s, kMemberExtraBlobClusters);
    if (!ClustersTile(keys, s->GetObjectNb())) return false;
    // Surplus blob clusters at the end are dropped by the repairs; fewer is damage.
    if (blobs->clusters.count < keys->items.count) return false;
    if (!ClustersTile(blobs, blobs->clusters.count)) return false;
    const orvex::ObjectArray objects(s);
    const orvex::ObjectReadAhead ahead(s, {offsetof(OBJECT, kind), offsetof(OBJECT, block)});
    for (int i = 0; i < s->GetObjectNb(); ++i) {
        ahead.Ahead(i);
        const OBJECT* o = objects[i];
        if (o && IsMetafileKind(o->kind) && o->block < 0) return false;
    }
    return ClustersInside(AsVlist(s, kMemberGenericChoiceClusters));
}

void ApplyReadDefaults(SCENE* s) {
    if (s->grids[0].step[0] == 0) {
        for (SCENEGRID& g : s->grids) {
            g.origin.x = g.origin.y = g.origin.z = 0;
            g.step[0] = g.step[1] = g.step[2] = 500;
            g.flags = 1;
        }
    }
    if (s->lengthFactor == 0.0) {
        std::memset(s->lengthLabel, 0, sizeof s->lengthLabel);
        std::memset(s->areaLabel, 0, sizeof s->areaLabel);
        std::memset(s->volumeLabel, 0, sizeof s->volumeLabel);
        std::memcpy(s->lengthLabel, "m", 1);
        std::memcpy(s->areaLabel, "m2", 2);
        std::memcpy(s->volumeLabel, "m3", 2);
        s->lengthFactor = 1000.0;
        s->areaFactor = 1000000.0;
        s->volumeFactor = 1000000000.0;
    }
    if (s->store3D.perspective.field == 0.0) s->store3D.perspective.field = 2.0 * std::atan(0.5);
    double per = s->mmPerUnit > 0.0 ? s->mmPerUnit : 1.0;
    double step = std::trunc(65.0 / per + 0.5);
    s->store3D.perspective.eyeStep = step < 2147483647.0 ? int32_t(step) : INT32_MAX;
    if (s->room.z == 0) s->room.z = s->wallHeight;
    if (!(s->salesCoefficient != 0.0)) s->salesCoefficient = 1.0;
    if (s->angularCote[1] == 0) {
        s->angularCote[0] = s->coteTextSize;
        s->angularCote[1] = s->coteSymbolSize;
    }
    if (s->radiusCote[1] == 0) {
        s->radiusCote[0] = s->coteTextSize;
        s->radiusCote[1] = s->coteSymbolSize;
    }
}

// The view records' figures that are no numbers (a damaged file) would make every shaded
// face's colour and every projected point undefined: the light takes the settings' default
// direction (45 and -45 degrees), a camera's angles and field take a new scene's, and its
// caches are built again from them. Figures that are numbers are kept as they stand.
void SoundLight(LIGHT& light) {
    if (std::isfinite(light.horizontal) && std::isfinite(light.vertical)) return;
    light.horizontal = geom::kPi / 4;
    light.vertical = -geom::kPi / 4;
}

void SoundObserver(OBSERVER& o, double defaultField) {
    bool damaged = false;
    // The record is packed: its figures are read and written as copies, never through pointers.
    if (const double h = o.h; !std::isfinite(h)) {
        o.h = 0.0;
        damaged = true;
    }
    if (const double v = o.v; !std::isfinite(v)) {
        o.v = 0.0;
        damaged = true;
    }
    if (!std::isfinite(o.field)) {
        o.field = defaultField;
        damaged = true;
    }
    for (double cached : {o.cosH, o.negSinH, o.cosV, o.negSinV})
        damaged = damaged || !std::isfinite(cached);
    float photo[sizeof o.photo / sizeof(float)];
    std::memcpy(photo, reinterpret_cast<const char*>(&o) + offsetof(OBSERVER, photo), sizeof photo);
    for (float& f : photo)
        if (!std::isfinite(f)) f = 0.0f;
    std::memcpy(reinterpret_cast<char*>(&o) + offsetof(OBSERVER, photo), photo, sizeof photo);
    if (damaged) o.UpdateTrigAndClipPlanes();
}

void SoundViewRecords(SCENE* s) {
    const double field = 2.0 * std::atan(0.5);
    SoundLight(s->store3D.light);
    SoundObserver(s->store3D.perspective, field);
    SoundObserver(s->store3D.elevation, 0.0);
    SoundObserver(s->store3D.spareObserver, 0.0);
    SoundObserver(s->savedPerspective, field);
    SoundObserver(s->savedElevation, 0.0);
    LIGHT saved;
    std::memcpy(&saved, s->savedViewBlock, sizeof saved);
    SoundLight(saved);
    std::memcpy(s->savedViewBlock, &saved, sizeof saved);
}

// Reads the header of a file of format 4 to 6 and converts it: 0 or the error code.
int ReadOldHeader(SCENE* s, HFILE file) {
    std::string header(kOldHeaderSize, '\0');
    if (!ReadExactly(file, header.data(), kOldHeaderSize)) return 2007;
    auto* old = reinterpret_cast<uint8_t*>(header.data());
    std::string block(kOldEstimateSize, '\0');
    std::string billbook(kBillbookSize, '\0');
    auto* est = reinterpret_cast<uint8_t*>(block.data());
    int32_t a, b;
    std::memcpy(&a, old + 1472, 4);
    std::memcpy(&b, old + 1799, 4);
    bool withBillbook = false;
    SCENE::InitOldEstimateBlock(est);
    if (a != 0 || b != 0) {
        if (!ReadExactly(file, est, kOldEstimateSize)) return 2007;
        int16_t blockSize;
        std::memcpy(&blockSize, est + 4255, 2);
        if (blockSize == 720) {
            if (_llseek(file, 718, FILE_CURRENT) == HFILE_ERROR) return 2007;
            if (!ReadExactly(file, est + 4257, 2)) return 2007;
        }
        int16_t lines;
        std::memcpy(&lines, est + 4257, 2);
        if (lines == kBillbookSize) {
            if (!ReadExactly(file, billbook.data(), kBillbookSize)) return 2007;
            withBillbook = true;
        }
    }
    SCENE::PrepareOldHeader(old);
    s->ConvertOldHeader(old, est,
                        withBillbook ? reinterpret_cast<uint8_t*>(billbook.data()) : nullptr,
                        withBillbook ? kBillbookSize / SCENE::kBillbookLineSize : 0);
    return 0;
}

// After a failure before the lists exist, nothing of the record names memory: the caller
// may destroy it or drop it.
int Abandon(SCENE* s, int code) {
    std::memset(static_cast<void*>(s), 0, sizeof(SCENE));
    return code;
}

} // namespace

int SCENE::Load(const char* path) {
    if (!path) return Abandon(this, 2005);
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR || file <= 0) return Abandon(this, 2005);
    auto fail = [&](int code) {
        _lclose(file);
        return Abandon(this, code);
    };
    uint16_t fileMagic = 0;
    if (!ReadExactly(file, &fileMagic, 2)) return fail(2007);
    if (fileMagic != kSceneMagic && fileMagic != kSceneMagicOld) return fail(2002);
    int16_t fileFormat = 0;
    if (!ReadExactly(file, &fileFormat, 2)) return fail(2007);
    if (fileFormat < 4) return fail(2010);
    _llseek(file, 0, FILE_BEGIN);

    if (fileFormat < kSceneFormat) {
        std::memset(static_cast<void*>(this), 0, sizeof(SCENE));
        if (int code = ReadOldHeader(this, file)) return fail(code);
    } else {
        if (!ReadExactly(file, this, kSceneSize)) return fail(2007);
        if (headerSize != kSceneSize) return fail(2002);
    }
    if (compatibility > 1) return fail(2013);
    // Every length of the scene is divided by its unit factor: one that is not a positive
    // finite number is taken from the unit's rank when the file keeps one, else refused.
    if (!UnitFactorSound(mmPerUnit)) {
        const MEASUREUNIT* unit = dataVersion > 10 ? MEASUREUNIT_UseFromRank(unitRank) : nullptr;
        if (!unit || !UnitFactorSound(unit->mmPerStep)) return fail(2002);
        mmPerUnit = unit->mmPerStep;
    }
    // A zoom window kept far outside any drawing would put what is dropped there out of the
    // bounds the reader holds objects to: damage, as an object there is.
    if (!ZoomWindowsSound(this)) return fail(2002);

    // The tail is run-time state of the process that wrote the file.
    std::memset(reinterpret_cast<uint8_t*>(this) + kSceneTailStart, 0,
                size_t(kSceneSize - kSceneTailStart));
    for (int n = 0; n < kSceneSavedLists; ++n)
        UseMember(n)->data = 0;
    for (int n = 28; n < kSceneMemberCount; ++n)
        std::memset(static_cast<void*>(UseMember(n)), 0, sizeof(LIST));
    currentHeading = -1;
    if (UseMember(kMemberGenerics)->count == 0) currentGeneric = -1;
    if (savedElevation.flags & 1) {
        std::memcpy(&store3D.light, savedViewBlock, sizeof savedViewBlock);
        std::memcpy(&store3D.perspective, &savedPerspective, sizeof(OBSERVER));
        std::memcpy(&store3D.elevation, &savedElevation, sizeof(OBSERVER));
    }
    store3D.elevation.flags = 1;
    ApplyReadDefaults(this);
    LIST* bytes13 = UseMember(kMemberBytes13);
    int64_t skip13 = 0;
    if (bytes13->itemSize != 1) {
        // Reset, but its bytes are still in the file: step over them to keep the lists aligned.
        if (bytes13->count < 0 || bytes13->capacity < bytes13->count ||
            (bytes13->count > 0 && bytes13->itemSize <= 0))
            return fail(2002);
        skip13 = int64_t(bytes13->count) * bytes13->itemSize;
        bytes13->count = bytes13->capacity = 0;
        bytes13->itemSize = 1;
    }
    if (fileFormat == 5) std::memset(static_cast<void*>(UseMember(17)), 0, sizeof(LIST));

    int64_t left = BytesLeft(file);
    if (left < 0) return fail(2007);
    if (int code = CheckListHeaders(this, left - skip13)) return fail(code);

    if (!RecreateLists()) {
        Destroy();
        return fail(2003);
    }
    // Paths are not saved: a loaded scene starts with one empty path.
    NewPath();
    int code = 0;
    // Lists before 13, then its skipped bytes, then the rest.
    if (skip13 > 0) {
        LIST hold[kSceneSavedLists - 14];
        for (int n = 14; n < kSceneSavedLists; ++n) {
            hold[n - 14] = *UseMember(n);
            UseMember(n)->count = 0;
        }
        int ok = ReadLists(file);
        for (int n = 14; n < kSceneSavedLists; ++n)
            *UseMember(n) = hold[n - 14];
        if (ok && _llseek(file, LONG(skip13), FILE_CURRENT) == HFILE_ERROR) ok = 0;
        if (ok) {
            LIST hold2[14];
            for (int n = 0; n < 14; ++n) {
                hold2[n] = *UseMember(n);
                UseMember(n)->count = 0;
            }
            ok = ReadLists(file);
            for (int n = 0; n < 14; ++n)
                *UseMember(n) = hold2[n];
        }
        if (!ok) code = 2007;
    } else if (!ReadLists(file)) {
        code = 2007;
    }
    if (code == 0 && !MigrateListItems()) code = 2003;
    if (code == 0 && !ListsConsistent(this)) code = 2002;
    if (code == 0 && !ReadMetafiles(file)) code = 2007;
    if (code == 0) code = MigrateByDataVersion();
    if (code == 0) SoundViewRecords(this);
    if (code == 0 && !ObjectsSound(this)) code = 2002;
    // Some earlier builds kept a copy of the heading's and the scene's discount in the lines'
    // unit prices beside the discount itself: the copies go, the discount comes off once.
    if (code == 0) SCENE_UseEstimateServices().TakeBackDiscountCopiesFromLines(this);
    if (code == 0) {
        const VLIST* keys = AsVlist(this, kMemberExtraKeyClusters);
        const VLIST* blobs = AsVlist(this, kMemberExtraBlobClusters);
        if (!ClustersTile(keys, GetObjectNb()) || blobs->clusters.count != keys->items.count)
            code = 2002;
    }
    // The record lives (its lists exist), so it may hold its name.
    SetFileName(path);
    _lclose(file);
    orvex::TallyObjectsReplaced(this);
    return code;
}
