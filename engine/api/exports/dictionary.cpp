// The dictionary exports: they all enter the session by touching it and work on its edit
// dictionary.
#include "engine/api/exports/dictionary.h"

#include "engine/api/exports/export_guard.h"
#include "engine/base/dico.h"

#include <algorithm>
#include <cstring>

using orvex::InSession;
using orvex::Prologue;

// Resets, loads, saves, fills and reads a session's translation table, addressed by key and
// language code. D10004 and D10005 both turn the language code into a rank through this function
// first, and its -1 also covers a missing session, dictionary or code, so one test of the rank
// guards the calls that follow. Each export returns its failure value when the dictionary is
// missing.
int IDATA_GetDicoLangRank(const IDATA* s, const char* code) {
    if (!s || !s->editDico || !code) return -1;
    const DICO& d = *s->editDico;
    if (d.keyLang < 0 || d.keyLang >= d.langs.count) return -1;
    return d.GetLangRankFromCode(code);
}

int D10000(int32_t session, const char* keyLanguage) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->editDico) return 0;
        // Destroy has to come before Init, which starts the same object afresh; all earlier lines
        // are gone afterwards, even if the key language below is not taken.
        s->editDico->Destroy();
        s->editDico->Init();
        // A code that already has rank 0 needs no call; any other rank, -1 included, goes to
        // SetKeyLangFromCode, whose outcome does not change the answer.
        if (keyLanguage && s->editDico->GetLangRankFromCode(keyLanguage) != 0)
            s->editDico->SetKeyLangFromCode(keyLanguage);
        return 1;
    });
}

int D10001(int32_t session, const char* path) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->editDico || !path) return 0;
        return s->editDico->Load(path, 0);
    });
}

int D10002(int32_t session, const char* path) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->editDico || !path) return 0;
        return s->editDico->Save(path);
    });
}

int D10003(int32_t session, const char* ident, const char* key) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        if (!s->editDico || !key) return -1;
        return s->editDico->InsertLine(ident, key, nullptr);
    });
}

int D10004(int32_t session, const char* key, const char* language, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = IDATA_GetDicoLangRank(s, language);
        if (rank < 0 || !key) return 0;
        return s->editDico->SetStringFromKey(rank, key, text ? text : "");
    });
}

int D10005(int32_t session, const char* key, const char* language, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = IDATA_GetDicoLangRank(s, language);
        // A rank of 0 or more already proves that editDico is set, so it is used below without
        // another test.
        if (rank < 0 || !key || !out || size <= 0) return 0;
        const char* text = s->editDico->UseStringFromKey(key, rank);
        if (!text) return 0;
        // Cuts the text to leave room for the ending zero: with size 5, "Bonjour" comes back as
        // "Bonj", and the answer is still 1.
        const size_t n = std::min(std::strlen(text), size_t(size - 1));
        std::memcpy(out, text, n);
        out[n] = 0;
        return 1;
    });
}
