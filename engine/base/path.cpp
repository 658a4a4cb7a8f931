#include "engine/base/path.h"

#include <cstring>

char* PN1(char* path, const char* name) {
    if (!path) return nullptr;
    if (!name) name = "";
    size_t len = std::strlen(path);
    if (len >= size_t(MAX_PATH)) return nullptr;
    if (len > 0 && path[len - 1] != '\\') {
        // The separator goes on first, so a refused name still leaves a folder form behind;
        // it never takes the last byte, which the NUL needs.
        if (len + 1 >= size_t(MAX_PATH)) return nullptr;
        path[len++] = '\\';
        path[len] = 0;
    }
    if (len > 0 && name[0] == '\\') ++name;
    size_t add = std::strlen(name);
    if (len + add >= size_t(MAX_PATH)) return nullptr;
    std::memcpy(path + len, name, add + 1);
    return path;
}
