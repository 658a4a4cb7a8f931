/*
 * Loads a tab-separated text file into one string, cuts that into non-empty lines and cuts a line
 * into trimmed fields. The three functions share no state; a caller feeds the result of one to the
 * next.
 */
#include "engine/model/tables/tab_text.h"

#include "platform/kernel/files.h"

bool TABTEXT_ReadFile(const char* path, std::string* text) {
    text->clear();
    HFILE h = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
    if (h == HFILE_ERROR) return false;
    char buffer[65536];
    for (;;) {
        UINT n = _lread(h, buffer, sizeof buffer);
        if (n == 0 || n == UINT(HFILE_ERROR)) break;
        text->append(buffer, n);
    }
    _lclose(h);
    return true;
}

std::vector<std::string> TABTEXT_Lines(const std::string& text, size_t maxLine) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // The cut comes before the line end is removed, so a '\r' counts towards maxLine.
        if (line.size() > maxLine) line.resize(maxLine);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::string> TABTEXT_Fields(const std::string& line, size_t maxField) {
    std::vector<std::string> fields;
    size_t s = 0;
    for (;;) {
        size_t tab = line.find('\t', s);
        std::string v = line.substr(s, tab == std::string::npos ? std::string::npos : tab - s);
        if (maxField && v.size() > maxField) v.resize(maxField);
        size_t a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
        // A field of blanks becomes an empty one and keeps its place, so column numbers hold: "a\t
        // \tb" gives "a", "" and "b".
        fields.push_back(a == std::string::npos ? std::string() : v.substr(a, b - a + 1));
        if (tab == std::string::npos) break;
        s = tab + 1;
    }
    return fields;
}
