// Harvesting the texts of resource scripts into a dictionary: every quoted text of a string
// table, dialog or menu script becomes a key with an identifier that tells where it came from.
#include "engine/base/dico.h"

#include "engine/base/dico_internal.h"
#include "engine/base/text_trim.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Texts holding one of these are file names, addresses or formats, not words.
const char* const kSkippedFragments[4] = {"http:", ".dll", ".exe", "\\\\"};

// Separators, units, placeholders, single digits and a few setting names.
const char* const kSkippedTexts[45] = {
    "",
    " ",
    "-",
    "+",
    "/",
    ":",
    ",",
    ".",
    "...",
    "|",
    "=",
    "x",
    "X",
    "*",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "mm",
    "cm",
    "m",
    "%s",
    "%d",
    "%ld",
    "%u",
    "%.2f",
    "(",
    ")",
    "Static",
    "Button",
    "Edit",
    "ComboBox",
    "ListBox",
    "MS Sans Serif",
    "Arial",
    "Courier New",
    "Times New Roman",
    "SysTabControl32",
    "msctls_progress32",
};

constexpr int64_t kScriptLimit = 16 * 1024 * 1024;

bool ReadText(const char* file, std::vector<std::string>& lines) {
    lines.clear();
    std::string bytes;
    if (!orvex::dico::ReadWholeFile(file, kScriptLimit, bytes)) return false;
    size_t start = 0;
    // The loop runs once more at the very end, so a text that ends in a line break yields a final
    // empty line, and an empty file yields one. Such a line holds neither a quote nor an equals
    // sign, so the harvest passes over it.
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

using orvex::Trim;

bool IsComment(const std::string& line) {
    std::string t = Trim(line);
    // The # also drops preprocessor lines; otherwise #include "menu.h" would give its file name as
    // a text.
    return t.rfind("#", 0) == 0 || t.rfind(";", 0) == 0 || t.rfind("//", 0) == 0;
}

// Fragments rule a text out wherever they stand, with case respected, while the list needs the
// whole text: mm is skipped, 5 mm passes it. A bare language code is skipped too.
bool Skipped(const std::string& text) {
    for (const char* f : kSkippedFragments)
        if (text.find(f) != std::string::npos) return true;
    for (const char* t : kSkippedTexts)
        if (text == t) return true;
    return DICO_FindLangCode(text.c_str()) >= 0;
}

// The first quoted text of a line ("" inside stands for one quote), where it starts and
// where it ends; false when the line has none.
bool Quoted(const std::string& line, std::string& text, size_t& open, size_t& close) {
    open = line.find('"');
    if (open == std::string::npos) return false;
    std::string raw;
    size_t i = open + 1;
    for (; i < line.size(); ++i) {
        if (line[i] == '"') {
            // A doubled quote does not end the text. The pair is kept as two characters here,
            // since DICO_UnescapeQuotedText turns it into one later.
            if (i + 1 < line.size() && line[i + 1] == '"') {
                raw += "\"\"";
                ++i;
                continue;
            }
            break;
        }
        raw += line[i];
    }
    // No closing quote on this line: texts that run over several lines are not collected.
    if (i >= line.size()) return false;
    close = i;
    // Unescaping only shortens, so the raw length plus the NUL is enough.
    std::vector<char> out(raw.size() + 1);
    DICO_UnescapeQuotedText(raw.c_str(), out.data());
    text = out.data();
    return true;
}

std::string Extension(const char* file) {
    std::string f(file);
    size_t dot = f.rfind('.');
    size_t slash = f.find_last_of("\\/:");
    // A dot before the last separator belongs to a folder: v1.2\menu has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = f.substr(dot);
    for (char& c : e)
        c = char(platform::Cp1252Lower(static_cast<unsigned char>(c)));
    return e;
}

std::string FileName(const char* file) {
    std::string f(file);
    size_t slash = f.find_last_of("\\/:");
    return slash == std::string::npos ? f : f.substr(slash + 1);
}

} // namespace

// Inserts the first quoted text of each line as a key; the extension decides how its identifier is
// found. Gives -1 when the dictionary is in its open-file state or the script cannot be read, so 0
// means a readable script from which nothing was taken.
int DICO::HarvestScript(const char* file) {
    if (flags & DICO_FILEOPEN) return -1;
    std::vector<std::string> lines;
    if (!ReadText(file, lines)) return -1;
    std::string kind = Extension(file);
    std::string name = FileName(file);
    // Keeps the name of the last dialog header seen, which the texts of the following lines take
    // as identifier.
    std::string dialog;
    int inserted = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (IsComment(line)) continue;
        std::string trimmed = Trim(line);
        if (kind == ".dlg") {
            // "NAME DIALOG ..." or "NAME DIALOGEX ..." starts a dialog.
            size_t blank = trimmed.find_first_of(" \t");
            if (blank != std::string::npos) {
                std::string word = Trim(trimmed.substr(blank));
                std::string upper = word.substr(0, word.find_first_of(" \t"));
                for (char& c : upper)
                    c = char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
                // The second word decides, the first is the name: ABOUT DIALOGEX 0, 0, 200, 100
                // sets ABOUT.
                if (upper == "DIALOG" || upper == "DIALOGEX") dialog = trimmed.substr(0, blank);
            }
        }
        std::string text;
        size_t open = 0, close = 0;
        if (!Quoted(line, text, open, close) || Skipped(text)) continue;
        std::string ident;
        if (kind == ".str") {
            ident = Trim(line.substr(0, open));
            // The comma before the text is not part of the identifier: IDS_OPEN, "Open" leaves
            // IDS_OPEN.
            if (!ident.empty() && ident.back() == ',')
                ident = Trim(ident.substr(0, ident.size() - 1));
        } else if (kind == ".dlg") {
            ident = dialog;
        } else {
            // MENUITEM "text", IDENTIFIER
            std::string rest = Trim(line.substr(close + 1));
            if (!rest.empty() && rest[0] == ',') rest = Trim(rest.substr(1));
            std::string item = rest.substr(0, rest.find_first_of(" \t,"));
            char buffer[MAX_PATH + 64];
            std::snprintf(buffer, sizeof buffer, "%s%03d %s", name.c_str(), int((n + 1) % 1000),
                          item.c_str());
            ident = buffer;
        }
        if (InsertLine(ident.c_str(), text.c_str(), nullptr) >= 0) ++inserted;
    }
    return inserted;
}

int DICO::HarvestScripts(const char* folder) {
    static const char* const kScripts[10] = {
        "xw.str",    "xw.dlg",    "xw.mnu",   "catalog.str", "catalog.dlg",
        "scene.str", "scene.dlg", "view.str", "view.dlg",    "session.str",
    };
    std::string base = folder ? folder : "";
    // An empty folder gets no separator, so the bare names are looked up from the current
    // directory.
    if (!base.empty() && base.back() != '\\' && base.back() != '/') base += '\\';
    int total = 0;
    for (const char* script : kScripts) {
        int n = HarvestScript((base + script).c_str());
        // A script that cannot be read gives -1 and must not lower the total.
        if (n > 0) total += n;
    }
    return total;
}

// Collects the names that IGPPS will later look up in translation: Topic1=Pumps,3 inserts Pumps
// with the identifier Topic1. The sections of the file play no part, only the key names.
int DICO::HarvestNames(const char* file) {
    if (flags & DICO_FILEOPEN) return -1;
    std::vector<std::string> lines;
    if (!ReadText(file, lines)) return -1;
    int inserted = 0;
    for (const std::string& line : lines) {
        if (IsComment(line)) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        if (!INIFILE_IsTranslatedKey(key.c_str())) continue;
        // As the translated INI read does: the part before the first comma.
        std::string text = Trim(line.substr(eq + 1));
        text = Trim(text.substr(0, text.find(',')));
        if (Skipped(text)) continue;
        if (InsertLine(key.c_str(), text.c_str(), nullptr) >= 0) ++inserted;
    }
    return inserted;
}
