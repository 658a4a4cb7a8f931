// An object's finishes as configuration lines: the model line (when the article takes a model),
// one line per model finish type, one per block finish type. Outside clients name a line by
// its option id and a choice by its position among the choices the object can take there;
// this module turns the object's choices into that form and back, and changes one line with
// the cascade of finish types that the catalogue applies.
#include "engine/model/scene/object.h"

#include "engine/base/list.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_options.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/model/scene/object_finishes.h"

#include <algorithm>
#include <cstring>

namespace {

int16_t ItemAt(const LSSHORT* l, int i) {
    int16_t v = -1;
    if (l && i >= 0 && i < l->count) l->GetItem(&v, i, 0);
    return v;
}

bool IsShortList(const LSSHORT* l) {
    return l && l->itemSize == 2;
}

} // namespace

int OBJECT::GetPossibleChoices(int index, int kind, LSSHORT* out) const {
    if (!IsShortList(out)) return 0;
    switch (kind) {
    case 0:
        return GetPossibleModels(nullptr, out);
    case 1:
        return GetPossibleModelChoices(index, out, nullptr);
    case 2:
        return GetPossibleBlockChoices(index, out, nullptr);
    default:
        out->Clear();
        return 0;
    }
}

int OBJECT::GetPossibleChoice(int index, int position, int kind) const {
    if (position < 0) return -1;
    OwnedShorts list;
    GetPossibleChoices(index, kind, &list.l);
    return position < list.l.count ? list.At(position) : -1;
}

int OBJECT::GetChoiceIdAt(int optionId, int position) const {
    int16_t index = int16_t(optionId);
    int kind = 0;
    FINISHCONFIG_DecodeOptionId(&index, nullptr, &kind);
    int16_t choice = int16_t(GetPossibleChoice(index, position, kind));
    FINISHCONFIG_EncodeOptionIds(nullptr, &choice, 1, kind);
    return choice;
}

int OBJECT::FindPossibleChoice(int index, int choice, int kind) const {
    OwnedShorts list;
    GetPossibleChoices(index, kind, &list.l);
    for (int i = 0; i < list.l.count; ++i)
        if (list.At(i) == int16_t(choice)) return i;
    return -1;
}

int OBJECT::GetChoicePosition(int optionId, int choiceId) const {
    int16_t index = int16_t(optionId), choice = int16_t(choiceId);
    int kind = 0, choiceKind = 0;
    FINISHCONFIG_DecodeOptionId(&index, nullptr, &kind);
    FINISHCONFIG_DecodeOptionId(nullptr, &choice, &choiceKind);
    if (choice == -1) return -1;
    return FindPossibleChoice(index, choice, kind);
}

int OBJECT::PositionsToChoiceIds(const LSSHORT* optionIds, LSSHORT* values) const {
    if (!IsShortList(optionIds) || !IsShortList(values)) return 0;
    for (int i = 0; i < values->count; ++i) {
        // A value without option id of its own names no line: no choice.
        const int16_t v = i < optionIds->count
                              ? int16_t(GetChoiceIdAt(ItemAt(optionIds, i), ItemAt(values, i)))
                              : int16_t(-1);
        values->PutItem(&v, i, 0);
    }
    return 1;
}

int OBJECT::ChoiceIdsToPositions(const LSSHORT* optionIds, LSSHORT* values) const {
    if (!IsShortList(optionIds) || !IsShortList(values)) return 0;
    for (int i = 0; i < values->count; ++i) {
        const int16_t v = i < optionIds->count
                              ? int16_t(GetChoicePosition(ItemAt(optionIds, i), ItemAt(values, i)))
                              : int16_t(-1);
        values->PutItem(&v, i, 0);
    }
    return 1;
}

int OBJECT::ParseConfigPositions(LSSHORT* optionIds, LSSHORT* values, const char* optionIdText,
                                 const char* positionText) const {
    if (!IsShortList(optionIds) || !IsShortList(values)) return 0;
    optionIds->Clear();
    values->Clear();
    if (!optionIds->FromString(optionIdText ? optionIdText : "")) return 0;
    if (!values->FromString(positionText ? positionText : "")) return 0;
    return PositionsToChoiceIds(optionIds, values);
}

int OBJECT::ConfigToText(const LSSHORT* optionIds, LSSHORT* choiceIds, char* optionIdText,
                         char* positionText, int size) const {
    if (!IsShortList(optionIds) || !IsShortList(choiceIds) || !optionIdText || !positionText ||
        size <= 0)
        return 0;
    optionIdText[0] = positionText[0] = 0;
    if (!ChoiceIdsToPositions(optionIds, choiceIds)) return 0;
    return optionIds->ToString(optionIdText, size) && choiceIds->ToString(positionText, size);
}

int OBJECT::GetFinishesConfigText(char* optionIdText, char* positionText, int size) const {
    if (!optionIdText || !positionText || size <= 0) return 0;
    optionIdText[0] = positionText[0] = 0;
    int16_t m = -1;
    OwnedShorts modelTypes, modelLines, blockTypes, blockLines, ids, choices;
    GetFinishes(&m, &modelTypes.l, &modelLines.l, &blockTypes.l, &blockLines.l);
    FINISHCONFIG_Join(&ids.l, &choices.l, m, &modelTypes.l, &modelLines.l, &blockTypes.l,
                      &blockLines.l);
    if (HasModelFinishes(this) && m == -1) {
        // The model line stays line 0 while no model is chosen, so that the positions keep
        // their lines.
        const int16_t none = -1;
        ids.l.InsertItem(&none, 0);
        choices.l.InsertItem(&none, 0);
    }
    ConfigToText(&ids.l, &choices.l, optionIdText, positionText, size);
    return 1;
}

int OBJECT::SetFinishesConfigFromText(const char* positionText) {
    OwnedShorts positions;
    positions.l.FromString(positionText ? positionText : "");
    // Lines beyond the model line and the two sets of 16 finish types cannot exist; a longer
    // text would only set the same finishes again.
    const int lines = std::min(positions.l.count, 1 + 2 * kObjectChoiceCount);
    for (int line = 0; line < lines; ++line)
        ModifyFinishesConfig(line, positions.At(line), 0);
    return 1;
}

int OBJECT::ModifyFinishesConfig(int line, int position, int kind) {
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    // Without its catalogue the object's lines cannot be known; setting the finishes from
    // empty lines would lose the choices it holds.
    if (!c) return 0;
    const bool takesModel = HasModelFinishes(this);
    int16_t m = -1;
    OwnedShorts modelTypes, modelLines, blockTypes, blockLines;
    GetFinishes(&m, &modelTypes.l, &modelLines.l, &blockTypes.l, &blockLines.l);
    if (!takesModel) {
        // An article without model lines keeps whatever model fields it carries.
        m = model;
        int16_t slots[kObjectChoiceCount];
        std::memcpy(slots, modelChoices, sizeof slots);
        modelLines.l.SetItems(slots, kObjectChoiceCount);
    }
    // Far beyond any line stays beyond; it must not wrap round into line 0.
    line = std::clamp(line, -kConfigTextSize, kConfigTextSize);
    if (kind == 1 && takesModel) line += 1;
    if (kind == 2 && takesModel) line += modelTypes.l.count + 1;

    if (takesModel && line == 0) {
        const int chosen = GetPossibleChoice(-1, position, 0);
        if (chosen != -1 && chosen != m) {
            m = int16_t(chosen);
            // The new model's finish types come with it when the finishes are set below.
            modelTypes.l.Clear();
            modelLines.l.Clear();
        }
    } else if (takesModel && line >= 1 && line - 1 < modelTypes.l.count) {
        const int16_t type = modelTypes.At(line - 1);
        const int chosen = GetPossibleChoice(type, position, 1);
        if (chosen != -1 && chosen != modelLines.At(line - 1))
            c->SetModelFinishChoice(line - 1, chosen, &modelTypes.l, &modelLines.l, GetPartsFlags(),
                                    file);
    } else {
        const int index = takesModel ? line - (modelTypes.l.count + 1) : line;
        if (index >= 0 && index < blockTypes.l.count) {
            const int16_t type = blockTypes.At(index);
            const int chosen = GetPossibleChoice(type, position, 2);
            if (chosen != -1 && chosen != blockLines.At(index))
                c->SetBlockFinishChoice(index, chosen, &blockTypes.l, &blockLines.l, file);
        }
    }
    SetFinishes(m, &modelLines.l, &blockLines.l);
    return 1;
}

int OBJECT::GetFinishCodeAndName(int optionId, int position, char* code, char* name) const {
    if (code) code[0] = 0;
    if (name) name[0] = 0;
    const int id = GetChoiceIdAt(optionId, position);
    int16_t choice = int16_t(id);
    FINISHCONFIG_DecodeOptionId(nullptr, &choice, nullptr);
    if (choice == -1) return 0;
    return GetFinishChoiceCodeAndName(id, code, name);
}

int OBJECT::GetFinishChoiceCodeAndName(int choiceId, char* code, char* name) const {
    if (code) code[0] = 0;
    if (name) name[0] = 0;
    HFILE file = 0;
    const CATALOG* c = OBJECT_UseCatalog(this, &file, false);
    return c ? c->GetFinishCodeAndName(choiceId, code, name, file) : 0;
}

int OBJECT::GetFinishTypeNameById(const char* catalogName, int optionId, char* name, int size) {
    if (!name || size <= 0) return 0;
    name[0] = 0;
    if (!catalogName || !*catalogName) return 0;
    int file = 0;
    const CATALOG* c = LCUCS1(catalogName, &file);
    return c ? c->GetFinishTypeName(optionId, name, HFILE(file), size) : 0;
}
