// Queries on a catalogue file named by the caller: the spool opens it (or hands out the
// session's catalogue of that name); all use the session.
#include "engine/api/exports/catalogue_files.h"

#include "engine/api/exports/export_guard.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_elements.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_query.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_spool.h"
#include "engine/catalog/catalog_views.h"
#include "platform/kernel/codepage.h"

#include <algorithm>
#include <cstring>
#include <string>

using orvex::InSession;
using orvex::Prologue;

namespace {

// The limit given to CopyCut by exports that take an output buffer without a size, so the caller's
// buffer has to be sized for it. Local buffers have one byte more.
constexpr int kNameMax = 255;

// The catalogue of a file through the spool, with the file handle of its on-demand reads.
CATALOG* Open(const char* file, HFILE* handle) {
    *handle = 0;
    // A null or empty name never reaches the spool: the caller gets null and a zero handle.
    if (!file || !*file) return nullptr;
    // The spool call fills an int, so the handle passes through a local before it becomes an
    // HFILE.
    int h = 0;
    CATALOG* c = LCUCS1(file, &h);
    *handle = HFILE(h);
    return c;
}

} // namespace

// Counts the items of a list once the standard ones are left out. A result of 0 can mean an empty
// list, a file that did not open, a list the catalogue lacks or a failed read.
int CG0000(int32_t session, const char* file, int list) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !c->UseList(list)) return 0;
        LIST items{};
        if (!c->GetListWithoutStandardItems(list, &items, nullptr, h)) {
            // The local list is destroyed on the failure path as well as after a successful read.
            items.Destroy();
            return 0;
        }
        // The count is taken before Destroy, as the list must not be read afterwards.
        const int count = items.count;
        items.Destroy();
        return count;
    });
}

// The result is that of GetItemName; when it is 0 the caller's buffer is left as it was.
int CG0001(int32_t session, int list, const char* file, int rank, char* out) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !out) return 0;
        char text[kNameMax + 1] = {};
        const int r = c->GetItemName(text, list, rank, 1, h, sizeof text);
        if (r) orvex::CopyCut(out, kNameMax, text);
        return r;
    });
}

int CG0002(int32_t session, int list, const char* file, int rank, char* out) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !out) return 0;
        char text[kNameMax + 1] = {};
        const int r = c->GetItemCode(text, list, rank, h, sizeof text);
        if (!r) return 0;
        std::string code = text;
        // Trims spaces at both ends and keeps inner ones: "  AB 1 " becomes "AB 1". For a code of
        // spaces only, the first erase empties the string and the second then erases from position
        // 0, which is valid on an empty string.
        code.erase(0, code.find_first_not_of(' '));
        code.erase(code.find_last_not_of(' ') + 1);
        orvex::CopyCut(out, kNameMax, code);
        return r;
    });
}

// Both texts are handed over as writable buffers with no size, and the catalogue works on them
// directly. The result 1 says that the file opened and both pointers were given.
int CG0003(int32_t session, const char* file, char* types, char* finishes, int line, int finish) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !types || !finishes) return 0; // nothing could be set: not a success
        c->ModifyFinishesConfig(types, finishes, line, finish, h);
        return 1;
    });
}

int CG0004(int32_t session, const char* file, int16_t finishType, char* out) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !out) return 0;
        char text[kNameMax + 1] = {};
        const int r = c->GetFinishTypeName(finishType, text, h, sizeof text);
        if (!r) return 0;
        std::string name = text;
        // The name is cut at its first '@': "Oak@2" gives "Oak". A name that starts with '@' gives
        // an empty text, still with a nonzero result.
        const size_t at = name.find('@');
        if (at != std::string::npos) name.erase(at);
        orvex::CopyCut(out, kNameMax, name);
        return r;
    });
}

// Failure is -1 rather than 0, because 0 is a possible value of the byte returned.
int CG0005(int32_t session, const char* file, int16_t finishType) {
    return InSession(session, Prologue::Use, -1, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        uint8_t head[32] = {};
        if (!c || !c->GetFinishTypeHead(finishType, head, h)) return -1;
        // The byte is unsigned, so the result lies between 0 and 255 and cannot be confused with
        // the -1 of a failure.
        return int(head[30]);
    });
}

int CG0006(int32_t session, const char* file, int16_t finishType, char* out) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !out) return 0;
        char text[kNameMax + 1] = {};
        const int r = c->GetFinishTypeChainText(finishType, text, h);
        if (!r) return 0;
        orvex::CopyCut(out, kNameMax, text);
        return r;
    });
}

// Code and name are written together or not at all. The copy limits are 32 for the code and 128
// for the name, and the caller's buffers have to be sized for them.
int CG0007(int32_t session, const char* file, int16_t finishType, int rank, char* code, char* name) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c || !code || !name) return 0;
        char codeText[256] = {}, nameText[512] = {};
        const int r = c->GetFinishCodeAndNameByRanks(finishType, rank, codeText, nameText, h);
        if (!r) return 0;
        orvex::CopyCut(code, 32, codeText);
        orvex::CopyCut(name, 128, nameText);
        return r;
    });
}

// Builds two comma-separated lists joined by ";;". Articles A and B whose blocks start with
// references R1 and R2 give "A,B;;R1,R2"; when nothing matches, the text is ";;" and the result is
// still 1.
int CG0008(int32_t session, const char* file, int linearType, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c) return 0;
        LIST articles{};
        std::string names, references;
        if (c->GetLinearArticles(&articles, h)) {
            for (int i = 0; i < articles.count; ++i) {
                const auto* a = static_cast<const LINEARARTICLE*>(articles.UseItem(i));
                // Only the low 8 bits of the type are compared, so 257 selects the same articles
                // as 1.
                if (!a || int8_t(a->linearType) != int8_t(linearType)) continue;
                ELEMENT first{};
                // An article whose block yields no first element is skipped before either list
                // grows, so it adds neither a name nor a reference.
                if (!c->GetFirstElementOfBlock(a->block, &first)) continue;
                if (!names.empty()) names += ',';
                if (!references.empty()) references += ',';
                // The length is bounded by the field size, so a name that fills its field without
                // a terminator is still read correctly.
                names.append(a->name, strnlen(a->name, sizeof a->name));
                references.append(first.reference, strnlen(first.reference, sizeof first.reference));
            }
        }
        articles.Destroy();
        orvex::CopyCut(out, size, names + ";;" + references);
        return 1;
    });
}

// Writes the format once for each catalogue kept, with its tokens replaced. No separator is added
// between entries, so the format has to carry its own; a null format gives an empty text.
int AA1000(int32_t session, int allItems, const char* format, char* out) {
    return InSession(session, Prologue::Use, 0, [&](IDATA* s) {
        if (!out) return 0;
        SDK_Log(s, "APP_GetCatalogsList( ) begin", format, nullptr);
        LSCATINFO list{};
        list.Create(8, sizeof(CATINFO));
        list.LoadFromFolder(CTUP1());
        const std::string fmt = format ? format : "";
        std::string text;
        for (int i = 0; i < list.count; ++i) {
            const auto* r = static_cast<const CATINFO*>(list.UseItem(i));
            // Skipped records still advance i, so "@i" is the rank in the whole list: if record 0
            // is inactive, the first entry written shows 1.
            if (!r || (!allItems && !r->IsActive())) continue;
            const std::string fileName(r->fileName, strnlen(r->fileName, sizeof r->fileName));
            std::string name(r->name, strnlen(r->name, sizeof r->name));
            const std::string lang(r->langCode, strnlen(r->langCode, sizeof r->langCode));
            // The catalogue itself is opened only when the record's language differs from the
            // session's, case ignored; otherwise the name in the record serves.
            if (lstrcmpiA(lang.c_str(), s->language) != 0) {
                HFILE h = 0;
                CATALOG* c = Open(fileName.c_str(), &h);
                SDK_Log(s, "APP_GetCatalogsList( ) nom du catalogue", fileName.c_str(), nullptr);
                if (!c) {
                    // The entry is still written, with an empty name, so the file name and rank
                    // remain available.
                    name.clear();
                } else {
                    char translated[64] = {};
                    c->GetCatalogName(translated, 1, sizeof translated);
                    // An empty translation keeps the name from the record.
                    if (translated[0]) name = translated;
                    SDK_Log(s, "APP_GetCatalogsList( ) nom traduit", name.c_str(), nullptr);
                }
            }
            // With rank 2 and name Oak, "@i=@n;" gives "2=Oak;". Each branch advances k by the
            // token length less one, as the loop adds the last step. Inserted text is not scanned
            // again, and an '@' that starts no token is copied as it is.
            for (size_t k = 0; k < fmt.size(); ++k) {
                if (fmt.compare(k, 3, "@fn") == 0) {
                    text += fileName;
                    k += 2;
                } else if (fmt.compare(k, 2, "@i") == 0) {
                    text += std::to_string(i);
                    k += 1;
                } else if (fmt.compare(k, 2, "@n") == 0) {
                    text += name;
                    k += 1;
                } else {
                    text += fmt[k];
                }
            }
        }
        list.Destroy();
        // The limit is fixed because the export takes no size: the caller's buffer has to be sized
        // for it.
        orvex::CopyCut(out, 32000, text);
        SDK_Log(s, "APP_GetCatalogsList( ) end", nullptr, nullptr);
        return 1;
    });
}

int AA1001(int32_t session, const char* file, int table, int cluster, int allItems,
           const char* finishTypes, const char* finishes, const char* format, char* out, int size) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        int32_t list = 0, sub = 0;
        // A table number that maps to no list ends the call before the file is opened.
        if (!CATALOG_TableToList(table, &list, &sub)) return 0;
        HFILE h = 0;
        CATALOG* c = Open(file, &h);
        if (!c) return 0;
        // Valid items only unless all are asked: the hidden ("@") ones are left out.
        return c->FormatItemsList(list, cluster, allItems ? 0 : 1, finishTypes ? finishTypes : "",
                                  finishes ? finishes : "", format, out, size, h);
    });
}

// Does not go through Open: the export function receives the file name itself. The file, reference
// and image file are required, while a null background becomes an empty text.
int AA1002(int32_t session, const char* file, const char* reference, int handing, int openState,
           int viewMode, const char* imageFile, int xResolution, int yResolution,
           const char* background, int transparent, int jpegQuality, int antiAliasing) {
    return InSession(session, Prologue::Use, 0, [&](IDATA*) {
        if (!file || !*file || !reference || !imageFile || !*imageFile) return 0;
        // 1 asks for left and 2 for right; another value, such as 0 or 3, sets neither flag.
        const int lookup = handing == 1 ? ELEMF_LEFT : handing == 2 ? ELEMF_RIGHT : 0;
        return CATALOG_ExportArticleImage(file, reference, lookup, openState, viewMode, imageFile,
                                          xResolution, yResolution, background ? background : "",
                                          transparent, jpegQuality, antiAliasing)
                   ? 1
                   : 0;
    });
}

// Needs no session, so it runs under the Exported guard, with 0 as the failure value. It works on
// the list given by LSCATINFO_Use, whereas AA1000 fills a local list and destroys it.
int AA1003() {
    return orvex::Exported(0, [] {
        LSCATINFO* list = LSCATINFO_Use();
        if (!list) return 0;
        // A host that never read the catalogue list gets the one of the catalogues folder.
        if (list->count == 0) list->LoadFromFolder(CTUP1());
        return list->PreloadInSpool();
    });
}
