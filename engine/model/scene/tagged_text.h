// Keyed values kept inside one text: "<key>value</key>" pairs that client programs store in an
// object's comment slots and in the scene's texts. Both go through this one reader and writer,
// so that a text from a file, whatever tags it holds, is read and edited within its own bytes.
#pragma once

#include <string>

struct LIST;
struct SCENE;

// The value kept under key: the characters between the first "<key>" and the first "</key>"
// after it; the whole text when the key is null or empty; an empty value when the pair is
// missing. The text ends at its first NUL. 1, or 0 for a null text or value.
int TAGGEDTEXT_GetValue(const char* text, const char* key, std::string* value);

// Sets the value kept under key in *text. A key whose pair is missing gets "<key>value</key>"
// and CR LF appended; an empty value takes the pair away with the CR LF after it; a null or
// empty key replaces the whole text (a null value is an empty one). 1, or 0 for a null text.
int TAGGEDTEXT_SetValue(std::string* text, const char* key, const char* value);

// The same on the texts of a scene: text i (0 comment, 1 XML text) and comment slot `slot` of
// the object of rank `rank`. Reading appends the value and a NUL to the char list out. 1, or 0
// for a text or an object the scene does not have, or a list that refused the value.
int TAGGEDTEXT_GetSceneText(const SCENE& scene, int i, const char* key, LIST* out);
int TAGGEDTEXT_SetSceneText(SCENE* scene, int i, const char* key, const char* value);
int TAGGEDTEXT_GetObjectSlot(const SCENE& scene, int rank, int slot, const char* key, LIST* out);
int TAGGEDTEXT_SetObjectSlot(SCENE* scene, int rank, int slot, const char* key, const char* value);
