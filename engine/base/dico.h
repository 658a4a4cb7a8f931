// The translation dictionary: a table of lines, one per source text, with one string per
// language, kept sorted on the key language by the loose key comparison so that look-ups
// search it by halves. The 54-byte record is also the header of the .lng file; each language
// is a 48-byte record (a VLIST of strings, one cluster per line, and its code).
//
// A dictionary is either in memory (every string in its VLISTs) or kept open on its file
// (the language list and the strings read from the file as they are needed); the second
// form only serves look-ups, every editing call refuses it.
#pragma once

#include "engine/base/api.h"
#include "engine/base/list.h"
#include "engine/base/vlist.h"
#include "platform/kernel/types.h"

#include <cstdint>

constexpr int DICO_LANG_COUNT = 29;
constexpr int DICO_LANG_IDENT = 0;
constexpr int DICO_LANG_FRA = 1;
constexpr int DICO_LANG_ENG = 2;
constexpr int DICO_LANG_CHT = 16;
constexpr int DICO_LANG_CHS = 22;

// Flags of the dictionary.
constexpr int32_t DICO_FILEOPEN = 0x01;  // strings read from the open file
constexpr int32_t DICO_OWNSFILE = 0x02;  // the dictionary closes that file
constexpr int32_t DICO_LOADED = 0x04;    // read from a file (or tried to)
constexpr int32_t DICO_SCRAMBLED = 0x10; // strings of the translated languages scrambled

#pragma pack(push, 1)

struct DICOLANG {
    VLIST strings; // one cluster per line: the string and its NUL
    char code[8];  // NUL-terminated language code
};

struct ORVEX_API DICO {
    LIST langs;           // DICOLANG records (item size 48, grow step 1)
    int32_t flags;        // DICO_* flags
    int32_t file;         // HFILE of the open file, 0 when none
    int32_t curLang;      // language texts are translated into
    int16_t dataOffset;   // offset of the language records from the header (54)
    int16_t recordsAt;    // 0 in old files: the records lie at the data offset
    int16_t keyLang;      // language of the keys
    uint8_t reserved[16]; // zeroed

    // Life, files and languages
    void Init();
    void Destroy();
    void Clear();
    int Load(const char* path, int keepOpen);
    // Both give 0, or the engine error code: 2001 not a dictionary file, 2002 damaged data
    // (a count, size or offset that does not fit the file), 2003 memory, 2005/2007 the file.
    int ReadHeader(HFILE handle, int keepOpen);
    int ReadLanguages(HFILE handle); // langs.count records from the current position
    int AddMissingLanguages();
    int AddLanguage(const char* code);
    static int InitLanguage(DICOLANG* record, const char* code);
    int RemoveLanguage(int rank);
    int Save(const char* path);
    int WriteLanguages(HFILE handle);
    int ComputeDataSize() const;
    int Copy(const DICO* other);
    int SetScrambled(int scrambled);
    static void ScrambleString(const DICOLANG* record, char* text, int length);
    int GetLinesNb() const;
    int IsLangEmpty(int rank) const;
    const char* UseLangCode(int rank) const;
    int SetLangCode(int rank, const char* code);
    int GetLangRankFromCode(const char* code) const;
    int SetKeyLang(int rank);
    int SetKeyLangFromCode(const char* code);
    int SetCurLangFromCode(const char* code);
    char* GetCurLangCode(char* text) const;
    int SortLines(int rank);

    // Looking up
    int FindLineInLang(const char* key, LIST* list, int language) const;
    int FindLine(const char* key, LIST* list) const;
    int FindLineNoCase(const char* key) const;
    const char* ReadLineString(const DICOLANG* record, int line, int32_t* length = nullptr) const;
    int GetStringFromLineRank(int language, int line, LIST* list) const;
    int GetStringFromKey(int language, const char* key, LIST* list) const;
    const char* UseString(int language, int line) const;
    const char* UseStringFromKey(const char* key, int language) const;
    int TranslateToList(const char* text, LIST* list) const;
    int TranslateText(const char* text, char* out, int size) const;

    // Editing lines (all languages at once)
    int InsertEmptyLine(int rank);
    int RemoveLine(int rank);
    int RemoveKey(const char* key);
    int SetStringFromLineRank(int language, int line, const char* text);
    int SetStringFromKey(int language, const char* key, const char* text);
    int InsertLine(const char* ident, const char* key, const char* copyFrom);
    int CopyTranslations(const char* fromKey, int line);
    int IsTranslated(const char* key) const;
    int RemoveDuplicateLines();

    // Merging and importing
    int MergeLangFrom(DICO* other, int language, int exactOnly);
    int MergeFrom(DICO* other, int exactOnly);
    int MergeLangFromFile(const char* file, const char* code);
    int ImportTabText(const char* file, const char* code);
    int UpdateFromTxt(const char* file, int exactOnly);

    // Harvesting keys from resource scripts and names files (maintenance). Each gives the
    // number of keys inserted, -1 when the file cannot be read.
    int HarvestScript(const char* file);
    int HarvestScripts(const char* folder);
    int HarvestNames(const char* file);

    // Choice of the user's language
    int SelectLanguage(int language, const char* iniFile, const char* section, const char* key);
    int StoreCurLangInFile(const char* path) const;

    // Internal helpers
    DICOLANG* UseLang(int rank) const;          // in-memory record, null otherwise
    int GetLang(int rank, DICOLANG* out) const; // a copy of a record (memory or file)
};

#pragma pack(pop)

static_assert(sizeof(DICOLANG) == 48);
static_assert(sizeof(DICO) == 54);

// The 29 known language codes and their Windows abbreviations, by rank.
const char* DICO_KnownLangCode(int rank);
const char* DICO_KnownLangAbbreviation(int rank);

void DICO_GetDefaultPath(char* path);                // MAX_PATH bytes
int DICO_FindLangCode(const char* code);             // rank of a known code, -1
int DICO_CompareKeys(const char* a, const char* b);  // loose key comparison
void DICO_UnescapeText(const char* text, char* out); // out as large as text
void DICO_UnescapeQuotedText(const char* text, char* out);
void DICO_EscapeText(const char* text, char* out); // out twice as large as text

// The engine dictionary.
DICO* DU1();
int DICO_ReloadEngineDictionary(const char* path);
int DICO_TranslateString(const char* text, char* out, int size);
int ILS(HINSTANCE module, UINT id, char* buffer, int size);
int ILSWT(HINSTANCE module, UINT id, char* buffer, int size);
int IGPPS(const char* section, const char* key, const char* def, char* out, int size,
          const char* file);
int IGPPWT(const char* section, const char* key, const char* def, char* out, int size,
           const char* file);
int INIFILE_IsTranslatedKey(const char* key);
int DSAL1(int language, const char* iniFile, const char* section, const char* key);
int DICO_SetCurLang(int rank);
int DICO_SetCurLangFromCode(const char* code);
const char* DUCLC1();
int DICO_GetCurLang();

namespace orvex {

// The engine's ordered initialiser and exit: the engine dictionary set up empty, and the
// translating loaders installed in the hooks (resource strings: ILS; INI values: IGPPS; the
// current language: DICO_GetCurLang); at the end released and the hooks restored.
void DicoStartup();
void DicoShutdown();

// The debug switch (key Debug of the language section): missing keys go to debug.lng.
int DicoDebugSwitch();
void SetDicoDebugSwitch(int on);

// Reads the dictionary a catalogue file holds into out: 1 when read. The catalogue module
// installs its reader at start; until then a merge from a catalogue file reads nothing.
using CatalogueDictionaryReader = int (*)(const char* path, DICO* out);
void SetCatalogueDictionaryReader(CatalogueDictionaryReader reader); // null: none

} // namespace orvex
