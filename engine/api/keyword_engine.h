// The keyword engine: expressions @Class.Keyword(args) read and written on a scene. One
// KEYWORDREQUEST is built per evaluation and handed to the reader of its class; the request
// also travels between programs as the body of the hidden window's copy-data message, so its
// layout is fixed. The scene members are declared with the scene (engine/model/scene/scene.h).
#pragma once

#include "engine/base/api.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/heading.h"

#include <cstddef>
#include <cstdint>

struct SCENE;

#pragma pack(push, 1)

struct KEYWORDREQUEST {
    int16_t classId; // 3501-3508
    char text[124];  // "Keyword(args)", 123 characters at most
    RANKNB entry;    // the estimate entry an Object keyword reads; all zero elsewhere
    uint8_t unused[2];
    VLIST answer; // cluster 0: the value text and its NUL

    static constexpr int kTextMax = 123;

    // Makes a zeroed (or used) request one of a class with the text "keyword(args)", the entry
    // all zero and the answer empty; false when the text does not fit (the caller then leaves
    // the expression as written, never cut).
    bool Init(int classId, const char* keyword, const char* args);
    void Destroy() { answer.Destroy(); }
};

#pragma pack(pop)

static_assert(sizeof(KEYWORDREQUEST) == 184);
static_assert(offsetof(KEYWORDREQUEST, classId) == 0);
static_assert(offsetof(KEYWORDREQUEST, text) == 2);
static_assert(offsetof(KEYWORDREQUEST, entry) == 126);
static_assert(offsetof(KEYWORDREQUEST, entry) + offsetof(RANKNB, quantity) == 128);
static_assert(offsetof(KEYWORDREQUEST, answer) == 144);

// Answer codes of the readers.
enum KeywordAnswer : int {
    kKeywordAnswered = 0,
    kKeywordUnknown = 1,
    kKeywordBadArgument = 2,
    kKeywordNoMemory = 3, // also a numbered Base argument out of range
    kKeywordOutOfRange = 4,
};

// Puts a text with its NUL into the answer as its cluster 0; false when memory runs out.
bool KEYWORD_SetAnswer(VLIST* answer, const char* text);
// The text of an answer's cluster 0 (without its NUL), null with length 0 when it has none.
const char* KEYWORD_UseAnswer(const VLIST* answer, int* length);

// The engine-wide current scene (the client link and the hidden window work on it). The
// setter stores the scene and returns it; the getter answers only while that scene lives.
ORVEX_EXPORT SCENE* SCENE_SetCurrent(SCENE* scene);
SCENE* SCENE_GetCurrent();
