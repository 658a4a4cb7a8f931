// The merge of one program's changes into the parameter tables another program saved since
// it read them: item by item and field by field, each item paired with what it was, under the
// lock that keeps every other save out until the merged tables are renamed into place.
#include "engine/model/tables/tmem.h"

#include "engine/model/tables/tmem_internal.h"
#include "engine/base/string.h"
#include "platform/kernel/files.h"
#include "platform/kernel/last_error.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace orvex::tmem_detail;

namespace {

// ---- merging one program's changes into the tables another program saved meanwhile ----

// One field of an item: the unit a merge takes whole from one program, never a mix of two.
struct ItemField {
    uint16_t at;
    uint16_t size;
};

void AddPersonFields(std::vector<ItemField>& f, size_t base) {
    f.push_back({uint16_t(base + offsetof(PERSONNAME, title)), sizeof(int16_t)});
    f.push_back({uint16_t(base + offsetof(PERSONNAME, name)), sizeof PERSONNAME::name});
    f.push_back({uint16_t(base + offsetof(PERSONNAME, firstName)), sizeof PERSONNAME::firstName});
}
void AddAddressFields(std::vector<ItemField>& f, size_t base) {
    for (int i = 0; i < 3; ++i)
        f.push_back({uint16_t(base + offsetof(POSTALADDRESS, lines) + size_t(i) * 31), 31});
    f.push_back({uint16_t(base + offsetof(POSTALADDRESS, zip)), sizeof POSTALADDRESS::zip});
    f.push_back({uint16_t(base + offsetof(POSTALADDRESS, city)), sizeof POSTALADDRESS::city});
    f.push_back({uint16_t(base + offsetof(POSTALADDRESS, country)), sizeof(int16_t)});
}
#define TMEM_FIELD(T, m) ItemField{uint16_t(offsetof(T, m)), uint16_t(sizeof(T::m))}

std::vector<ItemField> BuildFields(int table) {
    std::vector<ItemField> f;
    switch (table) {
    case kTmemSites:
        f = {TMEM_FIELD(SITEINFO, code), TMEM_FIELD(SITEINFO, identifier)};
        AddPersonFields(f, offsetof(SITEINFO, person));
        AddAddressFields(f, offsetof(SITEINFO, address));
        f.push_back(TMEM_FIELD(SITEINFO, phone));
        f.push_back(TMEM_FIELD(SITEINFO, fax));
        AddPersonFields(f, offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, person));
        AddAddressFields(f, offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, address));
        f.push_back({uint16_t(offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, phone)),
                     sizeof DELIVERYBLOCK::phone});
        f.push_back({uint16_t(offsetof(SITEINFO, delivery) + offsetof(DELIVERYBLOCK, extension)),
                     sizeof DELIVERYBLOCK::extension});
        for (ItemField x : {TMEM_FIELD(SITEINFO, corporateStatus), TMEM_FIELD(SITEINFO, shareCapital),
                            TMEM_FIELD(SITEINFO, activityCode), TMEM_FIELD(SITEINFO, registrationNumber),
                            TMEM_FIELD(SITEINFO, vatNumber), TMEM_FIELD(SITEINFO, internetSite),
                            TMEM_FIELD(SITEINFO, email), TMEM_FIELD(SITEINFO, reserved)})
            f.push_back(x);
        break;
    case kTmemUsers:
        f = {TMEM_FIELD(TMEMUSER, identifier)};
        AddPersonFields(f, offsetof(TMEMUSER, person));
        AddAddressFields(f, offsetof(TMEMUSER, address));
        for (ItemField x : {TMEM_FIELD(TMEMUSER, phone), TMEM_FIELD(TMEMUSER, initials),
                            TMEM_FIELD(TMEMUSER, password), TMEM_FIELD(TMEMUSER, discountType),
                            TMEM_FIELD(TMEMUSER, rights), TMEM_FIELD(TMEMUSER, field254),
                            TMEM_FIELD(TMEMUSER, siteCode), TMEM_FIELD(TMEMUSER, passwordHash),
                            TMEM_FIELD(TMEMUSER, reserved)})
            f.push_back(x);
        break;
    case kTmemCurrencies:
        f = {TMEM_FIELD(CURRENCY, code), TMEM_FIELD(CURRENCY, rank), TMEM_FIELD(CURRENCY, name),
             TMEM_FIELD(CURRENCY, symbol), TMEM_FIELD(CURRENCY, rate)};
        break;
    case kTmemBillbookLines:
        f = {TMEM_FIELD(BILLBOOKTEMPLATE, name), TMEM_FIELD(BILLBOOKTEMPLATE, percentage),
             TMEM_FIELD(BILLBOOKTEMPLATE, codeRank)};
        break;
    case kTmemTitlesOfOptionsLists:
    case kTmemTitlesOfTextBoxes:
        f = {{0, 31}};
        break;
    default:
        f = {TMEM_FIELD(CODEDITEM, name), TMEM_FIELD(CODEDITEM, code), TMEM_FIELD(CODEDITEM, id)};
        break;
    }
    // The fields lie end to end over the whole item; were they ever not to, the item is one field.
    size_t next = 0;
    for (const ItemField& x : f) {
        if (x.at != next) return {{0, uint16_t(TMEM::ItemSize(table))}};
        next += x.size;
    }
    if (next != size_t(TMEM::ItemSize(table))) return {{0, uint16_t(TMEM::ItemSize(table))}};
    return f;
}
#undef TMEM_FIELD

const std::vector<ItemField>& FieldsOf(int table) {
    static const std::vector<std::vector<ItemField>> fields = [] {
        std::vector<std::vector<ItemField>> all;
        for (int i = 0; i < kTmemTableCount; ++i)
            all.push_back(BuildFields(i));
        return all;
    }();
    return fields[size_t(table)];
}

// The field that identifies an item (users: identifier; sites and currencies: code; coded items:
// id); none for the fixed slots of tables 3 to 5, which are told apart by their place.
bool FixedSlots(int table) {
    return table == kTmemTitlesOfOptionsLists || table == kTmemTitlesOfTextBoxes ||
           table == kTmemBillbookLines;
}
ItemField KeyField(int table) {
    switch (table) {
    case kTmemSites:
        return {offsetof(SITEINFO, code), sizeof SITEINFO::code};
    case kTmemUsers:
        return {offsetof(TMEMUSER, identifier), sizeof TMEMUSER::identifier};
    case kTmemCurrencies:
        return {offsetof(CURRENCY, code), sizeof CURRENCY::code};
    default:
        return {offsetof(CODEDITEM, id), 1};
    }
}

// What identifies an item, as the tables' look-ups find it: the user's identifier, the site's
// and the currency's code (letter case ignored), a coded item's id.
std::string ItemKey(int table, const std::string& item) {
    const ItemField k = KeyField(table);
    if (item.size() < size_t(k.at) + k.size) return {};
    if (table >= 6) return item.substr(k.at, 1);
    std::string t(item.data() + k.at, strnlen(item.data() + k.at, k.size));
    if (table != kTmemUsers)
        for (char& c : t)
            c = char(platform::Cp1252Upper(static_cast<unsigned char>(c)));
    return t;
}

bool SameField(const std::string& a, const std::string& b, ItemField f) {
    return std::memcmp(a.data() + f.at, b.data() + f.at, f.size) == 0;
}

// Whether an item of this copy with a new key is the item `was` renamed: besides the key, the
// fields it kept that hold something are at least as many as those it changed (a rename with a
// change or two), where an item removed and another added share no text.
bool RenamedFrom(int table, const std::string& was, const std::string& now) {
    const ItemField k = KeyField(table);
    int kept = 0, changed = 0;
    for (const ItemField& x : FieldsOf(table)) {
        if (x.at == k.at) continue;
        if (!SameField(was, now, x))
            ++changed;
        else if (std::any_of(was.data() + x.at, was.data() + x.at + x.size, [](char c) { return c != 0; }))
            ++kept;
    }
    return kept >= changed;
}

// Pairs each item of this copy with the item it was when the change began (-1: added here).
// An item is the one it was when its bytes are as they were, else when it has the same key,
// else when its key changed and most of what it held stayed (a rename); the fixed slots by
// their place. Never by place
// otherwise: a removal and an addition in one save must not pass for a change. A rename is
// paired only when it is the one item that looks renamed from that one item; `uncertain` gets
// the items left unpaired although one item or more of this copy looks renamed from them
// (an item renamed and another made from it in one save): whether they were renamed or
// removed is not known.
std::vector<int> PairWithBefore(int table, const std::vector<std::string>& before,
                                const std::vector<std::string>& now,
                                std::vector<size_t>* uncertain = nullptr) {
    std::vector<int> was(now.size(), -1);
    std::vector<bool> taken(before.size(), false);
    const size_t size = size_t(TMEM::ItemSize(table));
    auto usable = [&](size_t b) { return !taken[b] && before[b].size() == size; };
    if (FixedSlots(table)) {
        for (size_t j = 0; j < now.size() && j < before.size(); ++j)
            if (usable(j)) {
                was[j] = int(j);
                taken[j] = true;
            }
        return was;
    }
    // Items as they were.
    for (size_t j = 0; j < now.size(); ++j)
        for (size_t b = 0; b < before.size(); ++b)
            if (usable(b) && before[b] == now[j]) {
                was[j] = int(b);
                taken[b] = true;
                break;
            }
    // The one item of that key on both sides, changed here.
    auto pairUnique = [&](auto&& same) {
        for (size_t j = 0; j < now.size(); ++j) {
            if (was[j] >= 0) continue;
            int found = -1, count = 0;
            for (size_t b = 0; b < before.size(); ++b)
                if (usable(b) && same(before[b], now[j])) {
                    found = int(b);
                    ++count;
                }
            if (count != 1) continue;
            int rivals = 0;
            for (size_t k = 0; k < now.size(); ++k)
                if (was[k] < 0 && same(before[size_t(found)], now[k])) ++rivals;
            if (rivals != 1) continue;
            was[j] = found;
            taken[size_t(found)] = true;
        }
    };
    pairUnique([&](const std::string& b, const std::string& n) {
        return ItemKey(table, b) == ItemKey(table, n);
    });
    auto renamed = [&](const std::string& b, const std::string& n) {
        return ItemKey(table, b) != ItemKey(table, n) && RenamedFrom(table, b, n);
    };
    pairUnique(renamed);
    if (uncertain)
        for (size_t b = 0; b < before.size(); ++b) {
            if (!usable(b)) continue;
            for (size_t j = 0; j < now.size(); ++j)
                if (was[j] < 0 && now[j].size() == size && renamed(before[b], now[j])) {
                    uncertain->push_back(b);
                    break;
                }
        }
    return was;
}

std::vector<std::string> ItemsOf(const LIST& l) {
    std::vector<std::string> items;
    for (int i = 0; i < l.count; ++i) {
        const auto* item = static_cast<const char*>(l.UseItem(i));
        items.emplace_back(item ? std::string(item, size_t(l.itemSize)) : std::string());
    }
    return items;
}

// One merge of a table: this copy's items paired with what they were, and the file's rows as
// the merge changes them, each with the item of this copy it is (-1: none) and whether it goes.
struct TABLEMERGE {
    const int table;
    const std::vector<std::string>& before; // the items when this copy's change began
    const size_t size;                      // an item's bytes; a row of another size is left out
    const bool fixed;                       // the table's items are fixed slots, paired by place
    int* dropped;                           // the changes not made

    std::vector<std::string> now = {}; // this copy's items
    std::vector<int> was = {};         // by item of this copy, the item it was (-1: added here)
    std::vector<int> nowOf = {};       // by item before, the item of this copy it is (-1: removed)
    std::vector<size_t> unsure = {};   // items before that look renamed into more than one

    std::vector<std::string> rows = {}; // the file's rows, as merged so far
    std::vector<int> rowNow = {};       // by row, the item of this copy it is
    std::vector<bool> claimed = {};     // by row, paired with an item before already
    std::vector<bool> removed = {};     // by row, removed here

    void PairItems(const LIST& nowList);
    bool RenamesAreSure() const;
    int Locate(size_t b) const;
    bool KeyTaken(const std::string& key, int except) const;
    void MergeItem(size_t b);
    void AddItem(size_t j);
    bool Reordered() const;
    void TakeOrder();
    bool WriteRows(LIST& file) const;
};

// This copy's items, each paired with the item it was, both ways.
void TABLEMERGE::PairItems(const LIST& nowList) {
    now = ItemsOf(nowList);
    was = PairWithBefore(table, before, now, &unsure);
    nowOf.assign(before.size(), -1);
    for (size_t j = 0; j < now.size(); ++j)
        if (was[j] >= 0) nowOf[size_t(was[j])] = int(j);
}

// An item renamed here beside another made like it can be merged only while the file still
// holds it as it was, once: else which of the two is the renamed one decides what is lost.
bool TABLEMERGE::RenamesAreSure() const {
    for (size_t b : unsure) {
        const std::string key = ItemKey(table, before[b]);
        int same = 0, other = 0;
        for (const std::string& row : rows)
            if (row.size() == size && ItemKey(table, row) == key) ++(row == before[b] ? same : other);
        if (same != 1 || other != 0) return false;
    }
    return true;
}

// The row of the file that was item `b` when this copy read it: its slot, or the one row of its
// key (of several, the one still as it was); -1 when the file has none.
int TABLEMERGE::Locate(size_t b) const {
    if (fixed) return b < rows.size() ? int(b) : -1;
    const std::string key = ItemKey(table, before[b]);
    int found = -1, count = 0, exact = -1;
    for (size_t f = 0; f < rows.size(); ++f) {
        if (claimed[f] || rows[f].size() != size || ItemKey(table, rows[f]) != key) continue;
        ++count;
        found = int(f);
        if (exact < 0 && rows[f] == before[b]) exact = int(f);
    }
    return count == 1 ? found : exact;
}

// Whether a row other than `except` that stays holds the key.
bool TABLEMERGE::KeyTaken(const std::string& key, int except) const {
    for (size_t f = 0; f < rows.size(); ++f)
        if (int(f) != except && !removed[f] && ItemKey(table, rows[f]) == key) return true;
    return false;
}

// What this copy did to item `b`, put into its row: a removal takes the row whatever it holds
// now; a change to a row the other removed is dropped, not brought back; a change takes each
// field this copy changed where the other left it (or wrote the same), and is dropped whole
// when the other changed one of those fields too, or when a rename takes a key another row
// holds.
void TABLEMERGE::MergeItem(size_t b) {
    const int f = Locate(b);
    if (f >= 0) claimed[size_t(f)] = true;
    const int n = nowOf[b];
    if (n < 0) {
        if (f >= 0) removed[size_t(f)] = true;
        return;
    }
    const std::string& mine = now[size_t(n)];
    if (f < 0) {
        if (mine != before[b]) ++*dropped;
        return;
    }
    rowNow[size_t(f)] = n;
    if (mine == before[b]) return;
    std::string merged = rows[size_t(f)];
    bool clash = false;
    for (const ItemField& x : FieldsOf(table)) {
        if (SameField(mine, before[b], x)) continue;
        if (SameField(rows[size_t(f)], before[b], x) || SameField(rows[size_t(f)], mine, x))
            std::memcpy(&merged[x.at], mine.data() + x.at, x.size);
        else
            clash = true;
    }
    if (!fixed && ItemKey(table, mine) != ItemKey(table, before[b]) &&
        KeyTaken(ItemKey(table, mine), f))
        clash = true; // two items of one key
    if (clash)
        ++*dropped;
    else
        rows[size_t(f)] = merged;
}

// An item added here, after the row of the item it follows in this copy (before the row of the
// first that follows it, when none comes before it); a fixed slot at the end. The other's item
// of its key is kept: the same item is not added twice, another one is dropped.
void TABLEMERGE::AddItem(size_t j) {
    if (!fixed) {
        const std::string key = ItemKey(table, now[j]);
        bool same = false, other = false;
        for (size_t f = 0; f < rows.size(); ++f) {
            if (removed[f] || ItemKey(table, rows[f]) != key) continue;
            (rows[f] == now[j] ? same : other) = true;
        }
        if (same) return;
        if (other) {
            ++*dropped;
            return;
        }
    }
    size_t at = rows.size();
    int after = -1;
    for (size_t f = 0; f < rows.size(); ++f)
        if (rowNow[f] >= 0 && rowNow[f] < int(j) &&
            (after < 0 || rowNow[f] > rowNow[size_t(after)]))
            after = int(f);
    if (after >= 0) {
        at = size_t(after) + 1;
    } else {
        for (size_t f = 0; f < rows.size(); ++f)
            if (rowNow[f] > int(j)) {
                at = f;
                break;
            }
    }
    if (fixed) at = rows.size();
    rows.insert(rows.begin() + long(at), now[j]);
    rowNow.insert(rowNow.begin() + long(at), int(j));
    removed.insert(removed.begin() + long(at), false);
}

// Whether this copy put the items it kept in another order (fixed slots keep theirs).
bool TABLEMERGE::Reordered() const {
    int last = -1;
    for (size_t j = 0; j < now.size() && !fixed; ++j) {
        if (was[j] < 0) continue;
        if (was[j] < last) return true;
        last = was[j];
    }
    return false;
}

// This copy's order taken by its items, in the places their rows have in the file: rows the
// other added stay where they are.
void TABLEMERGE::TakeOrder() {
    std::vector<size_t> slots;
    for (size_t f = 0; f < rows.size(); ++f)
        if (rowNow[f] >= 0 && !removed[f]) slots.push_back(f);
    std::vector<size_t> order = slots;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rowNow[a] < rowNow[b]; });
    std::vector<std::string> placed;
    for (size_t f : order)
        placed.push_back(rows[f]);
    for (size_t i = 0; i < slots.size(); ++i)
        rows[slots[i]] = placed[i];
}

// The merged rows that stay, written as the table; false when memory runs out.
bool TABLEMERGE::WriteRows(LIST& file) const {
    if (!file.Clear()) return false;
    for (size_t f = 0; f < rows.size(); ++f)
        if (!removed[f] && rows[f].size() == size && !file.AddItem(rows[f].data())) return false;
    return true;
}

// Puts into `file` (the tables as another program may have saved them since `before` was
// taken) what this copy changed from `before` to `now` in one table, item by item by their
// identity, field by field. A change meets another program's as follows:
// - both added an item of one key: kept when the two are the same, else this one is not made;
// - one removed an item, the other added another: both made;
// - one changed an item the other removed since: the change is not made, and the item is not
//   brought back; one removes an item the other changed since: the item goes (a removal is of
//   the whole item, whatever it holds);
// - both changed one field of one item: this item's change is not made (unless both wrote the
//   same value), the other's value stays whole;
// - both changed other fields of one item, or one renamed it (its key) and the other changed
//   another field: both made on the same item;
// - this copy put items in another order: the items it holds take that order in the places
//   they have in the file; items the other added keep their places.
// A change not made is counted in *dropped (the save then answers -1).
// - this copy renamed an item and made another like it in the same save, so that which of the
//   two is the renamed one is not known, and the other program changed or removed that item:
//   nothing is merged (false with *uncertain set). Were the item as it was, taking it as
//   removed and both as added would give the same rows.
bool MergeTable(int table, const std::vector<std::string>& before, const LIST& nowList, LIST& file,
                int* dropped, bool* uncertain) {
    TABLEMERGE m{.table = table,
                 .before = before,
                 .size = size_t(nowList.itemSize),
                 .fixed = FixedSlots(table),
                 .dropped = dropped};
    m.PairItems(nowList);
    m.rows = ItemsOf(file);
    if (!m.RenamesAreSure()) {
        *uncertain = true;
        return false;
    }
    m.rowNow.assign(m.rows.size(), -1);
    m.claimed.assign(m.rows.size(), false);
    m.removed.assign(m.rows.size(), false);
    for (size_t b = 0; b < before.size(); ++b)
        if (before[b].size() == m.size) m.MergeItem(b);
    for (size_t j = 0; j < m.now.size(); ++j)
        if (m.was[j] < 0 && m.now[j].size() == m.size) m.AddItem(j);
    if (m.Reordered()) m.TakeOrder();
    return m.WriteRows(file);
}

} // namespace

int TMEM::SaveChanges(const Items& changedFrom) {
    const auto waiting = PendingChanges().find(this);
    const Items before = waiting != PendingChanges().end() ? waiting->second : changedFrom;
    // Not saved: kept for the next save, which puts them into the file with its own.
    auto keep = [&] {
        PendingChanges()[this] = before;
        return 0;
    };
    const std::string target = orvex::FieldText(tablesPath);
    if (target.empty()) return keep();
    const std::string host = platform::HostPath(target);
    if (host.empty()) return keep();
    // Held until the save has renamed its file over the tables: no other program reads or
    // writes them in between. Another program may still rename a file over the name without
    // the lock (an editor, a restore): the save then refuses to replace it, and the merge is
    // made again with what that file holds.
    for (int attempt = 0;; ++attempt) {
        platform::FileUpdateLock lock(host, false);
        if (!lock.Locked() && lock.Error() != ENOENT) return keep(); // never written unlocked
        ScratchTables s;
        if (!lock.Locked() || !ReadTablesFile(target.c_str(), s)) {
            // Nothing to merge with: no file yet, or one too damaged to read.
            if (WriteTables(*this, target, lock.Descriptor())) {
                // The file holds this copy now: nothing of it waits any more, whatever the
                // mirror and the folder's flush give (the merge below does the same).
                const bool durable = GetLastError() != ERROR_WRITE_FAULT;
                PendingChanges().erase(this);
                WriteXml((target + ".xml").c_str());
                SetLastError(durable ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
                return 1;
            }
            if (GetLastError() == ERROR_FILE_INVALID && attempt < 16) continue;
            return keep();
        }
        LIST* file = s.Lists();
        SealUserPasswords(file[kTmemUsers]);
        int dropped = 0;
        bool uncertain = false;
        for (int i = 0; i < kTmemTableCount; ++i)
            if (!MergeTable(i, before.items[i], lists[i], file[i], &dropped, &uncertain)) {
                keep();
                if (uncertain) SetLastError(kTmemRenameUncertain);
                return 0;
            }
        // The current user is who it was, wherever the merge put it.
        std::string current;
        if (const TMEMUSER* u = UseCurUser()) current = orvex::FieldText(u->identifier);
        const int16_t currentRank = curUser;
        for (int i = 0; i < kTmemTableCount; ++i)
            std::swap(lists[i], file[i]); // the scratch now holds this copy, freed with it
        curUser = RankOfUser(lists[kTmemUsers], current, 0);
        if (!WriteTables(*this, target, lock.Descriptor())) {
            const bool replaced = GetLastError() == ERROR_FILE_INVALID;
            // This copy stays as it was, its changes waiting.
            for (int i = 0; i < kTmemTableCount; ++i)
                std::swap(lists[i], file[i]);
            curUser = currentRank;
            if (replaced && attempt < 16) continue;
            return keep();
        }
        // Renamed over the tables: this copy is the file's, even when the folder's flush failed
        // (said by last error ERROR_WRITE_FAULT), so that the next save starts from it.
        const bool durable = GetLastError() != ERROR_WRITE_FAULT;
        PendingChanges().erase(this);
        WriteXml((target + ".xml").c_str());
        SetLastError(durable ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
        return dropped ? -1 : 1;
    }
}
