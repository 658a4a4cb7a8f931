// Shared inside the dictionary module: the look-up buffer and string reading.
#pragma once

#include "engine/base/dico.h"

#include <cstdint>
#include <string>

namespace orvex::dico {

// The module-wide buffer that receives each string read during a look-up.
LIST& Buffer();
// The string of a line in a language, unscrambled and cut at its NUL; false when it cannot
// be read.
bool LineString(const DICO& d, int language, int line, std::string& out);
// The raw bytes of a line's cluster in a record (its NUL included).
bool LineBytes(const DICO& d, const DICOLANG& record, int line, std::string& out);
// The look-up: the line of key or the complement of its insertion rank; with out, the
// translation in language (the key itself when not found). Every missing key goes to
// debug.lng while the debug switch is on.
int Find(const DICO& d, const char* key, std::string* out, int language);
// The translation of a text by the rules of DICO::TranslateToList; 1 when a line was found.
int Translate(const DICO& d, const char* text, std::string& out);

} // namespace orvex::dico

namespace orvex::dico {
// The bytes of a whole file read with writers kept out; false when it cannot be opened or
// read, or holds more than limit bytes (the file is closed in every case).
bool ReadWholeFile(const char* file, int64_t limit, std::string& bytes);
} // namespace orvex::dico

namespace orvex::dico {
// A key that a look-up did not find: appended to debug.lng when the debug switch is on.
void NoteMissingKey(const char* key);
} // namespace orvex::dico
