/*
 * Keeps values inside a text between an opening and a closing tag, and finds, copies out, replaces
 * or deletes them there. Reading goes through STRING_FindTagValue, which yields a position in the
 * caller's text and a length. Writing searches a string copy of the list's text and applies the
 * offsets found there to the list itself.
 */
#include "engine/base/string_tags.h"

#include "engine/base/list.h"
#include "engine/base/string.h"

#include <cstring>
#include <string>

namespace {

std::string OpenTag(const char* tag) {
    return std::string("<") + (tag ? tag : "") + ">";
}
std::string CloseTag(const char* tag) {
    return std::string("</") + (tag ? tag : "") + ">";
}

} // namespace

void STRING_MakeTagPairSized(const char* tag, char* open, char* close, int size) {
    orvex::CopyCut(open, size, OpenTag(tag));
    orvex::CopyCut(close, size, CloseTag(tag));
}

void STRING_MakeTagPair(const char* tag, char* open, char* close) {
    STRING_MakeTagPairSized(tag, open, close, kUnsizedTextMax);
}

// The search is case-sensitive and takes the first opening tag, then the first closing tag after
// it. The value is not NUL-terminated, so callers need the length: for tag "a" in "<a>12</a>" the
// result is at offset 3 with length 2.
char* STRING_FindTagValue(const char* text, const char* tag, int* length) {
    if (length) *length = 0;
    if (!text || !tag) return nullptr;
    std::string open = OpenTag(tag), close = CloseTag(tag);
    const char* b = std::strstr(text, open.c_str());
    if (!b) return nullptr;
    b += open.size();
    const char* e = std::strstr(b, close.c_str());
    if (!e) return nullptr;
    if (length) *length = int(e - b);
    return const_cast<char*>(b);
}

int STRING_GetTagValue(const char* text, const char* tag, LIST* list) {
    if (!list) return 0;
    int length = 0;
    const char* value = STRING_FindTagValue(text, tag, &length);
    if (value && length > 0 && !list->AddItems(value, length)) return 0;
    static const char kNul = 0;
    return list->AddItem(&kNul);
}

int LIST::SetTagValue(const char* tag, const char* value) {
    if (itemSize != 1 || !tag) return 0;
    if (!value) value = "";
    std::string open = OpenTag(tag), close = CloseTag(tag);
    std::string text = orvex::ListText(*this);
    if (text.find(open) == std::string::npos ||
        text.find(close, text.find(open) + open.size()) == std::string::npos) {
        // AddString keeps one NUL at the end of the text.
        if (!AddString((open + close + "\r\n").c_str())) return 0;
        text = orvex::ListText(*this);
    }
    // With items of one byte, string offsets serve directly as item positions.
    size_t from = text.find(open) + open.size();
    size_t to = text.find(close, from);
    int result = ReplaceItemsAt(int(from), int(to - from), value, int(std::strlen(value)));
    if (result && !*value) {
        // An empty value takes its pair away, with the line end that follows it.
        size_t start = from - open.size();
        // Example: "<a>1</a>" and its line end, set to "", is first reduced to "<a></a>". Then
        // start is 0 and n is 3 + 4 = 7, or 9 with CR LF.
        int n = int(open.size() + close.size());
        const char* b = static_cast<const char*>(UseItems());
        if (b && start + n + 2 <= size_t(count) && b[start + n] == '\r' && b[start + n + 1] == '\n')
            n += 2;
        if (!RemoveItems(int(start), n)) return 0;
    }
    return result;
}

int STRING_PutCRLF(LIST* list, char marker) {
    if (!list || list->itemSize != 1) return 0;
    if (list->count == 0) return 1;
    return list->ReplaceItems(&marker, 1, "\r\n", 2);
}
