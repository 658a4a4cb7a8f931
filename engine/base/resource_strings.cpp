/*
 * Loads engine strings by id, and finds the id of a text by loading a run of strings one after
 * another and comparing each.
 */
#include "engine/base/resource_strings.h"

#include "engine/base/dico.h"
#include "platform/kernel/text_encoding.h"

int ST1(char* out, uint16_t id, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (id == 0) return 0;
    return ILS(0, id, out, size);
}

int STFR(const char* text, HINSTANCE module, uint16_t firstId, int count, int translated) {
    if (!text) return 0;
    for (int k = 0; k < count; ++k) {
        UINT id = UINT(firstId) + UINT(k);
        char s[128];
        int n = translated ? ILS(module, id, s, sizeof s) : ILSWT(module, id, s, sizeof s);
        // Requiring n > 0 keeps an empty string from matching an empty text.
        if (n > 0 && platform::Cp1252EqualNoCase(s, text)) return int(id);
    }
    return 0;
}
