// Maintenance of dictionaries: merging translations from another dictionary or file,
// importing tabbed texts, and the escapes of the text forms.
#include "engine/base/dico.h"

#include "engine/base/dico_internal.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Copies translations into the lines a dictionary already has and converts the escapes used by its
// text forms. A source file is first turned into a temporary dictionary, which then passes through
// MergeLangFrom: each key of the target is looked up in the source and the text found is stored on
// the target's line. ImportTabText stores line by line without a temporary. None of these paths
// inserts a line into the target. A .cat file can be merged only after
// SetCatalogueDictionaryReader has been given a reader.
orvex::CatalogueDictionaryReader g_catalogueDictionaryReader = nullptr;

constexpr int64_t kTextFileLimit = 64 * 1024 * 1024;

// The lines of a text file (LF or CR LF), each cut to maxLength characters; false when the
// file cannot be read.
bool ReadLines(const char* file, int maxLength, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    if (!orvex::dico::ReadWholeFile(file, kTextFileLimit, bytes)) return false;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > size_t(maxLength)) line.resize(size_t(maxLength));
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

std::string Unescaped(const std::string& text, bool quoted) {
    std::vector<char> out(text.size() + 1);
    if (quoted)
        DICO_UnescapeQuotedText(text.c_str(), out.data());
    else
        DICO_UnescapeText(text.c_str(), out.data());
    return out.data();
}

std::string TrimLineBreaks(std::string s) {
    size_t a = s.find_first_not_of("\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of("\r\n");
    return s.substr(a, b - a + 1);
}

} // namespace

bool orvex::dico::ReadWholeFile(const char* file, int64_t limit, std::string& bytes) {
    bytes.clear();
    HFILE h = file ? _lopen(file, OF_READ | OF_SHARE_DENY_WRITE) : HFILE_ERROR;
    if (h == HFILE_ERROR) return false;
    LONG size = _llseek(h, 0, FILE_END);
    // The size is checked before any memory is taken, and the seek back is needed because finding
    // the size left the position at the end.
    bool ok = size >= 0 && size <= limit && _llseek(h, 0, FILE_BEGIN) == 0;
    if (ok) {
        try {
            bytes.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            ok = false; // closed below all the same
        }
        // A short read counts as failure; an empty file succeeds without reading.
        ok = ok && (size == 0 || _lread(h, bytes.data(), UINT(size)) == UINT(size));
    }
    _lclose(h);
    return ok;
}

// ---------------------------------------------------------------------------------------
// Escapes

void DICO_UnescapeText(const char* text, char* out) {
    if (!out) return;
    if (!text) {
        out[0] = 0;
        return;
    }
    // Each escape shrinks, so out needs no more than the length of text plus one.
    char* o = out;
    for (const char* p = text; *p;) {
        if (p[0] == '\\' && (p[1] == 't' || p[1] == 'r' || p[1] == 'n')) {
            *o++ = p[1] == 't' ? '\t' : p[1] == 'r' ? '\r' : '\n';
            p += 2;
        } else if (p[0] == '\\' && p[1] == '2' && p[2] == '6' && p[3] == '0') {
            *o++ = char(176);
            // The digits are octal for 176 (2 * 64 + 6 * 8), the degree sign in code page 1252;
            // four characters become one byte.
            p += 4;
        } else {
            *o++ = *p++;
        }
    }
    *o = 0;
}

void DICO_UnescapeQuotedText(const char* text, char* out) {
    DICO_UnescapeText(text, out);
    if (!out) return;
    char* o = out;
    // Works in place, since the writing position never passes the reading one. Pairs are taken
    // from the left: three quotes in a row give two.
    for (const char* p = out; *p;) {
        if (p[0] == '"' && p[1] == '"') {
            *o++ = '"';
            p += 2;
        } else {
            *o++ = *p++;
        }
    }
    *o = 0;
}

// The result can be twice as long, as when every character is a TAB, so out needs room for 2 *
// length + 1. A backslash is copied as it is.
void DICO_EscapeText(const char* text, char* out) {
    if (!out) return;
    char* o = out;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\t' || *p == '\r' || *p == '\n') {
            *o++ = '\\';
            *o++ = *p == '\t' ? 't' : *p == '\r' ? 'r' : 'n';
        } else {
            *o++ = *p;
        }
    }
    *o = 0;
}

// ---------------------------------------------------------------------------------------
// Merging

int DICO::MergeLangFrom(DICO* other, int language, int exactOnly) {
    if (!other || other == this || (flags & DICO_FILEOPEN)) return 0;
    if (language < 0 || language >= langs.count || language >= other->langs.count) return 0;
    int otherKey = other->keyLang;
    if (otherKey != keyLang) {
        // Its lines must be sorted on our key language to be searched by our keys.
        if ((other->flags & DICO_FILEOPEN) || keyLang >= other->langs.count) return 0;
        // Changed only for the search; the old key language is put back after the loop.
        other->SetKeyLang(keyLang);
    }
    other->curLang = language;
    int lines = GetLinesNb();
    std::string key, t, theirs;
    for (int i = 0; i < lines; ++i) {
        if (!orvex::dico::LineString(*this, keyLang, i, key) || key.empty()) continue;
        // Up to three tries: the exact key, then without regard to case unless exactOnly is set,
        // then the part before the first CR, even with exactOnly. A key of Open, CR, LF, file is
        // thus also sought as Open.
        int found = orvex::dico::Find(*other, key.c_str(), &t, language);
        if (found < 0 && !exactOnly) {
            found = other->FindLineNoCase(key.c_str());
            if (found >= 0) orvex::dico::LineString(*other, language, found, t);
        }
        if (found < 0 && key.find('\r') != std::string::npos) {
            std::string part = key.substr(0, key.find('\r'));
            found = orvex::dico::Find(*other, part.c_str(), &t, language);
        }
        if (found < 0) continue;
        // Language 0 holds identifiers; those with an underscore, such as IDS_OPEN, or with one of
        // the leading marks are not copied.
        if (language == 0 && (t.find('_') != std::string::npos ||
                              (!t.empty() && (t[0] == '$' || t[0] == '@' || t[0] == '\xA7'))))
            continue;
        // Reads the stored string itself, so an empty translation leaves the target's text alone.
        if (!orvex::dico::LineString(*other, language, found, theirs) || theirs.empty()) continue;
        SetStringFromLineRank(language, i, t.c_str());
    }
    if (otherKey != keyLang) other->SetKeyLang(otherKey);
    return 1;
}

// Stops at the first language that fails; those merged before it stay merged.
int DICO::MergeFrom(DICO* other, int exactOnly) {
    if (!other) return 0;
    for (int k = 0; k < langs.count && k < other->langs.count; ++k) {
        if (k == keyLang) continue;
        if (!MergeLangFrom(other, k, exactOnly)) return 0;
    }
    return 1;
}

int DICO::MergeLangFromFile(const char* file, const char* code) {
    if (!file) return 0;
    size_t n = std::strlen(file);
    int language = DICO_FindLangCode(code);
    if (language < 0) return 0;
    const bool catalogue =
        n >= 4 && platform::Cp1252EqualNoCase(std::string_view(file + n - 4), ".cat");
    DICO other;
    other.Init();
    const orvex::CatalogueDictionaryReader reader = g_catalogueDictionaryReader;
    // Without a reader a .cat file gives 0; either way the temporary is destroyed below.
    int ok = (catalogue ? reader && reader(file, &other) : other.Load(file, 0)) &&
             MergeLangFrom(&other, language, 1);
    other.Destroy();
    return ok;
}

int DICO::ImportTabText(const char* file, const char* code) {
    if (flags & DICO_FILEOPEN) return 0;
    int language = DICO_FindLangCode(code);
    if (language < 0 || language >= langs.count) return 0;
    std::vector<std::string> lines;
    if (!ReadLines(file, 4999, lines)) return 0;
    for (const std::string& line : lines) {
        size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // The line is split and cut before unescaping, so an escaped TAB stays in its field and
        // the limit of 2499 counts the escaped characters.
        std::string key = Unescaped(line.substr(0, std::min<size_t>(tab, 2499)), true);
        std::string rest = line.substr(tab + 1);
        if (rest.size() > 2499) rest.resize(2499);
        std::string translation = Unescaped(rest, true);
        if (translation.empty()) continue;
        int found = FindLineInLang(key.c_str(), nullptr, -1);
        if (found >= 0) SetStringFromLineRank(language, found, translation.c_str());
    }
    return 1;
}

int DICO::UpdateFromTxt(const char* file, int exactOnly) {
    if (flags & DICO_FILEOPEN) return 0;
    std::vector<std::string> lines;
    if (!ReadLines(file, 49999, lines)) return 0;
    DICO update;
    update.Init();
    // Same key language as the target, so that the merge need not sort the temporary again.
    update.keyLang = keyLang;
    if (!update.AddMissingLanguages()) {
        update.Destroy();
        return 0;
    }
    for (std::string line : lines) {
        for (char& c : line)
            if (c == '|') c = '\t';
        // Fields are split first, so that an escaped TAB stays inside its field.
        std::vector<std::string> columns;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            // Without a further TAB the count is still larger than the rest, and substr stops at
            // the end of the line.
            columns.push_back(Unescaped(line.substr(start, tab - start), false));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (size_t(keyLang) >= columns.size() || columns[size_t(keyLang)].empty()) continue;
        // The rank is used at once, because a later insertion may move the line.
        int at = update.InsertLine(columns[0].c_str(), columns[size_t(keyLang)].c_str(), nullptr);
        if (at < 0) continue;
        // Column 0 was already given to InsertLine as the identifier, so the translations start at
        // 1.
        for (size_t b = 1; b < columns.size() && b < size_t(DICO_LANG_COUNT); ++b) {
            if (int(b) == keyLang) continue;
            std::string s = TrimLineBreaks(columns[b]);
            if (!s.empty()) update.SetStringFromLineRank(int(b), at, s.c_str());
        }
    }
    int ok = MergeFrom(&update, exactOnly);
    update.Destroy();
    return ok;
}

void orvex::SetCatalogueDictionaryReader(CatalogueDictionaryReader reader) {
    g_catalogueDictionaryReader = reader;
}
