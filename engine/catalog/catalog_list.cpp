/*
 * Keeps the process-wide list of catalogues, reads and writes it as a file, looks records up by
 * file name, lets the user pick a catalogue that holds a given code, and packs a folder into one
 * file. The list must be created by the startup call before use and destroyed at shutdown.
 * Choosing opens the listed catalogues through the spool to test their contents, so it costs far
 * more than a look-up by name. Packing is independent of the list and goes through a save that is
 * committed only once all writes have succeeded.
 */
#include "engine/catalog/catalog_list.h"

#include "engine/base/dw_cdlg.h"
#include "engine/base/inifile.h"
#include "engine/base/path.h"
#include "engine/base/string.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/files.h"
#include "platform/kernel/safe_save.h"
#include "platform/user/dialog.h"
#include "platform/user/message.h"
#include "platform/user/user_types.h"
#include "platform/user/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
LSCATINFO g_list;

// An empty string means failure. The length is tested first because the folder is copied into a
// fixed MAX_PATH buffer.
std::string ListPath(const char* folder) {
    char path[MAX_PATH] = "";
    if (!folder || std::strlen(folder) >= sizeof path) return std::string();
    std::strcpy(path, folder);
    if (!PN1(path, kCatalogListFileName)) return std::string();
    return path;
}

} // namespace

int CATINFO::IsActive() const {
    // Bit 0 alone is not enough: a record marked active still counts as inactive when one of the
    // exclusion bits is set.
    return (flags77 & 0x01) && !IsExcluded();
}

int CATINFO::IsExcluded() const {
    return (flags77 & 0x04) || (flags63 & 0x04) || (flags106 & 0x80) ? 1 : 0;
}

// The topic and subtype are compared first, since the later tests open the catalogue. An empty
// code accepts a matching catalogue as soon as it opens.
int CATINFO::HoldsCode(int topicWanted, int subtypeWanted, const char* code) const {
    if (topicWanted != -1 && topicWanted != topic) return 0;
    if (subtypeWanted != -1 && subtypeWanted != subtype) return 0;
    const std::string file = orvex::FieldText(fileName, sizeof fileName);
    if (file.empty()) return 0;
    int handle = 0;
    const CATALOG* c = LCUCS1(file.c_str(), &handle);
    if (!c) return 0;
    if (!code || !code[0]) return 1;
    // The code is tried as an element reference first and as a block code only when that finds
    // nothing.
    if (c->BSearchUserRef(code, 0, -1, -1, nullptr, nullptr, handle) >= 0) return 1;
    return c->GetBlockRankFromCode(code, handle) >= 0 ? 1 : 0;
}

LSCATINFO* CATINFO_UseGlobalList() {
    return &g_list;
}

LSCATINFO* LSCATINFO_Use() {
    return &g_list;
}

void CATINFO_Startup() {
    g_list.Create(9, int(sizeof(CATINFO)));
}

void CATINFO_Shutdown() {
    g_list.Destroy();
}

int LSCATINFO::LoadFromFolder(const char* folder) {
    const std::string path = ListPath(folder);
    if (path.empty()) return 0;
    HFILE h = _lopen(path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
    if (h == HFILE_ERROR) return 0;
    LIST header;
    int ok = 0;
    const LONG size = _llseek(h, 0, 2);
    // The count is checked against the file length by division, so a huge count cannot overflow: 3
    // records need 20 + 3 * 128 = 404 bytes, and a 403-byte file holds only 2.
    if (size >= kCatalogListHeaderSize && _llseek(h, 0, 0) == 0 &&
        _lread(h, &header, sizeof header) == sizeof header &&
        header.itemSize == int(sizeof(CATINFO)) && header.count >= 0 &&
        header.count <= (size - kCatalogListHeaderSize) / int(sizeof(CATINFO))) {
        // The item size may be set only while the list is empty; a filled list of another item
        // size is refused and kept.
        if (itemSize != int(sizeof(CATINFO)) && count == 0) Create(9, int(sizeof(CATINFO)));
        if (itemSize != int(sizeof(CATINFO))) {
            ok = 0;
        } else if (header.count == 0) {
            // A valid file with no records is a success and empties the list.
            ok = Clear();
        } else {
            // Read into a separate list first: a short read leaves this one as it was.
            LIST items;
            items.Create(9, int(sizeof(CATINFO)));
            void* at = items.NewItems(header.count);
            const UINT bytes = UINT(header.count) * UINT(sizeof(CATINFO));
            if (at && _lread(h, at, bytes) == bytes) ok = SetItems(at, header.count);
            items.Destroy();
        }
    }
    _lclose(h);
    return ok ? 1 : 0;
}

int LSCATINFO::Save(const char* folder) const {
    const std::string path = ListPath(folder);
    if (path.empty()) return 0;
    return SaveFile(path.c_str(), 1, 1, 0);
}

// Stops at the first match, while GetTitle runs on to the last; with duplicate file names the two
// can refer to different records.
int LSCATINFO::FindFile(const char* name) const {
    if (!name) return -1;
    for (int i = 0; i < count; ++i) {
        const auto* r = static_cast<const CATINFO*>(UseItem(i));
        if (r &&
            CATALOG_EqualNoCase(orvex::FieldText(r->fileName, sizeof r->fileName).c_str(), name))
            return i;
    }
    return -1;
}

int LSCATINFO::GetTitle(const char* name, char* buffer, int size) const {
    // Without a buffer the call only tells the number of records.
    if (!buffer || size <= 0) return count;
    // The name is written first as the fallback, then overwritten by each matching record in turn,
    // which is why the last one wins.
    std::snprintf(buffer, size_t(size), "%s", name ? name : "");
    for (int i = 0; name && i < count; ++i) {
        const auto* r = static_cast<const CATINFO*>(UseItem(i));
        if (r &&
            CATALOG_EqualNoCase(orvex::FieldText(r->fileName, sizeof r->fileName).c_str(), name))
            std::snprintf(buffer, size_t(size), "%s",
                          orvex::FieldText(r->title, sizeof r->title).c_str());
    }
    return count;
}

// ---------------------------------------------------------------------------------------
// The chooser

namespace {

constexpr int kChooserListId = 10;

// Looks up twice: the topic's number in section "Topics" gives a name, and that name is the
// section in which the subtype's number is sought. An unknown topic or subtype gives an empty
// string, and the dialog keeps its own caption.
std::string SubtypeName(int topic, int subtype) {
    auto named = [](const char* section, const char* prefix, int number) {
        LSSTRITEM items{};
        items.Create(kLsStrItemStep, int(sizeof(STRITEM)));
        SI1(nullptr, section, prefix, &items);
        const int i = items.FindNumber(number);
        std::string name =
            i >= 0 ? std::string(static_cast<const STRITEM*>(items.UseItem(i))->name) : "";
        items.Destroy();
        return name;
    };
    const std::string section = named("Topics", "Topic", topic);
    return section.empty() ? std::string() : named(section.c_str(), "Subtype", subtype);
}

// Shows only the catalogues that pass HoldsCode, while each line keeps its rank in the full list
// as item data. The list passed in is used by pointer and must outlive the dialog.
class ChooseCatalogDialog : public CDIALOG {
  public:
    ChooseCatalogDialog(const LSCATINFO* list, int topic, int subtype, const char* code,
                        int initial, HWND parent)
        : CDIALOG(0, "Dlg_Catalog_Choose", parent), list_(list), topic_(topic), subtype_(subtype),
          code_(code ? code : ""), initial_(initial) {}

    // Stays -1 until OnOk has read a selected line.
    int result = -1;

    LRESULT OnInitDialog(HWND focus) override {
        LRESULT r = CDIALOG::OnInitDialog(focus);
        const std::string caption = SubtypeName(topic_, subtype_);
        if (!caption.empty()) SetWindowTextA(window, caption.c_str());
        HWND box = GetDlgItem(window, kChooserListId);
        // All records are added first, even those about to go, so that line numbers equal list
        // ranks; this needs a list box that does not sort.
        for (int i = 0; i < list_->count; ++i) {
            const auto* rec = static_cast<const CATINFO*>(list_->UseItem(i));
            SendMessageA(box, LB_ADDSTRING, 0,
                         orvex::FieldText(rec->name, sizeof rec->name).c_str());
        }
        // Selected before lines are deleted, while the initial rank is still a valid line number.
        SendMessageA(box, LB_SETCURSEL, WPARAM(initial_), 0);
        for (int i = list_->count - 1; i >= 0; --i) {
            const auto* rec = static_cast<const CATINFO*>(list_->UseItem(i));
            if (rec->IsExcluded() || !rec->HoldsCode(topic_, subtype_, code_.c_str()))
                SendMessageA(box, LB_DELETESTRING, WPARAM(i), 0);
            else
                SendMessageA(box, LB_SETITEMDATA, WPARAM(i), LPARAM(i));
        }
        UpdateOk();
        return r;
    }

    void OnCommand(int id, HWND control, int code) override {
        if (id == kChooserListId) {
            if (code == LBN_SELCHANGE) UpdateOk();
            if (code == LBN_DBLCLK) OnOk();
            return;
        }
        CDIALOG::OnCommand(id, control, code);
    }

    void OnOk() override {
        HWND box = GetDlgItem(window, kChooserListId);
        const LRESULT line = SendMessageA(box, LB_GETCURSEL, 0, 0);
        // No selection gives a negative line; the dialog then stays open. A double click can reach
        // this too.
        if (line < 0) return;
        // The item data is the rank in the full list; the line number itself is not, once lines
        // were deleted.
        result = int(SendMessageA(box, LB_GETITEMDATA, WPARAM(line), 0));
        EndDialog(window, IDOK);
    }

  private:
    // OK is enabled only while a line is selected, so an empty list leaves Cancel as the way out.
    void UpdateOk() {
        HWND box = GetDlgItem(window, kChooserListId);
        EnableWindow(GetDlgItem(window, IDOK), SendMessageA(box, LB_GETCURSEL, 0, 0) >= 0);
    }

    const LSCATINFO* list_;
    int topic_, subtype_;
    std::string code_;
    int initial_;
};

} // namespace

int LSCATINFO::ChooseCatalog(int topic, int subtype, const char* code, int initial,
                             HWND parent) const {
    ChooseCatalogDialog d(this, topic, subtype, code, initial, parent);
    if (d.DoModal() != IDOK) return -1;
    return d.result;
}

// ---------------------------------------------------------------------------------------
// Packs

namespace {

struct PACKED {
    std::string path;
    std::string name;
    FILETIME times[3];
};

// A short write counts as a failure; nothing to write is a success without a call.
bool WriteAll(HFILE h, const void* bytes, size_t n) {
    return n == 0 || _lwrite(h, static_cast<const char*>(bytes), UINT(n)) == UINT(n);
}

} // namespace

int PACK_Build(const char* packPath, const char* folder) {
    if (!packPath || !folder) return 0;
    const DWORD attributes = GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    auto join = [&](const char* name, char* out) {
        if (std::strlen(folder) >= size_t(MAX_PATH)) return false;
        std::strcpy(out, folder);
        return PN1(out, name) != nullptr;
    };
    char pattern[MAX_PATH] = "";
    if (!join("*.*", pattern)) return 0;
    // The folder is listed completely before the pack is opened, so files created by the save
    // itself are not picked up.
    std::vector<PACKED> files;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders are skipped with everything in them.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            char full[MAX_PATH] = "";
            // A file whose full path does not fit in MAX_PATH is left out without failing the
            // pack.
            if (!join(found.cFileName, full)) continue;
            files.push_back(
                {full,
                 found.cFileName,
                 {found.ftCreationTime, found.ftLastAccessTime, found.ftLastWriteTime}});
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    platform::SafeSave save;
    if (!save.Begin(packPath)) return 0;
    const HFILE pack = save.File();
    bool ok = true;
    for (const PACKED& f : files) {
        if (!ok) break;
        // A pack written into the folder it packs would read itself while it grows.
        if (orvex::IsSameFile(f.path.c_str(), packPath)) continue;
        uint8_t header[kPackHeaderSize] = {};
        // The header starts zeroed and at most 79 characters are copied, so the name field keeps a
        // closing zero: a 100-character name loses its last 21.
        std::memcpy(header, f.name.data(), std::min(f.name.size(), size_t(kPackNameSize - 1)));
        HFILE in = _lopen(f.path.c_str(), OF_READ | OF_SHARE_DENY_NONE);
        // Stays -1 when the file cannot be opened or measured; the record is then a header with no
        // bytes after it.
        int32_t length = -1;
        if (in != HFILE_ERROR) {
            const LONG end = _llseek(in, 0, 2);
            if (end >= 0 && _llseek(in, 0, 0) == 0)
                length = int32_t(end);
            else {
                _lclose(in);
                in = HFILE_ERROR;
            }
        }
        // The length fills bytes 80 to 83 and the three 8-byte times 84 to 107, which leaves the
        // last 40 of the 148 bytes zero.
        std::memcpy(header + 80, &length, 4);
        std::memcpy(header + 84, &f.times[0], 8);
        std::memcpy(header + 92, &f.times[1], 8);
        std::memcpy(header + 100, &f.times[2], 8);
        ok = WriteAll(pack, header, sizeof header);
        // A header that failed to write is caught by the test at the top of the next round.
        if (in == HFILE_ERROR) continue;
        std::vector<char> buffer(65536);
        int32_t left = length;
        while (ok && left > 0) {
            // Copied in pieces of up to 64 KB: 150000 bytes go as 65536, 65536 and 18928. A file
            // that grew meanwhile is cut at the length in its header.
            const UINT want = UINT(std::min<int32_t>(left, int32_t(buffer.size())));
            const UINT got = _lread(in, buffer.data(), want);
            if (got == UINT(HFILE_ERROR) || got == 0) {
                // The file shrank while packed: its length is already written, so the rest
                // is filled with zeros to keep the records that follow in place.
                std::fill(buffer.begin(), buffer.end(), 0);
                while (ok && left > 0) {
                    const UINT z = UINT(std::min<int32_t>(left, int32_t(buffer.size())));
                    ok = WriteAll(pack, buffer.data(), z);
                    left -= int32_t(z);
                }
                break;
            }
            ok = WriteAll(pack, buffer.data(), got);
            left -= int32_t(got);
        }
        _lclose(in);
    }
    // Commit is reached only when every write succeeded.
    return ok && save.Commit() ? 1 : 0;
}
