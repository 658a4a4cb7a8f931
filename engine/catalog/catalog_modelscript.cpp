// Model scripts: parsing into records and the expansion into the model's geometry set.
#include "engine/catalog/catalog_modelscript.h"

#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/catalog/catalog_geolists.h"
#include "engine/catalog/catalog_models.h"
#include "engine/catalog/catalog_script.h"
#include "engine/geometry/primitive.h"
#include "engine/base/string.h"
#include "engine/geometry/vpoint.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

using orvex::ItemGet;
using orvex::ItemPut;

namespace {

constexpr const char* kTextureNames[kModelScriptTextures] = {
    "T", "TO1", "TO2", "TO3", "TO4", "TO5", "TO6", "TO7", "TO8", "TF1", "TF2", "TT", "TCE", "TCI"};
constexpr int kInitialKinds[kModelScriptTextures] = {1, 3,  4,  5,  6,  7,  8,
                                                     9, 10, 19, 20, 21, 22, 23};
constexpr int kModelSize = 128;
constexpr int kModelTextureSlots = 62; // eight int16
constexpr int kFirstModelSet = 5;
constexpr int kDecorSet = 2;
constexpr int kSourceSet = 4; // the drawings every model set mirrors
// Catalogue option that keeps a model's script from rewriting its record and set.
constexpr uint32_t CATFLAG_MODEL_SCRIPT_KEEP = 0x40;

std::string ModelScriptText(const CATALOG* c, int model) {
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    std::string out;
    if (c->GetItemText(&text, kCatListModels, model, kCellScript,
                       c->IsOnDemand() ? c->fileHandle : 0) &&
        text.count > 0)
        out.assign(static_cast<const char*>(text.UseItem(0)),
                   strnlen(static_cast<const char*>(text.UseItem(0)), size_t(text.count)));
    text.Destroy();
    return out;
}

int PrimitiveCount(const CATALOG* c, int set, int drawing) {
    return std::max(0, CATALOG_GetGroupPrimitiveNb(c, CATALOG_2DGroup(set), drawing));
}

// Reads one attribute ("NAME=value" or "NAME>value") into the record.
void ReadAttribute(const CATALOG* c, MODELSCRIPT* r, const char* text) {
    const char* sep = std::strpbrk(text, "=>");
    if (!sep || sep == text) return;
    const std::string name(text, size_t(sep - text));
    const std::string value = sep + 1;
    if (*sep == '>') r->flags |= MSCRIPT_CALLED;
    for (int i = 0; i < kModelScriptTextures; ++i)
        if (CATALOG_EqualNoCase(name.c_str(), kTextureNames[i])) {
            orvex::CopyPadded(r->textures[i], sizeof r->textures[i], value);
            return;
        }
    if (name.size() > 2 && (name[0] == 'C' || name[0] == 'c') &&
        (name[1] == 'C' || name[1] == 'c') &&
        name.find_first_not_of("0123456789", 2) == std::string::npos && name.size() <= 4) {
        const int n = std::atoi(name.c_str() + 2);
        if (n >= 1 && n <= kModelScriptConstants) {
            SCRIPTCONTEXT context;
            context.catalogue = c;
            r->constants[n - 1] = SCRIPT_Expression(context, value.c_str(), 1);
        }
        return;
    }
    orvex::CopyPadded(r->drawing, sizeof r->drawing, name);
    orvex::CopyPadded(r->source, sizeof r->source, value);
}

// Every offset tied to constant n in a drawing takes the value (the old value is read from
// the drawing's own points).
void ApplyConstants(CATALOG* c, const MODELSCRIPT& r, int set, int drawing) {
    for (int n = 0; n < kModelScriptConstants; ++n)
        if (r.constants[n] != kModelScriptUnset)
            c->Resize2DOffsets(set, drawing, n + 1, kVpNoRef, r.constants[n], 0);
}

// Each texture text given replaces, in every primitive of the drawing whose texture kind is
// the slot's, the kind (and the texture rank).
void ApplyTextures(CATALOG* c, const MODELSCRIPT& r, int set, int drawing) {
    const int n = PrimitiveCount(c, set, drawing);
    for (int i = 0; i < n; ++i) {
        PRIMITIVE* p = c->Use2DPrimitive(set, drawing, i);
        if (!p) continue;
        const int kind = p->colourClass;
        for (int t = 0; t < kModelScriptTextures; ++t)
            if (r.textures[t][0] && kind == r.textureKinds[t]) {
                c->SetTextureFromCode(p, -1, r.textures[t]);
                break;
            }
    }
}

// The handle kinds a model's handles offer: its handle finish types' choices. In the fronts
// system a handle position names a front, which a handle fits when its fronts mask has it.
bool HandleKindOffered(const CATALOG* c, int model, int kind) {
    const VLIST* types = c->UseVList(kCatListModelFinishTypeRanks);
    const VLIST* finishes = c->UseVList(kCatListModelFinishTypeChoices);
    const LIST* finishTypes = c->UseList(kCatListModelFinishTypes);
    const LIST* choices = c->UseList(kCatListModelChoices);
    if (!types || !finishes || model >= types->clusters.count) return false;
    const bool fronts = (c->extendedFlags & CATEXT_FRONTS) != 0;
    for (int i = 0; i < types->GetClusterNb(model, 0); ++i) {
        const int t =
            ItemGet<int16_t>(static_cast<const uint8_t*>(types->UseItemInCluster(model, i)), 0);
        if (t < 0 || t >= finishTypes->count || t >= finishes->clusters.count ||
            finishTypes->itemSize < 31 ||
            !IsHandleType(static_cast<const uint8_t*>(finishTypes->UseItem(t))[30]))
            continue;
        for (int j = 0; j < finishes->GetClusterNb(t, 0); ++j) {
            const int r =
                ItemGet<int16_t>(static_cast<const uint8_t*>(finishes->UseItemInCluster(t, j)), 0);
            if (r < 0 || r >= choices->count || choices->itemSize != int(sizeof(MODELCHOICE)))
                continue;
            MODELCHOICE h;
            std::memcpy(&h, choices->UseItem(r), sizeof h);
            if (!h.IsHandle()) continue;
            if (fronts ? (h.FrontsMask() >> (((kind % 32) + 32) % 32)) & 1u : h.handleKind == kind)
                return true;
        }
    }
    return false;
}

// Handle positions of the model's drawings that ask for a handle kind none of the
// model's handles offers fall back to kind 0; 0, 1 and 255 are the kinds every catalogue
// knows and stay. 0 when a primitive cannot be read or written.
int ResetForeignHandleKinds(CATALOG* c, int model, int set) {
    for (int d = 0; d < c->Get2DDrawingNb(set, 0); ++d) {
        const int n = PrimitiveCount(c, set, d);
        for (int i = 0; i < n; ++i) {
            PRIMITIVE p;
            LIST params, slots;
            params.Create(8, int(sizeof(VPOINT2D)));
            slots.Create(8, int(sizeof(VPOINT2D)));
            int ok = D2163(c, &p, &params, set, d, i);
            if (ok && p.kind == primkind::kHandle) {
                PRIM2DPARAMS q;
                q.Build(p.kind, &params);
                const int kind = q.single[2];
                if (kind != 0 && kind != 1 && kind != 255 && !HandleKindOffered(c, model, kind)) {
                    q.single[2] = 0;
                    ok = q.ToList(p.kind, &slots) && D2162(c, &p, &slots, set, d, i);
                }
            }
            params.Destroy();
            slots.Destroy();
            if (!ok) return 0;
        }
    }
    return 1;
}

} // namespace

void MODELSCRIPT::Init() {
    std::memset(this, 0, sizeof *this);
    // Fields of a packed record: set one by one, never through references.
    for (int i = 0; i < kModelScriptConstants; ++i)
        constants[i] = kModelScriptUnset;
    for (int i = 0; i < kModelScriptTextures; ++i)
        textureKinds[i] = kInitialKinds[i];
}

const char* MODELSCRIPT_TextureName(int slot) {
    return slot >= 0 && slot < kModelScriptTextures ? kTextureNames[slot] : nullptr;
}

int MODELSCRIPT_InitialKind(int slot) {
    return slot >= 0 && slot < kModelScriptTextures ? kInitialKinds[slot] : -1;
}

int CATALOG::ParseModelScript(LIST* records, const char* text) const {
    if (!records || records->itemSize != int(sizeof(MODELSCRIPT))) return 0;
    records->Clear();
    if (!text) return 1;
    LIST tokens;
    VLIST texts;
    SCRIPT_CreateTokenLists(&tokens, &texts);
    int ok = SCRIPT_Tokenize(text, &tokens, &texts);
    for (int i = 0; ok && i < tokens.count; ++i) {
        const auto* t = static_cast<const SCRIPTTOKEN*>(tokens.UseItem(i));
        if (t->kind != kTokWord && t->kind != kTokDec) continue;
        MODELSCRIPT r;
        r.Init();
        orvex::CopyPadded(r.code, 9,
                          std::string(t->text ? t->text : "", strnlen(t->text ? t->text : "", 8)));
        r.tokenKind = int16_t(t->kind);
        if (t->hasAttributes == 1)
            for (int j = i + 1; j < tokens.count; ++j) {
                const auto* a = static_cast<const SCRIPTTOKEN*>(tokens.UseItem(j));
                if (a->kind != kTokAttribute) break;
                if (a->text) ReadAttribute(this, &r, a->text);
            }
        ok = records->AddItem(&r) ? 1 : 0;
    }
    tokens.Destroy();
    texts.Destroy();
    return ok;
}

int CATALOG::ExpandModelScript(int model) {
    LIST* models = UseList(kCatListModels);
    if (!models || model < 0 || model >= models->count || IsOnDemand()) return 0;
    const int s = kFirstModelSet + model;
    LIST records;
    records.Create(4, int(sizeof(MODELSCRIPT)));
    const std::string script = ModelScriptText(this, model);
    int ok = ParseModelScript(&records, script.c_str());
    // 1. The model's own set is there to receive the drawings.
    const bool keep = (catalogFlags & CATFLAG_MODEL_SCRIPT_KEEP) != 0;
    if (ok && !keep)
        while (ok && UseList(kCatListGeometrySets)->count <= s)
            ok = AddGeometrySet() ? 1 : 0;
    if (ok && UseList(kCatListGeometrySets)->count <= s) ok = 0;
    // 2. Without a script a model set without drawings starts from the common ones.
    if (ok && records.count == 0) {
        if (Get2DDrawingNb(s, 0) == 0) ok = CopyGeometrySet(kSourceSet, s);
        records.Destroy();
        return ok && !keep ? ResetForeignHandleKinds(this, model, s) : ok;
    }
    // 3. The first word names the model the set starts from.
    const MODELSCRIPT* first = ok ? static_cast<const MODELSCRIPT*>(records.UseItem(0)) : nullptr;
    const int from = first && first->tokenKind == kTokWord
                         ? GetItemRankFromCode(kCatListModels, first->code, 0)
                         : -1;
    if (from < 0) {
        records.Destroy();
        return 0;
    }
    {
        const auto* src = static_cast<const uint8_t*>(models->UseItem(from));
        auto* dst = static_cast<uint8_t*>(models->UseItem(model));
        std::memmove(dst + kModelTextureSlots, src + kModelTextureSlots, 16);
    }
    if (from != model) ok = CopyGeometrySet(kFirstModelSet + from, s);
    const MODELSCRIPT firstRecord = *first;
    for (int d = 0; ok && d < Get2DDrawingNb(s, 0); ++d)
        ApplyConstants(this, firstRecord, s, d);
    // 4. Further words give single drawings, copied or called from their set.
    for (int i = 1; ok && i < records.count; ++i) {
        const MODELSCRIPT r = *static_cast<const MODELSCRIPT*>(records.UseItem(i));
        if (!r.drawing[0]) continue;
        int set = -1;
        if (r.tokenKind == kTokDec) {
            set = kDecorSet;
        } else {
            const int m = GetItemRankFromCode(kCatListModels, r.code, 0);
            if (m >= 0) set = kFirstModelSet + m;
        }
        if (set < 0 || set >= UseList(kCatListGeometrySets)->count) continue;
        int16_t target = -1, source = -1;
        if (!Find2DDrawingByName(r.drawing, kSourceSet, &target) || target >= Get2DDrawingNb(s, 0))
            continue;
        const char* sourceName = r.source[0] ? r.source : r.tokenKind == kTokWord ? r.drawing : "";
        if (!*sourceName || !Find2DDrawingByName(sourceName, set, &source)) continue;
        if (r.flags & MSCRIPT_CALLED) {
            ok = Clear2DDrawing(s, target);
            if (ok)
                ok = Build2DPrimitive(s, target, primkind::kCall2D, source, 1, -1, nullptr, nullptr,
                                      nullptr, 0);
            if (ok) {
                const int n = PrimitiveCount(this, s, target);
                const int rank =
                    CATALOG_GetGroupPrimitiveRank(this, CATALOG_2DGroup(s), target, n - 1);
                ok = n > 0 && rank >= 0 && Set2DDrawingPair(s, rank, set, source);
            }
        } else if (set != s || source != target) {
            ok = Copy2DDrawingPrimitives(set, source, s, target, 1);
        }
        if (!ok) break;
        ApplyConstants(this, r, s, target);
        ApplyTextures(this, r, s, target);
    }
    records.Destroy();
    // 5. Handle positions keep only the handle kinds the model offers.
    if (ok && !keep) ok = ResetForeignHandleKinds(this, model, s);
    return ok;
}
