// Model scripts: a model's script (text field 24 of list 24) assembles the model's own
// geometry set and texture slots from other models and the decor set. Each word of the script
// (a model code, or "@dec" for the decor set) gives one record; its attributes name texture
// texts, constant values and the drawing it takes from the word's set.
#pragma once

#include "engine/base/list.h"

#include <cstdint>

constexpr int kModelScriptConstants = 64;
constexpr int kModelScriptTextures = 14;
constexpr int32_t kModelScriptUnset = 0x7FFF;
// Flag of a record whose drawing is called from its source, not copied.
constexpr uint8_t MSCRIPT_CALLED = 0x01;

#pragma pack(push, 1)
struct MODELSCRIPT {
    char code[9];
    char drawing[25]; // the drawing of the model's set that the record gives, by name
    char source[25];  // the drawing it comes from in the record's set
    int32_t constants[kModelScriptConstants]; // kModelScriptUnset when not given
    char textures[kModelScriptTextures][9];
    int32_t textureKinds[kModelScriptTextures]; // the texture kind each text replaces
    int16_t tokenKind;                          // 0 a model code, 9 "@dec"
    uint8_t flags;                              // MSCRIPT_*

    void Init();
};
#pragma pack(pop)
static_assert(sizeof(MODELSCRIPT) == 500);

// The texture attribute names, in slot order, and the texture kind each slot stands for.
const char* MODELSCRIPT_TextureName(int slot);
int MODELSCRIPT_InitialKind(int slot);
