/*
 * Composes indented, escaped XML text and delivers it either to an LSXML buffer or to an open
 * file. A writer that takes a level checks it, lets helpers such as Tag, SimpleElement or TextLine
 * build the piece in a string, and passes the whole piece to Append or Write, so a refused level
 * leaves no partial piece. Both targets share these helpers, which keeps their text identical. The
 * buffer gets its declaration in Save, which puts it ahead of the collected items and then
 * replaces the target file; the file writers leave the declaration to the caller.
 */
#include "engine/base/xml.h"

#include "engine/base/file.h"
#include "engine/base/hooks.h"
#include "engine/base/inifile.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

#include <cstring>
#include <string_view>

namespace {

constexpr const char* kNewLine = "\r\n";

// A negative level passes and simply gets no indent. The upper bound also limits the blanks Indent
// can append, 8192 at level 4096.
bool BadLevel(int level) {
    if (level <= kXmlMaxLevel) return false;
    SetLastError(ERROR_INVALID_PARAMETER);
    return true;
}

void Indent(std::string& out, int level) {
    if (level > 0) out.append(size_t(level) * 2, ' ');
}

// Indent, "<" or "</", the escaped text, ">" and the optional line break.
void Tag(std::string& out, const char* text, int level, bool opening, bool newLine) {
    Indent(out, level);
    out += opening ? "<" : "</";
    out += orvex::XmlEscape(text);
    out += '>';
    if (newLine) out += kNewLine;
}

// The closing tag of an element is the first word of its opening tag: attributes written in
// the tag are left out.
std::string FirstWord(const char* tag) {
    std::string_view t(tag ? tag : "");
    // Without a blank, find returns npos and the whole tag is kept; a tag text of item id=5 gives
    // item.
    return std::string(t.substr(0, t.find(' ')));
}

// The value sits directly between the tags: the closing one is written at level 0 because an
// indent there would become part of the content.
void SimpleElement(std::string& out, int level, const char* tag, const char* value) {
    Tag(out, tag, level, true, false);
    out += orvex::XmlEscape(value);
    Tag(out, FirstWord(tag).c_str(), 0, false, true);
}

// Prefix and suffix go out unescaped, so they can carry markup; only the text between them is
// escaped.
void TextLine(std::string& out, int level, const char* prefix, const char* text,
              const char* suffix) {
    Indent(out, level);
    if (prefix) out += prefix;
    out += orvex::XmlEscape(text);
    if (suffix) out += suffix;
    out += kNewLine;
}

bool Empty(const char* text) {
    return !text || !*text;
}

// Appends all of a piece or nothing.
int Append(LSXML* xml, const std::string& piece) {
    // An item has to be one byte, since the byte length of the piece is passed on as the number of
    // items.
    if (xml->itemSize != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (piece.size() > size_t(INT32_MAX)) return 0;
    return xml->AddItems(piece.data(), int(piece.size())) ? 1 : 0;
}

// Through the file layer's writer, so that a failed write says so in its error box as every
// other write of the engine does.
int Write(HFILE handle, const std::string& piece) {
    if (piece.empty()) return 1;
    if (piece.size() > size_t(INT32_MAX)) return 0;
    return FILE_Write(handle, piece.data(), int(piece.size()));
}

// An encoding name as XML writes one: a letter, then letters, digits, ".", "_" and "-".
bool WellFormedEncoding(std::string_view name) {
    if (name.empty() || name.size() > 40) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
    return true;
}

// Holds no angle brackets, since Tag adds them, and marks its quotes with kXmlQuote, since Tag
// escapes the text and would turn plain quotes into entities.
std::string Declaration() {
    std::string d = "?xml version=";
    d += kXmlQuote;
    d += "1.0";
    d += kXmlQuote;
    d += " encoding=";
    d += kXmlQuote;
    d += orvex::XmlEncoding();
    d += kXmlQuote;
    d += '?';
    return d;
}

} // namespace

namespace orvex {

std::string XmlEscape(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        // Unsigned, so that letters from 128 up are not taken for control characters in the
        // default branch.
        unsigned char c = static_cast<unsigned char>(*p);
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        // Needs its own case: 7 lies below 0x20 and the default branch would drop it.
        case kXmlQuote:
            out += '"';
            break;
        default:
            if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += char(c);
            break;
        }
    }
    return out;
}

const char* XmlEncodingForLanguage(int rank) {
    switch (rank) {
    case 9:  // CZE
    case 10: // POL
    case 21: // HUN
    case 23: // SKY
    case 24: // ROM
    case 28: // SRL (Latin script)
        return "windows-1250";
    case 15: // GRE
        return "windows-1253";
    case 16: // CHT
        return "Big5";
    case 17: // TRK
        return "windows-1254";
    case 18: // LIT
    case 27: // LVI
        return "windows-1257";
    case 19: // RUS
        return "windows-1251";
    case 20: // HEB
        return "windows-1255";
    case 22: // CHS
        return "GB2312";
    default:
        return "windows-1252";
    }
}

std::string XmlEncoding() {
    const char* ini = INIFILE_Get();
    if (ini && *ini) {
        char value[64] = "";
        // The buffer is longer than the 40 characters WellFormedEncoding accepts, so an overlong
        // name is still too long after truncation and the language decides instead. The setting
        // changes the declared name; nothing here converts the text.
        GetPrivateProfileStringA("Veltura", "XmlEncoding", "", value, sizeof value, ini);
        if (WellFormedEncoding(value)) return value;
    }
    return XmlEncodingForLanguage(CurrentLanguage());
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Buffer writer

int LSXML::AddEscapedText(const char* text) {
    return Append(this, orvex::XmlEscape(text));
}

int LSXML::AddIndent(int level) {
    if (BadLevel(level)) return 0;
    std::string s;
    Indent(s, level);
    return Append(this, s);
}

int LSXML::AddTagBegin(const char* tag, const char* attributes, int level, int newLine) {
    if (BadLevel(level)) return 0;
    std::string text = tag ? tag : "";
    // The whole attribute text is written: none is ever cut short.
    if (!Empty(attributes)) text += std::string(" ") + attributes;
    std::string s;
    Tag(s, text.c_str(), level, true, newLine != 0);
    return Append(this, s);
}

// The tag is written as given, without FirstWord, so the caller passes the name without
// attributes.
int LSXML::AddTagEnd(const char* tag, int level, int newLine) {
    if (BadLevel(level)) return 0;
    std::string s;
    Tag(s, tag, level, false, newLine != 0);
    return Append(this, s);
}

int LSXML::AddSimpleLineElement(int level, const char* tag, const char* value) {
    // An empty value is a success with nothing written, even at a level that would be refused.
    if (Empty(value)) return 1;
    if (BadLevel(level)) return 0;
    std::string s;
    SimpleElement(s, level, tag, value);
    return Append(this, s);
}

int LSXML::AddSimpleLineElement(int level, const char* tag, int32_t number) {
    return AddSimpleLineElement(level, tag, std::to_string(number).c_str());
}

int LSXML::AddSimpleLineElements(int level, const XMLPAIR* pairs, int n) {
    if (n > 0 && !pairs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Pieces are appended one at a time: when one fails, the earlier ones stay in the buffer.
    for (int i = 0; i < n; ++i)
        if (!AddSimpleLineElement(level, pairs[i].tag, pairs[i].value)) return 0;
    return 1;
}

int LSXML::AddSimpleLineElementsInTag(int level, const XMLPAIR* pairs, int n, const char* tag,
                                      const char* attributes) {
    if (n > 0 && !pairs) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool allEmpty = true;
    for (int i = 0; i < n && allEmpty; ++i)
        allEmpty = Empty(pairs[i].value);
    // With both a tag and attributes the element is written even if no pair has a value; lacking
    // either, it is dropped when the values are all empty.
    if ((Empty(tag) || Empty(attributes)) && allEmpty) return 1;
    if (Empty(tag)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The children sit one level deeper, so 4095 is the deepest level accepted here.
    if (BadLevel(level + 1)) return 0;
    // Built whole, so that a failure leaves no half-open tag in the buffer.
    std::string s;
    std::string open = tag;
    if (!Empty(attributes)) open += std::string(" ") + attributes;
    Tag(s, open.c_str(), level, true, true);
    for (int i = 0; i < n; ++i)
        if (!Empty(pairs[i].value)) SimpleElement(s, level + 1, pairs[i].tag, pairs[i].value);
    Tag(s, tag, level, false, true);
    return Append(this, s);
}

int LSXML::AddTextLine(int level, const char* prefix, const char* text, const char* suffix) {
    if (BadLevel(level)) return 0;
    std::string s;
    TextLine(s, level, prefix, text, suffix);
    return Append(this, s);
}

int LSXML::GetDeclaration(char* out, int size) const {
    if (!out || size <= 0) return 0;
    std::string d = Declaration();
    // Equal sizes fail too, as the terminator needs a byte: with windows-1252 the declaration has
    // 43 characters and takes a buffer of 44. The copied text still contains character 7 and no
    // brackets, the form FILE_WriteXmlTag takes.
    if (d.size() >= size_t(size)) {
        out[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(out, d.c_str(), d.size() + 1);
    return int(d.size());
}

int LSXML::Save(const char* path) const {
    if (!path || !*path || itemSize != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    Tag(text, Declaration().c_str(), 0, true, true);
    if (count > 0) {
        const char* items = static_cast<const char*>(UseItems());
        if (!items) return 0;
        text.append(items, size_t(count));
    }

    // Written beside the target and renamed over it, so that a failed save keeps the old file.
    char full[MAX_PATH];
    // On success the count excludes the terminator; for a buffer too small it is the size needed.
    // Hence 0 and anything from sizeof full up both mean that there is no usable path.
    DWORD n = GetFullPathNameA(path, sizeof full, full, nullptr);
    std::string host = n > 0 && n < sizeof full ? platform::HostPath(full) : std::string();
    if (host.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    return platform::ReplaceHostFile(host, text) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// File writer

int FILE_WriteXmlEscapedText(HFILE handle, const char* text) {
    return Write(handle, orvex::XmlEscape(text));
}

int FILE_WriteXmlIndent(HFILE handle, int level) {
    if (BadLevel(level)) return 0;
    std::string s;
    Indent(s, level);
    return Write(handle, s);
}

int FILE_WriteXmlTag(HFILE handle, const char* text, int level, int opening, int newLine) {
    if (BadLevel(level)) return 0;
    std::string s;
    Tag(s, text, level, opening != 0, newLine != 0);
    return Write(handle, s);
}

int FILE_WriteXmlTextLine(HFILE handle, int level, const char* prefix, const char* text,
                          const char* suffix) {
    if (BadLevel(level)) return 0;
    std::string s;
    TextLine(s, level, prefix, text, suffix);
    return Write(handle, s);
}

// Matches LSXML::AddSimpleLineElement: an empty value succeeds without touching the file.
int FILE_WriteXmlSimpleLineElement(HFILE handle, int level, const char* tag, const char* value) {
    if (Empty(value)) return 1;
    if (BadLevel(level)) return 0;
    std::string s;
    SimpleElement(s, level, tag, value);
    return Write(handle, s);
}
