// The dictionary record: languages, the .lng file, the key comparison and look-ups.
//
// Sorting and look-ups use one and the same order (the loose key comparison), whether the
// dictionary was built in memory or read from a file, so that a dictionary built, saved and
// loaded again finds every line it holds. Scrambling only hides the strings from a casual
// look at the file; nothing relies on it for secrecy.
#include "engine/base/dico.h"

#include "engine/base/dico_internal.h"
#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/safe_save.h"
#include "platform/kernel/last_error.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct KnownLang {
    const char* code;
    const char* abbreviation;
};

// The position in this table is the language's rank. AddMissingLanguages appends by position, so
// new entries may only go at the end: a changed order would give the languages of existing files
// the wrong codes.
const KnownLang kLangs[DICO_LANG_COUNT] = {
    {"Ident", "___"}, {"FRA", "FRA"}, {"ENG", "ENG"}, {"DEU", "DEU"}, {"NLD", "NLD"},
    {"ITA", "ITA"},   {"ESP", "ESP"}, {"SVE", "SVE"}, {"NOR", "NOR"}, {"CZE", "CSY"},
    {"POL", "PLK"},   {"DEN", "DAN"}, {"FIN", "FIN"}, {"POR", "PTG"}, {"USA", "ENU"},
    {"GRE", "ELL"},   {"CHT", "CHT"}, {"TRK", "TRK"}, {"LIT", "LTH"}, {"RUS", "RUS"},
    {"HEB", "HEB"},   {"HUN", "HUN"}, {"CHS", "CHS"}, {"SKY", "SKY"}, {"ROM", "ROM"},
    {"ESX", "ES_"},   {"ENA", "ENA"}, {"LVI", "LVI"}, {"SRL", "SRL"},
};

// The header and record sizes are the raw bytes of DICO and DICOLANG as they lie in the file, so a
// change to either structure changes the file format.
constexpr int kHeaderSize = 54;
constexpr int kRecordSize = 48;
// Where the records begin, counted from the header, when the header's own dataOffset is 0.
constexpr int kOldDataOffset = 2084;
constexpr int kClusterStep = 8;
constexpr int kItemsPerCluster = 64;

// ---- Key comparison --------------------------------------------------------------------

bool Skippable(unsigned char c) {
    // These characters do not count when keys are compared, so "Save" and "Sv" are loosely equal,
    // while capital A and E do count. NUL is not in the set, which ends the skipping loops.
    // Loading does not sort again, so another set would break the binary search in files already
    // saved.
    return (c >= 1 && c <= 32) || c >= 128 || c == '&' || c == '?' || c == '_' || c == 'a' ||
           c == 'e';
}

// A place in a key during comparison: p stands on the next character that counts or on the NUL,
// counter is the position reached, and marker is the position of the last '&' passed, or -1 when
// there was none.
struct KeyCursor {
    const unsigned char* p;
    int counter;
    int marker;
};

// Skips to the first character that counts. An '&' in front gives marker 0, or 1 when another
// skipped character precedes it: "&Open" gives 0, " &Open" gives 1.
KeyCursor StartKey(const char* text) {
    KeyCursor k{reinterpret_cast<const unsigned char*>(text), 0, -1};
    bool other = false;
    while (*k.p && Skippable(*k.p)) {
        if (*k.p == '&')
            k.marker = other ? 1 : 0;
        else
            other = true;
        ++k.p;
    }
    k.counter = other ? 1 : 0;
    return k;
}

// Moves to the next character that counts; p must not stand on the NUL. A run of skipped
// characters adds one to counter however long it is. In "P&rint" the step from 'P' makes counter
// 1, sets marker to 1 and ends on 'r' with counter 2.
void StepKey(KeyCursor& k) {
    ++k.p;
    ++k.counter;
    while (*k.p && Skippable(*k.p)) {
        if (*k.p == '&') k.marker = k.counter;
        if (!Skippable(k.p[-1])) ++k.counter;
        ++k.p;
    }
}

// ---- Files -----------------------------------------------------------------------------

bool ReadExactly(HFILE h, void* out, int64_t n) {
    if (n == 0) return true;
    // The bounds keep the cast to UINT from changing the value; a short read counts as failure.
    return n > 0 && n <= INT32_MAX && _lread(h, out, UINT(n)) == UINT(n);
}

bool WriteExactly(HFILE h, const void* bytes, int64_t n) {
    if (n == 0) return true;
    return n > 0 && n <= INT32_MAX &&
           _lwrite(h, static_cast<const char*>(bytes), UINT(n)) == UINT(n);
}

// A language record as read from a file: the figures must hold together and every offset
// must lie inside the file; lines is the line count all languages share (-1: not known yet).
bool PlausibleRecord(const DICOLANG& r, int64_t fileSize, int lines) {
    const LIST& c = r.strings.clusters;
    const LIST& s = r.strings.items;
    // The sizes of the items are fixed by the format: an INDEX of 8 bytes for each line and single
    // bytes for the text.
    if (c.itemSize != int16_t(sizeof(INDEX)) || s.itemSize != 1) return false;
    if (c.count < 0 || s.count < 0) return false;
    if (lines >= 0 && c.count != lines) return false;
    // Computed in 64 bits, so that a large offset plus a large count cannot wrap round and seem to
    // lie inside the file.
    if (int64_t(c.data) + int64_t(c.count) * 8 > fileSize) return false;
    if (int64_t(s.data) + int64_t(s.count) > fileSize) return false;
    return true;
}

// Replaces the fields that have a meaning only in memory. The code gets a NUL of its own so that
// string functions stop inside it, and the capacities become the counts, the size about to be
// read.
void RecordForMemory(DICOLANG& r) {
    r.code[sizeof r.code - 1] = 0;
    r.strings.clusters.growStep = kClusterStep;
    r.strings.items.growStep = kClusterStep * kItemsPerCluster;
    r.strings.clusters.capacity = r.strings.clusters.count;
    r.strings.items.capacity = r.strings.items.count;
    r.strings.clusters.reserved1 = r.strings.clusters.reserved2 = 0;
    r.strings.items.reserved1 = r.strings.items.reserved2 = 0;
}

void CopyCode(char* out, const char* code) {
    // Clears all 8 bytes and copies at most 7, so the code always ends with a NUL and a longer one
    // is cut.
    std::memset(out, 0, 8);
    if (code) std::strncpy(out, code, 7);
}

std::string BackupName(const char* path) {
    std::string p(path);
    size_t slash = p.find_last_of("\\/:");
    // A '.' in a folder name is not an extension: "dico.lng" gives "dico.bak", but "a.b\dico"
    // gives "a.b\dico.bak".
    size_t dot = p.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.erase(dot);
    return p + ".bak";
}

} // namespace

// ---------------------------------------------------------------------------------------
// Known languages and the comparison

const char* DICO_KnownLangCode(int rank) {
    return rank >= 0 && rank < DICO_LANG_COUNT ? kLangs[rank].code : nullptr;
}

const char* DICO_KnownLangAbbreviation(int rank) {
    return rank >= 0 && rank < DICO_LANG_COUNT ? kLangs[rank].abbreviation : nullptr;
}

// Compares whole codes with the table of known languages; GetLangRankFromCode instead accepts the
// beginning of a code and looks in one dictionary.
int DICO_FindLangCode(const char* code) {
    if (!code) return -1;
    for (int r = 0; r < DICO_LANG_COUNT; ++r)
        if (platform::Cp1252EqualNoCase(code, kLangs[r].code)) return r;
    return -1;
}

int DICO_CompareKeys(const char* a, const char* b) {
    if (!a) a = "";
    if (!b) b = "";
    KeyCursor x = StartKey(a), y = StartKey(b);
    // Neither key has a character that counts, as with "" and "&", so the full texts are collated;
    // otherwise all such keys would be equal.
    if (!*x.p && !*y.p) return platform::Collate(a, b, false);
    while (*x.p == *y.p && *x.p) {
        StepKey(x);
        StepKey(y);
    }
    if (*x.p != *y.p) return int(*x.p) - int(*y.p);
    // The characters that count are the same, so the '&' decides: "Print" comes before "&Print"
    // (marker -1 and 0), and that before "P&rint" (marker 1). Other skipped characters leave the
    // result at 0, so 0 does not mean the same text.
    return x.marker < y.marker ? -1 : x.marker > y.marker ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Life

void DICO::Init() {
    // Sets the fields without freeing any strings, which is why Load and ReadHeader call Destroy
    // before it.
    langs.Create(1, kRecordSize);
    flags = 0;
    file = 0;
    curLang = DICO_LANG_FRA;
    dataOffset = kHeaderSize;
    recordsAt = 1;
    keyLang = DICO_LANG_FRA;
    std::memset(reserved, 0, sizeof reserved);
}

void DICO::Destroy() {
    // With a kept-open file the list holds no memory, only an offset, so there is nothing to free.
    // The handle is closed only if the dictionary owns it.
    if (flags & DICO_FILEOPEN) {
        if ((flags & DICO_OWNSFILE) && file > 0) _lclose(file);
        file = 0;
        flags &= ~(DICO_FILEOPEN | DICO_OWNSFILE);
        langs.Create(1, kRecordSize); // its data field was a file offset
        return;
    }
    Clear();
    langs.Destroy();
}

void DICO::Clear() {
    if (flags & DICO_FILEOPEN) return;
    while (langs.count > 0)
        if (!RemoveLanguage(0)) break;
}

// Gives null for a kept-open file, which is how the setters built on it refuse such a dictionary.
// The pointer leads into the list, so fetch it again after adding or removing a language.
DICOLANG* DICO::UseLang(int rank) const {
    if (flags & DICO_FILEOPEN) return nullptr;
    return static_cast<DICOLANG*>(langs.UseItem(rank));
}

// Copies the record alone, not its strings. From memory the copy shares the dictionary's blocks
// and must not be destroyed; from a kept-open file its data fields are file offsets.
int DICO::GetLang(int rank, DICOLANG* out) const {
    if (!out || rank < 0 || rank >= langs.count) return 0;
    if (flags & DICO_FILEOPEN) {
        if (!langs.GetItem(out, rank, file)) return 0;
        out->code[sizeof out->code - 1] = 0;
        return 1;
    }
    DICOLANG* r = UseLang(rank);
    if (!r) return 0;
    *out = *r;
    return 1;
}

int DICO::GetLinesNb() const {
    DICOLANG r;
    // Language 0 answers for all: each language must hold the same number of lines, and the
    // methods that add or remove lines do so in all of them.
    return GetLang(0, &r) ? r.strings.clusters.count : 0;
}

int DICO::InitLanguage(DICOLANG* record, const char* code) {
    if (!record) return 0;
    record->strings.Create(kClusterStep, 1, kItemsPerCluster);
    CopyCode(record->code, code);
    return 1;
}

int DICO::AddLanguage(const char* code) {
    if (flags & DICO_FILEOPEN) return 0;
    DICOLANG r;
    InitLanguage(&r, code);
    int lines = GetLinesNb();
    // A new language starts with one empty string for each existing line, so that its line count
    // matches the others.
    for (int i = 0; i < lines; ++i) {
        if (!r.strings.AddCluster("", 1)) {
            r.strings.Destroy();
            return 0;
        }
    }
    // From here the list's record owns the strings; r is destroyed only when the list did not take
    // it.
    if (!langs.AddItem(&r)) {
        r.strings.Destroy();
        return 0;
    }
    return 1;
}

int DICO::RemoveLanguage(int rank) {
    DICOLANG* r = UseLang(rank);
    if (!r) return 0;
    // The strings are freed first, because removing the item drops only the record that leads to
    // them.
    r->strings.Destroy();
    return langs.RemoveItem(rank);
}

int DICO::AddMissingLanguages() {
    if (flags & DICO_FILEOPEN) return 0;
    while (langs.count < DICO_LANG_COUNT) {
        // The count is the rank of the next language, so existing records are taken to be in the
        // order of the known table.
        int rank = langs.count;
        if (!AddLanguage(kLangs[rank].code)) return 0;
        // Runs only at the moment CHS is created, so a dictionary that already has it is left
        // alone. After the swap CHT holds the new empty lines.
        if (rank == DICO_LANG_CHS) {
            // Chinese strings of old files were kept under CHT; they belong to CHS.
            DICOLANG* cht = UseLang(DICO_LANG_CHT);
            DICOLANG* chs = UseLang(DICO_LANG_CHS);
            if (cht && chs) std::swap(cht->strings, chs->strings);
        }
    }
    return 1;
}

int DICO::Copy(const DICO* other) {
    // Copying a dictionary onto itself is refused because Clear would empty the source first.
    if (!other || other == this || (flags & DICO_FILEOPEN)) return 0;
    Clear();
    // The copy lives in memory even when the source is a kept-open file. The scrambled flag goes
    // along because the strings are copied as they are stored.
    flags = other->flags & ~(DICO_FILEOPEN | DICO_OWNSFILE);
    curLang = other->curLang;
    keyLang = other->keyLang;
    int n = other->langs.count;
    for (int k = 0; k < n; ++k) {
        DICOLANG source;
        if (!other->GetLang(k, &source)) return 0;
        DICOLANG r;
        InitLanguage(&r, source.code);
        // The strings of a kept-open source are read through its file handle; those of one in
        // memory are copied from its blocks.
        int ok = (other->flags & DICO_FILEOPEN) ? r.strings.Concat(&source.strings, other->file)
                                                : r.strings.Copy(&source.strings);
        if (!ok || !langs.AddItem(&r)) {
            r.strings.Destroy();
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Codes and languages

const char* DICO::UseLangCode(int rank) const {
    if (flags & DICO_FILEOPEN) {
        // There is no record in memory to point into, so the code is kept here until the next call
        // on the same thread.
        static thread_local DICOLANG r;
        return GetLang(rank, &r) ? r.code : nullptr;
    }
    DICOLANG* r = UseLang(rank);
    return r ? r->code : nullptr;
}

int DICO::SetLangCode(int rank, const char* code) {
    DICOLANG* r = UseLang(rank);
    if (!r) return 0;
    CopyCode(r->code, code);
    return 1;
}

int DICO::GetLangRankFromCode(const char* code) const {
    if (!code || !*code) return -1;
    size_t n = std::strlen(code);
    for (int k = 0; k < langs.count; ++k) {
        const char* c = UseLangCode(k);
        if (!c) continue;
        size_t m = std::strlen(c);
        // The given text may be just the beginning of a code, and the first match wins: with the
        // known languages in order "EN" finds ENG, which stands before ENA.
        if (m >= n && platform::Cp1252EqualNoCase(std::string_view(c, n), code)) return k;
    }
    return -1;
}

int DICO::SetKeyLang(int rank) {
    int previous = keyLang;
    if (rank < 0 || rank >= langs.count || (flags & DICO_FILEOPEN)) return previous;
    // Only the translated languages are scrambled: the strings change sides with the key.
    bool scrambled = (flags & DICO_SCRAMBLED) != 0;
    if (scrambled) SetScrambled(0);
    keyLang = int16_t(rank);
    // The binary search needs the lines in the order of the key language, so a new key language
    // means a new sort.
    SortLines(rank);
    if (scrambled) SetScrambled(1);
    return previous;
}

int DICO::SetKeyLangFromCode(const char* code) {
    int rank = GetLangRankFromCode(code);
    // Rank 0 holds the identifiers and cannot be chosen as the key language by code; like an
    // unknown code, it leaves the choice as it was.
    if (rank <= 0) return keyLang;
    return SetKeyLang(rank);
}

int DICO::SetCurLangFromCode(const char* code) {
    int rank = DICO_FindLangCode(code);
    // The rank comes from the known table, not from this dictionary, so curLang may name a
    // language that it does not hold.
    if (rank >= 0) curLang = rank;
    return rank;
}

char* DICO::GetCurLangCode(char* text) const {
    if (!text) return text;
    text[0] = 0;
    const char* c = UseLangCode(curLang);
    // The text needs room for 8 bytes, the longest code and its NUL.
    if (c) std::strcpy(text, c);
    return text;
}

int DICO::IsLangEmpty(int rank) const {
    int lines = GetLinesNb();
    std::string text;
    for (int i = 0; i < lines; ++i)
        if (orvex::dico::LineString(*this, rank, i, text) && !text.empty()) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Strings

// The raw bytes of a line's cluster (its NUL included), read without the heap so that a
// translation still works when memory runs out.
bool orvex::dico::LineBytes(const DICO& d, const DICOLANG& r, int line, std::string& out) {
    out.clear();
    const VLIST& v = r.strings;
    if (line < 0 || line >= v.clusters.count) return false;
    if (d.flags & DICO_FILEOPEN) {
        INDEX x;
        if (!v.clusters.GetItem(&x, line, d.file)) return false;
        // The cluster must lie inside the language's text; the sum is made in 64 bits so that it
        // cannot wrap.
        if (x.first < 0 || x.count < 0 || int64_t(x.first) + x.count > v.items.count) return false;
        out.resize(size_t(x.count));
        return x.count == 0 || v.items.GetItems(out.data(), x.first, x.count, d.file);
    }
    int32_t n = 0;
    const char* p = static_cast<const char*>(v.UseCluster(line, &n));
    if (!p && n > 0) return false;
    if (n > 0) out.assign(p, size_t(n));
    return true;
}

// Gives the stored bytes, still scrambled if the dictionary is. Scrambling can produce a zero byte
// inside the text, so use length and not the first NUL. The result lies in a shared buffer and
// lasts until that is next filled.
const char* DICO::ReadLineString(const DICOLANG* record, int line, int32_t* length) const {
    if (length) *length = 0;
    if (!record) return nullptr;
    std::string bytes;
    if (!orvex::dico::LineBytes(*this, *record, line, bytes)) return nullptr;
    LIST& buffer = orvex::dico::Buffer();
    buffer.Clear();
    // The string without its NUL, then a NUL of ours in case the file left it out.
    size_t n = bytes.size();
    int32_t own = int32_t(n > 0 && bytes[n - 1] == 0 ? n - 1 : n);
    bytes.push_back('\0');
    if (!buffer.AddItems(bytes.data(), int(bytes.size()))) return nullptr;
    if (length) *length = own;
    return static_cast<const char*>(buffer.UseItems());
}

// The string of a line in a language, unscrambled; false when it cannot be read.
bool orvex::dico::LineString(const DICO& d, int language, int line, std::string& out) {
    out.clear();
    DICOLANG r;
    if (!d.GetLang(language, &r)) return false;
    if (!LineBytes(d, r, line, out)) return false;
    // The closing NUL is stored unscrambled, so it has to go before the rest is unscrambled.
    if (!out.empty() && out.back() == 0) out.pop_back();
    if ((d.flags & DICO_SCRAMBLED) && language != 0 && language != d.keyLang)
        DICO::ScrambleString(&r, out.data(), int(out.size()));
    size_t nul = out.find('\0');
    if (nul != std::string::npos) out.erase(nul);
    return true;
}

// XORs the text with the language code, repeated as needed, so the same call scrambles and
// unscrambles. With code "ENG", 'A' (0x41) and 'E' (0x45) give 0x04, and 0x04 with 'E' gives 'A'
// again. An empty code leaves the text unchanged.
void DICO::ScrambleString(const DICOLANG* record, char* text, int length) {
    if (!record || !text) return;
    size_t n = strnlen(record->code, sizeof record->code);
    if (n == 0) return;
    for (int i = 0; i < length; ++i)
        text[i] = char(text[i] ^ record->code[size_t(i) % n]);
}

int DICO::GetStringFromLineRank(int language, int line, LIST* list) const {
    if (!list) return 0;
    std::string s;
    if (!orvex::dico::LineString(*this, language, line, s)) return 0;
    return list->AddItems(s.c_str(), int(s.size()) + 1);
}

int DICO::GetStringFromKey(int language, const char* key, LIST* list) const {
    // Language -1 asks for the line number alone, without a translation.
    int line = FindLineInLang(key, nullptr, -1);
    if (line < 0) return 0;
    return GetStringFromLineRank(language, line, list);
}

// Hands out the stored string itself, without a copy and without unscrambling, and only for a
// dictionary in memory.
const char* DICO::UseString(int language, int line) const {
    DICOLANG* r = UseLang(language);
    if (!r) return nullptr;
    int32_t n = 0;
    const char* p = static_cast<const char*>(r->strings.UseCluster(line, &n));
    // Only a string that ends inside its cluster can be handed out as a C string.
    if (!p || n <= 0 || !std::memchr(p, 0, size_t(n))) return nullptr;
    return p;
}

const char* DICO::UseStringFromKey(const char* key, int language) const {
    int line = FindLineInLang(key, nullptr, -1);
    return line >= 0 ? UseString(language, line) : nullptr;
}

// Scrambles a copy of the text when the language needs it and stores it with a plain NUL; null is
// stored as an empty string. Changing a key here does not move its line, so the caller must keep
// the lines sorted.
int DICO::SetStringFromLineRank(int language, int line, const char* text) {
    DICOLANG* r = UseLang(language);
    if (!r || line < 0 || line >= r->strings.clusters.count) return 0;
    std::string s = text ? text : "";
    if ((flags & DICO_SCRAMBLED) && language != 0 && language != keyLang)
        ScrambleString(r, s.data(), int(s.size()));
    return r->strings.PutCluster(s.c_str(), int(s.size()) + 1, line);
}

int DICO::SetStringFromKey(int language, const char* key, const char* text) {
    int line = FindLineInLang(key, nullptr, -1);
    if (line < 0) return 0;
    return SetStringFromLineRank(language, line, text);
}

int DICO::SetScrambled(int scrambled) {
    if (flags & DICO_FILEOPEN) return 0;
    bool now = (flags & DICO_SCRAMBLED) != 0;
    if (now == (scrambled != 0)) return 1;
    for (int k = 0; k < langs.count; ++k) {
        // The identifiers and the keys stay readable. LineString and SetStringFromLineRank make
        // the same exception, and the three must agree.
        if (k == 0 || k == keyLang) continue;
        DICOLANG* r = UseLang(k);
        if (!r) return 0;
        int lines = r->strings.clusters.count;
        for (int i = 0; i < lines; ++i) {
            int32_t n = 0;
            char* p = static_cast<char*>(r->strings.UseCluster(i, &n));
            if (p && n > 1) ScrambleString(r, p, n - 1); // the NUL stays
        }
    }
    flags ^= DICO_SCRAMBLED;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Lines

int DICO::SortLines(int rank) {
    if (flags & DICO_FILEOPEN) return 0;
    if (rank < 0) rank = keyLang;
    if (rank >= langs.count) return 0;
    int lines = GetLinesNb();
    // The keys are read out once, unscrambled, so that the sort does not fetch two strings for
    // each comparison.
    std::vector<std::string> keys(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i)
        if (!orvex::dico::LineString(*this, rank, i, keys[size_t(i)])) return 0;
    std::vector<int32_t> order(static_cast<size_t>(lines));
    std::iota(order.begin(), order.end(), 0);
    // order[k] is the old rank of the line that comes k-th: keys "Quit", "Open" give 1, 0. Being
    // stable, the sort keeps loosely equal keys in their present order.
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        return DICO_CompareKeys(keys[size_t(x)].c_str(), keys[size_t(y)].c_str()) < 0;
    });
    // The same order is applied to each language; otherwise translations would end up beside the
    // wrong key.
    for (int k = 0; k < langs.count; ++k) {
        DICOLANG* r = UseLang(k);
        if (!r || !r->strings.ReorderClusters(order.data())) return 0;
    }
    return 1;
}

int DICO::InsertEmptyLine(int rank) {
    if (flags & DICO_FILEOPEN) return 0;
    for (int k = 0; k < langs.count; ++k) {
        DICOLANG* r = UseLang(k);
        if (!r || !r->strings.InsertCluster("", 1, rank)) {
            // Takes the line out again from the languages that already got it, so that the line
            // counts stay equal.
            for (int j = 0; j < k; ++j)
                UseLang(j)->strings.RemoveCluster(rank);
            return 0;
        }
    }
    return 1;
}

int DICO::RemoveLine(int rank) {
    if (flags & DICO_FILEOPEN) return 0;
    if (rank < 0 || rank >= GetLinesNb()) return 0;
    for (int k = 0; k < langs.count; ++k) {
        DICOLANG* r = UseLang(k);
        if (!r || !r->strings.RemoveCluster(rank)) return 0;
    }
    return 1;
}

int DICO::RemoveKey(const char* key) {
    int line = FindLineInLang(key, nullptr, -1);
    return line >= 0 ? RemoveLine(line) : 0;
}

int DICO::FindLineNoCase(const char* key) const {
    if (!key) return -1;
    int lines = GetLinesNb();
    std::string s;
    // Goes through all lines because the sort order is not that of a comparison without case. The
    // characters that the loose comparison skips count here.
    for (int i = 0; i < lines; ++i)
        if (orvex::dico::LineString(*this, keyLang, i, s) && platform::Cp1252EqualNoCase(s, key))
            return i;
    return -1;
}

int DICO::CopyTranslations(const char* fromKey, int line) {
    int from = FindLineInLang(fromKey, nullptr, -1);
    if (from < 0 || line < 0 || line >= GetLinesNb()) return 0;
    std::string s;
    for (int k = 1; k < langs.count; ++k) {
        if (k == keyLang) continue;
        // An empty translation is not copied, so it does not wipe out one the target line already
        // has.
        if (orvex::dico::LineString(*this, k, from, s) && !s.empty())
            SetStringFromLineRank(k, line, s.c_str());
    }
    return 1;
}

int DICO::IsTranslated(const char* key) const {
    int line = FindLineInLang(key, nullptr, -1);
    if (line < 0) return 0;
    std::string s;
    for (int k = 1; k < langs.count; ++k)
        if (k != keyLang && orvex::dico::LineString(*this, k, line, s) && !s.empty()) return 1;
    return 0;
}

int DICO::InsertLine(const char* ident, const char* key, const char* copyFrom) {
    if (!key || (flags & DICO_FILEOPEN)) return -1;
    if (!AddMissingLanguages()) return -1;
    int line = FindLineInLang(key, nullptr, -1);
    std::string found;
    if (line < 0) {
        // The complement gives back the insertion place: -3 becomes 2.
        line = ~line;
        if (!InsertEmptyLine(line) || !SetStringFromLineRank(keyLang, line, key)) return -1;
        // The source key is looked up after the insertion, so its line number already allows for
        // the new line.
        if (copyFrom) CopyTranslations(copyFrom, line);
    } else if (orvex::dico::LineString(*this, keyLang, line, found) && found != key) {
        // Only a loosely equal key is there: this one gets its own line in the same run.
        if (!InsertEmptyLine(line) || !SetStringFromLineRank(keyLang, line, key)) return -1;
        if (copyFrom) CopyTranslations(copyFrom, line);
        // The translations are copied before the sort because line may be out of date after it;
        // the key is then searched again.
        SortLines(keyLang);
        line = FindLineInLang(key, nullptr, -1);
        if (line < 0) return -1;
    }
    // This is also reached when the very same key was there: its translations stay and only its
    // identifier changes.
    if (ident && *ident) SetStringFromLineRank(0, line, ident);
    return line;
}

int DICO::RemoveDuplicateLines() {
    if (flags & DICO_FILEOPEN) return 0;
    std::string s, next;
    // Runs from the last line to the first, so a removal does not shift lines still to be looked
    // at. Only neighbours are compared, which relies on sorted lines; of two equal keys the later
    // one stays.
    for (int i = GetLinesNb() - 1; i >= 0; --i) {
        if (!orvex::dico::LineString(*this, keyLang, i, s)) return 0;
        bool remove = s.empty();
        if (!remove && i + 1 < GetLinesNb() && orvex::dico::LineString(*this, keyLang, i + 1, next))
            remove = s == next;
        if (remove && !RemoveLine(i)) return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Files

int DICO::Load(const char* path, int keepOpen) {
    Destroy();
    Init();
    char defaultPath[MAX_PATH];
    if (!path) {
        DICO_GetDefaultPath(defaultPath);
        path = defaultPath;
    }
    // A kept-open file is shared for everything: the engine writes the current language into
    // it (StoreCurLangInFile) and a new dictionary may be saved over it (renamed) meanwhile.
    HFILE h = HFILE_ERROR;
    if (keepOpen) {
        HANDLE f =
            CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
        if (f != INVALID_HANDLE_VALUE) h = HFILE(f);
    } else {
        h = _lopen(path, OF_READ | OF_SHARE_DENY_WRITE);
    }
    if (h == HFILE_ERROR) {
        // Set even when nothing could be opened: the dictionary is then empty and usable, and Save
        // looks at this flag.
        flags |= DICO_LOADED;
        return 0;
    }
    int error = ReadHeader(h, keepOpen);
    if (error) {
        // The handle is taken out of the dictionary first, so that Destroy does not take a file
        // offset for memory and the file is closed just once.
        if (flags & DICO_FILEOPEN) {
            flags &= ~(DICO_FILEOPEN | DICO_OWNSFILE);
            file = 0;
            langs.Create(1, kRecordSize);
        }
        _lclose(h);
        Destroy();
        Init();
        flags |= DICO_LOADED;
        return 0;
    }
    // ReadHeader never takes ownership, so a caller that passes its own handle keeps it. Here the
    // file was opened by Load, and Destroy is to close it.
    if (keepOpen)
        flags |= DICO_OWNSFILE;
    else
        _lclose(h);
    flags |= DICO_LOADED;
    return 1;
}

// Reads a dictionary whose header is at the handle's present position. Gives 0, or 2001 for a bad
// header, 2002 for positions or records that do not fit, 2005 for a bad handle and 2007 for a file
// operation that failed; ReadLanguages adds 2003.
int DICO::ReadHeader(HFILE handle, int keepOpen) {
    if (handle <= 0) return 2005;
    int64_t start = orvex::FileTell(handle);
    int64_t size = orvex::FileSizeOf(handle);
    if (start < 0 || size < 0) return 2007;
    // The header goes into a local record, so the dictionary keeps its contents until the checks
    // below have passed.
    DICO h;
    if (start + kHeaderSize > size || !ReadExactly(handle, &h, kHeaderSize)) return 2001;
    if (h.langs.itemSize != kRecordSize || h.langs.count < 0 || h.langs.count > DICO_LANG_COUNT)
        return 2001;
    // Read as unsigned, so an offset above 32767 does not turn negative.
    int64_t offset = h.dataOffset == 0 ? kOldDataOffset : uint16_t(h.dataOffset);
    // With recordsAt 0 the records are found from the header's start, otherwise langs.data holds
    // their place in the file. Save writes 1 and 54, so its records start at byte 54.
    int64_t records = h.recordsAt == 0 ? start + offset : int64_t(h.langs.data);
    if (records < start + kHeaderSize || records + int64_t(h.langs.count) * kRecordSize > size)
        return 2002;
    // Rank 0 cannot be the key language, so 0 here stands for none given and French is taken.
    int key = h.keyLang == 0 ? DICO_LANG_FRA : h.keyLang;
    if (h.langs.count > 0 && (key < 0 || key >= h.langs.count)) return 2002;
    // ReadLanguages reads from the current position, so this seek has to come before it.
    if (!orvex::FileSeekTo(handle, records)) return 2007;

    Destroy();
    Init();
    // Only the scrambled bit is taken over; the others describe a dictionary in memory, not the
    // file.
    flags = h.flags & DICO_SCRAMBLED;
    curLang = h.curLang;
    keyLang = int16_t(key);
    langs.count = langs.capacity = h.langs.count;
    if (keepOpen) {
        // The records stay in the file; each is checked once here so that every later
        // read from them stays inside the file.
        langs.data = uint32_t(records);
        file = handle;
        flags |= DICO_FILEOPEN;
        int lines = -1;
        for (int k = 0; k < langs.count; ++k) {
            DICOLANG r;
            if (!langs.GetItem(&r, k, file) || !PlausibleRecord(r, size, lines)) {
                // The caller keeps the handle it gave.
                flags = 0;
                file = 0;
                langs.Create(1, kRecordSize);
                return 2002;
            }
            lines = r.strings.clusters.count;
        }
        flags |= DICO_LOADED;
        return 0;
    }
    langs.capacity = 0;
    return ReadLanguages(handle);
}

int DICO::ReadLanguages(HFILE handle) {
    // ReadHeader passes the number of languages in langs.count; it is taken here before the list
    // is made empty.
    int n = langs.count;
    langs.Create(1, kRecordSize);
    if (handle <= 0) return 2005;
    if (n < 0 || n > DICO_LANG_COUNT) return 2001;
    int64_t size = orvex::FileSizeOf(handle);
    int64_t at = orvex::FileTell(handle);
    if (size < 0 || at < 0) return 2007;
    if (at + int64_t(n) * kRecordSize > size) return 2002;
    std::vector<DICOLANG> records(static_cast<size_t>(n));
    // All records are read at once because reading the strings moves the file position away from
    // them.
    if (!ReadExactly(handle, records.data(), int64_t(n) * kRecordSize)) return 2007;
    auto fail = [&](int code) {
        Clear();
        langs.Destroy();
        return code;
    };
    int lines = -1;
    for (DICOLANG& r : records) {
        if (!PlausibleRecord(r, size, lines)) return fail(2002);
        lines = r.strings.clusters.count;
        RecordForMemory(r);
        LIST& c = r.strings.clusters;
        LIST& s = r.strings.items;
        // In the file the data fields are offsets, in memory they refer to blocks. The offsets are
        // set aside and the fields cleared, so that a failure before the blocks exist does not
        // free an offset.
        uint32_t clustersAt = c.data, itemsAt = s.data;
        c.data = s.data = 0;
        bool ok = orvex::FileSeekTo(handle, clustersAt) && c.AllocAndRead(handle);
        ok = ok && orvex::FileSeekTo(handle, itemsAt) && s.AllocAndRead(handle);
        if (!ok || !r.strings.CheckClusters() || !langs.AddItem(&r)) {
            r.strings.Destroy();
            return fail(ok ? 2002 : 2007);
        }
    }
    flags &= ~(DICO_FILEOPEN | DICO_OWNSFILE);
    flags |= DICO_LOADED;
    // Must come before AddMissingLanguages, which may move the CHT strings to CHS: they were
    // scrambled with the code CHT and would not come back under another code.
    if ((flags & DICO_SCRAMBLED) && !SetScrambled(0)) return fail(2003);
    if (!AddMissingLanguages()) return fail(2003);
    return 0;
}

// Counts the records and their strings, without the header: 48 bytes a language, 8 a line and the
// text. Two languages of 10 lines take 96 + 160 bytes plus text. Gives 0 on failure or when the
// total does not fit an int.
int DICO::ComputeDataSize() const {
    int64_t total = int64_t(kRecordSize) * langs.count;
    for (int k = 0; k < langs.count; ++k) {
        DICOLANG r;
        if (!GetLang(k, &r)) return 0;
        total += int64_t(r.strings.clusters.count) * 8 + r.strings.items.count;
    }
    return total > INT32_MAX ? 0 : int(total);
}

int DICO::WriteLanguages(HFILE handle) {
    if (handle <= 0 || (flags & DICO_FILEOPEN)) return 0;
    int64_t at = orvex::FileTell(handle);
    if (at < 0) return 0;
    int n = langs.count;
    // The records come first but hold the places of the strings, so all places are worked out
    // before anything is written. From byte 54 two languages put the first index at 54 + 96 = 150;
    // with 10 lines its text starts at 230.
    int64_t next = at + int64_t(kRecordSize) * n;
    std::vector<DICOLANG> records(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        DICOLANG* r = UseLang(k);
        if (!r) return 0;
        DICOLANG& w = records[size_t(k)];
        // Works on a copy, because the dictionary's own data fields must go on referring to
        // memory.
        w = *r;
        w.strings.clusters.capacity = w.strings.clusters.count;
        w.strings.items.capacity = w.strings.items.count;
        w.strings.clusters.data = uint32_t(next);
        next += int64_t(w.strings.clusters.count) * 8;
        w.strings.items.data = uint32_t(next);
        next += w.strings.items.count;
        if (next > INT32_MAX) return 0;
    }
    if (!WriteExactly(handle, records.data(), int64_t(kRecordSize) * n)) return 0;
    // Must write in the order in which the places were given out: index, then text, language by
    // language.
    for (int k = 0; k < n; ++k) {
        DICOLANG* r = UseLang(k);
        if (!r->strings.clusters.Write(handle) || !r->strings.items.Write(handle)) return 0;
    }
    return 1;
}

void DICO_GetDefaultPath(char* path) {
    if (!path) return;
    // The path needs MAX_PATH bytes and stays empty when the folder is unknown or the name would
    // not fit.
    path[0] = 0;
    char folder[MAX_PATH];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return;
    std::string p = std::string(folder) + "dico.lng";
    if (p.size() < MAX_PATH) std::strcpy(path, p.c_str());
}

// ---------------------------------------------------------------------------------------
// Saving

int DICO::Save(const char* path) {
    if (flags & DICO_FILEOPEN) return 0;
    char defaultPath[MAX_PATH];
    if (!path) {
        DICO_GetDefaultPath(defaultPath);
        path = defaultPath;
    }
    // A loaded dictionary is written scrambled when the file "p.dsw" lies in the engine's folder.
    bool scramble = false;
    if (flags & DICO_LOADED) {
        char folder[MAX_PATH];
        if (orvex::EngineModuleFolder(folder, sizeof folder)) {
            std::string marker = std::string(folder) + "p.dsw";
            scramble = GetFileAttributesA(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
        }
    }
    bool wasScrambled = (flags & DICO_SCRAMBLED) != 0;
    // Done before the header is copied, so that the flag in the file agrees with the strings that
    // follow it.
    if (scramble) SetScrambled(1);

    // The new file is written beside the old one and takes its place only when complete; the
    // old one becomes the backup.
    bool ok = false;
    platform::SafeSave save;
    if (save.Begin(path)) {
        HFILE h = save.File();
        DICO header;
        std::memcpy(&header, this, sizeof header);
        header.langs.capacity = header.langs.count;
        header.langs.growStep = 1;
        header.langs.data = kHeaderSize; // the records follow the header at 0
        header.file = 0;
        header.dataOffset = kHeaderSize;
        header.recordsAt = 1;
        // The flags about an open or loaded file would be wrong for whoever reads it, so only the
        // scrambled one is written.
        header.flags &= DICO_SCRAMBLED;
        std::memset(header.reserved, 0, sizeof header.reserved);
        ok = WriteExactly(h, &header, kHeaderSize) && WriteLanguages(h);
        // The backup is a copy: the dictionary's name never stands empty between the two.
        if (ok && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES)
            platform::SaveCopyOfFile(path, BackupName(path).c_str());
        ok = ok && save.Commit();
    }
    if (scramble) {
        if (ok)
            orvex::ShowMessageBox("Le cryptage du dico a été réalisé !", "Attention",
                                  orvex::kMbSystemModal | orvex::kMbIconInformation);
        // Brings the strings in memory back to the state they had before the call, whether the
        // save worked or not.
        SetScrambled(wasScrambled ? 1 : 0);
    }
    if (!ok) orvex::ShowMessageBox("xw.dll : dico write error", path, orvex::kMbOk);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Looking up

int DICO::FindLineInLang(const char* key, LIST* list, int language) const {
    std::string t;
    int line = orvex::dico::Find(*this, key, list ? &t : nullptr, language);
    // A key that was found with language -1 adds nothing to the list; a missing key adds the key
    // itself.
    if (list && (line < 0 || language != -1)) list->AddItems(t.c_str(), int(t.size()) + 1);
    return line;
}

// Gives the line, or the complement of the place where a missing key belongs, so any negative
// result means not found. Without a usable key language it gives -1, which is also ~0.
int orvex::dico::Find(const DICO& d, const char* key, std::string* out, int language) {
    if (!key) key = "";
    auto appendKey = [&] {
        if (out) *out = key;
    };
    const int keyLang = d.keyLang;
    auto& langs = d.langs;
    if (langs.count <= 1 || keyLang < 0 || keyLang >= langs.count) {
        appendKey();
        return -1;
    }
    int lines = d.GetLinesNb();
    std::string probe;
    int lo = 0, hi = lines - 1, found = -1;
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        if (!LineString(d, keyLang, mid, probe)) break;
        int c = DICO_CompareKeys(probe.c_str(), key);
        if (c == 0) {
            found = mid;
            break;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    if (found < 0) {
        appendKey();
        NoteMissingKey(key);
        // With keys "Open", "Print", "Quit", looking for "Paste" passes "Print" ('r' before 's',
        // as 'a' is skipped) and stops before "Quit": lo is 2 and the result -3.
        return ~lo;
    }
    if (probe != key) {
        // Loosely equal lines form a run: the exact one when there is one, else the first.
        int first = found;
        // The binary search may land anywhere in the run, so this walks back to its start before
        // the exact key is looked for.
        while (first > 0 && LineString(d, keyLang, first - 1, probe) &&
               DICO_CompareKeys(probe.c_str(), key) == 0)
            --first;
        int exact = -1;
        for (int i = first; i < lines; ++i) {
            if (!LineString(d, keyLang, i, probe) || DICO_CompareKeys(probe.c_str(), key) != 0)
                break;
            if (probe == key) {
                exact = i;
                break;
            }
        }
        found = exact >= 0 ? exact : first;
    }
    if (out && language != -1) {
        std::string& t = *out;
        // In the key language the caller's own text is returned, not the stored key, which may be
        // only loosely equal.
        if (language == keyLang) {
            t = key;
        } else if (!*key) {
            t.clear();
        } else {
            // An empty or unreadable translation falls back to English, and then to the key.
            LineString(d, language, found, t);
            if (t.empty() && langs.count > DICO_LANG_ENG) LineString(d, DICO_LANG_ENG, found, t);
            if (t.empty()) t = key;
        }
        // The translation keeps the key's indentation.
        size_t keyBlanks = std::strspn(key, " ");
        size_t ownBlanks = t.find_first_not_of(' ');
        // The translation's own leading blanks are dropped first: key "  Open" with " Ouvrir"
        // gives "  Ouvrir".
        t.erase(0, ownBlanks == std::string::npos ? t.size() : ownBlanks);
        t.insert(0, keyBlanks, ' ');
    }
    return found;
}

int DICO::FindLine(const char* key, LIST* list) const {
    return FindLineInLang(key, list, curLang);
}

int orvex::dico::Translate(const DICO& d, const char* text, std::string& out) {
    if (!text) text = "";
    if (d.langs.count < 2 || d.curLang == d.keyLang) {
        // With nothing to translate the text is returned up to the first byte 0xA7, so "Open\xA7
        // menu" gives "Open".
        const char* cut = std::strchr(text, '\xA7');
        out.assign(text, cut ? size_t(cut - text) : std::strlen(text));
        return 0;
    }
    // A text of blanks alone is returned as it is and not searched, so it is not noted as a
    // missing key.
    if (text[std::strspn(text, " ")] == 0) {
        out = text;
        return 0;
    }
    return Find(d, text, &out, d.curLang) >= 0 ? 1 : 0;
}

int DICO::TranslateToList(const char* text, LIST* list) const {
    if (!list) return 0;
    std::string t;
    int found = orvex::dico::Translate(*this, text, t);
    list->AddItems(t.c_str(), int(t.size()) + 1);
    return found;
}

int DICO::TranslateText(const char* text, char* out, int size) const {
    if (!out || size <= 0) return 0;
    std::string t;
    int found = orvex::dico::Translate(*this, text, t);
    // A translation that is too long is cut to size - 1 bytes to leave room for the NUL. The
    // result is complete before out is written, so text and out may be the same buffer.
    size_t n = std::min(std::strlen(t.c_str()), size_t(size - 1));
    if (n) std::memmove(out, t.data(), n);
    out[n] = 0;
    return found;
}

// ---------------------------------------------------------------------------------------
// The current language in the file

int DICO::StoreCurLangInFile(const char* path) const {
    char defaultPath[MAX_PATH];
    if (!path) {
        DICO_GetDefaultPath(defaultPath);
        path = defaultPath;
    }
    HANDLE h = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return 0;
    // The file's dates are read here and put back after the write, so that changing the language
    // does not make the dictionary look newer.
    FILETIME created{}, accessed{}, written{};
    BOOL times = GetFileTime(h, &created, &accessed, &written);
    int32_t value = curLang;
    DWORD done = 0;
    // Overwrites just the 4 bytes at 28, where curLang must lie in the header, and only in a file
    // long enough to hold a header. This expects the header at the start of the file.
    bool ok = GetFileSize(h, nullptr) >= uint32_t(kHeaderSize) &&
              SetFilePointer(h, 28, nullptr, FILE_BEGIN) == 28 &&
              WriteFile(h, &value, sizeof value, &done, nullptr) && done == sizeof value;
    if (times) SetFileTime(h, &created, &accessed, &written);
    CloseHandle(h);
    return ok ? 1 : 0;
}
