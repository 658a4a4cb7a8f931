#include "engine/catalog/catalog_texts.h"

// The texts stay in the language they were written in; the dictionary is told which one the
// catalogue is read in, so that look-ups translate into it.
int CATALOG::SwitchTextsToLanguage(int lang) {
    if (lang < 1) lang = 1;
    dico.curLang = lang;
    return 1;
}

// Until the harvest of the catalogue's texts lands, the rebuilt dictionary is empty.
int CATALOG::RebuildDicoFromTexts() {
    if (dico.flags & DICO_FILEOPEN) return 0;
    dico.Clear();
    return 1;
}
