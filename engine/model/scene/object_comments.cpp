// Object comments and descriptions: the user's texts of an object (comment slots of its extra
// data), keyed values inside them, its finish lines and the description built from them.
#include "engine/model/scene/object_comments.h"

#include "engine/base/dico.h"
#include "engine/base/list.h"
#include "engine/base/list_text.h"
#include "engine/base/string_tags.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_choices.h"
#include "engine/catalog/catalog_variant.h"
#include "engine/base/resources/string_table.h"
#include "engine/model/scene/generic.h"
#include "engine/model/scene/object.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/tagged_text.h"
#include "engine/model/scene/scene_estimate.h"
#include "platform/kernel/codepage.h"
#include "platform/user/message.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kTextMax = 256;

// Adds the characters without a terminator, so pieces can follow one another; AppendNul closes the
// text at the end. Empty text counts as success, so a caller that tests the result does not take
// "nothing to add" for a failure.
int AppendChars(LIST* list, const std::string& text) {
    if (text.empty()) return 1;
    return list->AddItems(text.data(), int(text.size()));
}

int AppendNul(LIST* list) {
    static const char kNul = 0;
    return list->AddItem(&kNul);
}

// The name and code of a catalogue item whose record begins with a 31-byte name and a 9-byte
// code (models, model choices, block choices), read with translation.
bool ReadNamedItem(const OBJECT* o, int list, int rank, std::string* name, std::string* code) {
    // Both outputs are cleared before anything can fail. AddObjectFinishLine and
    // GetObjectOwnFinishes ignore the result and simply work with empty strings when the item
    // cannot be read.
    name->clear();
    if (code) code->clear();
    const int size = CATALOG::GetSchemaItemSize(list);
    if (rank < 0 || size < int(sizeof(VARIANTBASE))) return false;
    // The buffer has the full record size of the list's schema, not just the size of VARIANTBASE,
    // because the read fills a whole record of which only the beginning is used here.
    std::vector<char> buffer(size_t(size), 0);
    if (!o->GetCatalogItemWithTranslation(buffer.data(), list, -1, rank)) return false;
    const auto* v = reinterpret_cast<const VARIANTBASE*>(buffer.data());
    // A name that fills its field has no terminator, so the length is bounded by the field.
    name->assign(v->name, strnlen(v->name, sizeof v->name));
    if (code) code->assign(v->code, strnlen(v->code, sizeof v->code));
    return true;
}

// "Aucun" and "Aucune", translated into the current language; loaded again when the language
// changes, so that a change of language does not leave the former words in use.
struct NoneWords {
    char none[80] = {0};
    char noneFeminine[80] = {0};
    int language = -2;
};

// The words are kept in one static record and reloaded in place, so a reference held across a
// change of language shows the new words after the next call.
const NoneWords& UseNoneWords() {
    static NoneWords words;
    const int language = DICO_GetCurLang();
    if (words.language != language) {
        ILS(0, 324, words.none, sizeof words.none);
        ILS(0, 325, words.noneFeminine, sizeof words.noneFeminine);
        words.language = language;
    }
    return words;
}

// The code "___" settles it without any words. Otherwise the name is compared without regard to
// case. The test on the first character keeps an item with an empty name from matching a word that
// did not load.
bool IsNoneChoice(const std::string& name, const std::string& code) {
    if (code == "___") return true;
    const NoneWords& w = UseNoneWords();
    return (w.none[0] && lstrcmpiA(name.c_str(), w.none) == 0) ||
           (w.noneFeminine[0] && lstrcmpiA(name.c_str(), w.noneFeminine) == 0);
}

// Gives -1 for a missing list or item, the same value the finish lists use for "no choice", so
// callers need one test for both.
int16_t ShortAt(const LSSHORT* list, int i) {
    const auto* p = list ? static_cast<const int16_t*>(list->UseItem(i)) : nullptr;
    return p ? *p : int16_t(-1);
}

} // namespace

// Appends to what the list already holds. The terminator is counted in, so an empty comment still
// adds one character.
int SCENE::GetObjectComment(long rank, unsigned char slot, LIST* text) const {
    if (!text) return 0;
    const char* p = UseObjectComment(int(rank), slot);
    return text->AddItems(p, int(std::strlen(p)) + 1);
}

int SCENE::ShowObjectComment(long rank, unsigned char slot, HWND window) const {
    if (!window) return 0;
    SendMessageA(window, WM_SETTEXT, 0, UseObjectComment(int(rank), slot));
    return 1;
}

int SCENE::SetObjectCommentFromWindow(long rank, unsigned char slot, HWND window) {
    if (!window) return 0;
    const LRESULT length = SendMessageA(window, WM_GETTEXTLENGTH, 0, LPARAM(0));
    // Refuses a failed length or one above 16,777,216 before any memory is taken for it.
    if (length < 0 || length > 0x1000000) return 0;
    std::vector<char> text(size_t(length) + 1, 0);
    // WM_GETTEXT counts the terminator in its size: for a text of 5 characters the buffer and the
    // size passed are both 6.
    SendMessageA(window, WM_GETTEXT, WPARAM(length + 1), text.data());
    text[size_t(length)] = 0;
    return SetObjectComment(int(rank), slot, text.data());
}

int SCENE::SetObjectCustomInfo(long rank, unsigned char slot, const char* key, const char* value) {
    return TAGGEDTEXT_SetObjectSlot(this, int(rank), slot, key, value);
}

int SCENE::GetObjectCustomInfo(long rank, unsigned char slot, const char* key, LIST* text) const {
    return TAGGEDTEXT_GetObjectSlot(*this, int(rank), slot, key, text);
}

// Adds one line "label : name (code)", for example "Front : Oak (K1)". Type 0 is the model, 1 a
// model option, 2 a block option; the option argument is not used for type 0. The line is left
// without a terminator, which the caller adds after the last one.
int SCENE::AddObjectFinishLine(long rank, int type, int option, int choice, LIST* text) {
    const OBJECT* o = UseObject(int(rank));
    if (!o || !text) return 0;
    std::string label, name, code;
    if (type == 0) {
        char model[kTextMax];
        orvex::LoadStringA(0, 289, model, sizeof model);
        label = model;
        ReadNamedItem(o, 24, o->model, &name, &code);
    } else if (type == 1 || type == 2) {
        OPTION record;
        const int found =
            type == 1 ? o->GetModelOption(&record, option) : o->GetBlockOption(&record, option);
        if (found) label.assign(record.name, strnlen(record.name, sizeof record.name));
        ReadNamedItem(o, type == 1 ? 32 : 21, choice, &name, &code);
    }
    // With neither label nor name there is no line to write, and this is reported as success so
    // that one unreadable item does not fail the whole description.
    if (label.empty() && name.empty()) return 1;
    std::string line = label + " : " + name;
    if (!code.empty()) line += " (" + code + ")";
    // The terminator goes before the line break is added; otherwise the new line would lie behind
    // it, out of reach of anyone reading the text as a C string.
    DropTrailingNul(text);
    if (text->count > 0 && !text->NewLines(1)) return 0;
    return AppendChars(text, line);
}

// The option and choice lists are parallel: entry i of one belongs to entry i of the other. A
// choice of -1 writes no line. A line that fails clears the result but does not stop the following
// ones.
int SCENE::AddObjectFinishLines(long rank, const int16_t* model, const LSSHORT* modelOptions,
                                const LSSHORT* modelChoices, const LSSHORT* blockOptions,
                                const LSSHORT* blockChoices, LIST* text) {
    if (!text) return 0;
    int ok = 1;
    if (model && *model != -1) ok &= AddObjectFinishLine(rank, 0, -1, *model, text);
    for (int i = 0; modelOptions && i < modelOptions->count; ++i) {
        const int16_t choice = ShortAt(modelChoices, i);
        if (choice != -1)
            ok &= AddObjectFinishLine(rank, 1, ShortAt(modelOptions, i), choice, text);
    }
    for (int i = 0; blockOptions && i < blockOptions->count; ++i) {
        const int16_t choice = ShortAt(blockChoices, i);
        if (choice != -1)
            ok &= AddObjectFinishLine(rank, 2, ShortAt(blockOptions, i), choice, text);
    }
    DropTrailingNul(text);
    // AppendNul stands first in the condition so that the text is closed even when a line has
    // failed.
    return AppendNul(text) && ok;
}

// Collects what the object has chosen apart from its generic. Each output may be null. They are
// reset first, so a missing or uncatalogued object returns 1 with model -1 and empty lists, which
// AddObjectFinishLines turns into no lines.
int SCENE::GetObjectOwnFinishes(long rank, int16_t* model, LSSHORT* modelOptions,
                                LSSHORT* modelChoices, LSSHORT* blockOptions,
                                LSSHORT* blockChoices) {
    if (model) *model = -1;
    for (LSSHORT* l : {modelOptions, modelChoices, blockOptions, blockChoices})
        if (l) l->Clear();
    const OBJECT* o = UseObject(int(rank));
    if (!o || !(o->state & kObjCatalogued)) return 1;

    // The generic of the object's heading counts only when it is the object's own.
    const GENERIC* generic = nullptr;
    int genericRank = GetGenericOfHeading(o->heading);
    if (genericRank >= 0 && genericRank == o->generic)
        generic = UseHeadingGeneric(o->heading);
    else
        genericRank = -1;
    const auto* clusters = reinterpret_cast<const VLIST*>(UseMember(kMemberGenericChoiceClusters));
    int32_t itemCount = 0;
    const auto* items =
        generic && clusters
            ? static_cast<const GENERICCHOICE*>(clusters->UseCluster(genericRank, &itemCount))
            : nullptr;
    // A choice matches on origin and finish type, then on its rank. A block choice also matches on
    // its code, without regard to case, so an entry with a negative rank can still be recognised.
    auto givenByGeneric = [&](uint16_t origin, int type, int choice, const std::string& code) {
        for (int k = 0; items && k < itemCount; ++k) {
            const GENERICCHOICE& g = items[k];
            if (g.origin != origin || g.finishType != type) continue;
            if (g.choice >= 0 && g.choice == choice) return true;
            if (origin == kGenericChoiceBlock && !code.empty() &&
                lstrcmpiA(std::string(g.code, strnlen(g.code, sizeof g.code)).c_str(),
                          code.c_str()) == 0)
                return true;
        }
        return false;
    };

    // Slot i of the object's option list goes with slot i of its choice array, hence the double
    // bound on the loop. Type and choice are added together, which keeps the two output lists
    // parallel.
    auto pick = [&](bool modelSide, LSSHORT* outOptions, LSSHORT* outChoices) {
        LSSHORT options;
        options.Create(kLsShortStep, 2);
        if (modelSide)
            o->GetModelOptions(&options);
        else
            o->GetBlockOptions(&options);
        // The generic's model choices are compared only when both have the same model; with
        // another model, none of the object's model choices counts as given.
        const bool sameModel = generic && generic->model == o->model;
        for (int i = 0; i < options.count && i < kObjectChoiceCount; ++i) {
            const int16_t type = ShortAt(&options, i);
            const int16_t choice = modelSide ? o->modelChoices[i] : o->blockChoices[i];
            if (choice < 0) continue;
            OPTION option;
            if (!(modelSide ? o->GetModelOption(&option, type) : o->GetBlockOption(&option, type)))
                continue;
            if (option.flags & 0x20) continue;
            // The mask leaves 0, 2, 8 or 10. A choice given by the generic is dropped for 2 and
            // 10. For 0 it is still listed, and for 8 it is dropped only if it is also the default
            // choice.
            const int masked = option.flags & 0x0A;
            std::string name, code;
            ReadNamedItem(o, modelSide ? 32 : 21, choice, &name, &code);
            const bool given = modelSide ? sameModel && givenByGeneric(kGenericChoiceModel, type,
                                                                       choice, std::string())
                                         : givenByGeneric(kGenericChoiceBlock, type, choice, code);
            if (given && masked != 0 && masked != 8) continue;
            if (IsNoneChoice(name, code)) continue;
            if (masked == 8 && o->GetDefaultChoice(type, modelSide ? 1 : 0) == choice) continue;
            if (outOptions) outOptions->AddItem(&type);
            if (outChoices) outChoices->AddItem(&choice);
        }
        options.Destroy();
    };

    if (o->blockFlags & (0x0002 | 0x0200)) {
        // A model equal to the generic's stays at -1, so no model line is written for it.
        if (model && (!generic || generic->model != o->model)) *model = o->model;
        pick(true, modelOptions, modelChoices);
    }
    if (o->blockFlags & 0x0040) pick(false, blockOptions, blockChoices);
    return 1;
}

// Appends the finish lines and closes the text. Depending on the block flag, they come from the
// object's constituents or from the object itself.
int SCENE::GetObjectFinishesDescription(long rank, LIST* text) {
    const OBJECT* o = UseObject(int(rank));
    if (!o || !text) return 0;
    int16_t model = -1;
    LSSHORT lists[4];
    for (LSSHORT& l : lists)
        l.Create(kLsShortStep, 2);
    int ok = 1;
    if (o->blockFlags4 & 0x0008) {
        // Described through its constituents: the first one with a heading and finishes of its
        // own gives its lines, the others add the block finish types not described yet.
        std::vector<int> described;
        bool first = true;
        LSSHORT ownOptions;
        ownOptions.Create(kLsShortStep, 2);
        o->GetBlockOptions(&ownOptions);
        LSLONG ranks;
        ranks.Create(kLsLongStep, 4);
        GetObjectComponentList(int(rank), &ranks, 1, 0, 1);
        // Only ranks are kept, so the list can be destroyed before the lines are built, and each
        // object is taken again by its rank in the loop below.
        std::vector<int> constituents;
        for (int k = 0; k < ranks.count; ++k) {
            const auto* r = static_cast<const int32_t*>(ranks.UseItem(k));
            const OBJECT* c = r ? UseObject(*r) : nullptr;
            // Title lines and undisplayed constituents describe nothing.
            if (c && !c->IsTitleOrNotToDisplay()) constituents.push_back(*r);
        }
        ranks.Destroy();
        for (int i : constituents) {
            const OBJECT* c = UseObject(i);
            if (c->heading < 0) continue;
            // A constituent with neither a model nor a first model choice does not use up this
            // turn: it goes through the branch below, and a later one can still qualify.
            if (first && (c->model >= 0 || c->modelChoices[0] >= 0)) {
                first = false;
                c->GetFinishes(&model, &lists[0], &lists[1], &lists[2], &lists[3]);
                ok &= AddObjectFinishLines(i, &model, &lists[0], &lists[1], &lists[2], &lists[3],
                                           text);
                // AddObjectFinishLines has closed the text; it is opened again for the
                // constituents that follow.
                DropTrailingNul(text);
                for (int k = 0; k < lists[2].count; ++k)
                    described.push_back(ShortAt(&lists[2], k));
                continue;
            }
            LSSHORT options;
            options.Create(kLsShortStep, 2);
            c->GetBlockOptions(&options);
            for (int k = 0; k < options.count && k < kObjectChoiceCount; ++k) {
                const int16_t choice = c->blockChoices[k];
                if (choice < 0) continue;
                OPTION record;
                // The type comes from the described object's own list at the same slot; where that
                // gives -1, the constituent's type is used.
                const int16_t ownType = ShortAt(&ownOptions, k);
                if (!o->GetBlockOption(&record, ownType >= 0 ? ownType : ShortAt(&options, k)))
                    continue;
                const int finishType = record.kind;
                bool seen = false;
                for (int d : described)
                    seen = seen || d == finishType;
                if (seen) continue;
                described.push_back(finishType);
                ok &= AddObjectFinishLine(rank, 2, ShortAt(&options, k), choice, text);
            }
            options.Destroy();
        }
        ownOptions.Destroy();
        DropTrailingNul(text);
        ok &= AppendNul(text);
    } else {
        const int genericRank = GetGenericOfHeading(o->heading);
        // With a generic of its own the object lists only what departs from it; otherwise all its
        // finishes are listed.
        if (genericRank >= 0 && genericRank == o->generic)
            GetObjectOwnFinishes(rank, &model, &lists[0], &lists[1], &lists[2], &lists[3]);
        else
            o->GetFinishes(&model, &lists[0], &lists[1], &lists[2], &lists[3]);
        ok &= AddObjectFinishLines(rank, &model, &lists[0], &lists[1], &lists[2], &lists[3], text);
    }
    for (LSSHORT& l : lists)
        l.Destroy();
    return ok;
}

// Builds the description in a fixed order: user or catalogue text, name, finishes, customer
// comment. Without kDescClear it continues the text already in the list.
int SCENE::GetObjectBuiltDescription(long rank, LSCHAR* text, unsigned short parts) {
    OBJECT* o = UseObject(int(rank));
    if (!o || !text) return 0;
    if (parts & kDescClear) text->Clear();
    DropTrailingNul(text);
    // With false, a line break is added only if there is text before it. With true it is always
    // added, so a customer comment starts on a new line even when nothing precedes it.
    auto separate = [&](bool always) { return (text->count == 0 && !always) || text->NewLines(1); };
    if (parts & (kDescUserOrCatalog | kDescUserCatalogOrName)) {
        std::string description = UseObjectComment(int(rank), kCommentDescription);
        if (description.empty()) {
            LSCHAR catalog;
            catalog.Create(kLsCharStep, 1);
            SCENE_UseEstimateServices().GetObjectDescription(this, o, &catalog);
            description = CharListText(&catalog);
            catalog.Destroy();
        }
        if (description.empty() && (parts & kDescUserCatalogOrName)) {
            char name[32];
            o->GetName(name, sizeof name);
            description = name;
            // The name has just served as the description; clearing the bit keeps it from being
            // written a second time below.
            parts &= ~kDescName;
        }
        if (!description.empty() && (!separate(false) || !AppendChars(text, description))) return 0;
    }
    if (parts & kDescName) {
        char name[32];
        o->GetName(name, sizeof name);
        if (name[0] && (!separate(false) || !AppendChars(text, name))) return 0;
    }
    if (parts & kDescFinishes) {
        // The finishes are built in a list of their own, so that no separator is added to the text
        // when they turn out empty.
        LIST finishes;
        finishes.Create(kLsCharStep, 1);
        GetObjectFinishesDescription(rank, &finishes);
        const std::string lines = CharListText(&finishes);
        finishes.Destroy();
        if (!lines.empty() && (!separate(false) || !AppendChars(text, lines))) return 0;
    }
    if (parts & kDescCustomerComment) {
        const char* comment = UseObjectComment(int(rank), kCommentCustomer);
        if (comment[0] && (!separate(true) || !AppendChars(text, comment))) return 0;
    }
    // Trailing blanks go.
    const char* b = static_cast<const char*>(text->UseItems());
    // Only blanks and tabs are counted off: "Oak" followed by two blanks and a tab goes from 6 to
    // 3. This has to come before the terminator is added, which would stop the loop at once.
    int n = text->count;
    while (b && n > 0 && (b[n - 1] == ' ' || b[n - 1] == '\t'))
        --n;
    if (n < text->count) text->RemoveItems(n, text->count - n);
    return AppendNul(text);
}
