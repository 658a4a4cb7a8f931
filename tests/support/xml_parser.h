// An XML parser for the tests that read what the engine exports: expat, given the code page the
// exported lists declare for their French texts, which it does not know by itself.
#pragma once

#include <expat.h>

#include <cctype>
#include <string>

namespace testsupport {

// Windows-1252's 256 characters, for a document that declares it.
inline int XmlWindows1252(void*, const XML_Char* name, XML_Encoding* info) {
    std::string n = name;
    for (char& c : n)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (n != "windows-1252") return XML_STATUS_ERROR;
    static const int kHigh[32] = {0x20AC, -1,     0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, -1,     0x017D, -1,
                                  -1,     0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, -1,     0x017E, 0x0178};
    for (int b = 0; b < 256; ++b)
        info->map[b] = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    return XML_STATUS_OK;
}

// A new parser that reads the exports' code page too; the caller frees it (XML_ParserFree).
inline XML_Parser MakeXmlParser() {
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser) XML_SetUnknownEncodingHandler(parser, &XmlWindows1252, nullptr);
    return parser;
}

// Whether the bytes are one well-formed XML document; else what the parser says and where.
inline bool IsWellFormedXml(const std::string& bytes, std::string* why = nullptr) {
    XML_Parser parser = MakeXmlParser();
    if (!parser) {
        if (why) *why = "no parser";
        return false;
    }
    const bool ok = XML_Parse(parser, bytes.data(), int(bytes.size()), 1) == XML_STATUS_OK;
    if (!ok && why)
        *why = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
               std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return ok;
}

} // namespace testsupport
