// The catalogue dictionary exports, additions to the working catalogue, finish-type searches
// and object-wizard attributes; all touch the session.
#include "engine/api/exports/catalogue_dictionary.h"

#include "engine/api/exports/export_guard.h"
#include "engine/base/dico.h"
#include "engine/base/string.h"
#include "engine/base/vlist.h"
#include "engine/catalog/catalog.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>

using orvex::InSession;
using orvex::Prologue;

namespace {

// Whether the catalogue's dictionary has a valid key language: one of its languages.
bool CAT_HasDicoLanguage(const CATALOG& c) {
    const DICO& d = c.dico;
    return d.keyLang >= 0 && d.keyLang < d.langs.count;
}

// The rank of a language of the catalogue's dictionary, -1 when its key language is not one of
// its languages or the code matches none.
int LangRank(const IDATA* s, const char* code) {
    if (!s->catalog || !code || !CAT_HasDicoLanguage(*s->catalog)) return -1;
    return s->catalog->dico.GetLangRankFromCode(code);
}

// The first finish type of cluster n of a list whose leading code equals the text, case ignored.
int FirstFinishTypeOfCode(const CATALOG& c, int list, int n, const char* code) {
    if (!code) return -1;
    INDEX index{};
    if (!c.GetClusterIndex(&index, list, n)) return -1;
    const LIST* l = c.UseList(list);
    // In the unflat form the cluster is a run of the index list whose items are the ranks;
    // the group-and-item mapping reads them in either form.
    for (int i = 0; l && i < index.count; ++i) {
        const int rank = c.GroupAndItemToItem(list, n, i);
        const auto* rec = rank >= 0 ? static_cast<const char*>(l->UseItem(rank)) : nullptr;
        if (!rec) continue;
        const std::string first(rec, strnlen(rec, 30));
        if (lstrcmpiA(first.c_str(), code) == 0) return rank;
    }
    return -1;
}

// The finish type of a model (list 29), counted within its sub-table, or of a family (list
// 18), whose code is the text; -1 when none is.
int CAT_FindFinishTypeRank(const CATALOG& c, bool model, int n, const char* code) {
    const int rank = FirstFinishTypeOfCode(c, model ? 29 : 18, n, code);
    if (rank < 0 || !model) return rank;
    const auto* rec =
        static_cast<const uint8_t*>(c.UseList(kCatListModelFinishTypes)->UseItem(rank));
    return c.ModelFinishTypeRankToSubTable(rank, rec ? IsHandleType(rec[30]) : 0);
}

int ReadAttribute(int32_t session, int wizard, int control, int field, int line, const char* name,
                  char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !name || !out || size <= 0) return 0;
        return s->catalog->GetWizardAttribute(wizard, control, field, line, name, out, size);
    });
}

int WriteAttribute(int32_t session, int wizard, int control, int field, int line, const char* name,
                   const char* value) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog || !name) return 0;
        return s->catalog->SetWizardAttribute(wizard, control, field, line, name, value ? value : "");
    });
}

} // namespace

int CD0000(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        if (!s->catalog) return 0;
        s->catalog->ResetStringsInDico();
        return 1;
    });
}

int CD0001(int32_t session) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        return s->catalog ? s->catalog->dico.GetLinesNb() : 0;
    });
}

int CD0002(int32_t session, int line, const char* language, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = LangRank(s, language);
        if (rank < 0) return 0;
        return s->catalog->dico.SetStringFromLineRank(rank, line, text ? text : "");
    });
}

int CD0003(int32_t session, int line, const char* language, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = LangRank(s, language);
        if (rank < 0 || line < 0 || line >= s->catalog->dico.GetLinesNb()) return 0;
        const char* text = s->catalog->dico.UseString(rank, line);
        return text && orvex::CopyCut(out, size, text) ? 1 : 0;
    });
}

int CD0004(int32_t session, const char* key, const char* language, const char* text) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = LangRank(s, language);
        if (rank < 0 || !key) return 0;
        return s->catalog->dico.SetStringFromKey(rank, key, text ? text : "");
    });
}

int CD0005(int32_t session, const char* key, const char* language, char* out, int size) {
    return InSession(session, Prologue::Touch, 0, [&](IDATA* s) {
        const int rank = LangRank(s, language);
        if (rank < 0 || !key) return 0;
        const char* text = s->catalog->dico.UseStringFromKey(key, rank);
        return text && orvex::CopyCut(out, size, text) ? 1 : 0;
    });
}

int CA0000(int32_t session, const char* sectionCode, const char* blockCode, const char* script) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        if (!s->catalog || !sectionCode || !blockCode) return -1;
        return s->catalog->AddScriptBlock(sectionCode, blockCode, script ? script : "");
    });
}

int CA0001(int32_t session, const char* blockCode, const char* reference, int handing, int width,
           int depth, int height, int price) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        if (!s->catalog || !blockCode || !reference) return -1;
        return s->catalog->AddElementToBlock(blockCode, reference, handing, width, depth, height, price);
    });
}

int CR0000(int32_t session, int model, const char* code) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        return s->catalog ? CAT_FindFinishTypeRank(*s->catalog, true, model, code) : -1;
    });
}

int CR0001(int32_t session, int model, const char* code) {
    // The kind of the finish type found decides the sub-table: the same search as CR0000.
    return CR0000(session, model, code);
}

int CR0002(int32_t session, int family, const char* code) {
    return InSession(session, Prologue::Touch, -1, [&](IDATA* s) {
        return s->catalog ? CAT_FindFinishTypeRank(*s->catalog, false, family, code) : -1;
    });
}

int CW0000(int32_t s, int w, const char* name, char* out, int size) { return ReadAttribute(s, w, -1, 138, -1, name, out, size); }
int CW0001(int32_t s, int w, const char* name, const char* v) { return WriteAttribute(s, w, -1, 138, -1, name, v); }
int CW0002(int32_t s, int w, int c, int i, const char* name, char* out, int size) { return ReadAttribute(s, w, c, 135, i, name, out, size); }
int CW0003(int32_t s, int w, int c, int i, const char* name, const char* v) { return WriteAttribute(s, w, c, 135, i, name, v); }
int CW0004(int32_t s, int w, int c, const char* name, char* out, int size) { return ReadAttribute(s, w, c, 136, -1, name, out, size); }
int CW0005(int32_t s, int w, int c, const char* name, const char* v) { return WriteAttribute(s, w, c, 136, -1, name, v); }
int CW0006(int32_t s, int w, int c, const char* name, char* out, int size) { return ReadAttribute(s, w, c, 138, -1, name, out, size); }
int CW0007(int32_t s, int w, int c, const char* name, const char* v) { return WriteAttribute(s, w, c, 138, -1, name, v); }
int CW0008(int32_t s, int w, int c, const char* name, char* out, int size) { return ReadAttribute(s, w, c, 137, -1, name, out, size); }
int CW0009(int32_t s, int w, int c, const char* name, const char* v) { return WriteAttribute(s, w, c, 137, -1, name, v); }
