// The keyword engine: expressions @Class.Keyword(args) read and written on a scene. One
// KEYWORDREQUEST is built per evaluation and handed to the reader of its class; the request
// also travels between programs as the body of the hidden window's copy-data message, so its
// layout is fixed. Its operations on a scene are the free functions at the end.
#pragma once

#include "engine/base/api.h"
#include "engine/base/vlist.h"
#include "engine/model/scene/heading.h"

#include <cstddef>
#include <cstdint>

struct LSCHAR;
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

namespace orvex {

// Expands the keyword expressions of a text into out (ending with a NUL); 1, or 0 when memory
// runs out.
ORVEX_API int ParseLine(SCENE* scene, const char* text, LSCHAR* out);
// The value of keyword `id` with these arguments, at most size - 1 characters and a NUL; empty
// on any failure.
ORVEX_API void GetInfo(SCENE* scene, char* out, int size, int id, const char* args);
// The stored value of a keyword the customer-file field map knows, or a scene price keyword
// (index: billbook line, currency rank or decimals); always 1.
ORVEX_API int GetInfo(SCENE* scene, int id, int index, char* out, int size);
// 0 only when a billbook line number is outside 1-10, else 1.
ORVEX_API int SetInfo(SCENE* scene, const char* expression, const char* value);
// The two texts that identify the scene's customer.
ORVEX_API void GetDbMark(SCENE* scene, char* name, char* detail, int size);
// One keyword request through the reader of its class: its answer code.
ORVEX_API int GetKeywordValue(SCENE* scene, KEYWORDREQUEST* request);
// Sets a part of the scene's keyword context: 1 the current line, 4 the current heading (0
// when it holds no entry), 5 the spare value; 0 for a value out of range, 1 otherwise.
ORVEX_API int SetKeywordContext(SCENE* scene, int kind, int value);

} // namespace orvex
