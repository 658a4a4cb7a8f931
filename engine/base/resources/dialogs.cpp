/*
 * Turns the text form of the dialog templates into platform::DialogTemplate objects and registers
 * them for the engine module. Line by line, Tokenize makes a token list, which a Line object then
 * reads from left to right. ParseDialogTemplates decides by its state whether the line opens a
 * template, belongs to its header or is an item, and hands items to ReadItem. Names in styles and
 * ids are looked up in kNames, item keywords in kKinds. The first fault stops the parse, and
 * RegisterEngineDialogs registers nothing unless the whole source was read.
 */
#include "engine/base/resources/dialogs.h"

#include "engine/base/module.h"
#include "platform/kernel/text_encoding.h"
#include "platform/user/scrollbar.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace orvex {
namespace {

struct Named {
    const char* name;
    // A long, so that one table serves both style bits and ids such as the -1 of IDC_STATIC. Style
    // converts it to a DWORD, which gives back the top bit of WS_POPUP even where long has 32
    // bits.
    long value;
};

// The names a template may use in a style or as an id.
const Named kNames[] = {
    {"WS_OVERLAPPED", WS_OVERLAPPED},
    {"WS_POPUP", long(WS_POPUP)},
    {"WS_CHILD", WS_CHILD},
    {"WS_MINIMIZE", WS_MINIMIZE},
    {"WS_VISIBLE", WS_VISIBLE},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CLIPSIBLINGS", WS_CLIPSIBLINGS},
    {"WS_CLIPCHILDREN", WS_CLIPCHILDREN},
    {"WS_MAXIMIZE", WS_MAXIMIZE},
    {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU},
    {"WS_THICKFRAME", WS_THICKFRAME},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
    {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
    {"WS_EX_CONTROLPARENT", WS_EX_CONTROLPARENT},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_CENTER", DS_CENTER},
    {"DS_3DLOOK", DS_3DLOOK},
    {"DS_CONTROL", DS_CONTROL},
    {"DS_SYSMODAL", DS_SYSMODAL},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_ICON", SS_ICON},
    {"SS_BLACKRECT", SS_BLACKRECT},
    {"SS_GRAYRECT", SS_GRAYRECT},
    {"SS_WHITERECT", SS_WHITERECT},
    {"SS_BLACKFRAME", SS_BLACKFRAME},
    {"SS_GRAYFRAME", SS_GRAYFRAME},
    {"SS_WHITEFRAME", SS_WHITEFRAME},
    {"SS_SIMPLE", SS_SIMPLE},
    {"SS_OWNERDRAW", SS_OWNERDRAW},
    {"SS_BITMAP", SS_BITMAP},
    {"SS_ETCHEDHORZ", SS_ETCHEDHORZ},
    {"SS_ETCHEDVERT", SS_ETCHEDVERT},
    {"SS_ETCHEDFRAME", SS_ETCHEDFRAME},
    {"SS_NOPREFIX", SS_NOPREFIX},
    {"SS_NOTIFY", SS_NOTIFY},
    {"SS_SUNKEN", SS_SUNKEN},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_RADIOBUTTON", BS_RADIOBUTTON},
    {"BS_3STATE", BS_3STATE},
    {"BS_AUTO3STATE", BS_AUTO3STATE},
    {"BS_GROUPBOX", BS_GROUPBOX},
    {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
    {"BS_OWNERDRAW", BS_OWNERDRAW},
    {"BS_LEFTTEXT", BS_LEFTTEXT},
    {"BS_BITMAP", BS_BITMAP},
    {"BS_MULTILINE", BS_MULTILINE},
    {"BS_NOTIFY", BS_NOTIFY},
    {"ES_LEFT", ES_LEFT},
    {"ES_CENTER", ES_CENTER},
    {"ES_RIGHT", ES_RIGHT},
    {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE},
    {"ES_LOWERCASE", ES_LOWERCASE},
    {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_NOHIDESEL", ES_NOHIDESEL},
    {"ES_READONLY", ES_READONLY},
    {"ES_WANTRETURN", ES_WANTRETURN},
    {"ES_NUMBER", ES_NUMBER},
    {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_SORT", LBS_SORT},
    {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
    {"LBS_OWNERDRAWFIXED", LBS_OWNERDRAWFIXED},
    {"LBS_HASSTRINGS", LBS_HASSTRINGS},
    {"LBS_USETABSTOPS", LBS_USETABSTOPS},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL},
    {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL},
    {"CBS_SIMPLE", CBS_SIMPLE},
    {"CBS_DROPDOWN", CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_AUTOHSCROLL", CBS_AUTOHSCROLL},
    {"CBS_SORT", CBS_SORT},
    {"CBS_HASSTRINGS", CBS_HASSTRINGS},
    {"CBS_NOINTEGRALHEIGHT", CBS_NOINTEGRALHEIGHT},
    {"SBS_HORZ", SBS_HORZ},
    {"SBS_VERT", SBS_VERT},
    {"IDOK", IDOK},
    {"IDCANCEL", IDCANCEL},
    {"IDABORT", IDABORT},
    {"IDRETRY", IDRETRY},
    {"IDIGNORE", IDIGNORE},
    {"IDYES", IDYES},
    {"IDNO", IDNO},
    {"IDC_STATIC", -1},
};

// Item statements: class, default style, whether a text comes first.
struct ItemKind {
    const char* keyword;
    const char* className;
    DWORD style;
    bool hasText;
};
// Keywords match exactly, in capitals. CONTROL isn't here because its statement names its own
// class and style; ReadItem handles it apart.
const ItemKind kKinds[] = {
    {"PUSHBUTTON", "Button", BS_PUSHBUTTON | WS_TABSTOP, true},
    {"DEFPUSHBUTTON", "Button", BS_DEFPUSHBUTTON | WS_TABSTOP, true},
    {"LTEXT", "Static", SS_LEFT | WS_GROUP, true},
    {"CTEXT", "Static", SS_CENTER | WS_GROUP, true},
    {"RTEXT", "Static", SS_RIGHT | WS_GROUP, true},
    {"GROUPBOX", "Button", BS_GROUPBOX, true},
    {"CHECKBOX", "Button", BS_CHECKBOX | WS_TABSTOP, true},
    {"AUTOCHECKBOX", "Button", BS_AUTOCHECKBOX | WS_TABSTOP, true},
    {"RADIOBUTTON", "Button", BS_RADIOBUTTON, true},
    {"AUTORADIOBUTTON", "Button", BS_AUTORADIOBUTTON, true},
    {"EDITTEXT", "Edit", ES_LEFT | WS_BORDER | WS_TABSTOP, false},
    {"LISTBOX", "ListBox", LBS_NOTIFY | WS_BORDER, false},
    {"COMBOBOX", "ComboBox", CBS_SIMPLE | WS_TABSTOP, false},
};

bool Same(std::string_view a, std::string_view b) {
    return platform::Cp1252EqualNoCase(a, b);
}

// End closes every list that Tokenize completes, so a reader can look at the current token without
// checking for the end of the vector.
enum class Tok { Word, Number, Text, Comma, Bar, End };
struct Token {
    Tok kind = Tok::End;
    std::string text;
    long number = 0;
};

// Splits one line into tokens; false on a bad character or an unclosed text.
bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* why) {
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == ',') {
            out->push_back({Tok::Comma, ",", 0});
            ++i;
        } else if (c == '|') {
            out->push_back({Tok::Bar, "|", 0});
            ++i;
        } else if (c == '"') {
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // A doubled quote stands for one quote inside the text: "a""b" gives a"b, and
                    // the text goes on after it.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        text += '"';
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                text += line[i++];
            }
            if (!closed) {
                *why = "unclosed text";
                return false;
            }
            out->push_back({Tok::Text, text, 0});
        } else if (c == '-' || std::isdigit((unsigned char)c)) {
            // The minus sign is taken only as the first character. Letters are taken along with
            // the digits, so that 0x1F is one token and 12ab is refused as a whole instead of
            // splitting into 12 and ab.
            size_t start = i++;
            while (i < line.size() && std::isalnum((unsigned char)line[i]))
                ++i;
            std::string digits(line.substr(start, i - start));
            char* end = nullptr;
            // Base 0 accepts the C forms: 0x10 is 16, 010 is 8 and 10 is 10. A lone minus leaves
            // end on the '-' itself and so counts as a bad number.
            long v = std::strtol(digits.c_str(), &end, 0);
            if (!end || *end) {
                *why = "bad number " + digits;
                return false;
            }
            out->push_back({Tok::Number, digits, v});
        } else if (std::isalpha((unsigned char)c) || c == '_') {
            size_t start = i;
            while (i < line.size() && (std::isalnum((unsigned char)line[i]) || line[i] == '_'))
                ++i;
            out->push_back({Tok::Word, std::string(line.substr(start, i - start)), 0});
        } else {
            *why = std::string("unexpected character '") + c + "'";
            return false;
        }
    }
    out->push_back({Tok::End, "", 0});
    return true;
}

// A cursor over the tokens of one line. Each single-token reader steps forward only past a token
// of the kind it wants and otherwise leaves the position alone, and none steps past End, so Peek
// stays in range. The list must therefore close with End, as Tokenize leaves it.
class Line {
  public:
    explicit Line(std::vector<Token> t) : tokens_(std::move(t)) {}
    const Token& Peek() const { return tokens_[pos_]; }
    bool AtEnd() const { return Peek().kind == Tok::End; }
    bool Comma() {
        if (Peek().kind != Tok::Comma) return false;
        ++pos_;
        return true;
    }
    std::optional<std::string> Text() {
        if (Peek().kind != Tok::Text) return std::nullopt;
        return tokens_[pos_++].text;
    }
    std::optional<std::string> Word() {
        if (Peek().kind != Tok::Word) return std::nullopt;
        return tokens_[pos_++].text;
    }
    // A number or a known name.
    std::optional<long> Value() {
        const Token& t = Peek();
        if (t.kind == Tok::Number) {
            ++pos_;
            return t.number;
        }
        if (t.kind == Tok::Word)
            for (const Named& n : kNames)
                if (t.text == n.name) {
                    ++pos_;
                    return n.value;
                }
        return std::nullopt;
    }
    // Terms joined by "|", each a value or NOT value; adds to *set, removes to *cleared.
    bool Style(DWORD* set, DWORD* cleared) {
        // At least one term is needed, also after a bar, so "WS_BORDER |" fails. Bits gather in
        // two separate masks, and the callers take cleared out of set at the end, so NOT wins
        // wherever it stands in the list.
        do {
            bool negate = false;
            if (Peek().kind == Tok::Word && Peek().text == "NOT") {
                negate = true;
                ++pos_;
            }
            std::optional<long> v = Value();
            if (!v) return false;
            (negate ? *cleared : *set) |= DWORD(*v);
        } while (Bar());
        return true;
    }

  private:
    bool Bar() {
        if (Peek().kind != Tok::Bar) return false;
        ++pos_;
        return true;
    }
    std::vector<Token> tokens_;
    size_t pos_ = 0;
};

// Reads four values parted by commas, each within the range of a short, since the cast would cut a
// larger one. On failure the earlier fields may already be set; the parse then ends with an error,
// so they aren't used.
bool ReadRect(Line& l, short* x, short* y, short* cx, short* cy) {
    short* parts[4] = {x, y, cx, cy};
    for (int k = 0; k < 4; ++k) {
        if (k > 0 && !l.Comma()) return false;
        std::optional<long> v = l.Value();
        if (!v || *v < -32768 || *v > 32767) return false;
        *parts[k] = short(*v);
    }
    return true;
}

// Reads the rest of an item statement after its keyword. CONTROL has the order text, id, class,
// style, rectangle, and its style is required. The other keywords have a text if their kind asks
// for one, then id, rectangle and an optional style on top of the default from kKinds. Both forms
// may end in a comma and an extended style. The result is false for an unknown keyword, a missing
// part or anything left over on the line.
bool ReadItem(Line& l, const std::string& keyword, platform::DialogItemTemplate* item) {
    DWORD set = 0, cleared = 0;
    if (keyword == "CONTROL") {
        std::optional<std::string> text = l.Text();
        if (!text || !l.Comma()) return false;
        std::optional<long> id = l.Value();
        if (!id || !l.Comma()) return false;
        std::optional<std::string> cls = l.Text();
        if (!cls) cls = l.Word();
        if (!cls || !l.Comma() || !l.Style(&set, &cleared) || !l.Comma()) return false;
        item->text = *text;
        item->id = int(*id);
        item->className = *cls;
        if (!ReadRect(l, &item->x, &item->y, &item->cx, &item->cy)) return false;
    } else {
        const ItemKind* kind = nullptr;
        for (const ItemKind& k : kKinds)
            if (keyword == k.keyword) kind = &k;
        if (!kind) return false;
        if (kind->hasText) {
            std::optional<std::string> text = l.Text();
            if (!text || !l.Comma()) return false;
            item->text = *text;
        }
        std::optional<long> id = l.Value();
        if (!id || !l.Comma()) return false;
        item->id = int(*id);
        item->className = kind->className;
        // The default goes in first so that the statement can also clear it: LTEXT "A", 200, 4, 6,
        // 40, 8, NOT WS_GROUP starts with SS_LEFT | WS_GROUP and ends without WS_GROUP.
        set = kind->style;
        if (!ReadRect(l, &item->x, &item->y, &item->cx, &item->cy)) return false;
        // The first comma after the rectangle belongs to the style, the second to the extended
        // style. A statement that wants an extended style has to write a style before it.
        if (l.Comma() && !l.Style(&set, &cleared)) return false;
    }
    if (l.Comma()) {
        DWORD exSet = 0, exCleared = 0;
        if (!l.Style(&exSet, &exCleared)) return false;
        item->exStyle = exSet & ~exCleared;
    }
    // Only NOT WS_VISIBLE makes an item hidden; leaving WS_VISIBLE out doesn't. The flag carries
    // this because WS_VISIBLE, like WS_CHILD, is taken out of the style on the next line.
    item->hidden = (cleared & WS_VISIBLE) != 0;
    item->style = (set & ~cleared) & ~(WS_CHILD | WS_VISIBLE);
    return l.AtEnd();
}

} // namespace

// Works as a small state machine: Outside waits for the first line of a template, Header takes its
// statements until BEGIN, and Body takes items until END, which moves the finished template to
// out. Blank and comment lines are skipped in any state. An empty source succeeds and adds
// nothing; a null out returns false without an error text.
bool ParseDialogTemplates(std::string_view source, std::vector<platform::DialogTemplate>* out,
                          std::string* error) {
    if (!out) return false;
    std::string why;
    platform::DialogTemplate current;
    enum { Outside, Header, Body } state = Outside;
    int lineNumber = 0;
    auto fail = [&](const std::string& reason) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    size_t start = 0;
    while (start <= source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view text = source.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so that the number in an error matches the
        // source; the first line is 1.
        ++lineNumber;
        std::vector<Token> tokens;
        if (!Tokenize(text, &tokens, &why)) return fail(why);
        Line l(std::move(tokens));
        if (l.AtEnd()) {
            if (end == source.size()) break;
            continue;
        }
        if (state == Outside) {
            std::optional<std::string> name = l.Word();
            if (!name) name = l.Text();
            std::optional<std::string> keyword = l.Word();
            if (!name || !keyword || !(Same(*keyword, "DIALOG") || Same(*keyword, "DIALOGEX")))
                return fail("a template begins with <name> DIALOG x, y, width, height");
            // Starts afresh, so that nothing from the template before, such as its items or font,
            // carries over; after an END, current has also been moved from.
            current = platform::DialogTemplate{};
            current.name = *name;
            if (!ReadRect(l, &current.x, &current.y, &current.cx, &current.cy) || !l.AtEnd())
                return fail("bad template rectangle");
            state = Header;
        } else {
            std::optional<std::string> keyword = l.Word();
            if (!keyword) return fail("a statement begins with a keyword");
            if (state == Header) {
                // A repeated STYLE or EXSTYLE replaces the earlier value and doesn't add to it.
                if (*keyword == "STYLE" || *keyword == "EXSTYLE") {
                    DWORD set = 0, cleared = 0;
                    if (!l.Style(&set, &cleared) || !l.AtEnd()) return fail("bad style");
                    (*keyword == "STYLE" ? current.style : current.exStyle) = set & ~cleared;
                } else if (*keyword == "CAPTION") {
                    std::optional<std::string> caption = l.Text();
                    if (!caption || !l.AtEnd()) return fail("bad caption");
                    current.caption = *caption;
                } else if (*keyword == "FONT") {
                    std::optional<long> points = l.Value();
                    std::optional<std::string> face;
                    if (points && l.Comma()) face = l.Text();
                    // Takes exactly a size from 1 to 72 and a quoted face, as in FONT 8, "Face";
                    // further values after the face fail the line.
                    if (!points || !face || *points <= 0 || *points > 72 || !l.AtEnd())
                        return fail("bad font");
                    current.pointSize = WORD(*points);
                    current.fontName = *face;
                } else if (*keyword == "BEGIN") {
                    if (!l.AtEnd()) return fail("text after BEGIN");
                    state = Body;
                } else {
                    return fail("unknown statement " + *keyword);
                }
            } else if (*keyword == "END") {
                if (!l.AtEnd()) return fail("text after END");
                out->push_back(std::move(current));
                state = Outside;
            } else {
                platform::DialogItemTemplate item;
                if (!ReadItem(l, *keyword, &item)) return fail("bad item " + *keyword);
                current.items.push_back(std::move(item));
            }
        }
        if (end == source.size()) break;
    }
    if (state != Outside) return fail("template " + current.name + " has no END");
    return true;
}

// Parsing comes first and in full, so a fault in the source registers no template. The count
// leaves out templates that RegisterDialogTemplate refuses, so it can be lower than the number in
// the source.
int RegisterEngineDialogs() {
    std::vector<platform::DialogTemplate> templates;
    std::string error;
    if (!ParseDialogTemplates(EngineDialogSource(), &templates, &error)) return -1;
    int n = 0;
    for (platform::DialogTemplate& t : templates)
        if (platform::RegisterDialogTemplate(EngineModule(), std::move(t))) ++n;
    return n;
}

} // namespace orvex
