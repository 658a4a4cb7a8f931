// Path building for the engine's Windows-form paths: single-byte texts of at most 259
// characters (MAX_PATH with the NUL), folders separated by backslashes.
#pragma once

#include "platform/kernel/types.h"

// Appends name to path with exactly one backslash between them: no backslash is added when
// path already ends with one, and a leading backslash of name is skipped. An empty path takes
// the name as it is. path must hold MAX_PATH bytes. Returns path, or null when the result
// would reach MAX_PATH characters; the name is then not appended, but the separating
// backslash is, when it fits.
char* PN1(char* path, const char* name);
