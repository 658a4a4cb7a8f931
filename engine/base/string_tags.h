// Pairs of an opening and a closing tag ("<name>" ... "</name>") with a value between them,
// kept in a text: settings stored inside one text field. LIST::SetTagValue (list.h) edits
// such a pair in a char-buffer list.
#pragma once

#include "engine/base/list.h"

// Formats "<tag>" into open and "</tag>" into close, each a buffer of size bytes (the sized
// form) or of kUnsizedTextMax bytes.
void STRING_MakeTagPairSized(const char* tag, char* open, char* close, int size);
void STRING_MakeTagPair(const char* tag, char* open, char* close);
// Position just after the opening tag, and in *length the characters up to the following
// closing tag; null and 0 when either is missing.
char* STRING_FindTagValue(const char* text, const char* tag, int* length);
// Appends the value's characters and a NUL to a char-buffer list (an empty text when the
// pair is missing). Returns the list's result.
int STRING_GetTagValue(const char* text, const char* tag, LIST* list);
// Replaces every marker character of a char-buffer list by CR LF.
int STRING_PutCRLF(LIST* list, char marker);
