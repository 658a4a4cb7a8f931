// XML writers: line by line into an LSXML text buffer (saved with its declaration at the
// end) or straight to an open file. Both write the same text: two blanks of indent per
// level, CR LF line ends, tags and values escaped. The character 7 stands for the double
// quote that delimits attribute values (name=<7>value<7>), so that quotes inside values are
// escaped while the delimiting ones come out plain. Control characters that XML 1.0 does not
// allow (all below 32 but TAB, LF and CR) are dropped. The writers keep no state: levels and
// the order of tags are the caller's.
//
// The text is the engine's 8-bit text, so the declaration names the Windows code page of the
// user's language (windows-1252 for the Western languages).
#pragma once

#include "engine/base/list.h"
#include "platform/kernel/types.h"

#include <string>

// One simple element: its value and its tag (which may carry attributes after a blank).
struct XMLPAIR {
    const char* value;
    const char* tag;
};

// The character that stands for a plain double quote in tags and values.
constexpr char kXmlQuote = 7;
constexpr int kLsXmlStep = 256;
// The deepest level written (a larger one is refused with ERROR_INVALID_PARAMETER).
constexpr int kXmlMaxLevel = 4096;

// File writer: the same text on an open file handle; 1, or 0 when a write fails.
int FILE_WriteXmlEscapedText(HFILE handle, const char* text);
int FILE_WriteXmlIndent(HFILE handle, int level);
// Indent, "<" (opening) or "</", the escaped text, ">" and CR LF when newLine is set.
int FILE_WriteXmlTag(HFILE handle, const char* text, int level, int opening, int newLine);
int FILE_WriteXmlTextLine(HFILE handle, int level, const char* prefix, const char* text,
                          const char* suffix);
int FILE_WriteXmlSimpleLineElement(HFILE handle, int level, const char* tag, const char* value);

namespace orvex {

// The escaped form of a text (see above).
std::string XmlEscape(const char* text);
// The encoding the declaration names for a language rank of the dictionary: the Windows code
// page of the language's script, Big5 or GB2312 for the Chinese ones.
const char* XmlEncodingForLanguage(int rank);
// The encoding of the current language, or the XmlEncoding value of section Veltura of the
// current engine INI file when it holds a well-formed encoding name.
std::string XmlEncoding();

} // namespace orvex
