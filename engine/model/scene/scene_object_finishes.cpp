// One object's finish configuration as client programs see it: the configuration lines and the
// position of the choice on each, applied to the object in the scene with what follows from a
// change of finishes (price, colours, decor, constituents).
#include "engine/model/scene/object.h"
#include "engine/base/string.h"
#include "engine/model/scene/object_rebuild.h"
#include "engine/model/scene/scene.h"
#include "engine/model/scene/scene_estimate.h"

#include <algorithm>
#include <cstring>
#include <vector>

int SCENE::SetObjectFinishes(long rank, const char* finishes) {
    OBJECT* o = rank >= 0 && rank < GetObjectNb() ? UseObject(int(rank)) : nullptr;
    if (!o || !finishes) return 0;
    o->SetFinishesConfigFromText(finishes);
    SCENE_UseEstimateServices().UpdateObjectPrice(this, o, 0);
    SCENE_UseObjectRebuild().UpdateObjectColors(this, int(rank), 1);
    if (o->model >= 0) store3D.InvalidateEntries3DDecor(rank, 1);
    if (o->state & kObjHasConstituents) SpreadFinishesToComponents(int(rank));
    return 1;
}

int SCENE::ModifyObjectFinishLine(long rank, char* finishTypes, char* finishes, int size, int line,
                                  int finish, int modify) {
    const OBJECT* o = rank >= 0 && rank < GetObjectNb() ? UseObject(int(rank)) : nullptr;
    if (!o) return 0;
    OBJECT copy;
    std::memcpy(&copy, o, sizeof copy);
    copy.ModifyFinishesConfig(line, finish, 0);
    InitObjectGenericAndFinishes(&copy, 3);
    std::vector<char> types(OBJECT::kConfigTextSize, 0), choices(OBJECT::kConfigTextSize, 0);
    copy.GetFinishesConfigText(types.data(), choices.data(), OBJECT::kConfigTextSize);
    orvex::CopyCut(finishTypes, size,
                   std::string_view(types.data(), strnlen(types.data(), OBJECT::kConfigTextSize)));
    orvex::CopyCut(
        finishes, size,
        std::string_view(choices.data(), strnlen(choices.data(), OBJECT::kConfigTextSize)));
    if (modify) SetObjectFinishes(rank, choices.data());
    return 1;
}
