// The keyword engine: text expansion, reading by expression and by id, writing by expression,
// the customer mark, the dispatch of a request to the reader of its class, the keyword context
// of estimate tables and the engine-wide current scene.
#include "engine/api/keyword_engine.h"

#include "engine/api/client_link.h"

#include "engine/api/keyword_table.h"
#include "engine/api/keyword_base.h"
#include "engine/api/keyword_reader_heading.h"
#include "engine/api/keyword_reader_object.h"
#include "engine/api/keyword_reader_scene.h"
#include "engine/api/keyword_reader_supplier.h"
#include "engine/api/keyword_reader_system.h"
#include "engine/base/list.h"
#include "engine/base/string.h"
#include "engine/base/typedvalue.h"
#include "engine/model/estimate/object_prices.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/scene/scene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

SCENE* g_currentScene = nullptr;

// Every part of an expression is read into a buffer this large, so that a part longer than
// its limit is seen as such rather than cut.
constexpr int kPartBuffer = 256;
constexpr int kClassMax = 79;
constexpr int kKeywordMax = 79;
constexpr int kArgsMax = 127;

// The class a keyword id belongs to, 0 for none: the table's class ranges, and the two
// internal table keywords after the Heading range, which have no range of their own there.
int ClassOfId(int id) {
    if (id >= kKeywordInternalTableCurrentLineNumber && id <= kKeywordInternalTableNumberOfLines)
        return kKeywordInternal;
    for (int cls : {kKeywordBase, kKeywordSystem, kKeywordSupplier, kKeywordScene, kKeywordHeading,
                    kKeywordObject}) {
        int first = 0, count = 0;
        if (KEYWORD_ClassRange(cls, &first, &count) && id >= first && id < first + count)
            return cls;
    }
    return 0;
}

// Appends n characters to the text list, room made by doubling so that a long expansion is
// copied a logarithmic number of times, not once per expression.
bool Append(LSCHAR* out, const char* text, int n) {
    if (n <= 0) return true;
    if (int64_t(out->count) + n > out->capacity && !out->ReserveItems(std::max(n, out->capacity)))
        return false;
    return out->AddItems(text, n) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The request and its answer

bool KEYWORDREQUEST::Init(int cls, const char* keyword, const char* args) {
    // The answer is kept from one evaluation to the next (a request starts zeroed).
    classId = int16_t(cls);
    std::memset(text, 0, sizeof text);
    std::memset(static_cast<void*>(&entry), 0, sizeof entry);
    std::memset(unused, 0, sizeof unused);
    if (answer.items.itemSize != 1)
        answer.Create(1, 1, 64);
    else
        answer.Clear();
    if (!keyword) keyword = "";
    if (!args) args = "";
    const int n = std::snprintf(text, sizeof text, "%s(%s)", keyword, args);
    if (n < 0 || n > kTextMax) {
        text[0] = 0;
        return false;
    }
    return true;
}

bool KEYWORD_SetAnswer(VLIST* answer, const char* text) {
    if (!answer) return false;
    answer->Clear();
    if (!text) text = "";
    return answer->AddCluster(text, int(std::strlen(text)) + 1) != 0;
}

const char* KEYWORD_UseAnswer(const VLIST* answer, int* length) {
    if (length) *length = 0;
    if (!answer || answer->clusters.count <= 0) return nullptr;
    int32_t count = 0;
    const char* items = static_cast<const char*>(answer->UseCluster(0, &count));
    if (!items || count <= 0) return nullptr;
    // The value ends at its NUL, or at the cluster's end when a reader left none.
    const void* nul = std::memchr(items, 0, size_t(count));
    if (length) *length = nul ? int(static_cast<const char*>(nul) - items) : int(count);
    return items;
}

// ---------------------------------------------------------------------------------------
// The current scene

SCENE* SCENE_SetCurrent(SCENE* scene) {
    g_currentScene = scene;
    return scene;
}

SCENE* SCENE_GetCurrent() {
    // A scene destroyed since it was made current is never handed out.
    return g_currentScene ? orvex::FindLiveScene(g_currentScene) : nullptr;
}

// ---------------------------------------------------------------------------------------
// The keyword context

void KEYWORDCONTEXT::Init(const char* supplierIdentifier) {
    heading = spare = line = -1;
    std::memset(supplier, 0, sizeof supplier);
    if (supplierIdentifier)
        std::memcpy(supplier, supplierIdentifier, strnlen(supplierIdentifier, sizeof supplier - 1));
    entries.Create(kEntryGrowStep, int(sizeof(RANKNB)));
}

void KEYWORDCONTEXT::Destroy() {
    heading = spare = line = -1;
    std::memset(supplier, 0, sizeof supplier);
    entries.Destroy();
}

int orvex::SetKeywordContext(SCENE* scene, int kind, int value) {
    KEYWORDCONTEXT& c = scene->keywordContext;
    switch (kind) {
    case 1:
        if (value < 0 || value >= c.entries.count) return 0;
        c.line = value;
        return 1;
    case 4: {
        if (value < 0 || value >= scene->UseMember(kMemberHeadings)->count) return 0;
        c.heading = value;
        const bool bySupplier = c.supplier[0] != 0;
        const std::string supplier(c.supplier, strnlen(c.supplier, sizeof c.supplier));
        const int n = orvex::CountObjectsInList(scene, bySupplier ? supplier.c_str() : nullptr,
                                                value, nullptr, nullptr, 0, bySupplier ? 5 : 4);
        return n > 0 ? 1 : 0;
    }
    case 5:
        if (value < 0) return 0;
        c.spare = value;
        return 1;
    default:
        return 1;
    }
}

// ---------------------------------------------------------------------------------------
// Evaluation

int orvex::GetKeywordValue(SCENE* scene, KEYWORDREQUEST* request) {
    if (!request) return kKeywordUnknown;
    VLIST* answer = &request->answer;
    answer->Clear();
    char text[sizeof request->text + 1];
    std::memcpy(text, request->text, sizeof request->text);
    text[sizeof request->text] = 0;

    if (request->classId == kKeywordCustomer) {
        // Customer keywords are the values the client application gave, by name.
        char* open = std::strchr(text, '(');
        if (open) *open = 0;
        return CLIENTAPP_FindKeyword(text, answer);
    }
    const int id = KEYWORD_GetField(text, request->classId);
    if (id == 0) return kKeywordUnknown;
    char args[256];
    if (!ST22(text, args, sizeof args, '(', ')')) return kKeywordBadArgument;

    const KEYWORDCONTEXT& c = scene->keywordContext;
    const std::string supplier(c.supplier, strnlen(c.supplier, sizeof c.supplier));
    switch (request->classId) {
    case kKeywordSystem:
        return GetSystemKeywordValue(scene, id, args, answer);
    case kKeywordSupplier:
        return GetSupplierKeywordValue(scene, id, args, answer, supplier.c_str());
    case kKeywordScene:
        return GetSceneKeywordValue(scene, id, args, answer);
    case kKeywordHeading:
        return GetHeadingKeywordValue(scene, id, args, answer, c.heading);
    case kKeywordBase:
        return GetBaseKeywordValue(scene, id, args, answer);
    case kKeywordObject: {
        RANKNB entry;
        std::memcpy(&entry, &request->entry, sizeof entry);
        if (entry.ObjectRank() < 0) {
            // The current line of the estimate table being filled.
            if (c.line < 0 || c.line >= c.entries.count || c.entries.itemSize != sizeof entry)
                return kKeywordOutOfRange;
            std::memcpy(&entry, c.entries.UseItem(c.line), sizeof entry);
        }
        // A scene without the object asked for has nothing to answer (a text expanded on an
        // empty scene asks for rank 0).
        const int rank = entry.ObjectRank();
        if (rank < 0 || rank >= scene->GetObjectNb()) return kKeywordUnknown;
        LSCHAR value;
        value.Create(kLsCharStep, 1);
        int code = GetObjectKeywordValue(scene, rank, entry.quantity, id, args, &value);
        if (code == kKeywordAnswered) {
            const char* items = static_cast<const char*>(value.UseItems());
            if (value.count > 0 && !answer->AddCluster(items, value.count)) code = kKeywordNoMemory;
        }
        value.Destroy();
        return code;
    }
    default:
        return kKeywordAnswered;
    }
}

// ---------------------------------------------------------------------------------------
// Text expansion

int orvex::ParseLine(SCENE* scene, const char* text, LSCHAR* out) {
    if (!out) return 0;
    if (out->itemSize != 1) {
        out->Destroy();
        out->Create(kLsCharStep, 1);
    }
    out->count = 0;
    if (!text) text = "";
    const size_t length = std::strlen(text);
    if (length + 1 > size_t(out->capacity) && length < size_t(INT32_MAX) &&
        !out->ReserveItems(int(length) + 1))
        return 0;

    KEYWORDREQUEST request{};
    int result = 1;
    const char* p = text;
    while (*p) {
        // Plain text up to the next at sign, in one piece.
        const char* at = std::strchr(p, '@');
        const int plain = int(at ? at - p : std::strlen(p));
        if (!Append(out, p, plain)) {
            result = 0;
            break;
        }
        if (!at) break;
        p = at;

        char cls[kPartBuffer], keyword[kPartBuffer], args[kPartBuffer];
        const char* end = nullptr;
        int classId = 0;
        if (ST22(p, cls, sizeof cls, '@', '.') && ST22(p, keyword, sizeof keyword, '.', '(') &&
            (end = ST22(p, args, sizeof args, '(', ')')) != nullptr &&
            int(std::strlen(cls)) <= kClassMax && int(std::strlen(keyword)) <= kKeywordMax &&
            int(std::strlen(args)) <= kArgsMax)
            classId = KEYWORD_FindInRange(cls, kKeywordCustomer, 8);

        int code = kKeywordUnknown;
        if (classId) {
            // An expression too long for the request stays as written, never cut.
            const bool fits = request.Init(classId, keyword, args);
            if (fits) code = GetKeywordValue(scene, &request);
        }
        if (code != kKeywordAnswered) {
            if (!Append(out, "@", 1)) {
                result = 0;
                break;
            }
            ++p;
            continue;
        }
        int n = 0;
        const char* value = KEYWORD_UseAnswer(&request.answer, &n);
        if (!Append(out, value, n)) {
            result = 0;
            break;
        }
        p = end;
    }
    request.Destroy();
    if (result && !out->AddItem("")) result = 0;
    return result;
}

// ---------------------------------------------------------------------------------------
// Reading and writing

void orvex::GetInfo(SCENE* scene, char* out, int size, int id, const char* args) {
    if (!out || size <= 0) return;
    out[0] = 0;
    const int cls = ClassOfId(id);
    if (!cls) return;
    char name[128] = "";
    if (!KEYWORD_Load(id, name, sizeof name)) return;
    KEYWORDREQUEST request{};
    if (request.Init(cls, name, args ? args : "") &&
        GetKeywordValue(scene, &request) == kKeywordAnswered) {
        int n = 0;
        const char* value = KEYWORD_UseAnswer(&request.answer, &n);
        orvex::CopyCut(out, size,
                       value ? std::string_view(value, size_t(std::max(0, n)))
                             : std::string_view());
    }
    request.Destroy();
}

int orvex::GetInfo(SCENE* scene, int id, int index, char* out, int size) {
    if (!out || size <= 0) return 1;
    out[0] = 0;
    TYPEDVALUE field;
    if (GetKeywordField(scene, id, index, &field, 1)) {
        if (field.type == kTvText) {
            // A stored text fills its field without a NUL when a file holds it so: it is read
            // within its field, never past it.
            const char* text = static_cast<const char*>(field.value);
            orvex::CopyCut(
                out, size,
                std::string_view(text, strnlen(text, size_t(std::max(0, field.maxLength)))));
        } else {
            field.ToText(out, size);
        }
        return 1;
    }
    switch (id) {
    case kKeywordSceneTotalDiscountAmountVATIncl:
    case kKeywordSceneTotalDiscountAmountVATExcl:
    case kKeywordSceneGlobalDiscountAmountVATIncl:
    case kKeywordSceneTotalSellingPriceVATIncl:
    case kKeywordSceneNetTotalSellingPriceVATIncl:
    case kKeywordSceneTotalSellingPriceVATExcl:
    case kKeywordSceneNetTotalSellingPriceVATExcl:
    case kKeywordSceneTotalRefSellingPriceVATIncl:
    case kKeywordSceneTotalRefSellingPriceVATExcl: {
        char text[kPriceKeywordTextSize] = "";
        orvex::GetScenePriceKeywordText(scene, text, unsigned(id), index, nullptr);
        orvex::CopyCut(out, size, std::string_view(text, strnlen(text, sizeof text)));
        break;
    }
    default:
        break;
    }
    return 1;
}

int orvex::SetInfo(SCENE* scene, const char* expression, const char* value) {
    if (!expression) return 1;
    const int id = KEYWORD_GetField(expression, 0);
    int index = 0;
    if (id >= kKeywordBaseBillbookLineCode && id <= kKeywordBaseBillbookPercentage) {
        char args[256] = "", first[64] = "";
        ST22(expression, args, sizeof args, '(', ')');
        ST4(args, first, sizeof first, ',', 0);
        int32_t line = 0;
        if (!ST2(first, &line, 1) || line < 1 || line > BILLBOOK::kLines) return 0;
        index = line - 1;
    }
    // 0 too when the installation's tables did not take the write.
    return SetKeywordValue(scene, id, index, value ? value : "") ? 1 : 0;
}

void orvex::GetDbMark(SCENE* scene, char* name, char* detail, int size) {
    if (size <= 0) return;
    if (name) name[0] = 0;
    if (detail) detail[0] = 0;
    if (!name || !detail) return;
    GetInfo(scene, kKeywordBaseCustomerName, 0, name, size);
    if (name[0]) {
        GetInfo(scene, kKeywordBaseCustomerFirstName, 0, detail, size);
        return;
    }
    GetInfo(scene, kKeywordBaseCustomerCompany, 0, name, size);
    if (name[0]) GetInfo(scene, kKeywordBaseAbout, 0, detail, size);
}
