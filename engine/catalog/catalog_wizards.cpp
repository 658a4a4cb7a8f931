/*
 * Reads and edits the small attribute texts of wizard definitions held in a catalogue, builds
 * windows from their controls, and decides which libraries and programs a definition may name.
 * Catalogue edits go through the pure text functions WIZARD_FindAttribute and WIZARD_SetAttribute,
 * applied either to the stored record or, once LoadControlTexts has run, to working copies that
 * StoreControlTexts writes back and FreeControlTexts drops. Those copies sit in one process-wide
 * map keyed by catalogue address. Permission checks compare names with lists in the engine INI
 * before any file is looked up. A second shared object, the engine-wide wizard list, is filled by
 * WIZARDS_Startup or WIZARDS_ReadFromFolder and queried by the remaining WIZARDS functions.
 */
#include "engine/catalog/catalog_wizards.h"

#include "engine/base/inifile.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_blocks.h"
#include "engine/catalog/catalog_file.h"
#include "engine/catalog/catalog_records.h"
#include "engine/catalog/catalog_script.h"
#include "engine/base/text_trim.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/profile.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

using Texts = std::array<std::string, 5>;
// Run-time working copies of control texts, kept beside the catalogue record (the record's
// own bytes for them stay zero): catalogue -> (definition, control) -> the five texts.
std::map<const CATALOG*, std::map<std::pair<int, int>, Texts>>& Copies() {
    // Built on first use. The key is the bare address, so entries must be erased before a
    // catalogue's memory is reused; otherwise a new catalogue at the same address would find the
    // old one's texts.
    static std::map<const CATALOG*, std::map<std::pair<int, int>, Texts>> copies;
    return copies;
}

// The pointer leads into a map node, so it stays valid while other entries are added, until this
// entry is erased. Null means no copies are loaded, and callers then use the stored record.
Texts* FindCopies(const CATALOG* c, int definition, int control) {
    auto it = Copies().find(c);
    if (it == Copies().end()) return nullptr;
    auto jt = it->second.find({definition, control});
    return jt == it->second.end() ? nullptr : &jt->second;
}

// The blanks of wizard texts: spaces, tabs and line ends.
constexpr std::string_view kWizardBlanks = " \t\r\n";

bool IsBlank(char ch) {
    return kWizardBlanks.find(ch) != std::string_view::npos;
}

// Characters [b, e) of s without blanks at either end; tb and te receive where they lie in s.
std::string TrimmedPart(const std::string& s, size_t b, size_t e, size_t* tb = nullptr,
                        size_t* te = nullptr) {
    // The position is found by pointer subtraction, which holds only as long as TrimView returns a
    // view into s itself and not into a copy.
    const std::string_view part =
        orvex::TrimView(std::string_view(s).substr(b, e - b), kWizardBlanks);
    const size_t from = size_t(part.data() - s.data());
    if (tb) *tb = from;
    if (te) *te = from + part.size();
    return std::string(part);
}

// The length test comes first because substr would otherwise quietly compare a shorter piece at
// the end of the text.
bool SameNoCase(const std::string& text, size_t at, const char* name, size_t n) {
    if (at + n > text.size()) return false;
    return platform::Cp1252EqualNoCase(std::string_view(text).substr(at, n),
                                       std::string_view(name, n));
}

// Where an attribute's value lies, or where a missing one would go.
struct Span {
    // All offsets count from the start of the searched text and end is exclusive. They go stale as
    // soon as the text is changed before them.
    size_t begin = 0, end = 0; // the value
    size_t place = 0;          // insertion place when absent
    bool found = false;
    bool quoted = false;
};

// A name=value pair in [b, e): the name at a word start, ignoring case.
Span FindPair(const std::string& text, size_t b, size_t e, const char* name) {
    // The first match wins, and quoted values are not skipped while searching: in "a='x b=1' b=2"
    // the name b is found inside the value of a and reads "1'". The checks in WIZARD_SetAttribute
    // exist to cope with such texts.
    Span s;
    s.place = e;
    const size_t n = std::strlen(name);
    if (!n) return s;
    // The strict bound leaves room for the '=' after the name, so text[p + n] is still inside the
    // range.
    for (size_t p = b; p + n < e; ++p) {
        if (p > b && !IsBlank(text[p - 1])) continue;
        if (!SameNoCase(text, p, name, n) || text[p + n] != '=') continue;
        size_t q = p + n + 1;
        if (q < e && (text[q] == '\'' || text[q] == '"')) {
            // A value ends at the next quote of the same kind, so the other kind may stand inside
            // it. If that quote is missing or lies beyond the range, the value is cut at e and
            // quoted stays false.
            const char quote = text[q];
            size_t close = text.find(quote, q + 1);
            s.begin = q + 1;
            s.end = close == std::string::npos || close > e ? e : close;
            s.quoted = close != std::string::npos && close < e;
        } else {
            size_t r = q;
            while (r < e && text[r] != ' ' && text[r] != '\r' && text[r] != '\n' && text[r] != '\t')
                ++r;
            s.begin = q;
            s.end = r;
        }
        s.found = true;
        return s;
    }
    return s;
}

// The item of a values text whose $i is the line (decimal), as [b, e); false when absent.
bool FindLine(const std::string& text, int line, size_t* b, size_t* e) {
    const std::string wanted = std::to_string(line);
    size_t at = 0;
    while (at <= text.size()) {
        size_t bar = text.find('|', at);
        size_t end = bar == std::string::npos ? text.size() : bar;
        Span s = FindPair(text, at, end, "$i");
        if (s.found && text.compare(s.begin, s.end - s.begin, wanted) == 0) {
            *b = at;
            *e = end;
            return true;
        }
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    // b and e are left untouched here, so a caller that preset them to the whole text must test
    // the result before using them.
    return false;
}

// The style pair of that name: value trimmed inside [b, e) of its segment.
Span FindStyle(const std::string& text, const char* name) {
    // For "color: red; width:10;" and the name width, the second segment starts at 11, its colon
    // is at 17 and the value is [18, 20). The blanks around a value stay outside the span, so
    // replacing it keeps the spacing.
    Span s;
    s.place = text.size();
    size_t at = 0;
    while (at < text.size()) {
        size_t semi = text.find(';', at);
        size_t end = semi == std::string::npos ? text.size() : semi;
        size_t colon = text.find(':', at);
        if (colon != std::string::npos && colon < end) {
            std::string key = TrimmedPart(text, at, colon);
            // Only the first 79 characters of a key take part in the comparison.
            if (key.size() > 79) key.resize(79);
            if (platform::Cp1252EqualNoCase(key, name)) {
                TrimmedPart(text, colon + 1, end, &s.begin, &s.end);
                s.found = true;
                return s;
            }
        }
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    return s;
}

// Whether a quoted value in [b, e) runs to the end without its closing quote: a text like
// that cannot take a new pair without the pair being read as part of the open value.
bool OpenQuote(const std::string& text, size_t b, size_t e) {
    for (size_t p = b; p + 1 < e; ++p) {
        if (text[p] != '=' || (text[p + 1] != '\'' && text[p + 1] != '"')) continue;
        const size_t close = text.find(text[p + 1], p + 2);
        if (close == std::string::npos || close >= e) return true;
        // Continuing from the closing quote keeps an '=' inside the value from being taken for the
        // start of another one.
        p = close;
    }
    return false;
}

// The names of the pairs a reader can find in [b, e): every "name=" at a word start, quoted
// values included (a reader looks for a name wherever it stands).
std::vector<std::string> PairNames(const std::string& text, size_t b, size_t e) {
    // For "a='x b=1'" this yields both a and b, matching what FindPair would find. Duplicates are
    // kept here; OthersReadAsBefore removes them.
    std::vector<std::string> names;
    for (size_t p = b; p < e; ++p) {
        if (IsBlank(text[p]) || (p > b && !IsBlank(text[p - 1]))) continue;
        size_t q = p;
        while (q < e && !IsBlank(text[q]) && text[q] != '=')
            ++q;
        if (q < e && text[q] == '=' && q > p) names.push_back(text.substr(p, q - p));
    }
    return names;
}

// The keys of a style text's "key: value" segments.
std::vector<std::string> StyleNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (at < text.size()) {
        const size_t semi = text.find(';', at);
        const size_t end = semi == std::string::npos ? text.size() : semi;
        const size_t colon = text.find(':', at);
        if (colon != std::string::npos && colon < end)
            names.push_back(TrimmedPart(text, at, colon));
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    return names;
}

// A value or name that the text formats cannot hold without changing the text's structure.
bool UnsafeValue(const char* value) {
    // Quotes bound a value, ';' ends a style segment, '|' ends an item and a line end stops an
    // unquoted value. Blanks and '=' are accepted, and the caller adds quotes where a blank
    // requires them.
    return std::strpbrk(value, "'\";|\r\n") != nullptr;
}
// Refusing '$' also keeps the "$i" pair that numbers an item from being rewritten by name. An
// empty name is refused because it could not be found again.
bool UnsafeName(const char* name) {
    return !*name || std::strpbrk(name, " \t'\";|\r\n=:$") != nullptr;
}

// A missing list or a definition out of range gives -1, which differs from a definition with no
// controls. Loops up to the count simply do not run for -1.
int ControlCount(const CATALOG* c, int definition) {
    const LIST* defs = c->UseList(kCatListWizards);
    if (!defs || definition < 0 || definition >= defs->count) return -1;
    return c->GetClusterSize(kCatListWizardControls, definition, 0);
}

// Control -1 addresses the definition's own record; other values must be an index below the
// control count.
bool ValidAddress(const CATALOG* c, int definition, int control) {
    int n = ControlCount(c, definition);
    return n >= 0 && control >= -1 && control < n;
}

// A missing text and an empty one both come back as "", so callers cannot tell them apart.
std::string StoredText(const CATALOG* c, int definition, int control, int field) {
    const char* t = control < 0 ? c->UseItemText(kCatListWizards, definition, field)
                                : c->UseItemTextAt(53, definition, control, field);
    return t ? t : "";
}

// The text travels in a temporary LSCHAR, which is destroyed on both outcomes. If it cannot be
// filled, the catalogue is not touched.
int StoreText(CATALOG* c, int definition, int control, int field, const std::string& text) {
    LSCHAR chars;
    chars.Create(kLsCharStep, 1);
    int ok = chars.AddString(text.c_str());
    if (ok)
        ok = control < 0 ? c->SetItemText(&chars, kCatListWizards, definition, field)
                         : c->SetItemTextAt(&chars, 53, definition, control, field);
    chars.Destroy();
    return ok ? 1 : 0;
}

// The code field may fill all 32 bytes without a terminator, hence the bounded length.
std::string CodeOf(const uint8_t* control) {
    const char* p = reinterpret_cast<const char*>(control + kControlCodeOffset);
    return std::string(p, strnlen(p, 32));
}

// Shared by the WIZARDS functions. An itemSize of zero means the list has not been created yet.
LIST g_wizards{};

} // namespace

// ---------------------------------------------------------------------------------------
// Attribute texts

int WIZARD_FindAttribute(const std::string& text, int field, int line, const char* name,
                         std::string* value) {
    // A null name asks for the whole text, or for the whole item when a line is given. A null
    // value pointer merely tests for presence. The line counts only for kWizardValues; a negative
    // one searches all items, and the first match wins.
    if (field == kWizardStyle) {
        if (!name) {
            if (value) *value = text;
            return 1;
        }
        Span s = FindStyle(text, name);
        if (!s.found) return 0;
        if (value) *value = text.substr(s.begin, s.end - s.begin);
        return 1;
    }
    size_t b = 0, e = text.size();
    if (field == kWizardValues && line >= 0 && !FindLine(text, line, &b, &e)) return 0;
    if (!name) {
        if (value) *value = text.substr(b, e - b);
        return 1;
    }
    Span s = FindPair(text, b, e, name);
    if (!s.found) return 0;
    if (value) *value = text.substr(s.begin, s.end - s.begin);
    return 1;
}

namespace {

// Whether every pair named in `names` other than `name` reads the same in both texts (found
// in both with one value, or in neither).
bool OthersReadAsBefore(const std::string& was, const std::string& now, int field, int line,
                        const char* name, std::vector<std::string> names) {
    // Sorting brings equal names together so that unique can drop them. Names differing only in
    // case both stay, which costs a second check but does not change the result.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& other : names) {
        if (other.empty() || platform::Cp1252EqualNoCase(other, name)) continue;
        std::string before, after;
        const int had = WIZARD_FindAttribute(was, field, line, other.c_str(), &before);
        const int has = WIZARD_FindAttribute(now, field, line, other.c_str(), &after);
        if (had != has || before != after) return false;
    }
    return true;
}

// The same inside one item: [begin, wasEnd) of the old text, [begin, nowEnd) of the new.
bool ItemReadsAsBefore(const std::string& was, size_t wasEnd, const std::string& now, size_t nowEnd,
                       size_t begin, const char* name, const std::vector<std::string>& names) {
    // One begin serves both texts because the edit lies at or after it; only the end moves.
    // Reading inside the item catches changes that a search of the whole text would hide behind an
    // earlier item's pair of the same name.
    for (const std::string& other : names) {
        if (other.empty() || platform::Cp1252EqualNoCase(other, name)) continue;
        const Span a = FindPair(was, begin, wasEnd, other.c_str());
        const Span c = FindPair(now, begin, nowEnd, other.c_str());
        if (a.found != c.found) return false;
        if (a.found && was.compare(a.begin, a.end - a.begin, now, c.begin, c.end - c.begin) != 0)
            return false;
    }
    return true;
}

} // namespace

// The named edits are made on a copy and moved into *text only after the checks pass, so a return
// of 0 leaves the caller's text as it was. A null name replaces the whole text, or the whole item
// of a line.
int WIZARD_SetAttribute(std::string* text, int field, int line, const char* name,
                        const char* value) {
    if (!text || !value || UnsafeValue(value)) return 0;
    if (name && UnsafeName(name)) return 0;
    if (field == kWizardStyle) {
        if (!name) {
            *text = value;
            return 1;
        }
        std::string changed = *text;
        Span s = FindStyle(changed, name);
        if (s.found) {
            changed.replace(s.begin, s.end - s.begin, value);
        } else {
            // A last pair left open is closed first, so that the new one stands on its own.
            size_t tb = 0, te = 0;
            TrimmedPart(changed, 0, changed.size(), &tb, &te);
            // For "color:red" and width = 10 the result is "color:red; width:10;". The ';' goes
            // right after the last non-blank character; without it the new pair would be read as
            // part of the value red.
            if (te > tb && changed[te - 1] != ';')
                changed.insert(changed.begin() + std::ptrdiff_t(te), ';');
            changed.append(" ").append(name).append(":").append(value).append(";");
        }
        // Names are gathered from both texts, so a pair that the edit brings into being is noticed
        // as well as one that it loses.
        std::vector<std::string> others = StyleNames(*text);
        for (std::string& n : StyleNames(changed))
            others.push_back(std::move(n));
        if (!OthersReadAsBefore(*text, changed, field, -1, name, std::move(others))) return 0;
        *text = std::move(changed);
        return 1;
    }
    size_t b = 0, e = text->size();
    // A line that no item carries is refused; an item is not created for it.
    if (field == kWizardValues && line >= 0 && !FindLine(*text, line, &b, &e)) return 0;
    if (OpenQuote(*text, b, e)) return 0;
    if (!name) {
        // With a line given this replaces the complete item, its "$i" pair included. The item can
        // be found by number afterwards only if the new value brings such a pair itself.
        text->replace(b, e - b, value);
        return 1;
    }
    std::string changed = *text;
    Span s = FindPair(changed, b, e, name);
    // Replacing w=10 by "10 20" gives w='10 20', and by an empty value w=''. A value that already
    // has its quotes is replaced between them, so they are kept.
    if (s.found) {
        // An unquoted value ends at a blank: a value that holds one goes between quotes.
        if (!s.quoted && (!*value || std::strpbrk(value, " \t") != nullptr))
            changed.replace(s.begin, s.end - s.begin, std::string("'") + value + "'");
        else
            changed.replace(s.begin, s.end - s.begin, value);
    } else {
        changed.insert(s.place, std::string(" ") + name + "='" + value + "'");
    }
    // A damaged text may pair its quotes otherwise than the change expects (a stray "='"
    // before the item's own pairs, a quote left open): what would not read back as written,
    // or would change what another pair reads, is not written.
    std::string back;
    if (!WIZARD_FindAttribute(changed, field, line, name, &back) || back != value) return 0;
    // The item the write fell in ([b, e) but in a whole values text), in both texts: its other
    // pairs read as before, and so do the text's.
    size_t ib = b, ie = e;
    if (field == kWizardValues && line < 0) {
        // A value running over an item's end would join two items.
        if (s.found && text->find('|', s.begin) < s.end) return 0;
        // The bars on either side of the write position bound its item. The search to the left
        // starts at at - 1, so position 0 needs its own case to avoid wrapping round. In "$i=0
        // t='A'|$i=1 t='B'" a write to t falls at 8 and gives the item [0, 10).
        const size_t at = s.found ? s.begin : s.place;
        const size_t cut = at == 0 ? std::string::npos : text->rfind('|', at - 1);
        ib = cut == std::string::npos ? 0 : cut + 1;
        ie = std::min(text->find('|', at), text->size());
    }
    // When the text shrinks, this unsigned difference wraps, and the later additions wrap back:
    // three characters fewer turn an end of 20 into 17. Keep these values in size_t so that the
    // sums work out.
    const size_t grown = changed.size() - text->size();
    const size_t ce = ie + grown;
    // Every pair of what is searched ([b, e): the line, or the whole text, where a pair of
    // another item may run into this one), read in the item and as the caller reads.
    std::vector<std::string> others = PairNames(*text, b, e);
    for (std::string& n : PairNames(changed, b, e + grown))
        others.push_back(std::move(n));
    // Both readings are needed: the first looks inside the item alone, the second the way a caller
    // with the same field and line would. The names are moved away in the second call, so it has
    // to come last.
    if (!ItemReadsAsBefore(*text, ie, changed, ce, ib, name, others)) return 0;
    if (!OthersReadAsBefore(*text, changed, field, line, name, std::move(others))) return 0;
    *text = std::move(changed);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Controls

const char* CATALOG_WizardControlClass(int type, uint32_t* style) {
    // Gives the window class and the styles to add to WS_CHILD and WS_VISIBLE. A null class means
    // that the type gets no window of its own; type 1004, for example, becomes a page of the tab
    // control in CreateWizardControls. The style is written in that case too, as 0.
    uint32_t s = 0;
    const char* cls = nullptr;
    switch (type) {
    case 0:
        cls = "edit", s = WS_BORDER | WS_TABSTOP;
        break;
    case 1:
    case 2000:
    case 2001:
    case 2003:
    case 2005:
        cls = "combobox", s = WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST;
        break;
    case 2:
    case 2002:
        cls = "listbox", s = WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT;
        break;
    case 3:
        cls = "button", s = WS_TABSTOP | BS_AUTOCHECKBOX;
        break;
    case 4:
        cls = "button", s = WS_TABSTOP | BS_AUTORADIOBUTTON;
        break;
    case 1002:
        cls = "button", s = BS_GROUPBOX;
        break;
    case 1005:
    case 2006:
        cls = "button", s = WS_TABSTOP;
        break;
    case 1000:
    case 1001:
    case 2004:
    case 2007:
        cls = "static";
        break;
    case 1003:
        cls = WC_TABCONTROLA;
        break;
    default:
        break;
    }
    if (style) *style = s;
    return cls;
}

// Works in two passes: first the windows, then the tab pages, since a page record may come before
// the tab control in the list. Records without an item or a window class are passed over, and a
// window that cannot be created does not stop the rest; the result is 1 regardless.
int CATALOG::CreateWizardControls(int definition, HWND parent) const {
    const int n = ControlCount(this, definition);
    HWND tabs = 0;
    const uint32_t font = FT0(1);
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<const uint8_t*>(UseItemAt(kCatListWizardControls, definition, i));
        if (!item) continue;
        const int type = orvex::ItemGet<int16_t>(item, kControlTypeOffset);
        uint32_t style = 0;
        const char* cls = CATALOG_WizardControlClass(type, &style);
        if (!cls) continue;
        char text[512];
        GetControlText(definition, i, text, sizeof text);
        const int left = orvex::ItemGet<int16_t>(item, kControlLeftOffset);
        const int top = orvex::ItemGet<int16_t>(item, kControlTopOffset);
        const int width = orvex::ItemGet<int16_t>(item, kControlWidthOffset);
        const int height = orvex::ItemGet<int16_t>(item, kControlHeightOffset);
        // The identifier is built from the control's index and not from a count of windows made,
        // so skipped records leave gaps and an identifier still leads back to its record.
        HWND w = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, left, top, width,
                                 height, parent, HMENU(kWizardControlIdBase + i), 0, nullptr);
        if (w && font) SendMessageA(w, WM_SETFONT, WPARAM(font), 0);
        if (type == 1003) {
            // With several tab controls, the pages go to the first one that was created.
            if (!tabs) tabs = w;
            // The frame covers the page area below the tabs: a tab control at 10, 20 of size 200
            // by 100 gets a frame at 14, 45 of size 190 by 69. It is a sibling of the tab control,
            // not its child.
            HWND frame =
                CreateWindowExA(0, "static", "", WS_CHILD | WS_VISIBLE, left + 4, top + 25,
                                width - 10, height - 31, parent, HMENU(uint32_t(-1)), 0, nullptr);
            if (frame && font) SendMessageA(frame, WM_SETFONT, WPARAM(font), 0);
        }
    }
    if (tabs) {
        int page = 0;
        for (int i = 0; i < n; ++i) {
            auto* item =
                static_cast<const uint8_t*>(UseItemAt(kCatListWizardControls, definition, i));
            if (!item || orvex::ItemGet<int16_t>(item, kControlTypeOffset) != 1004) continue;
            char text[512];
            GetControlText(definition, i, text, sizeof text);
            TCITEMA tab{};
            tab.mask = TCIF_TEXT;
            tab.pszText = text;
            tab.iImage = -1;
            // Pages are numbered by their own counter because the control index also counts the
            // other types.
            SendMessageA(tabs, TCM_INSERTITEMA, WPARAM(page++), &tab);
        }
    }
    return 1;
}

// Reads the stored record, not the working copies, so an edit made to a loaded copy appears here
// only after StoreControlTexts. The result is the length in bytes, and 0 stands for an empty text
// as well as for a bad address.
int CATALOG::GetControlText(int definition, int control, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (control < 0 || !ValidAddress(this, definition, control)) return 0;
    const std::string text = StoredText(this, definition, control, kWizardText);
    if (!TranslateText(text.c_str(), buffer, size)) {
        // A text the dictionaries do not know is shown as it stands.
        const size_t n = std::min(text.size(), size_t(size - 1));
        std::memcpy(buffer, text.data(), n);
        buffer[n] = 0;
    }
    return int(std::strlen(buffer));
}

// Finds the caption of a control by its code: for "NAME" it looks for a type 1000 control coded
// "NAME_L", ignoring case. A code field holds at most 32 bytes, so a control whose own code has 31
// or more finds no label.
int CATALOG::GetControlLabelText(int definition, int control, char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (control < 0 || !ValidAddress(this, definition, control)) return 0;
    auto* own = static_cast<const uint8_t*>(UseItemAt(kCatListWizardControls, definition, control));
    if (!own) return 0;
    const std::string label = CodeOf(own) + "_L";
    const int n = ControlCount(this, definition);
    for (int i = 0; i < n; ++i) {
        auto* item = static_cast<const uint8_t*>(UseItemAt(kCatListWizardControls, definition, i));
        if (!item || orvex::ItemGet<int16_t>(item, kControlTypeOffset) != 1000) continue;
        const std::string code = CodeOf(item);
        // The length test keeps a control with an empty code from taking one coded just "_L" as
        // its label.
        if (code.size() >= 3 && platform::Cp1252EqualNoCase(code, label))
            return GetControlText(definition, i, buffer, size);
    }
    return 0;
}

// Loaded working copies take precedence over the record. The buffer is emptied before the checks,
// so it holds "" after a failure. A value that does not fit is cut to size - 1 bytes and still
// counts as success.
int CATALOG::GetWizardAttribute(int definition, int control, int field, int line, const char* name,
                                char* buffer, int size) const {
    if (buffer && size > 0) buffer[0] = 0;
    // The range test also protects the index into the five copies below.
    if (!buffer || size <= 0 || field < kWizardText || field > kWizardVariables) return 0;
    if (!ValidAddress(this, definition, control)) return 0;
    const Texts* copies = control >= 0 ? FindCopies(this, definition, control) : nullptr;
    const std::string text = copies ? (*copies)[size_t(field - kWizardText)]
                                    : StoredText(this, definition, control, field);
    std::string value;
    if (!WIZARD_FindAttribute(text, field, line, name, &value)) return 0;
    const size_t n = std::min(value.size(), size_t(size - 1));
    std::memcpy(buffer, value.data(), n);
    buffer[n] = 0;
    return 1;
}

// With copies loaded, the edit stays in them and the catalogue changes only at StoreControlTexts;
// otherwise the record is written at once. Control -1 has no copies and goes straight to the
// record. An on-demand catalogue is refused in both cases.
int CATALOG::SetWizardAttribute(int definition, int control, int field, int line, const char* name,
                                const char* value) {
    if (field < kWizardText || field > kWizardVariables || IsOnDemand()) return 0;
    if (!ValidAddress(this, definition, control)) return 0;
    Texts* copies = control >= 0 ? FindCopies(this, definition, control) : nullptr;
    if (copies)
        return WIZARD_SetAttribute(&(*copies)[size_t(field - kWizardText)], field, line, name,
                                   value);
    std::string text = StoredText(this, definition, control, field);
    if (!WIZARD_SetAttribute(&text, field, line, name, value)) return 0;
    return StoreText(this, definition, control, field, text);
}

// The definition is checked before the map is touched, so a bad number leaves no entry behind.
// Loading again overwrites the copies with the stored texts, and edits not yet stored are lost.
int CATALOG::LoadControlTexts(int definition) {
    const int n = ControlCount(this, definition);
    if (n < 0) return 0;
    auto& mine = Copies()[this];
    for (int i = 0; i < n; ++i) {
        Texts t;
        for (int f = 0; f < 5; ++f)
            t[size_t(f)] = StoredText(this, definition, i, kWizardText + f);
        mine[{definition, i}] = std::move(t);
    }
    return 1;
}

// Only texts that differ from the record are written. A failed write does not stop the others but
// turns the result to 0. The copies stay loaded afterwards, so a failed store can be tried again.
int CATALOG::StoreControlTexts(int definition) {
    const int n = ControlCount(this, definition);
    if (n < 0 || IsOnDemand()) return 0;
    int ok = 1;
    for (int i = 0; i < n; ++i)
        if (const Texts* t = FindCopies(this, definition, i))
            for (int f = 0; f < 5; ++f)
                if (StoredText(this, definition, i, kWizardText + f) != (*t)[size_t(f)])
                    ok &= StoreText(this, definition, i, kWizardText + f, (*t)[size_t(f)]);
    return ok;
}

// Erasing yields the next iterator, which keeps the loop valid. The catalogue's own entry goes
// with its last copies. Having nothing to free counts as success.
int CATALOG::FreeControlTexts(int definition) {
    auto it = Copies().find(this);
    if (it == Copies().end()) return 1;
    for (auto jt = it->second.begin(); jt != it->second.end();)
        jt = jt->first.first == definition ? it->second.erase(jt) : std::next(jt);
    if (it->second.empty()) Copies().erase(it);
    return 1;
}

int CATALOG_ControlTextsLoaded(const CATALOG* catalogue, int definition, int control) {
    return FindCopies(catalogue, definition, control) ? 1 : 0;
}

// Drops the copies of every definition of this catalogue without storing them. Only the address is
// used; the catalogue itself is not read.
void CATALOG_ForgetControlTexts(const CATALOG* catalogue) {
    Copies().erase(catalogue);
}

void CATALOG_ClearControlRuntimeBytes(CATALOG* catalogue) {
    VLIST* controls = catalogue ? catalogue->UseVList(kCatListWizardControls) : nullptr;
    // Records too short to contain the run-time area are left alone, since the memset would
    // otherwise run past their end.
    if (!controls || controls->items.itemSize < kControlRuntimeOffset + kControlRuntimeSize) return;
    for (int i = 0; i < controls->items.count; ++i)
        if (auto* item = static_cast<uint8_t*>(controls->items.UseItem(i)))
            std::memset(item + kControlRuntimeOffset, 0, kControlRuntimeSize);
}

// Gives each control the 1-based index of the first earlier control of its definition with the
// same code, or 0 if there is none: codes A, B, A, A get 0, 0, 1, 1. The numbers depend on the
// order of the controls, so they must be recomputed after controls are added, removed or moved.
int CATALOG::NumberClones() {
    const LIST* defs = UseList(kCatListWizards);
    if (!defs) return 0;
    for (int d = 0; d < defs->count; ++d) {
        const int n = GetClusterSize(kCatListWizardControls, d, 0);
        for (int i = 0; i < n; ++i) {
            auto* item = static_cast<uint8_t*>(UseItemAt(kCatListWizardControls, d, i));
            if (!item) continue;
            const std::string code = CodeOf(item);
            int16_t clone = 0;
            for (int j = 0; j < i && !clone; ++j) {
                auto* other = static_cast<const uint8_t*>(UseItemAt(kCatListWizardControls, d, j));
                if (other && platform::Cp1252EqualNoCase(code, CodeOf(other)))
                    clone = int16_t(j + 1);
            }
            orvex::ItemPut<int16_t>(item, kControlCloneOffset, clone);
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Libraries a definition may name

int WIZARD_IsLibraryAllowed(const char* dll, const char* className) {
    return WIZARD_IsInAllowList("Wizards", dll, className);
}

// Looks for "title.class" in the section's "Allowed" list, ignoring case; "tools.dll" with class
// Wizard asks for "tools.Wizard". Without an INI file or a matching entry the answer is 0.
int WIZARD_IsInAllowList(const char* section, const char* dll, const char* className) {
    if (!section || !dll || !className || !*dll || !*className) return 0;
    // A dot in the class name would make the joined name ambiguous: a.b with c and a with b.c
    // would both ask for "a.b.c".
    if (std::strpbrk(dll, "\\/:") || std::strchr(className, '.')) return 0;
    std::string title = dll;
    const size_t dot = title.rfind('.');
    if (dot != std::string::npos) title.erase(dot);
    const std::string wanted = title + "." + className;
    const char* ini = INIFILE_Get();
    if (!ini || !*ini) return 0;
    // The buffer bounds the list: text beyond it is cut off, and entries in that part do not count
    // as allowed.
    std::vector<char> buffer(4096);
    GetPrivateProfileStringA(section, "Allowed", "", buffer.data(), DWORD(buffer.size()), ini);
    const std::string list = buffer.data();
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find_first_of(";,", at);
        if (end == std::string::npos) end = list.size();
        if (platform::Cp1252EqualNoCase(TrimmedPart(list, at, end), wanted)) return 1;
        at = end + 1;
    }
    return 0;
}

int CATALOG_IsWizardLibraryAllowed(const CATALOG* catalogue, int definition) {
    const LIST* defs = catalogue ? catalogue->UseList(kCatListWizards) : nullptr;
    auto* rec = defs && definition >= 0 && definition < defs->count
                    ? static_cast<const char*>(defs->UseItem(definition))
                    : nullptr;
    if (!rec) return 0;
    // Both fields are 32 bytes wide and may lack a terminator, so they are copied with a bounded
    // length.
    const std::string dll(rec + 120, strnlen(rec + 120, 32));
    const std::string cls(rec + 152, strnlen(rec + 152, 32));
    return WIZARD_IsLibraryAllowed(dll.c_str(), cls.c_str());
}

namespace {

// The entries of a list key of the engine INI's "Wizards" section.
std::vector<std::string> IniList(const char* key) {
    // Entries are separated by ';' or ',' and trimmed, and empty ones are dropped. A missing INI
    // file or key gives an empty list, which ResolveDirective treats as no program listed.
    std::vector<std::string> out;
    const char* ini = INIFILE_Get();
    if (!ini || !*ini) return out;
    std::vector<char> buffer(4096);
    GetPrivateProfileStringA("Wizards", key, "", buffer.data(), DWORD(buffer.size()), ini);
    const std::string list = buffer.data();
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find_first_of(";,", at);
        if (end == std::string::npos) end = list.size();
        const std::string entry = TrimmedPart(list, at, end);
        if (!entry.empty()) out.push_back(entry);
        at = end + 1;
    }
    return out;
}

// "tool.EXE" becomes "tool"; a name that is nothing but ".exe" is kept, so the result is not
// emptied.
std::string WithoutExe(const std::string& name) {
    if (name.size() > 4 && platform::Cp1252EqualNoCase(name.substr(name.size() - 4), ".exe"))
        return name.substr(0, name.size() - 4);
    return name;
}

// Returns 0 so that a caller can record the reason and fail in one statement. Clearing the path
// keeps a half-resolved target from being used.
int Refuse(WIZARDTARGET* out, uint32_t error, const char* what, const std::string& name) {
    out->path.clear();
    out->error = error;
    out->message = std::string(what) + " : " + name;
    return 0;
}

// The words of an "@exe" command line: blank-separated, a double-quoted part kept whole.
std::vector<std::string> CommandWords(const std::string& text) {
    // The flag any marks that a word has begun, even without characters: tool "" x gives three
    // words, the second one empty. Quotes may open within a word, so a"b c"d becomes "ab cd", and
    // an unclosed quote runs to the end of the text.
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char ch : text) {
        if (ch == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += ch;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// The real path of a regular file of a folder, checked to stay inside it; empty otherwise.
std::string FileInFolder(const std::string& folderHost, const std::vector<std::string>& names,
                         bool executable) {
    // The names are tried in order and the first that passes every test is returned. The folder is
    // resolved first because the files are compared with it after their own links have been
    // resolved.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::weakly_canonical(folderHost, ec);
    if (ec) return {};
    for (std::string name : names) {
        // As everywhere in the engine, a name found without regard to case when the exact
        // one is missing.
        if (!std::filesystem::exists(folder / name, ec))
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                if (platform::Cp1252EqualNoCase(entry.path().filename().string(), name)) {
                    name = entry.path().filename().string();
                    break;
                }
        // Resolving follows links and fails for a missing file, so the tests below apply to the
        // real target, and its path is what gets returned.
        const std::filesystem::path file = std::filesystem::canonical(folder / name, ec);
        if (ec || !std::filesystem::is_regular_file(file, ec)) continue;
        if (file.parent_path() != folder) continue; // a link leading out of the folder
        if (executable && ::access(file.c_str(), X_OK) != 0) continue;
        return file.string();
    }
    return {};
}

// An empty result means that the folder is not known; both callers then report no file instead of
// searching elsewhere.
std::string EngineFolderHost() {
    char folder[MAX_PATH] = {};
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return {};
    return platform::HostPath(folder);
}

} // namespace

// For "wiz.dll" the candidates are libwiz.so, wiz.so and then wiz.dll itself. Only the extension
// ".dll" is taken off; another one stays part of the title.
std::string WIZARD_LibraryInEngineFolder(const char* name) {
    if (!name || !*name) return {};
    std::string title = name;
    const size_t dot = title.rfind('.');
    if (dot != std::string::npos && platform::Cp1252EqualNoCase(title.substr(dot), ".dll"))
        title.erase(dot);
    const std::string folder = EngineFolderHost();
    return folder.empty()
               ? std::string()
               : FileInFolder(folder, {"lib" + title + ".so", title + ".so", name}, false);
}

// Turns a directive into a real path in three steps: the form of the name, the INI's permission,
// then the search on disk. A name that fails an earlier step is not looked up at all. On success
// the path is set and 1 returned; on failure the error and message are filled and the path is
// empty.
int WIZARD_ResolveDirective(int kind, const char* text, WIZARDTARGET* out) {
    if (!out) return 0;
    *out = WIZARDTARGET{};
    if (!text || (kind != kTokExe && kind != kTokDll && kind != kTokWizard))
        return Refuse(out, ERROR_INVALID_PARAMETER, "Directive inconnue", text ? text : "");
    // For a program the first word is the name and the others become its arguments, so a name with
    // blanks must be quoted.
    std::vector<std::string> words = CommandWords(text);
    if (words.empty()) return Refuse(out, ERROR_INVALID_NAME, "Nom de fichier refusé", text);
    std::string name = words.front();
    if (kind != kTokExe) {
        // A library is named alone: the whole text, without its quotes.
        name.clear();
        // The words are joined again with single blanks, so "my lib.dll" is accepted with or
        // without its quotes.
        for (const std::string& w : words)
            name += (name.empty() ? "" : " ") + w;
        words.assign(1, name);
    }
    if (!CATALOG_IsPlainFileName(name.c_str(), MAX_PATH) || name.find('/') != std::string::npos)
        return Refuse(out, ERROR_INVALID_NAME, "Nom de fichier refusé", name);
    if (kind == kTokExe) {
        // Both sides are compared without ".exe": an entry "report.exe" also permits "report" and
        // "REPORT.EXE".
        const std::string base = WithoutExe(name);
        bool listed = false;
        for (const std::string& entry : IniList("Programs"))
            listed = listed || platform::Cp1252EqualNoCase(WithoutExe(entry), base);
        if (!listed)
            return Refuse(out, ERROR_ACCESS_DENIED, "Programme non autorisé par le moteur", name);
        // Only the first "ProgramDir" entry is used, and it replaces the engine folder; the two
        // are not searched one after the other.
        std::vector<std::string> dirs = IniList("ProgramDir");
        const std::string folder = dirs.empty() ? EngineFolderHost() : platform::HostPath(dirs[0]);
        out->path = folder.empty() ? std::string() : FileInFolder(folder, {base, name}, true);
        if (out->path.empty())
            return Refuse(out, ERROR_FILE_NOT_FOUND, "Programme introuvable", name);
        // Arguments are taken over only once the program has been found, so a refused target
        // carries none.
        out->arguments.assign(words.begin() + 1, words.end());
        return 1;
    }
    // The class is fixed here, so the "Allowed" list must hold the library's title followed by
    // ".Wizard".
    if (!WIZARD_IsLibraryAllowed(name.c_str(), "Wizard"))
        return Refuse(out, ERROR_ACCESS_DENIED, "Bibliothèque non autorisée par le moteur", name);
    out->path = WIZARD_LibraryInEngineFolder(name.c_str());
    if (out->path.empty())
        return Refuse(out, ERROR_FILE_NOT_FOUND, "Bibliothèque introuvable", name);
    return 1;
}

// ---------------------------------------------------------------------------------------
// The engine-wide wizard list

int WIZARDS_ReadFromFolder(const char* folder) {
    // The list is created on first use and cleared before anything is checked, so a failed reading
    // leaves it empty and not filled with the previous folder's wizards.
    if (!g_wizards.itemSize) g_wizards.Create(11, int(sizeof(WIZARDENTRY)));
    g_wizards.Clear();
    if (!folder || !*folder) return 0;
    std::string path = folder;
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    path += "orvan.cat";
    if (path.size() >= MAX_PATH) return 0;
    // The record is zeroed memory without a constructor call, and is therefore released with
    // Destroy followed by free. Both also run when the file could not be opened.
    auto* c = static_cast<CATALOG*>(std::calloc(1, sizeof(CATALOG)));
    if (!c) return 0;
    int ok = D2003(c, path.c_str()) == 1;
    if (ok) {
        const LIST* blocks = c->UseList(kCatListBlocks);
        for (int b = 0; blocks && b < blocks->count; ++b) {
            ELEMENT element;
            // A block without a first element has no number to offer and is skipped, so list
            // positions need not match block positions.
            if (!c->GetFirstElementOfBlock(b, &element)) continue;
            WIZARDENTRY entry{};
            c->GetItemName(entry.name, kCatListBlocks, b, 1, 0, int(sizeof entry.name));
            // The terminator is forced because strtol reads until a character that is not a digit.
            // A reference that does not begin with a number gives 0.
            element.reference[sizeof element.reference - 1] = 0;
            entry.number = int32_t(std::strtol(element.reference, nullptr, 10));
            // If an entry cannot be added, the reading stops there; the entries before it are kept
            // and the result is still 1.
            if (!g_wizards.AddItem(&entry)) break;
        }
    }
    c->Destroy();
    std::free(c);
    return ok ? 1 : 0;
}

void WIZARDS_Startup() {
    // Destroying first lets this be called again. The empty list is created before the folder is
    // looked up, so the queries work even when no catalogue folder is set.
    g_wizards.Destroy();
    g_wizards = LIST{};
    g_wizards.Create(11, int(sizeof(WIZARDENTRY)));
    char folder[MAX_PATH];
    if (!orvex::EngineModuleFolder(folder, sizeof folder)) return;
    // The file name is appended directly, so the folder text has to end with its separator.
    const std::string ini = std::string(folder) + "space.ini";
    char dir[MAX_PATH] = "";
    GetPrivateProfileStringA("Catalogs", "Dir", "", dir, sizeof dir, ini.c_str());
    if (dir[0]) WIZARDS_ReadFromFolder(dir);
}

void WIZARDS_Shutdown() {
    g_wizards.Destroy();
    // The reset brings itemSize back to zero, which makes a later WIZARDS_ReadFromFolder create
    // the list anew. Until then the count is 0 and lookups give -1.
    g_wizards = LIST{};
}

const LIST* WIZARDS_UseList() {
    // The address stays the same for the whole run, but the contents are replaced by each reading,
    // so item pointers and indexes should not be kept across one.
    return &g_wizards;
}

// Returns the position of the first entry with that number, or -1; later duplicates are not
// reported.
int WIZARDS_FindNumber(int number) {
    for (int i = 0; i < g_wizards.count; ++i) {
        WIZARDENTRY e;
        if (g_wizards.GetItem(&e, i, 0) && e.number == number) return i;
    }
    return -1;
}

int WIZARDS_GetNumber(int index) {
    WIZARDENTRY e;
    if (index < 0 || index >= g_wizards.count || !g_wizards.GetItem(&e, index, 0)) return -1;
    return e.number;
}
