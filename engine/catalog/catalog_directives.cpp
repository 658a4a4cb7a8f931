// Texts of scripted blocks and markers of outside directives.
#include "engine/catalog/catalog_directives.h"

#include "engine/base/material.h"

#include "engine/base/measureunit.h"
#include "engine/catalog/catalog_cells.h"
#include "engine/geometry/vpoint.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_calls.h"
#include "engine/catalog/catalog_records.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/process.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Builds block names and descriptions from scripts that call other blocks, and also opens the @url
// of an item, removes unused standard blocks and lists script menus. Text 24 of a block is its
// script and text 23 its description. BuildScriptTexts joins the texts of the called blocks and
// SetScriptTexts stores them for each language. GetScriptTextsState compares a fresh build with
// the stored texts, so that RefreshScriptTexts leaves alone what a user wrote. Translations hang
// on the text stored in the catalogue's own language, so that one has to be stored first.
constexpr int kNameLength = 30;
// ExpandDirectiveMarkers writes up to this many bytes, so its callers must give a buffer at least
// this large.
constexpr int kDirectiveLength = 256;
// A catalogue in this language puts the parts of a scripted name and description in front.
constexpr int kLanguageInFront = 20;

// A failed read and an empty text both give an empty string. The copy ends at the first zero or at
// the item count, whichever comes first.
std::string TextOf(const CATALOG* c, int list, int rank, int type) {
    LSCHAR text;
    text.Create(kLsCharStep, 1);
    std::string out;
    if (c->GetItemText(&text, list, rank, type, c->IsOnDemand() ? c->fileHandle : 0) &&
        text.count > 0)
        out.assign(static_cast<const char*>(text.UseItem(0)),
                   strnlen(static_cast<const char*>(text.UseItem(0)), size_t(text.count)));
    text.Destroy();
    return out;
}

// Only the text is lowered, so word must be given in lower case. The end of the text stops the
// comparison before anything is read past it.
bool Starts(const char* p, const char* word) {
    for (; *word; ++p, ++word)
        if (!*p || std::tolower(static_cast<unsigned char>(*p)) != *word) return false;
    return true;
}

// A text without '%' comes back as it is; a failed expansion gives an empty string, not the raw
// text.
std::string Expanded(const CATALOG* c, const std::string& text, const VPOINT3D& size,
                     int decimals) {
    if (text.find('%') == std::string::npos) return text;
    LIST out;
    out.Create(64, 1);
    std::string s;
    if (c->ExpandDimensionMarkers(text.c_str(), &size, decimals, &out) && out.count > 0)
        s.assign(static_cast<const char*>(out.UseItem(0)),
                 strnlen(static_cast<const char*>(out.UseItem(0)), size_t(out.count)));
    out.Destroy();
    return s;
}

// The language of the catalogue's own texts (0 read as 1).
int OwnLanguage(const CATALOG* c) {
    return c->language < 1 ? 1 : c->language;
}

std::string BlockName(const CATALOG* c, int block) {
    const char* stored = static_cast<const char*>(c->UseList(kCatListBlockNames)->UseItem(block));
    return stored ? std::string(stored, strnlen(stored, kNameLength + 1)) : std::string();
}

// Descriptions of blocks filed under a category whose name begins with '@' keep a leading
// " - " (they are shown after their caller's).
bool CategoryNameBeginsWithAt(const CATALOG* c, int block) {
    const int category = c->GetClusterRankOfItem(kCatListBlocks, block);
    const auto* rec =
        category >= 0 ? static_cast<const char*>(c->UseList(kCatListCategories)->UseItem(category))
                      : nullptr;
    return rec && rec[0] == '@';
}

// Sets the stored name in the catalogue's language; the dictionary line of the old name
// follows it, so that its translations stay attached.
int StoreBlockName(CATALOG* c, int block, const char* name) {
    char* stored = static_cast<char*>(c->UseList(kCatListBlockNames)->UseItem(block));
    if (!stored) return 0;
    // A copy is needed: the old name is the key of its dictionary line, and the field it comes
    // from is overwritten below.
    const std::string old(stored, strnlen(stored, kNameLength + 1));
    if (old != name && !(c->dico.flags & DICO_FILEOPEN)) c->RecordTextChange(old.c_str(), name, 1);
    // Clearing the whole field leaves no tail of a longer old name. The new name may have at most
    // 30 characters, which the buffer in SetScriptTexts ensures.
    std::memset(stored, 0, kNameLength + 1);
    std::memcpy(stored, name, std::strlen(name));
    return 1;
}

// The text setter moves the dictionary line of the old description itself.
int StoreDescription(CATALOG* c, int block, const std::string& text) {
    LSCHAR t;
    t.Create(kLsCharStep, 1);
    const int ok =
        t.AddString(text.c_str()) && c->SetItemText(&t, kCatListBlocks, block, kCellDescription);
    t.Destroy();
    return ok;
}

// Gives the dictionary line of a text of the catalogue's language its translation in another
// language, making the line when the text has none. An empty key has no line.
int SetTranslation(CATALOG* c, const std::string& key, const std::string& text, int language) {
    if (key.empty()) return 1;
    // A dictionary that is open from its file is not changed, and this counts as a failure.
    if (c->dico.flags & DICO_FILEOPEN) return 0;
    if (language <= 0 || language >= DICO_LANG_COUNT) return 0;
    const int line = c->dico.InsertLine(nullptr, key.c_str(), nullptr);
    if (line < 0 || language >= c->dico.langs.count) return 0;
    return c->dico.SetStringFromLineRank(language, line, text.c_str()) ? 1 : 0;
}

} // namespace

// Letters, digits and - _ . ~ stay and every other byte becomes '%' and two hex digits: "A/B 1"
// gives "A%2FB%201". The bytes are taken as unsigned, since a negative value would index hex out
// of range and is not valid for isalnum.
std::string CATALOG_PercentEncode(const std::string& value) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : value) {
        if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            out += char(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

int CATALOG_IsWebAddress(const char* url) {
    if (!url) return 0;
    const char* rest = Starts(url, "https://")  ? url + 8
                       : Starts(url, "http://") ? url + 7
                                                : nullptr;
    // The host must not be empty, so a scheme alone, or one followed by a third slash, is refused.
    if (!rest || !*rest || *rest == '/') return 0;
    for (const char* p = url; *p; ++p)
        if (static_cast<unsigned char>(*p) <= ' ') return 0; // no blanks or controls
    return 1;
}

// Replaces %L, %P and %H, in either case, by axis 0, 1 or 2 of the size. One operation with a
// number may follow, then U or u for the catalogue's unit: with an offset of 600 and no decimals,
// "%L/10" gives "60". An axis that is not a plain positive number is written as an '@' form, with
// the operation left undone. out must hold one-byte items.
int CATALOG::ExpandDimensionMarkers(const char* text, const VPOINT3D* size, int decimals,
                                    LIST* out) const {
    if (!text || !size || !out || out->itemSize != 1) return 0;
    out->Clear();
    std::string s;
    const char* p = text;
    while (*p) {
        if (*p != '%') {
            s += *p++;
            continue;
        }
        const char* marker = p;
        // At the end of the text p[1] is the terminating zero, which names no axis.
        const char letter = char(std::toupper(static_cast<unsigned char>(p[1])));
        const int axis = letter == 'L' ? 0 : letter == 'P' ? 1 : letter == 'H' ? 2 : -1;
        if (axis < 0) { // a lone '%' is dropped
            ++p;
            continue;
        }
        p += 2;
        char op = 0;
        double number = 0;
        std::string opText;
        if (*p == '*' || *p == '+' || *p == '-' || *p == '/') {
            char* end = nullptr;
            const double v = std::strtod(p + 1, &end);
            // An operator without a number is ordinary text: in "%L-%P" the minus is copied
            // between the two sizes.
            if (end != p + 1) {
                op = *p;
                number = v;
                opText.assign(p, size_t(end - p));
                p = end;
            }
        }
        if (op && std::fabs(number) < 4.9e-324 * 2) { // a zero operand ends the expansion
            // Everything from this marker on is copied unexpanded, later markers included. It also
            // keeps a zero divisor away from the division below.
            s += marker;
            break;
        }
        char unit = 0;
        if (*p == 'U' || *p == 'u') unit = *p++;
        const VCOORD& a = size->axis[axis];
        const int den = a.den ? a.den : 1;
        const int32_t offset = size->GetOffset(axis);
        // A plain length has the fraction 0/1 and a positive offset. So 0/1+600 is a number, while
        // 1/2-20 and 0/1+0 are written in the '@' form.
        const bool parametric = !(a.num == 0 && den == 1) || offset < 1;
        if (parametric) {
            s += '@';
            s += letter;
            if (unit == 'U' || unit == 'u') s += 'U';
            // The whole parent size needs no detail and gives "@L"; half of it less 20 gives
            // "@L(1/2-20)".
            if (!(a.num == den && offset == 0)) {
                char buf[48];
                std::snprintf(buf, sizeof buf, "(%d/%d%+d)", a.num, den, int(offset));
                s += buf;
            }
            s += opText;
            continue;
        }
        double value = offset;
        if (op == '*')
            value *= number;
        else if (op == '+')
            value += number;
        else if (op == '-')
            value -= number;
        else if (op == '/')
            value /= number;
        char buf[96] = {};
        if (unit) {
            MEASUREUNIT_UseFromRank(unitRank)->ValueToText(value, buf, 0, unit == 'U');
            // With no decimals the digits are cut, not rounded: "12.5 cm" becomes "12 cm" for U
            // and "12" for u. Without a unit the value is rounded by the format instead.
            if (decimals == 0) {
                size_t n = 0;
                while (buf[n] && std::isdigit(static_cast<unsigned char>(buf[n])))
                    ++n;
                if (unit == 'U') {
                    // The label stays after the whole part.
                    const char* label = std::strchr(buf, ' ');
                    std::string whole(buf, n);
                    if (label) whole += label;
                    std::snprintf(buf, sizeof buf, "%s", whole.c_str());
                } else {
                    buf[n] = 0;
                }
            }
        } else {
            std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        }
        s += buf;
    }
    // The terminating zero is stored too, so the list can be read as a C string and holds one item
    // even for an empty result.
    return out->AddItems(s.c_str(), int(s.size()) + 1) ? 1 : 0;
}

// Joins one part for each called block, storing nothing in the catalogue. Directives, prefixed
// calls, category links and codes that resolve to no block are passed over. A part is the call's
// own TC or TL text if it has one, used untranslated, or else the called block's name or
// description in the language asked; a negative language means the catalogue's own. name, if
// given, needs 31 bytes.
int CATALOG::BuildScriptTexts(int block, const LSBLOCKCALL* calls, char* name, LIST* description,
                              int language) const {
    const int own = OwnLanguage(this);
    const bool translate = language >= 0 && language != own;
    const bool inFront = own == kLanguageInFront;
    // A called block's name or description in the language asked: its own text, or its
    // translation (nothing when there is none).
    auto inLanguage = [&](const std::string& text) -> std::string {
        if (!translate || text.empty()) return text;
        std::vector<char> out(text.size() * 4 + 4096);
        if (!TranslateTextTo(text.c_str(), out.data(), int(out.size()), language)) return {};
        return out.data();
    };
    std::string n, d, more;
    bool firstCall = true;
    for (int i = 0; calls && i < calls->Count(); ++i) {
        const BLOCKCALL* k = calls->Call(i);
        if (k->kind != 0 || (k->callFlags & CALLF_PREFIX) || k->HasCategoryLink()) continue;
        const int target = ResolveBlockRef(block, k->code);
        if (target < 0) continue;
        if (!(k->callFlags & CALLF_NTC)) {
            std::string part;
            if (k->texts[kCallTextTC] && *k->texts[kCallTextTC]) {
                part.assign(k->texts[kCallTextTC], strnlen(k->texts[kCallTextTC], kNameLength));
            } else {
                char buf[160] = {};
                GetItemName(buf, kCatListBlocks, target, 0, 0, sizeof buf);
                part = inLanguage(buf);
                // The name is cut before expansion, because Expanded writes '@' forms of its own
                // for sizes that depend on the parent.
                const size_t at = part.find('@');
                if (at != std::string::npos) part.resize(at);
            }
            part = Expanded(this, part, k->size, 0);
            // A name holds 30 characters. A part that is too long is cut if more than 4 are left
            // and dropped otherwise: a part of 10 keeps 6 characters after 24, and none after 27.
            const size_t room = n.size() < kNameLength ? kNameLength - n.size() : 0;
            if (part.size() > room) part = room > 4 ? part.substr(0, room) : std::string();
            n = inFront ? part + n : n + part;
        }
        if (!(k->callFlags & CALLF_NTL)) {
            std::string part = k->texts[kCallTextTL] && *k->texts[kCallTextTL]
                                   ? std::string(k->texts[kCallTextTL])
                                   : inLanguage(TextOf(this, 9, target, 23));
            // Only the first line of each part is joined. Further lines are kept from the first
            // resolved call alone, unexpanded, and are put after all the parts.
            const size_t cr = part.find_first_of("\r\n");
            if (cr != std::string::npos) {
                if (firstCall) more = part.substr(cr);
                part.resize(cr);
            }
            part = Expanded(this, part, k->size, 2);
            d = inFront ? part + d : d + part;
        }
        firstCall = false;
    }
    d += more;
    if (d.compare(0, 3, " - ") == 0 && !CategoryNameBeginsWithAt(this, block)) d.erase(0, 3);
    if (name) std::snprintf(name, kNameLength + 1, "%s", n.c_str());
    if (description && description->itemSize == 1) {
        description->Clear();
        description->AddItems(d.c_str(), int(d.size()) + 1);
    }
    return 1;
}

// Builds and stores the texts for one language, or for all of them when language is negative. The
// first failure ends the loop, and what was stored before it stays. The script itself is only
// read, not stored.
int CATALOG::SetScriptTexts(const char* script, int block, int setName, int setDescription,
                            int language) {
    if (!script || block < 0 || block >= UseList(kCatListBlocks)->count || IsOnDemand()) return 0;
    LSBLOCKCALL calls;
    calls.Create();
    int ok = calls.Set(this, 1, script);
    const int own = OwnLanguage(this);
    std::vector<int> languages;
    // NTRAD counts on the first call of a block, directives and groups left aside.
    bool ntrad = false;
    for (int i = 0; ok && i < calls.Count(); ++i)
        if (calls.Call(i)->kind == 0) {
            ntrad = (calls.Call(i)->callFlags2 & CALLF2_NTRAD) != 0;
            break;
        }
    // With NTRAD only the catalogue's own language is written; asking for another leaves the list
    // empty, so nothing changes and the call still succeeds.
    if (ntrad) {
        if (language < 0 || language == own) languages.push_back(own);
    } else if (language >= 0) {
        languages.push_back(language);
    } else {
        // Own language first: the passes for the others read back the name and description stored
        // by this one to find the dictionary line.
        languages.push_back(own);
        // The dictionary's languages from 1 on, the catalogue's own in place of 1.
        for (int r = 2; r < dico.langs.count; ++r)
            if (r != own && !dico.IsLangEmpty(r)) languages.push_back(r);
    }
    LIST description;
    description.Create(64, 1);
    for (int lang : languages) {
        if (!ok) break;
        char name[kNameLength + 1] = {};
        ok = BuildScriptTexts(block, &calls, name, &description, lang);
        const std::string builtDescription =
            description.count > 0 ? static_cast<const char*>(description.UseItem(0)) : "";
        if (!ok) break;
        if (lang == own) {
            if (setName) ok = StoreBlockName(this, block, name);
            if (ok && setDescription) ok = StoreDescription(this, block, builtDescription);
            continue;
        }
        // Another language: the dictionary line of the stored text gets the built one. Only
        // the texts asked for: a name or description the user wrote keeps the translations
        // the user gave it.
        if (setName) ok = SetTranslation(this, BlockName(this, block), name, lang);
        if (ok && setDescription)
            ok = SetTranslation(this, TextOf(this, 9, block, 23), builtDescription, lang);
    }
    description.Destroy();
    calls.Destroy();
    return ok;
}

// Builds the texts again in the catalogue's own language and compares. An empty stored text counts
// as scripted, so a later refresh may fill it. Both answers are set to 0 first, so after a failure
// neither text is taken for a scripted one.
int CATALOG::GetScriptTextsState(int block, int* nameIsScripted, int* descriptionIsScripted) const {
    if (nameIsScripted) *nameIsScripted = 0;
    if (descriptionIsScripted) *descriptionIsScripted = 0;
    if (block < 0 || block >= UseList(kCatListBlocks)->count) return 0;
    const std::string script = TextOf(this, 9, block, 24);
    LSBLOCKCALL calls;
    calls.Create();
    int ok = calls.Set(const_cast<CATALOG*>(this), 1, script.c_str());
    char name[kNameLength + 1] = {};
    LIST description;
    description.Create(64, 1);
    if (ok) ok = BuildScriptTexts(block, &calls, name, &description, OwnLanguage(this));
    if (ok) {
        const std::string storedName = BlockName(this, block);
        const std::string storedDescription = TextOf(this, 9, block, 23);
        const std::string built =
            description.count > 0 ? static_cast<const char*>(description.UseItem(0)) : "";
        if (nameIsScripted) *nameIsScripted = storedName.empty() || storedName == name;
        if (descriptionIsScripted)
            *descriptionIsScripted = storedDescription.empty() || storedDescription == built;
    }
    description.Destroy();
    calls.Destroy();
    return ok;
}

// Rewrites only the texts that are empty or equal to a fresh build. A text the user wrote is
// passed over in every language, so its translations stay as well.
int CATALOG::RefreshScriptTexts(int block, int language) {
    int nameIsScripted = 0, descriptionIsScripted = 0;
    if (!GetScriptTextsState(block, &nameIsScripted, &descriptionIsScripted)) return 0;
    const std::string script = TextOf(this, 9, block, 24);
    return SetScriptTexts(script.c_str(), block, nameIsScripted, descriptionIsScripted, language);
}

// Rewrites text in place: %code and %b become the item's code, %c the catalogue's code and %l the
// language code. With a cluster, item counts from the cluster's start; a negative cluster makes it
// a rank in the whole list. The codes are percent-encoded, and a result longer than 255 characters
// is cut.
int CATALOG::ExpandDirectiveMarkers(char* text, int list, int cluster, int item) const {
    if (!text) return 0;
    int rank = item;
    if (cluster >= 0) {
        const VLIST* v = UseVList(list);
        const int start = v ? CATALOG_ClusterStart(v, cluster) : -1;
        if (start < 0) return 0;
        rank = start + item;
    }
    char code[80] = {};
    GetItemCode(code, list, rank, IsOnDemand() ? fileHandle : 0, sizeof code);
    const std::string catalogueCode(this->code, strnlen(this->code, sizeof this->code));
    // Stays in force when the dictionary has no current language or that language has no code.
    std::string languageCode = "FRA";
    if (dico.curLang >= 0 && dico.curLang < dico.langs.count)
        if (const char* lc = dico.UseLangCode(dico.curLang); lc && *lc)
            languageCode.assign(lc, strnlen(lc, 3));
    std::string s;
    for (const char* p = text; *p;) {
        // Must be tested before %c, which would take the first two characters of "%code" and leave
        // "ode" behind.
        if (Starts(p, "%code")) {
            s += CATALOG_PercentEncode(code), p += 5;
        } else if (Starts(p, "%b")) {
            s += CATALOG_PercentEncode(code), p += 2;
        } else if (Starts(p, "%c")) {
            s += CATALOG_PercentEncode(catalogueCode), p += 2;
        } else if (Starts(p, "%l")) {
            s += languageCode, p += 2;
        } else {
            // Anything else is copied as it is, so an escape such as %20 already in the text
            // survives.
            s += *p++;
        }
    }
    std::snprintf(text, kDirectiveLength, "%s", s.c_str());
    return 1;
}

// Returns 1 when the item's script has an @url with a quoted text, whether or not anything is
// opened. testOnly asks just that question, and an address refused by CATALOG_IsWebAddress also
// gives 1.
int CATALOG::OpenItemUrl(int list, int cluster, int item, HWND window, int testOnly,
                         HFILE file) const {
    (void)file;
    int rank = item;
    if (cluster >= 0) {
        const VLIST* v = UseVList(list);
        const int start = v ? CATALOG_ClusterStart(v, cluster) : -1;
        if (start < 0) return 0;
        rank = start + item;
    }
    const std::string script = TextOf(this, list, rank, 24);
    size_t at = std::string::npos;
    for (size_t i = 0; i + 4 <= script.size(); ++i)
        if (Starts(script.c_str() + i, "@url")) {
            at = i + 4;
            break;
        }
    if (at == std::string::npos) return 0;
    // The address is what stands between the first two double quotes after @url; without a closing
    // quote there is none.
    const size_t open = script.find('"', at);
    const size_t close = open == std::string::npos ? open : script.find('"', open + 1);
    if (close == std::string::npos) return 0;
    char url[kDirectiveLength] = {};
    std::snprintf(url, sizeof url, "%s", script.substr(open + 1, close - open - 1).c_str());
    // Expansion comes before the web address test, so the address tested is the very one opened.
    ExpandDirectiveMarkers(url, list, cluster, item);
    // Only web addresses leave the catalogue: a file or relative address is not opened.
    if (!testOnly && CATALOG_IsWebAddress(url))
        ShellExecuteA(window, nullptr, url, nullptr, nullptr, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Unused standard blocks

// The number of blocks removed; -1 when the catalogue is read on demand or a removal failed
// (the blocks removed before it stay removed).
int CATALOG::RemoveUnusedStandardBlocks() {
    LIST* blocks = UseList(kCatListBlocks);
    if (!blocks || IsOnDemand()) return -1;
    // Blocks that a script of the catalogue's own blocks calls stay.
    std::vector<char> called(size_t(blocks->count), 0);
    for (int b = 0; b < blocks->count; ++b) {
        // Scripts of standard blocks are not read, so a call from one standard block does not mark
        // another as called; a reference counted below can still keep it.
        if (IsItemStandard(kCatListBlocks, b)) continue;
        const std::string script = TextOf(this, 9, b, 24);
        if (script.empty()) continue;
        LSBLOCKCALL calls;
        calls.Create();
        calls.Set(this, 0, script.c_str());
        for (int i = 0; i < calls.Count(); ++i) {
            const int target = ResolveBlockRef(b, calls.Call(i)->code);
            if (target >= 0 && target < blocks->count) called[size_t(target)] = 1;
        }
        calls.Destroy();
    }
    int removed = 0;
    // Runs from the end because a removal shifts only the ranks after it, so b and called stay
    // right for the blocks still to come.
    for (int b = blocks->count - 1; b >= 0; --b) {
        if (!IsItemStandard(kCatListBlocks, b) || called[size_t(b)]) continue;
        int32_t category = -1, rank = -1;
        if (!ItemToClusterAndItem(kCatListBlocks, b, &category, &rank, 0)) return -1;
        if (CountReferences(9, category, rank) > 0) continue;
        if (!RemoveItemsInCluster(9, category, rank, 1)) return -1;
        ++removed;
    }
    return removed;
}

// ---------------------------------------------------------------------------------------
// The script menu

namespace {

// The models are sorted by a comparison that finds the catalogue through one process-wide
// pointer; the lock keeps two sorts from sharing it.
std::mutex g_menuLock;
// Set and cleared by ListScriptMenu under the lock, and null at other times, so ModelNameBefore
// may run only inside that sort.
const CATALOG* g_menuCatalogue = nullptr;

bool ModelNameBefore(int a, int b) {
    char x[160] = {}, y[160] = {};
    g_menuCatalogue->GetItemName(x, kCatListModels, a, 1, 0, sizeof x);
    g_menuCatalogue->GetItemName(y, kCatListModels, b, 1, 0, sizeof y);
    const int order = platform::Collate(x, y, true);
    // Equal names fall back to the rank, which gives the models one definite order.
    return order != 0 ? order < 0 : a < b;
}

// The blank-separated words of a text.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' &&
               text[end] != '\n')
            ++end;
        if (end > at) out.push_back(text.substr(at, end - at));
        // Only the first line counts. Without this break the scan would stand still on the line
        // end, since only blanks and tabs are skipped.
        if (end < text.size() && (text[end] == '\r' || text[end] == '\n')) break; // one line
        at = end;
    }
    return out;
}

int Add(LIST* out, int rank) {
    // ListScriptMenu has let through item sizes 2 and 4 only, so anything but 2 is the 32-bit
    // form.
    if (out->itemSize == 2) {
        const int16_t v = int16_t(rank);
        return out->AddItem(&v);
    }
    const int32_t v = rank;
    return out->AddItem(&v);
}

} // namespace

// The menu of scripts continuing a choice of n blocks: the models (sorted by name) then the
// blocks, as ranks in a LIST of int16 or int32 items; the number of models at its head, -1 on
// bad arguments.
int CATALOG::ListScriptMenu(LIST* out, int n, const int* blocks) const {
    if (!out || (out->itemSize != 2 && out->itemSize != 4) || n < 0 || n > 8 || (n > 0 && !blocks))
        return -1;
    out->Clear();
    std::vector<std::string> wanted;
    for (int i = 0; i < n; ++i) {
        char code[80] = {};
        if (!GetItemCode(code, kCatListBlocks, blocks[i], IsOnDemand() ? fileHandle : 0,
                         sizeof code))
            return -1;
        // The codes are written with a slash in the scripts, so they get one here to be compared
        // with whole words.
        wanted.push_back(std::string("/") + code);
    }
    std::vector<int> models, menuBlocks;
    const LIST* all = UseList(kCatListBlocks);
    for (int b = 0; all && b < all->count; ++b) {
        const std::string script = TextOf(this, 9, b, 24);
        // A menu script opens with a comment line such as "// /A /B /C". After the two slashes are
        // dropped the words are /A, /B and /C; for a choice of A and B the line matches, and /C is
        // what comes next.
        if (script.compare(0, 4, "// /") != 0) continue;
        const std::vector<std::string> words = Words(script.substr(2));
        // A line of exactly n words still matches; it has no next word, so the block itself goes
        // into the menu.
        if (words.size() < size_t(n)) continue;
        bool match = true;
        for (int i = 0; i < n && match; ++i)
            match = CATALOG_EqualNoCase(words[size_t(i)].c_str(), wanted[size_t(i)].c_str()) != 0;
        if (!match) continue;
        const std::string next = words.size() > size_t(n) ? words[size_t(n)] : std::string();
        // The next word, without its slash, is looked up as a model code. If it is missing or
        // unknown the result is -1 and the block itself is listed.
        const int model = next.size() > 1 && next[0] == '/'
                              ? GetItemRankFromCode(kCatListModels, next.c_str() + 1,
                                                    IsOnDemand() ? fileHandle : 0)
                              : -1;
        if (model >= 0) {
            // Several scripts may go on with the same model, which is listed once.
            if (std::find(models.begin(), models.end(), model) == models.end())
                models.push_back(model);
        } else {
            menuBlocks.push_back(b);
        }
    }
    {
        std::lock_guard<std::mutex> lock(g_menuLock);
        g_menuCatalogue = this;
        std::sort(models.begin(), models.end(), ModelNameBefore);
        g_menuCatalogue = nullptr;
    }
    for (int m : models)
        if (!Add(out, m)) return -1;
    for (int b : menuBlocks)
        if (!Add(out, b)) return -1;
    // The blocks follow the models in catalogue order, so this count is also the index of the
    // first block in out.
    return int(models.size());
}
