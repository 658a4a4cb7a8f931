// The keyword table: every class and keyword a text may name in an expression of the form
// @Class.Keyword(args), each with its id, English, French and alternate names. The table is
// fixed data scanned from its first row on every lookup, so the first row that matches wins
// (two rows carry 4251, 4318 and 4319 each).
#pragma once

#include "engine/base/api.h"

#include <cstdint>

struct KEYWORDROW {
    int32_t id;            // class id 3501-3508 or keyword id 4001-5126
    const char* english;   // "" when none
    const char* french;    // "" when none
    const char* alternate; // "" when none
};

// Class ids.
enum KeywordClass : int32_t {
    kKeywordCustomer = 3501,
    kKeywordSystem = 3502,
    kKeywordSupplier = 3503,
    kKeywordScene = 3504,
    kKeywordHeading = 3505,
    kKeywordBase = 3506,
    kKeywordObject = 3507,
    kKeywordInternal = 3508,
};

constexpr int kKeywordRowCount = 303;

// Row i of the table (0 to 302), null outside.
const KEYWORDROW* KEYWORD_UseRow(int i);

// The id of the first row whose id lies in [first, first + count) and whose English name is
// the text exactly, or whose French or alternate name equals it by the dictionary's loose key
// comparison; 0 for an empty text or no match.
int KEYWORD_FindInRange(const char* text, int first, int count);
// The class named at the head of an expression ("@Scene.Width()": 3504), or 0.
int KEYWORD_GetClass(const char* text);
// The field id an expression names within its class's range (class 0: the class is read from
// the text first); 0 for a class without a range (Customer, Internal, unknown) or an unknown
// name.
int KEYWORD_GetField(const char* text, int classId);
// The range of field ids a class accepts; false for a class without one.
bool KEYWORD_ClassRange(int classId, int* first, int* count);

// The English name of the first row with the id into the buffer (size - 1 characters and a
// NUL): 1; 0 with the buffer untouched when no row has it.
ORVEX_EXPORT int KEYWORD_Load(int id, char* buffer, int size);
