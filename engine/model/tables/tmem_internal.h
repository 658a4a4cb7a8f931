// The parameter tables' own helpers, shared by the record's operations (tmem.cpp), its file
// steps (tmem_files.cpp) and the merge of a save into the tables another program saved
// meanwhile (tmem_merge.cpp). Not for other callers: they go through TMEM.
#pragma once

#include "engine/base/list.h"
#include "engine/model/tables/tmem.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace orvex::tmem_detail {

struct TableSchema {
    int16_t itemSize;
    const char* listTag;
    const char* itemTag;
};

inline constexpr TableSchema kSchema[kTmemTableCount] = {
    {781, "Sites", "Site"},
    {505, "Users", "User"},
    {54, "Currencies", "Currency"},
    {31, "TitlesOfOptionsLists", "TitleOfOptionsLists"},
    {31, "TitlesOfTextBoxes", "TitleOfTextBoxes"},
    {37, "BillbookLines", "BillbookLine"},
    {38, nullptr, nullptr},
    {38, "Titles", "Title"},
    {38, "Cities", "City"},
    {38, nullptr, nullptr},
    {38, "Countries", "Country"},
    {38, "Subjects", "Subject"},
    {38, "ReasonsForAccepting", "ReasonForAccepting"},
    {38, "ReasonsForRefusing", "ReasonForRefusing"},
    {38, "BillbookCodes", "BillbookCode"},
    {38, "ExtraLines1", "ExtraLine1"},
    {38, "ExtraLines2", "ExtraLine2"},
    {38, "ExtraLines3", "ExtraLine3"},
    {38, "ExtraLines4", "ExtraLine4"},
    {38, "ExtraLines5", "ExtraLine5"},
    {38, "ExtraLines6", "ExtraLine6"},
    {38, "ExtraLines7", "ExtraLine7"},
    {38, "ExtraLines8", "ExtraLine8"},
};

inline constexpr int kGrowStep = 2;
inline constexpr int kListsOffset = 4;
inline constexpr const char* kPlaceholderUser = "!-----";

// The rank from `first` on of the user of that identifier (exactly); user 1 when none has it.
int16_t RankOfUser(const LIST& users, const std::string& identifier, int first);

// The items as they were at the last save of each copy of the tables whose changes could not
// be saved since: a later save puts those changes into the file with its own.
std::map<const TMEM*, TMEM::Items>& PendingChanges();

inline void SetField(char* to, size_t size, const char* from) {
    std::memset(to, 0, size);
    if (from) std::memcpy(to, from, strnlen(from, size - 1));
}
template <size_t N> void SetField(char (&a)[N], const char* from) {
    SetField(a, N, from);
}

bool SameNoCase(const std::string& a, const char* b);

// The users' passwords kept in the clear (older files) turned into hashes.
void SealUserPasswords(LIST& users);

// The 23 list headers and their items, read into a scratch head; replaced into the live
// tables only when whole.
struct ScratchTables {
    uint8_t head[TMEM::kRecordSize] = {};
    LIST* Lists() { return reinterpret_cast<LIST*>(head + kListsOffset); }
    bool owned = false;
    ~ScratchTables() {
        if (!owned) return;
        for (int i = 0; i < kTmemTableCount; ++i)
            Lists()[i].Destroy();
    }
};

// The tables file read into the scratch; false when it cannot be opened or read whole, or its
// headers do not hold with the schema and the bytes after the head.
bool ReadTablesFile(const char* path, ScratchTables& s);

// The tables written whole to `target`; with replaceOnly >= 0, only over the file open there
// (the one a merge read under its lock): otherwise 0 with last error ERROR_FILE_INVALID.
int WriteTables(TMEM& t, const std::string& target, int replaceOnly);

} // namespace orvex::tmem_detail
