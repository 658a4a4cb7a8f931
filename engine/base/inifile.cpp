/*
 * Reads and writes INI settings through the profile calls, and adds what those lack: values of
 * unlimited length, section renaming and scripted updates. One shared buffer holds the current INI
 * path, and the numbered-item functions fall back on it when given a null file. Those functions
 * build keys from a prefix and a number counted from 1, and the lookups stop at the first gap, so
 * the saver numbers its keys without holes. The patch reader works line by line and carries the
 * current section from one line to the next. Section renaming bypasses the profile calls and
 * rewrites the file under a lock.
 */
#include "engine/base/inifile.h"

#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "engine/base/path.h"
#include "engine/base/string.h"
#include "engine/base/text_trim.h"
#include "platform/kernel/text_encoding.h"
#include "platform/kernel/files.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Kept NUL-terminated. INIFILE_Get hands out this buffer itself, so the text a caller holds
// changes with the next INIFILE_Set.
char g_iniPath[kIniPathMax] = "";

// Rows with fewer than four keys leave null pointers at the end, which WellKnownEntry takes as
// unknown keys.
struct WellKnownSection {
    const char* name;
    const char* keys[4];
};

// The position of a section and of a key within it form the row number callers pass, so reordering
// entries changes what existing row numbers mean.
const WellKnownSection kWellKnown[] = {
    {"Veltura", {"ScenesDir"}},
    {"Orders", {"Dir", "SSColWidth"}},
    {"Catalogs", {"Dir"}},
    {"TCC", {"SiteFilter", "SellerFilter", "StateFilter", "SupplierFilter"}},
    {"TCSMessages", {"UsernameFilter", "SubjectFilter", "SortType", "CatalogFilter"}},
};

const char* const kCfgFiles[] = {"Veltura.Svr", "Veltura.Msg"};

// Section and key of a well-known row; false for a row that names none.
bool WellKnownEntry(uint32_t row, const char** section, const char** key) {
    // Row 0x00010001 gives s = 1 and k = 1, which is "SSColWidth" in "Orders".
    uint32_t s = row & 0xFFFF, k = row >> 16;
    if (s >= std::size(kWellKnown) || k >= 4 || !kWellKnown[s].keys[k]) return false;
    *section = kWellKnown[s].name;
    *key = kWellKnown[s].keys[k];
    return true;
}

const char* FileOrCurrent(const char* file) {
    return file ? file : g_iniPath;
}

// A whole value, however long: the buffer doubles as long as the value fills it.
std::string ReadValue(const char* file, const char* section, const char* key, const char* def,
                      bool translate) {
    std::vector<char> buffer(1024);
    for (;;) {
        buffer[0] = 0;
        int n = translate ? orvex::ReadTranslatedProfileString(section, key, def, buffer.data(),
                                                               int(buffer.size()), file)
                          : int(GetPrivateProfileStringA(section, key, def, buffer.data(),
                                                         DWORD(buffer.size()), file));
        if (n < 0) n = 0;
        // A cut value comes back with length size - 1, so 1023 in a buffer of 1024 means it may be
        // incomplete and the read is repeated with 2048. A value of exactly 1023 characters takes
        // that extra round too. The limit of 1 GiB ends the doubling.
        if (size_t(n) + 1 < buffer.size() || buffer.size() >= (size_t(1) << 30))
            return std::string(buffer.data(), std::min(size_t(n), buffer.size() - 1));
        buffer.assign(buffer.size() * 2, 0);
    }
}

// Tells a key with an empty value from one that is not there, which ReadValue cannot do with its
// empty default.
bool KeyExists(const char* file, const char* section, const char* key) {
    std::vector<char> keys(4096);
    for (;;) {
        // A null key asks for the names of the section's keys, each ended by a NUL, with one more
        // NUL after the last. A list that was cut returns size - 2, hence the test with n + 2.
        DWORD n =
            GetPrivateProfileStringA(section, nullptr, "", keys.data(), DWORD(keys.size()), file);
        if (n + 2 < keys.size() || keys.size() >= (size_t(1) << 30)) break;
        keys.assign(keys.size() * 2, 0);
    }
    // Blanks around the wanted name are left out of the comparison, so " Dir " finds "Dir".
    std::string_view wanted(key);
    while (!wanted.empty() && (wanted.back() == ' ' || wanted.back() == '\t'))
        wanted.remove_suffix(1);
    while (!wanted.empty() && (wanted.front() == ' ' || wanted.front() == '\t'))
        wanted.remove_prefix(1);
    // Steps from name to name; the empty string that closes the list ends the loop.
    for (const char* k = keys.data(); *k; k += std::strlen(k) + 1)
        if (platform::Cp1252EqualNoCase(k, wanted)) return true;
    return false;
}

// Prefix "Level" and 3 give "Level3"; a null prefix gives just "3".
std::string KeyName(const char* prefix, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", n);
    return std::string(prefix ? prefix : "") + number;
}

// Fields of an item value: name, number, second number (missing ones stay 0).
void ParseItem(const std::string& value, STRITEM* item) {
    ST4(value.c_str(), item->name, sizeof item->name, ',', 0);
    char field[32];
    int16_t number;
    if (ST4(value.c_str(), field, sizeof field, ',', 1) && ST15(field, &number, 1))
        item->number = number;
    if (ST4(value.c_str(), field, sizeof field, ',', 2) && ST15(field, &number, 1))
        item->number2 = number;
}

// The list's items are cast to STRITEM by the callers, so a list with another item size must be
// turned away before its items are touched.
bool IsStrItemList(const LIST* list) {
    return list && list->itemSize == int16_t(sizeof(STRITEM));
}

// ---- files read and written whole --------------------------------------------------------

// Reads a whole file by its engine name; false with last error when it cannot be read.
bool ReadWholeFile(const char* name, std::string& out) {
    out.clear();
    HANDLE h = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    char chunk[65536];
    bool ok = true;
    for (;;) {
        DWORD done = 0;
        if (!ReadFile(h, chunk, sizeof chunk, &done, nullptr)) {
            ok = false;
            break;
        }
        // A successful read of zero bytes marks the end of the file.
        if (done == 0) break;
        out.append(chunk, done);
    }
    // The error is fetched before CloseHandle, which may overwrite it.
    DWORD e = GetLastError();
    CloseHandle(h);
    if (!ok) SetLastError(e);
    return ok;
}

bool WriteAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        // Pieces of at most 1 MiB keep the length within a DWORD. A write that moves no bytes
        // counts as a failure, otherwise the loop would not end.
        DWORD chunk = DWORD(std::min(data.size(), size_t(1) << 20)), done = 0;
        if (!WriteFile(h, data.data(), chunk, &done, nullptr) || done == 0) return false;
        data.remove_prefix(done);
    }
    return true;
}

// Lines of a text: cut at LF, a CR before it dropped; a last line without LF counts.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t lf = text.find('\n');
        // When no LF is left, lf is npos and substr takes the whole rest. "a\r\nb" gives the lines
        // "a" and "b".
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Spaces and tabs around names and values, as every setting line has them; at the end a
// carriage return goes too, since a line ending in more than one keeps all but the last.
std::string_view TrimBlanks(std::string_view s) {
    // For a text of blanks alone find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // result is empty.
    return orvex::TrimView(s.substr(0, s.find_last_not_of(" \t\r") + 1));
}

// The engine name of a profile file as the profile calls take it: a name without a folder
// names a file of the Windows folder.
std::string ProfileFileName(const char* file) {
    std::string_view name(file);
    // A drive colon counts as a folder too. "app.ini" becomes a path in the Windows folder, while
    // "C:app.ini" is completed by GetFullPathNameA.
    if (name.find_first_of("\\/:") != std::string_view::npos) {
        char full[MAX_PATH];
        DWORD n = GetFullPathNameA(file, sizeof full, full, nullptr);
        // When the buffer is too small the call returns the size it needs, so n must be below the
        // buffer size for the text to be valid; otherwise the name is used as given.
        return n > 0 && n < sizeof full ? std::string(full) : std::string(file);
    }
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    // RenameSection turns the empty result into ERROR_PATH_NOT_FOUND.
    if (n == 0 || n >= sizeof windows) return {};
    std::string path(windows);
    if (path.back() != '\\') path += '\\';
    return path + std::string(name);
}

// Renames the header of section from to `to` in place: the file is copied line by line into
// a new file of the same folder (unique name), which then replaces it, under the lock the
// profile calls take for their own rewrites. Nothing changes when the file cannot be read or
// replaced (a read-only file is not replaced).
bool RenameSection(const char* iniFile, const std::string& from, const std::string& to) {
    std::string path = ProfileFileName(iniFile);
    std::string host = path.empty() ? std::string() : platform::HostPath(path);
    if (host.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The lock object lives until the function returns, so reading the text and replacing the file
    // both happen while it is held.
    platform::FileUpdateLock lock(host, false);
    if (!lock.Locked()) {
        // The lock reports errno values, while callers look at GetLastError, so the code is
        // translated here.
        SetLastError(lock.Error() == ENOENT        ? ERROR_FILE_NOT_FOUND
                     : lock.Error() == EWOULDBLOCK ? ERROR_SHARING_VIOLATION
                                                   : ERROR_ACCESS_DENIED);
        return false;
    }
    std::string text;
    if (!lock.Read(text)) {
        SetLastError(ERROR_READ_FAULT);
        return false;
    }

    std::string out;
    out.reserve(text.size() + to.size() + 4);
    bool renamed = false;
    for (std::string_view line : Lines(text)) {
        // Only the first matching header is renamed; a second section of the same name is copied
        // as it stands.
        if (!renamed) {
            std::string_view t = TrimBlanks(line);
            size_t close = t.find(']');
            // A header may have blanks around the brackets and inside them, but nothing else after
            // the first ']'. In "[ Old ]" close is 6, so substr(1, 5) gives " Old ", which is
            // trimmed before the comparison.
            if (t.size() >= 2 && t.front() == '[' && close != std::string_view::npos &&
                TrimBlanks(t.substr(close + 1)).empty() &&
                platform::Cp1252EqualNoCase(TrimBlanks(t.substr(1, close - 1)), from)) {
                out += "[" + to + "]\r\n";
                renamed = true;
                continue;
            }
        }
        // Copied lines end in CR LF whatever they ended in before, so a rename also turns a file
        // with bare LFs into one with CR LF.
        out.append(line);
        out += "\r\n";
    }
    // Without a matching header the file is left untouched, and that counts as success.
    return !renamed || platform::ReplaceHostFile(host, out);
}

} // namespace

namespace orvex {

void ResetIniFile() {
    g_iniPath[0] = 0;
}

} // namespace orvex

// ---------------------------------------------------------------------------------------
// Items

void STRITEM::Set(const char* text, int value) {
    // Filling the whole field with zeros first leaves no remains of an earlier name and guarantees
    // the NUL after at most 63 copied characters.
    std::memset(name, 0, sizeof name);
    if (text) std::memcpy(name, text, strnlen(text, sizeof name - 1));
    // Only the low 16 bits are kept: 40000 is stored as -25536.
    number = int16_t(value);
}

int LSSTRITEM::FindNumber(int value) const {
    if (!IsStrItemList(this)) return -1;
    for (int i = 0; i < count; ++i) {
        const STRITEM* item = static_cast<const STRITEM*>(UseItem(i));
        if (item && item->number == value) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Current file and well-known entries

void INIFILE_Set(const char* path) {
    // Emptying the path first makes a null argument mean "no current file".
    g_iniPath[0] = 0;
    if (!path) return;
    size_t n = strnlen(path, kIniPathMax - 1);
    std::memcpy(g_iniPath, path, n);
    g_iniPath[n] = 0;
}

const char* INIFILE_Get() {
    return g_iniPath;
}

int REG_GetIniEntry(const char* file, uint32_t row, const char* def, char* out, int size) {
    if (!out || size <= 0) return 0;
    const char *section, *key;
    if (!WellKnownEntry(row, &section, &key)) {
        // No profile call is made for an unknown row, so the default is copied by hand, cut to
        // size - 1 characters to leave room for the NUL.
        int n = int(strnlen(def ? def : "", size_t(size) - 1));
        std::memcpy(out, def ? def : "", size_t(n));
        out[n] = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return n;
    }
    return orvex::ReadTranslatedProfileString(section, key, def, out, size, file);
}

int REG_SetIniEntry(const char* file, uint32_t row, const char* value) {
    const char *section, *key;
    if (!WellKnownEntry(row, &section, &key)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WritePrivateProfileStringA(section, key, value, file);
}

char* REG_GetCfgFile(int number, char* out) {
    if (!out) return nullptr;
    out[0] = 0;
    if (number < 0 || number >= int(std::size(kCfgFiles))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The folder is put into out first and the file name is then added to it in place. If either
    // step fails, out may hold half a path, so it is emptied again.
    if (!orvex::EngineModuleFolder(out, MAX_PATH) || !PN1(out, kCfgFiles[number])) {
        out[0] = 0;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return out;
}

int IFWI1(const char* file, const char* section, const char* key, int32_t value) {
    // The longest text, "-2147483648", takes 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, key, text, file);
}

int ST25(const char* section, const char* key, const char* value, const char* file) {
    // The whole stored value is compared, so a long value that is already there is not
    // written again.
    std::string current = ReadValue(file, section, key, "", true);
    // A null value does not count as equal, even to a missing key, so it goes on to the write,
    // which deletes the key.
    if (value && current == value) return 1;
    WritePrivateProfileStringA(section, key, value, file);
    return 0;
}

int ST34(char* out, int size, const char* file, const char* section, const char* prefix, int n) {
    if (!out || size <= 0) return 0;
    // The temporary key name lives until the whole call has returned, so its c_str() stays valid
    // for the read.
    return orvex::ReadTranslatedProfileString(section, KeyName(prefix, n).c_str(), "", out, size,
                                              file);
}

int INIFILE_WriteDate(const char* file, const char* section, const char* key,
                      const DATE_STRUCT* date) {
    if (!date) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    char text[32];
    // 5 March 2024 is written as "05,03,2024", the field order INIFILE_ReadDate expects.
    std::snprintf(text, sizeof text, "%02d,%02d,%04d", int(date->day), int(date->month),
                  int(date->year));
    return WritePrivateProfileStringA(section, key, text, file);
}

int INIFILE_ReadDate(const char* file, const char* section, const char* key, DATE_STRUCT* date) {
    if (!date) return 0;
    *date = {0, 0, 0};
    std::string value = ReadValue(file, section, key, "", false);
    if (value.empty()) return 0;
    // A field that is missing stays 0: "12,5" gives day 12, month 5, year 0.
    int32_t fields[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        char field[32];
        if (ST4(value.c_str(), field, sizeof field, ',', i)) fields[i] = orvex::Atol32(field);
    }
    // Each number is cut to its low 16 bits without a range check. Day and month are unsigned, so
    // -1 becomes 65535, while the year keeps its sign.
    date->day = uint16_t(uint32_t(fields[0]));
    date->month = uint16_t(uint32_t(fields[1]));
    date->year = int16_t(uint16_t(uint32_t(fields[2])));
    return 1;
}

int INIFILE_ReadWholeValue(const char* file, const char* section, const char* key, const char* def,
                           LIST* list) {
    if (!list || list->itemSize != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string value = ReadValue(file, section, key, def, false);
    // The NUL is counted as an item, so an empty value still makes a list of one byte.
    return list->SetItems(value.c_str(), int(value.size()) + 1);
}

// ---------------------------------------------------------------------------------------
// Numbered item lists

int INIFILE_ReadStrItem(const char* file, const char* section, const char* prefix, int n,
                        STRITEM* item, int translate) {
    if (!item) return 0;
    // Zeroing the item first leaves nothing of an earlier read behind on failure, and gives
    // ParseItem the zeros it needs for missing numbers.
    std::memset(item, 0, sizeof *item);
    std::string value =
        ReadValue(FileOrCurrent(file), section, KeyName(prefix, n).c_str(), "", translate != 0);
    if (value.empty()) return 0;
    ParseItem(value, item);
    return 1;
}

int SI1(const char* file, const char* section, const char* prefix, LSSTRITEM* list) {
    if (!IsStrItemList(list)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    list->Clear();
    STRITEM item;
    // With keys 1, 2 and 4 present only the first two are read, since the missing third ends the
    // list.
    for (int n = 1; n > 0 && INIFILE_ReadStrItem(file, section, prefix, n, &item, 1); ++n)
        if (!list->AddItem(&item)) return 0;
    return 1;
}

int INIFILE_SaveStrItemList(const char* file, const char* section, const char* prefix,
                            const LSSTRITEM* list) {
    file = FileOrCurrent(file);
    // A null key deletes the whole section, so that keys of an earlier, longer list do not survive
    // behind the new ones. This happens even when the list is then refused, which leaves the
    // section deleted.
    int result = WritePrivateProfileStringA(section, nullptr, nullptr, file);
    if (!IsStrItemList(list)) return result;
    for (int i = 0; i < list->count; ++i) {
        const STRITEM* item = static_cast<const STRITEM*>(list->UseItem(i));
        if (!item) break;
        std::string value(item->name, strnlen(item->name, sizeof item->name));
        // Gives "Front, 3"; number2 is not written, so saving a list drops it from the file.
        value += ", " + std::to_string(item->number);
        // Keys count from 1, where SI1 starts reading.
        result = WritePrivateProfileStringA(section, KeyName(prefix, i + 1).c_str(), value.c_str(),
                                            file);
    }
    return result;
}

int SI2(const char* file, const char* section, const char* prefix, LSSTRITEM* list,
        const char* defaultName, int count) {
    if (!SI1(file, section, prefix, list)) return 0;
    // Returning here when the list is long enough also keeps a negative count from reaching the
    // vector size below.
    if (count <= list->count) return 1;
    // Numbers outside 0 .. count - 1 (a hand-edited file) take no slot.
    std::vector<bool> used(size_t(count), false);
    for (int i = 0; i < list->count; ++i) {
        const STRITEM* item = static_cast<const STRITEM*>(list->UseItem(i));
        if (item && item->number >= 0 && item->number < count) used[size_t(item->number)] = true;
    }
    size_t next = 0;
    // With items numbered 0 and 2, count 4 and default name "Level", this adds "Level 3" with
    // number 1 and "Level 4" with number 3. The name follows the position in the list, the number
    // the first free slot.
    for (int i = list->count + 1; i <= count; ++i) {
        while (next < used.size() && used[next])
            ++next;
        char name[sizeof(STRITEM::name) + 16];
        std::snprintf(name, sizeof name, "%s %d", defaultName ? defaultName : "", i);
        STRITEM item{};
        // Each item read marks at most one slot, so there are at least as many free slots as items
        // to add.
        item.Set(name, next < used.size() ? int(next) : 0);
        if (next < used.size()) used[next] = true;
        if (!list->AddItem(&item)) return 0;
    }
    return 1;
}

int SI3(const char* file, const char* section, const char* prefix, const char* name,
        int translate) {
    STRITEM item;
    // An item whose number is 0 gives the same result as a name that is not found, so callers
    // cannot tell the two apart.
    for (int n = 1; n > 0 && INIFILE_ReadStrItem(file, section, prefix, n, &item, translate); ++n)
        if (name && platform::Cp1252EqualNoCase(item.name, name)) return item.number;
    return 0;
}

int SI4(const char* file, const char* section, const char* prefix, int number, char* name,
        int translate) {
    if (name) name[0] = 0;
    STRITEM item;
    for (int n = 1; n > 0 && INIFILE_ReadStrItem(file, section, prefix, n, &item, translate); ++n)
        if (item.number == number) {
            // The full 64 bytes are copied whatever the length of the name, so the caller's buffer
            // must hold them all.
            if (name) std::memcpy(name, item.name, sizeof item.name);
            return 1;
        }
    return 0;
}

int INIFILE_FindStrItemRank(const char* file, const char* section, const char* prefix, int number) {
    STRITEM item;
    // The rank is the n of the key and counts from 1, unlike the index LSSTRITEM::FindNumber
    // returns, which counts from 0.
    for (int n = 1; n > 0 && INIFILE_ReadStrItem(file, section, prefix, n, &item, 0); ++n)
        if (item.number == number) return n;
    return -1;
}

int INIFILE_GetStrItemNumber(const char* file, const char* section, const char* prefix, int n) {
    STRITEM item;
    return INIFILE_ReadStrItem(file, section, prefix, n, &item, 0) ? item.number : -1;
}

// ---------------------------------------------------------------------------------------
// Patch files

int INIFILE_Update(const char* iniFile, const char* patchFile, const char* logFile) {
    if (!iniFile || !*iniFile || !patchFile || !logFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string patch;
    // The patch is read before the log is opened, so an unreadable patch does not create an empty
    // log file.
    if (!ReadWholeFile(patchFile, patch)) return 0;
    HANDLE log = CreateFileA(logFile, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, 0);
    if (log == INVALID_HANDLE_VALUE) return 0;
    // The value returned on failure can also be the low half of a real position in a large log, so
    // only the last error decides.
    if (SetFilePointer(log, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != ERROR_SUCCESS) {
        DWORD e = GetLastError();
        CloseHandle(log);
        SetLastError(e);
        return 0;
    }

    std::string current; // the current section; empty: key lines are ignored
    std::string_view rest = patch;
    while (!rest.empty()) {
        size_t lf = rest.find('\n');
        // raw keeps its LF so that it is logged as it stands. It holds at least one character,
        // which front() and back() below rely on and which makes each round shorten rest.
        std::string_view raw = rest.substr(0, lf == std::string_view::npos ? rest.size() : lf + 1);
        rest.remove_prefix(raw.size());
        WriteAll(log, raw);
        if (raw.back() != '\n') WriteAll(log, "\r\n");

        std::string_view line = raw;
        if (line.front() == ';' || line.front() == ' ' || line.front() == '\r' ||
            line.front() == '\n')
            continue;
        // The first character is neither CR nor LF after the test above, so the line cannot become
        // empty here.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        char op = 0;
        if (line.front() == '+' || line.front() == '-' || line.front() == '~') {
            op = line.front();
            line.remove_prefix(1);
        }

        // Headers are told apart after the operator has been removed, so "-[S]" and "~[S]=T"
        // arrive here as well.
        if (!line.empty() && line.front() == '[') {
            size_t close = line.find(']');
            if (close == std::string_view::npos) continue;
            std::string name(TrimBlanks(line.substr(1, close - 1)));
            if (name.empty()) continue;
            if (op == '-') {
                WritePrivateProfileStringA(name.c_str(), nullptr, nullptr, iniFile);
                // Key lines after a deleted section are ignored until another header sets a
                // section; otherwise they would bring it back.
                current.clear();
            } else if (op == '~') {
                std::string_view after = line.substr(close + 1);
                size_t eq = after.find('=');
                if (eq == std::string_view::npos) continue;
                std::string to(TrimBlanks(after.substr(eq + 1)));
                if (to.empty()) continue;
                // Names that differ only in case need no rename, since the profile calls treat
                // them as the same section. T becomes the current section whatever RenameSection
                // returns.
                if (!platform::Cp1252EqualNoCase(name, to)) RenameSection(iniFile, name, to);
                current = to;
            } else {
                // This only selects the section; nothing is written until a key line follows.
                current = name;
            }
            continue;
        }

        if (current.empty()) continue;
        const char* section = current.c_str();
        if (op == '-') {
            std::string key(TrimBlanks(line));
            if (!key.empty()) WritePrivateProfileStringA(section, key.c_str(), nullptr, iniFile);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key(TrimBlanks(line.substr(0, eq)));
        // Unlike the key, the value is handed to the write with its blanks; only a new key name is
        // trimmed, further down.
        std::string value(line.substr(eq + 1));
        if (key.empty()) continue;
        if (op == '+') {
            // A key that is there but empty counts as having no value, so it is filled in too.
            if (ReadValue(iniFile, section, key.c_str(), "", false).empty())
                WritePrivateProfileStringA(section, key.c_str(), value.c_str(), iniFile);
        } else if (op == '~') {
            std::string newKey(TrimBlanks(value));
            // A key that is not there has nothing to move: the new key keeps its value.
            if (newKey.empty() || platform::Cp1252EqualNoCase(key, newKey) ||
                !KeyExists(iniFile, section, key.c_str()))
                continue;
            std::string old = ReadValue(iniFile, section, key.c_str(), "", false);
            // "~Dir=Folder" with Dir=Scenes writes Folder=Scenes and then deletes Dir. The old key
            // goes only after the new one was written, so a failed write does not lose the value.
            if (WritePrivateProfileStringA(section, newKey.c_str(), old.c_str(), iniFile))
                WritePrivateProfileStringA(section, key.c_str(), nullptr, iniFile);
        } else {
            WritePrivateProfileStringA(section, key.c_str(), value.c_str(), iniFile);
        }
    }
    CloseHandle(log);
    // Errors of single patch lines are not reported; clearing the last error keeps one of them
    // from being taken for the result of the whole update.
    SetLastError(ERROR_SUCCESS);
    return 1;
}
