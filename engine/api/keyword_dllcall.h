// The DllCall keywords of the Scene and Object classes: a function of an outside library
// that the engine INI allows writes the value into the call block's answer buffer.
#pragma once

#include <cstdint>
#include <string>

struct SCENE;

// Size of the answer buffer a keyword call lends.
constexpr int kDllCallAnswerSize = 4096;

// Whether the engine INI's section [Keywords], key Allowed ("library.Class" entries separated
// by ';' or ','), lets a keyword call this library and class. The library must be a plain
// file name: no folder, drive or "..".
int KEYWORD_IsLibraryAllowed(const char* library, const char* className);

// The three required arguments are the library, the class and the function (at most 79
// characters each). A reader's answer code: 2 when an argument is missing, else 0, with
// *hasValue set when the call was made and *value what the function left in the buffer.
int KEYWORD_CallDll(SCENE* scene, const char* args, int32_t objectId, std::string* value,
                    bool* hasValue);
