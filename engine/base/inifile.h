// The engine's INI files: the current engine INI path, the well-known entries addressed by a
// number, numbered lists of named items kept as consecutive keys, dates in values, and the
// patch files that update an INI file from a script of changes.
//
// Values go through the Windows profile calls (platform/kernel/profile.h): names are taken
// without regard to case and a write of a null value deletes the key. Reads said to be
// translated go through orvex::ReadTranslatedProfileString (the dictionary's translated read).
#pragma once

#include "engine/base/api.h"
#include "engine/base/date.h"
#include "engine/base/list.h"

#include <cstdint>

#pragma pack(push, 1)

// A named item of an INI list: "name, number[, second number]".
struct ORVEX_API STRITEM {
    char name[64]; // at most 63 characters
    int16_t number;
    int16_t number2;

    void Set(const char* text, int value); // name cut to 63 characters; number2 kept
};

struct ORVEX_API LSSTRITEM : LIST {
    int FindNumber(int value) const; // index of the first item with that number, -1 when none
};

#pragma pack(pop)

static_assert(sizeof(STRITEM) == 68);
static_assert(sizeof(LSSTRITEM) == 20);

// Grow step of the item lists the engine builds.
constexpr int kLsStrItemStep = 8;

// Size of the current INI path buffer (the NUL included).
constexpr int kIniPathMax = 260;

// Rows of the well-known entries: low 16 bits the section number, high 16 bits the key
// number within it.
constexpr uint32_t IniRow(int section, int key) {
    return uint32_t(section & 0xFFFF) | (uint32_t(key & 0xFFFF) << 16);
}

// ---------------------------------------------------------------------------------------
// Current file and well-known entries

// Sets the current engine INI path (null: empty; cut to kIniPathMax - 1 characters).
void INIFILE_Set(const char* path);
const char* INIFILE_Get();

// Reads the well-known entry of row (translated) into out; returns the length. An unknown
// row gives def with last error ERROR_INVALID_PARAMETER.
int REG_GetIniEntry(const char* file, uint32_t row, const char* def, char* out, int size);
// Writes it (null value deletes the key); FALSE with ERROR_INVALID_PARAMETER for an unknown row.
int REG_SetIniEntry(const char* file, uint32_t row, const char* value);
// Full path of configuration file number (0 "Veltura.Svr", 1 "Veltura.Msg") beside the engine
// module, into out (MAX_PATH bytes); null (out empty) for an unknown number or a path too long.
char* REG_GetCfgFile(int number, char* out);

// Writes an integer as decimal text.
int IFWI1(const char* file, const char* section, const char* key, int32_t value);
// Writes value only when it differs (case-sensitively) from the value read; 1 when nothing
// had to be written, 0 when it was written (last error tells whether that failed).
int ST25(const char* section, const char* key, const char* value, const char* file);
// Reads key prefix followed by n (translated); returns the length.
int ST34(char* out, int size, const char* file, const char* section, const char* prefix, int n);

// Dates as "dd,mm,yyyy". Reading a missing or empty value zeroes the date (result 0); the
// fields are otherwise read as numbers without a check (result 1).
int INIFILE_WriteDate(const char* file, const char* section, const char* key,
                      const DATE_STRUCT* date);
int INIFILE_ReadDate(const char* file, const char* section, const char* key, DATE_STRUCT* date);

// Reads a value of any length into a char-buffer list (its text and the NUL); 0 when memory
// runs out or the list is not a list of bytes.
int INIFILE_ReadWholeValue(const char* file, const char* section, const char* key, const char* def,
                           LIST* list);

// ---------------------------------------------------------------------------------------
// Numbered item lists: keys prefix1, prefix2 ... of a section, up to the first missing or
// empty one. A null file means the current INI file.

// Reads item n (translated when asked): 0 (item zeroed) when the value is missing or empty.
int INIFILE_ReadStrItem(const char* file, const char* section, const char* prefix, int n,
                        STRITEM* item, int translate);
// Empties the list and appends the translated items 1, 2 ...; 0 only when memory runs out (or
// the list does not hold STRITEMs).
int SI1(const char* file, const char* section, const char* prefix, LSSTRITEM* list);
// Replaces the section by one key per item ("name, number"); the result of the last write.
int INIFILE_SaveStrItemList(const char* file, const char* section, const char* prefix,
                            const LSSTRITEM* list);
// SI1, then completes the list to count items named "defaultName i" with the smallest
// numbers of 0 .. count - 1 not used yet.
int SI2(const char* file, const char* section, const char* prefix, LSSTRITEM* list,
        const char* defaultName, int count);
// Number of the first item named name (case ignored); 0 when none.
int SI3(const char* file, const char* section, const char* prefix, const char* name, int translate);
// Name (64 bytes) of the first item with that number: 1, or 0 with an empty name.
int SI4(const char* file, const char* section, const char* prefix, int number, char* name,
        int translate);
// n of the first item with that number (read untranslated), -1 when none.
int INIFILE_FindStrItemRank(const char* file, const char* section, const char* prefix, int number);
// The number of item n, -1 when its value is missing or empty.
int INIFILE_GetStrItemNumber(const char* file, const char* section, const char* prefix, int n);

// ---------------------------------------------------------------------------------------
// Patch files

// Applies a patch file to an INI file, each patch line first appended to the log file.
// Lines ("+" add, "-" delete, "~" rename, none set):
//   [S] or +[S]   S becomes the current section      -[S]      deletes section S
//   ~[S]=T        renames section S to T in place; T becomes the current section
//   key=value     sets the key                       -key      deletes the key
//   +key=value    sets it only when it has no value  ~key=new  moves the value to key new
// Lines starting with ';', a blank, CR or LF are comments; lines that cannot be parsed are
// skipped. Lines of any length are read whole. 0 (last error set) when the patch file cannot
// be read or the log file cannot be opened for appending, else 1.
int INIFILE_Update(const char* iniFile, const char* patchFile, const char* logFile);

namespace orvex {
// Back to the state at module start: no current INI path (tests).
void ResetIniFile();
} // namespace orvex
