// Scene file migrations: the header of older file formats, older record sizes of the saved
// lists, and the repairs and defaults applied by data version once a file was read.
#include "engine/scene/generic.h"
#include "engine/scene/object.h"
#include "engine/scene/scene.h"

#include <cstring>

int SCENE::ReadOldHeader(HFILE) {
    return 2007;
}
void SCENE::PrepareOldHeader(uint8_t*) {}
void SCENE::InitOldEstimateBlock(uint8_t* block) {
    std::memset(block, 0, kOldEstimateBlockSize);
}
void SCENE::ConvertOldHeader(const uint8_t*, const uint8_t*, const uint8_t*, int) {}
int SCENE::GetSavedItemSize(int, int) {
    return 0;
}
int SCENE::MigrateListItems() {
    return 1;
}
void SCENE::MigrateByDataVersion() {}
void SCENE::RepairGenericChoices() {}
void SCENE::ConvertOldGeneric(GENERIC* target, const void*) {
    std::memset(target, 0, sizeof *target);
}
