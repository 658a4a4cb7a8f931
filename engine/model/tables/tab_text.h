// The tab-separated text files of the installation (the tables' updates and the suppliers'
// updates): read whole, cut into lines and the lines into trimmed fields. Both updates read
// the same format, so one reader keeps their line ends, line lengths and trimming the same.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The whole file through the platform's file layer; false when it cannot be opened.
bool TABTEXT_ReadFile(const char* path, std::string* text);

// The lines of a text, each cut to maxLine characters, its line ends removed; empty lines are
// left out.
std::vector<std::string> TABTEXT_Lines(const std::string& text, size_t maxLine);

// The tab-separated fields of a line, each cut to maxField characters (0: no limit) and then
// trimmed of blanks at both ends.
std::vector<std::string> TABTEXT_Fields(const std::string& line, size_t maxField);
