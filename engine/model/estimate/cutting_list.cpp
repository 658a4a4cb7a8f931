// The detailed cutting list: the panels of the scene's leaf constituents as lines with the texts
// of a section of an INI file, identical lines merged. It reads no heading and no estimate
// list, so it stands apart from them.
#include "engine/model/tables/suplist.h"
#include "engine/base/dico.h"
#include "engine/base/inifile.h"
#include "engine/base/list.h"
#include "engine/base/listctrl.h"
#include "engine/base/number.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_name.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/heading.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/object_array.h"
#include "engine/model/scene/scene.h"
#include "engine/model/estimate/cutting_list.h"
#include "engine/model/estimate/estimate_lists.h"
#include "engine/model/estimate/estimate_lines.h"
#include "engine/model/tables/billing_services.h"
#include "engine/model/estimate/estimate_totals.h"
#include "engine/model/estimate/estimate_headings.h"
#include "engine/model/estimate/estimate_records.h"
#include "engine/model/estimate/identical_objects.h"
#include "engine/model/scene/object_tally.h"
#include "engine/model/scene/object_read_ahead.h"
#include "engine/model/scene/scene_hierarchy.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

using namespace orvex::estimate_records;

// ---- the detailed cutting list ----

namespace {

// Copies a text into a fixed field, cut to fit and terminated.
template <size_t N> void Put(char (&field)[N], const char* text) {
    // A null text gives an empty field. Bytes after the terminator are left as they were, so the
    // field must start zeroed if it is later compared byte by byte, as SameCut does.
    const size_t n = text ? strnlen(text, N - 1) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

// The fields of a line that decide whether two lines merge: everything after the part's parent
// data but the quantity.
bool SameCut(const DETAILEDLISTLINE& a, const DETAILEDLISTLINE& b) {
    // The two spans compared are set by where the fields stand in DETAILEDLISTLINE, so moving or
    // adding a field there changes which lines merge. The comparison takes in the bytes behind
    // each terminator too.
    const char* pa = reinterpret_cast<const char*>(&a);
    const char* pb = reinterpret_cast<const char*>(&b);
    constexpr size_t kType = offsetof(DETAILEDLISTLINE, partType);
    constexpr size_t kParent = offsetof(DETAILEDLISTLINE, parentName);
    constexpr size_t kSizes = offsetof(DETAILEDLISTLINE, length);
    return std::memcmp(pa + kType, pb + kType, kParent - kType) == 0 &&
           std::memcmp(pa + kSizes, pb + kSizes, sizeof a - kSizes) == 0;
}

} // namespace

namespace orvex {

// Makes one line per kept part in a local vector, merges and sorts if asked, then numbers the
// lines and copies them to the caller's list. Returns 1 when done, even with no line, and 0 when
// the list is null, holds items of another size or refuses a line; in that last case the lines
// already added stay in it.
int GetDetailedListLines(SCENE* scene, TLIST<DETAILEDLISTLINE>* out, int panelsOnly, int mergeLines,
                         const char* iniFile, const char* section) {
    if (!out) return 0;
    // A list that was never created is set up here; one already made for another item size is
    // refused before its content is cleared.
    if (out->itemSize == 0 && out->count == 0 && out->data == 0) out->Create(16);
    if (out->itemSize != int(sizeof(DETAILEDLISTLINE))) return 0;
    out->Clear();
    char value[kHeadingTextSize * 3] = {};
    // Each call overwrites the same buffer, so a value must be split or compared before the next
    // key is read. Without an INI file or a section every key reads as empty, and the texts below
    // fall back on the ILS strings.
    auto read = [&](const char* key) {
        value[0] = 0;
        if (iniFile && section) IGPPS(section, key, "", value, sizeof value, iniFile);
        return value;
    };
    char typeTexts[6][41] = {}, grainTexts[3][41] = {};
    read("PartTypeText");
    for (int i = 0; i < 6; ++i)
        ST4(value, typeTexts[i], sizeof typeTexts[i], ',', i);
    read("CuttingListGrainText");
    for (int i = 0; i < 3; ++i)
        ST4(value, grainTexts[i], sizeof grainTexts[i], ',', i);
    // The turn flag is the fourth item of the grain texts value, after the three texts, so it has
    // to be taken before the next key replaces the buffer.
    char turnField[8] = {};
    ST4(value, turnField, sizeof turnField, ',', 3);
    const bool turn = std::strcmp(turnField, "1") == 0;
    const bool grainOnLength = std::strcmp(read("CuttingListGrainLength"), "1") == 0;
    char contremarque[256] = {};
    scene->GetContremarque(contremarque, sizeof contremarque);

    std::vector<DETAILEDLISTLINE> lines;
    std::vector<double> quantities;
    for (int i = 0; i < scene->GetObjectNb(); ++i) {
        const OBJECT* p = scene->UseObject(i);
        if (!p->IsAValidLeafConstituant() || p->quantity == 0 || p->name[0] == '@') continue;
        if (panelsOnly && p->compType != COMPTYPE_CARCASEPANEL &&
            p->compType != COMPTYPE_FRONTPANEL)
            continue;
        // The parent is held as an order and must be turned into a rank before use; -1 stands for
        // no parent.
        const int parentRank = p->parent >= 0 ? scene->GetObjectRankFromOrder(p->parent) : -1;
        const OBJECT* parent = scene->UseObject(parentRank);
        // The article: from the topmost parent down, the object just above the first one that
        // is itself a typed constituent.
        LSLONG over;
        over.Create(kLsLongStep, 4);
        scene->GetObjectsOverComp(i, &over);
        // With nothing above the part, its parent stands as the article, or the part itself when
        // it has none.
        int article = parentRank >= 0 ? parentRank : i;
        if (over.count > 0) {
            article = *static_cast<int32_t*>(over.UseItem(over.count - 1));
            // The topmost parent is last in the list, hence the downward count. With parents P, Q,
            // R from nearest to topmost and only P a component, the article moves from R to Q and
            // stops there.
            for (int k = over.count - 2; k >= 0; --k) {
                const int r = *static_cast<int32_t*>(over.UseItem(k));
                if (scene->UseObject(r)->state & kObjComponent) break;
                article = r;
            }
        }
        over.Destroy();
        const OBJECT* a = scene->UseObject(article);
        // Zeroed for each part, since SameCut compares whole fields and leftovers behind a short
        // text would keep equal lines apart.
        DETAILEDLISTLINE l{};
        char text[kTextMax * 2];
        l.parentRank = parentRank;
        Put(l.contremarque, contremarque);
        a->GetNumberText(text);
        Put(l.articleNumber, text);
        ShownRef(a, text);
        Put(l.articleRef, text);
        a->GetName(text, sizeof l.articleName);
        Put(l.articleName, text);
        a->GetField(157, text, sizeof l.articleField);
        Put(l.articleField, text);
        const int type = p->compType;
        // Types 2 to 7 map to items 0 to 5 of the INI texts: type 3 takes the second item, or
        // string 8363 if that item is empty.
        if (type >= 2 && type <= 7 && typeTexts[type - 2][0]) {
            Put(l.partType, typeTexts[type - 2]);
        } else {
            ILS(0, UINT(8360 + type), text, sizeof l.partType);
            Put(l.partType, text);
        }
        if (parent)
            parent->GetName(text, sizeof l.parentName);
        else
            text[0] = 0;
        Put(l.parentName, text);
        // Quantities are stored in hundredths, so 250 counts as 2.5. This vector runs parallel to
        // the lines, its last entry being the current part's.
        quantities.push_back(p->quantity / 100.0);
        char number[kDb0TextMax];
        Put(l.quantity, DB0(quantities.back(), number, 6));
        POINT3D size{};
        p->GetConstituantDimForDisplay(&size);
        int grain = 0;
        // The grain comes from the parent's flags, not the part's; 0x1000 wins if both are set.
        if (parent && (parent->compFlags & 0x1000))
            grain = 1;
        else if (parent && (parent->compFlags & 0x2000))
            grain = 2;
        // Done before the sizes become texts: a 600 by 2000 panel of grain 2 is listed as 2000 by
        // 600 with grain 1, and so takes the grain text of 1.
        if (turn && grain == 2) {
            std::swap(size.x, size.y);
            grain = 1;
        }
        char dims[3][kTextMax];
        p->ValueToText(size.x, dims[0]);
        p->ValueToText(size.y, dims[1]);
        p->ValueToText(size.z, dims[2]);
        char grainText[kTextMax] = {};
        if (grain && grainTexts[grain][0])
            std::snprintf(grainText, sizeof grainText, "%s", grainTexts[grain]);
        else if (!grain && grainTexts[0][0])
            std::snprintf(grainText, sizeof grainText, "%s", grainTexts[0]);
        else
            ILS(0, UINT(8370 + grain), grainText, sizeof grainText);
        Put(l.grain, grainText);
        if (grainOnLength && grain) {
            std::snprintf(text, sizeof text, "%.40s %.40s", dims[0], grainText);
            Put(l.length, text);
        } else {
            Put(l.length, dims[0]);
        }
        Put(l.width, dims[1]);
        Put(l.thickness, dims[2]);
        char block[kTextMax] = {}, material[kTextMax] = {};
        p->GetName(block, kNameMax + 1);
        int isMaterial = 0;
        p->GetMaterialName(material, &isMaterial);
        if (material[0])
            std::snprintf(text, sizeof text, "%.60s %.60s", block, material);
        else
            std::snprintf(text, sizeof text, "%.60s", block);
        Put(l.material, text);
        ShownRef(p, text);
        Put(l.partRef, text);
        if (mergeLines) {
            bool merged = false;
            // The first equal line takes the quantity and otherwise stays as first made. The sum
            // is kept as a number, so the text's rounding does not build up: 2 and 1.5 give 3.5.
            for (size_t k = 0; k < lines.size() && !merged; ++k) {
                if (!SameCut(lines[k], l)) continue;
                quantities[k] += quantities.back();
                Put(lines[k].quantity, DB0(quantities[k], number, 6));
                merged = true;
            }
            if (merged) {
                // Dropping the absorbed quantity keeps both vectors in step for the next part.
                quantities.pop_back();
                continue;
            }
        }
        lines.push_back(l);
    }
    if (mergeLines) {
        // Only the lines are sorted, so from here the quantities no longer match them by index.
        // Lines equal in part type and material keep their scene order.
        std::stable_sort(lines.begin(), lines.end(),
                         [](const DETAILEDLISTLINE& x, const DETAILEDLISTLINE& y) {
                             const int c = lstrcmpA(x.partType, y.partType);
                             return c != 0 ? c < 0 : lstrcmpA(x.material, y.material) < 0;
                         });
    }
    int run = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        lines[k].line = int32_t(k + 1);
        if (!mergeLines) {
            // The count restarts whenever the parent differs from the previous line's: parent
            // ranks 4, 4, 7, 4 give 1, 2, 1, 1. Merged lines keep 0.
            run = k > 0 && lines[k - 1].parentRank == lines[k].parentRank ? run + 1 : 1;
            lines[k].numberInParent = run;
        }
        if (!out->Add(lines[k])) return 0;
    }
    return 1;
}

} // namespace orvex
