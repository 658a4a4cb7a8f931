// The block script language: a block's script text (text field 24) is a sequence of calls of
// other blocks with attribute lists, groups, numbered runs and directives. This module cuts
// the text into tokens, knows the attribute names and directive keywords, reads the
// parametric axis values and expressions of attributes, and marks codes that resolve to
// nothing. Building call records from the tokens is catalog_calls.
#pragma once

#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "engine/geometry/vpoint.h"

#include <cstdint>

struct CATALOG;

// Token kinds: 0 a word outside parentheses (code or variable), 1 a word inside parentheses
// (an attribute), 2 '[', 3 ']', 4 '+', 5 '/', 6 '{', 7 '}', 8-23 the directives below.
constexpr int kTokWord = 0;
constexpr int kTokAttribute = 1;
constexpr int kTokGroupOpen = 2;
constexpr int kTokGroupClose = 3;
constexpr int kTokPlus = 4;
constexpr int kTokSlash = 5;
constexpr int kTokRunOpen = 6;
constexpr int kTokRunClose = 7;
constexpr int kTokVar = 8;
constexpr int kTokDec = 9;
constexpr int kTokComment = 10;
constexpr int kTokInterface = 11;
constexpr int kTokExe = 12;
constexpr int kTokDll = 13;
constexpr int kTokUrl = 14;
constexpr int kTok2D = 15;
constexpr int kTok3D = 16;
constexpr int kTokPrice = 17;
constexpr int kTokCf = 18;
constexpr int kTokWizard = 19;
constexpr int kTokPossible = 20;
constexpr int kTokImpossible = 21;
constexpr int kTokForce = 22;
constexpr int kTokLien = 23;
constexpr int kTokKindCount = 24;

constexpr int kScriptAttributeCount = 158;
constexpr int kTokenGrowStep = 14;
constexpr int kTokenTextsPerCluster = 256;

struct SCRIPTTOKEN {
    int32_t kind;
    int32_t attribute;       // kind 1: index of the attribute name, -1 unknown
    int32_t hasAttributes;   // 1 when an attribute list follows, else -1
    int32_t groupAttributes; // distance to the attribute list of the enclosing group, else -1
    int32_t depth;           // '[' depth of words; the group's or the brace's own depth
    int32_t quoting;         // 1 a quoted part lost its quotes, 3 when it began the word, else 0
    char* text;              // points into the token-text list (re-read after every append)
    int32_t length;          // text length + 1
    int32_t position;        // offset of the first character in the script
};

// Cuts a script into tokens (items SCRIPTTOKEN, grow step 14) with their texts (one cluster
// per token in a VLIST of 1-byte items). 1, or 0 when memory ran out (the tokens made so far
// stay for the caller to destroy). An unclosed quote inside parentheses ends the text there.
int SCRIPT_Tokenize(const char* script, LIST* tokens, VLIST* texts);
// Makes both lists ready for SCRIPT_Tokenize.
void SCRIPT_CreateTokenLists(LIST* tokens, VLIST* texts);

// The keyword of a token kind ("[", "+", "@var" ...; "" for 0 and 1), and the kind of a word.
const char* SCRIPT_KindText(int kind);
int SCRIPT_KindOfWord(const char* word);
// Attribute names by index (null out of range), and the index of the name that begins an
// attribute text (up to ',', '=' or ')'), -1 when unknown.
const char* SCRIPT_AttributeName(int index);
int SCRIPT_AttributeIndex(const char* text);

// Finish-texture markers ("@tf1" 19 ... "@to2" 4): the code of a marker name (ignoring case),
// -1 when none; and the name of a code, null when none.
int SCRIPT_FinishTextureCode(const char* name);
const char* SCRIPT_FinishTextureName(int code);

// A script variable ("@var" NAME=expression) as the expression reader looks it up.
struct SCRIPTVARIABLE {
    const char* name;
    int32_t value;
};

// What reading an expression needs: the catalogue (constants, unit), the script's variables
// and, for the call being read, its constant overrides (16 {number, value} pairs, or null).
struct SCRIPTCONTEXT {
    const CATALOG* catalogue = nullptr;
    const SCRIPTVARIABLE* variables = nullptr;
    int variableCount = 0;
    const int16_t* overrides = nullptr; // 32 values: number, value, number, value ...
};

// The value of catalogue constant n (an override of the context first; 0 when absent).
int32_t SCRIPT_ConstantValue(const SCRIPTCONTEXT& context, int number);
// An expression: variables first, then a number. asLength reads the number as a length in
// the catalogue's unit (offsets, measures), else as an integer (numerators, denominators).
int32_t SCRIPT_Expression(const SCRIPTCONTEXT& context, const char* text, int asLength);

// One parametric axis value ("1/2L+Cc3", "600", "H-20", "LS" ...) read into axis `axis` of
// the point: dim is the axis's own dimension (0 L, 1 P, 2 H) used without a letter. signs
// receives the constant-sign bits of a single constant term (1 << axis negative,
// 8 << axis positive), sBit 1 when the suffix 'S' was given; a 'C' suffix sets 0x2000 of the
// point. Returns 1, 0 when the text is empty.
int SCRIPT_ParseAxis(const SCRIPTCONTEXT& context, const char* text, int axis, int dim,
                     VPOINT3D* point, uint8_t* signs, int* sBit);
// A decimal written with ',' or '.', in hundredths rounded half away from zero.
int32_t SCRIPT_Hundredths(const char* text);
