// The tables' merge of one program's changes into what another program saved meanwhile: rows
// are told apart by what identifies them, fields are taken whole, and a change that would undo
// or mix another program's is not made (the save says so with -1).
#include "engine/model/tables/tmem.h"

#include "platform/kernel/last_error.h"
#include "platform/kernel/safe_save.h"
#include "tests/engine/api/session_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <atomic>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using sessiontest::SessionDataTest;

std::string Text(const char* p, size_t n) {
    return std::string(p, strnlen(p, n));
}

TMEMUSER NewUser(const std::string& identifier) {
    TMEMUSER u{};
    std::snprintf(u.identifier, sizeof u.identifier, "%s", identifier.c_str());
    std::snprintf(u.person.name, sizeof u.person.name, "%s-name", identifier.c_str());
    std::snprintf(u.phone, sizeof u.phone, "%s-phone", identifier.c_str());
    std::snprintf(u.address.city, sizeof u.address.city, "%s-city", identifier.c_str());
    return u;
}

SITEINFO NewSite(const std::string& code) {
    SITEINFO s{};
    std::snprintf(s.code, sizeof s.code, "%s", code.c_str());
    std::snprintf(s.identifier, sizeof s.identifier, "%s-shop", code.c_str());
    std::snprintf(s.phone, sizeof s.phone, "%s-phone", code.c_str());
    return s;
}

TMEMUSER* UserOf(TMEM& t, const std::string& identifier) {
    return const_cast<TMEMUSER*>(t.FindUser(identifier.c_str(), nullptr, nullptr));
}

// The real users' identifiers in file order (the placeholder left out).
std::vector<std::string> UserOrder(const TMEM& t) {
    std::vector<std::string> ids;
    for (int r = 1; r < t.lists[kTmemUsers].count; ++r)
        ids.push_back(Text(static_cast<const TMEMUSER*>(t.lists[kTmemUsers].UseItem(r))->identifier, 9));
    return ids;
}

std::vector<std::string> SiteOrder(const TMEM& t) {
    std::vector<std::string> codes;
    for (int r = 0; r < t.lists[kTmemSites].count; ++r)
        codes.push_back(Text(static_cast<const SITEINFO*>(t.lists[kTmemSites].UseItem(r))->code, 9));
    return codes;
}

void RemoveUser(TMEM& t, const std::string& identifier) {
    int rank = -1;
    ASSERT_NE(t.FindUser(identifier.c_str(), nullptr, &rank), nullptr) << identifier;
    ASSERT_EQ(t.lists[kTmemUsers].RemoveItem(rank + 1), 1);
}

void AddUser(TMEM& t, const std::string& identifier) {
    TMEMUSER u = NewUser(identifier);
    ASSERT_EQ(t.lists[kTmemUsers].AddItem(&u), 1);
}

class TablesIdentity : public SessionDataTest {
  protected:
    void SetUp() override {
        SessionDataTest::SetUp();
        TMEM setup;
        for (const char* id : {"X", "Y", "Z"})
            AddUser(setup, id);
        for (const char* code : {"S1", "S2"}) {
            SITEINFO s = NewSite(code);
            setup.lists[kTmemSites].AddItem(&s);
        }
        ASSERT_EQ(setup.Save(Eng("veltura.cfg").c_str()), 1);
        original_ = Read("veltura.cfg");
    }
    std::string original_;
};

// One program alone, in one save: whatever it removes, adds, puts back or moves, the file ends
// as its copy, and no other row is touched.
TEST_F(TablesIdentity, OneProgramsSaveKeepsEveryRowItDidNotChange) {
    struct Case {
        const char* what;
        std::function<void(TMEM&)> change;
        std::vector<std::string> users; // in file order
        std::vector<std::string> sites;
    };
    const Case cases[] = {
        {"X removed and W added",
         [](TMEM& t) {
             RemoveUser(t, "X");
             AddUser(t, "W");
         },
         {"ADMIN", "Y", "Z", "W"},
         {"S1", "S2"}},
        {"X removed and added back",
         [](TMEM& t) {
             RemoveUser(t, "X");
             AddUser(t, "X");
         },
         {"ADMIN", "Y", "Z", "X"},
         {"S1", "S2"}},
        {"Z put first, its phone changed",
         [](TMEM& t) {
             TMEMUSER z = *UserOf(t, "Z");
             RemoveUser(t, "Z");
             std::strcpy(z.phone, "Z-moved");
             t.lists[kTmemUsers].InsertItem(&z, 1);
         },
         {"Z", "ADMIN", "X", "Y"},
         {"S1", "S2"}},
        {"site S1 removed and S3 added",
         [](TMEM& t) {
             t.lists[kTmemSites].RemoveItem(0);
             SITEINFO s = NewSite("S3");
             t.lists[kTmemSites].AddItem(&s);
         },
         {"ADMIN", "X", "Y", "Z"},
         {"S2", "S3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("veltura.cfg", original_);
        TMEM mine;
        ASSERT_EQ(mine.Load(Eng("veltura.cfg").c_str(), ""), 1);
        TMEM::Items before;
        mine.TakeItems(&before);
        c.change(mine);
        TMEM::Items expected;
        mine.TakeItems(&expected);
        EXPECT_EQ(mine.SaveChanges(before), 1);
        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        EXPECT_EQ(UserOrder(read), c.users);
        EXPECT_EQ(SiteOrder(read), c.sites);
        TMEM::Items got;
        read.TakeItems(&got);
        for (int i = 0; i < kTmemTableCount; ++i)
            EXPECT_EQ(got.items[i], expected.items[i]) << "table " << i << " is not this copy's";
    }
}

// Two programs, each with its copy read before either saved: the other saves first, this one
// then. What each pair of concurrent edits gives.
TEST_F(TablesIdentity, ConcurrentEditsEitherMergeWholeOrTheLaterIsRefused) {
    struct Case {
        const char* what;
        std::function<void(TMEM&)> other;
        std::function<void(TMEM&)> mine;
        int result;
        // What the file holds afterwards: each user's identifier with its name and phone
        // ("" : no such user).
        std::map<std::string, std::pair<std::string, std::string>> users;
    };
    auto setPhone = [](const char* id, const char* phone) {
        return [=](TMEM& t) { std::strcpy(UserOf(t, id)->phone, phone); };
    };
    auto setName = [](const char* id, const char* name) {
        return [=](TMEM& t) { std::strcpy(UserOf(t, id)->person.name, name); };
    };
    const Case cases[] = {
        {"change and change of other fields", setPhone("Y", "0611"), setName("Y", "Y-new"), 1,
         {{"Y", {"Y-new", "0611"}}}},
        {"change and change of the same field", setPhone("Y", "0611"), setPhone("Y", "0622"), -1,
         {{"Y", {"Y-name", "0611"}}}},
        {"the same value written by both", setPhone("Y", "0611"), setPhone("Y", "0611"), 1,
         {{"Y", {"Y-name", "0611"}}}},
        {"a name shortened here, the phone changed there", setPhone("Y", "0611"),
         [](TMEM& t) {
             std::memset(UserOf(t, "Y")->person.name, 0, 31);
             std::strcpy(UserOf(t, "Y")->person.name, "Yv");
         },
         1,
         {{"Y", {"Yv", "0611"}}}},
        {"renamed here with an addition, its name changed there", setName("Y", "Durand"),
         [](TMEM& t) {
             TMEMUSER* y = UserOf(t, "Y");
             std::memset(y->identifier, 0, 9);
             std::strcpy(y->identifier, "Y2");
             AddUser(t, "W");
         },
         1,
         {{"Y", {"", ""}}, {"Y2", {"Durand", "Y-phone"}}, {"W", {"W-name", "W-phone"}}}},
        {"removed here, changed there", setPhone("Y", "0611"), [](TMEM& t) { RemoveUser(t, "Y"); },
         1,
         {{"Y", {"", ""}}, {"X", {"X-name", "X-phone"}}}},
        {"changed here, removed there", [](TMEM& t) { RemoveUser(t, "Y"); }, setPhone("Y", "0622"), -1,
         {{"Y", {"", ""}}, {"Z", {"Z-name", "Z-phone"}}}},
        {"removed by both", [](TMEM& t) { RemoveUser(t, "Y"); }, [](TMEM& t) { RemoveUser(t, "Y"); },
         1,
         {{"Y", {"", ""}}, {"X", {"X-name", "X-phone"}}}},
        {"added by both, differently",
         [](TMEM& t) {
             AddUser(t, "W");
             std::strcpy(UserOf(t, "W")->phone, "0611");
         },
         [](TMEM& t) { AddUser(t, "W"); }, -1, {{"W", {"W-name", "0611"}}}},
        {"added here, another removed there", [](TMEM& t) { RemoveUser(t, "X"); },
         [](TMEM& t) { AddUser(t, "W"); }, 1,
         {{"X", {"", ""}}, {"W", {"W-name", "W-phone"}}, {"Y", {"Y-name", "Y-phone"}}}},
        {"moved here, changed there", setPhone("X", "0611"),
         [](TMEM& t) {
             TMEMUSER z = *UserOf(t, "Z");
             RemoveUser(t, "Z");
             t.lists[kTmemUsers].InsertItem(&z, 1);
         },
         1, {{"X", {"X-name", "0611"}}, {"Z", {"Z-name", "Z-phone"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("veltura.cfg", original_);
        TMEM mine, other;
        ASSERT_EQ(mine.Load(Eng("veltura.cfg").c_str(), ""), 1);
        ASSERT_EQ(other.Load(Eng("veltura.cfg").c_str(), ""), 1);
        TMEM::Items before;
        other.TakeItems(&before);
        c.other(other);
        ASSERT_EQ(other.SaveChanges(before), 1);
        mine.TakeItems(&before);
        c.mine(mine);
        EXPECT_EQ(mine.SaveChanges(before), c.result);
        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        for (const auto& [id, fields] : c.users) {
            const TMEMUSER* u = UserOf(read, id);
            if (fields.first.empty()) {
                EXPECT_EQ(u, nullptr) << id;
                continue;
            }
            ASSERT_NE(u, nullptr) << id;
            EXPECT_EQ(Text(u->person.name, 31), fields.first) << id;
            EXPECT_EQ(Text(u->phone, 21), fields.second) << id;
        }
        // Each identifier once, and this copy holds what the file holds.
        const std::vector<std::string> ids = UserOrder(read);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
        EXPECT_EQ(UserOrder(mine), ids);
    }
    // The order this copy gave is the file's.
    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    EXPECT_EQ(UserOrder(read), (std::vector<std::string>{"Z", "ADMIN", "X", "Y"}));
}

// Two editors of one installation, each with its copy, make seeded random edits (adds, removes,
// renames, field changes), saving after each batch. After every save: every change it answered
// as saved is in the file whole, and no field holds a value no editor wrote.
TEST_F(TablesIdentity, TwoEditorsRandomEditsNeverLoseASavedChangeOrMixValues) {
    std::mt19937 random(20261216);
    TMEM editors[2];
    for (TMEM& e : editors)
        ASSERT_EQ(e.Load(Eng("veltura.cfg").c_str(), ""), 1);
    // Every value any editor wrote into each text field (and the values the file began with).
    std::map<std::string, std::set<std::string>> written; // field name -> values
    auto wrote = [&](const std::string& field, const std::string& value) { written[field].insert(value); };
    for (const char* id : {"!-----", "ADMIN", "X", "Y", "Z"})
        wrote("identifier", id);
    {
        TMEM t;
        ASSERT_EQ(t.Load(Eng("veltura.cfg").c_str(), ""), 1);
        for (int r = 0; r < t.lists[kTmemUsers].count; ++r) {
            const auto* u = static_cast<const TMEMUSER*>(t.lists[kTmemUsers].UseItem(r));
            wrote("name", Text(u->person.name, 31));
            wrote("phone", Text(u->phone, 21));
            wrote("city", Text(u->address.city, 31));
        }
    }
    int serial = 0;
    int saved = 0, refused = 0;
    // Identifiers some editor removed or renamed away; any other the file held stays in it.
    std::set<std::string> goneByEdit;
    std::set<std::string> inFile = {"!-----", "ADMIN", "X", "Y", "Z"};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TMEM& e = editors[random() % 2];
        TMEM::Items before;
        e.TakeItems(&before);
        // What this batch did: the expected bytes of each field it set, by the row's final id.
        struct Expect {
            std::string id;
            size_t at, size;
            std::string value; // empty: the row must be gone
        };
        std::vector<Expect> expects;
        const int edits = 1 + int(random() % 3);
        for (int k = 0; k < edits; ++k) {
            const std::vector<std::string> ids = UserOrder(e);
            std::vector<std::string> real;
            for (const std::string& id : ids)
                if (id != "ADMIN") real.push_back(id);
            const int kind = real.empty() ? 0 : int(random() % 4);
            char fresh[16];
            std::snprintf(fresh, sizeof fresh, "N%d", ++serial);
            if (kind == 0) {
                AddUser(e, fresh);
                for (auto& x : expects)
                    if (x.id == fresh) x.id.clear();
                const TMEMUSER u = *UserOf(e, fresh);
                wrote("identifier", fresh);
                wrote("name", Text(u.person.name, 31));
                wrote("phone", Text(u.phone, 21));
                wrote("city", Text(u.address.city, 31));
                expects.push_back({fresh, 0, sizeof u, std::string(reinterpret_cast<const char*>(&u), sizeof u)});
                continue;
            }
            const std::string id = real[random() % real.size()];
            TMEMUSER* u = UserOf(e, id);
            if (kind == 1) {
                RemoveUser(e, id);
                goneByEdit.insert(id);
                for (auto& x : expects)
                    if (x.id == id) x.id.clear(); // its earlier edits went with it
                expects.push_back({id, 0, 0, ""});
                continue;
            }
            if (kind == 2) {
                std::memset(u->identifier, 0, sizeof u->identifier);
                std::memcpy(u->identifier, fresh, std::strlen(fresh));
                wrote("identifier", fresh);
                goneByEdit.insert(id);
                for (auto& x : expects)
                    if (x.id == id) x.id = fresh;
                expects.push_back({id, 0, 0, ""}); // the old identifier is gone
                continue;
            }
            // A field changed, to a value of a length of its own (a shorter text must leave no
            // tail of the longer one).
            // Its text kept in part and a new tail put after it, as a designer edits a text:
            // two programs' edits of one field then share bytes, where a merge byte by byte
            // would splice them.
            const int field = int(random() % 3);
            char* at = field == 0 ? u->person.name : field == 1 ? u->phone : u->address.city;
            const size_t size = field == 0 ? sizeof u->person.name : field == 1 ? sizeof u->phone
                                                                                 : sizeof u->address.city;
            const std::string old = Text(at, size);
            std::string value = old.substr(0, std::min<size_t>(old.size(), random() % 6)) + "#" +
                                std::to_string(serial) + std::string(random() % 4, 'v');
            if (value.size() > size - 1) value = "#" + std::to_string(serial);
            std::memset(at, 0, size);
            std::memcpy(at, value.data(), std::min(value.size(), size - 1));
            wrote(field == 0 ? "name" : field == 1 ? "phone" : "city", Text(at, size));
            const size_t offset = size_t(at - reinterpret_cast<char*>(u));
            for (auto& x : expects)
                if (x.id == id && x.at == offset && x.size == size) x.id.clear(); // superseded
            expects.push_back({id, offset, size, std::string(at, size)});
        }
        const int result = e.SaveChanges(before);
        ASSERT_NE(result, 0) << "a save the disk took";
        (result == 1 ? saved : refused)++;
        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        if (result == 1) {
            for (const Expect& x : expects) {
                if (x.id.empty()) continue;
                const TMEMUSER* u = UserOf(read, x.id);
                if (x.value.empty() && x.size == 0) {
                    // removed or renamed away, unless a later edit of the batch made it again
                    bool again = false;
                    for (const Expect& y : expects)
                        if (&y > &x && y.id == x.id && y.size) again = true;
                    if (!again) {
                        EXPECT_EQ(u, nullptr) << x.id << " removed";
                    }
                    continue;
                }
                ASSERT_NE(u, nullptr) << x.id << " was saved";
                if (x.size == sizeof(TMEMUSER)) continue; // added: its fields checked below
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(u) + x.at, x.size), x.value)
                    << x.id << " field at " << x.at;
            }
        }
        std::set<std::string> seen;
        for (int r = 0; r < read.lists[kTmemUsers].count; ++r)
            seen.insert(Text(static_cast<const TMEMUSER*>(read.lists[kTmemUsers].UseItem(r))->identifier, 9));
        for (const std::string& id : inFile)
            if (!goneByEdit.count(id)) {
                EXPECT_TRUE(seen.count(id)) << id << " went, though no editor removed it";
            }
        inFile.clear();
        seen.clear();
        for (int r = 0; r < read.lists[kTmemUsers].count; ++r) {
            const auto* u = static_cast<const TMEMUSER*>(read.lists[kTmemUsers].UseItem(r));
            const std::string id = Text(u->identifier, 9);
            EXPECT_TRUE(seen.insert(id).second) << id << " twice";
            inFile.insert(id);
            EXPECT_TRUE(written["identifier"].count(id)) << "identifier " << id;
            EXPECT_TRUE(written["name"].count(Text(u->person.name, 31))) << Text(u->person.name, 31);
            EXPECT_TRUE(written["phone"].count(Text(u->phone, 21))) << Text(u->phone, 21);
            EXPECT_TRUE(written["city"].count(Text(u->address.city, 31))) << Text(u->address.city, 31);
        }
        if (HasFailure()) return;
    }
    // Both kinds of answer were met: the run exercised the merge, not one program alone.
    EXPECT_GT(saved, 0);
    EXPECT_GT(refused, 0);
}

// The pipes of the stopped saver: it says when it is inside its save, and waits to go on.
int g_ready[2], g_go[2];
std::atomic<bool> g_stopped{false};
void StopOnce(const std::string&) {
    if (g_stopped.exchange(true)) return;
    (void)!::write(g_ready[1], "r", 1);
    char c;
    (void)!::read(g_go[0], &c, 1);
}

// Another process changes user Y while this one renames Y to Y2 and, in the same save, adds W
// made from Y (all but its identifier and phone alike, as an editor copies a model user). Both
// look renamed from Y, so which one is Y is not known: when the other process changed or
// removed Y, the save is refused and says so, the file and this copy's changes stay as they
// are; once the rename is saved alone it is merged with the other's change, and W follows.
// When Y is as this copy read it, taking Y as removed and both as added gives the same rows.
TEST_F(TablesIdentity, ARenameSavedWithALookAlikeIsRefusedWhenTheOtherChangedIt) {
    struct Case {
        const char* what;
        std::function<void(TMEM&)> other;
        int result; // of the save of the rename with the look-alike
        const char* yName; // Y's or Y2's name in the file at the end
    };
    const Case cases[] = {
        {"Y's name changed there",
         [](TMEM& t) { std::strcpy(UserOf(t, "Y")->person.name, "Durand"); }, 0, "Durand"},
        {"Y removed there", [](TMEM& t) { RemoveUser(t, "Y"); }, 0, nullptr},
        {"X changed there, Y as it was",
         [](TMEM& t) { std::strcpy(UserOf(t, "X")->phone, "0611"); }, 1, "Y-name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write("veltura.cfg", original_);
        TMEM mine;
        ASSERT_EQ(mine.Load(Eng("veltura.cfg").c_str(), ""), 1);
        std::fflush(nullptr);
        const pid_t other = ::fork();
        if (other == 0) {
            TMEM t;
            if (t.Load(Eng("veltura.cfg").c_str(), "") != 1) ::_exit(2);
            TMEM::Items before;
            t.TakeItems(&before);
            c.other(t);
            ::_exit(t.SaveChanges(before) == 1 ? 0 : 1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other save failed";
        const std::string theirs = Read("veltura.cfg");

        TMEM::Items before;
        mine.TakeItems(&before);
        TMEMUSER w = *UserOf(mine, "Y");
        TMEMUSER* y = UserOf(mine, "Y");
        std::memset(y->identifier, 0, sizeof y->identifier);
        std::strcpy(y->identifier, "Y2");
        std::memset(w.identifier, 0, sizeof w.identifier);
        std::strcpy(w.identifier, "W");
        std::strcpy(w.phone, "W-phone");
        ASSERT_EQ(mine.lists[kTmemUsers].AddItem(&w), 1);
        SetLastError(0);
        EXPECT_EQ(mine.SaveChanges(before), c.result);
        if (c.result == 0) {
            EXPECT_EQ(GetLastError(), DWORD(kTmemRenameUncertain));
            EXPECT_TRUE(Read("veltura.cfg") == theirs) << "the refused save wrote";
            ASSERT_NE(UserOf(mine, "Y2"), nullptr) << "this copy's change is kept";
            ASSERT_NE(UserOf(mine, "W"), nullptr);
            // The rename saved alone is certain; then W.
            RemoveUser(mine, "W");
            mine.TakeItems(&before);
            EXPECT_EQ(mine.SaveChanges(before), c.yName ? 1 : -1);
            mine.TakeItems(&before);
            ASSERT_EQ(mine.lists[kTmemUsers].AddItem(&w), 1);
            EXPECT_EQ(mine.SaveChanges(before), 1);
        }
        TMEM read;
        ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
        EXPECT_EQ(UserOf(read, "Y"), nullptr);
        const TMEMUSER* y2 = UserOf(read, "Y2");
        if (!c.yName) {
            EXPECT_EQ(y2, nullptr) << "a user removed there is not brought back by its rename";
        } else {
            ASSERT_NE(y2, nullptr);
            EXPECT_EQ(Text(y2->person.name, 31), c.yName);
            EXPECT_EQ(Text(y2->phone, 21), "Y-phone");
        }
        const TMEMUSER* wRead = UserOf(read, "W");
        ASSERT_NE(wRead, nullptr);
        EXPECT_EQ(Text(wRead->phone, 21), "W-phone");
        ASSERT_NE(UserOf(read, "X"), nullptr);
        const std::vector<std::string> ids = UserOrder(read);
        EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
        EXPECT_EQ(UserOrder(mine), ids) << "this copy holds what the file holds";
    }
}

// A program stopped inside its save of the tables holds the lock of the file it read; meanwhile
// the file is restored from another copy (renamed over the name, without the lock) and a third
// program saves a change into that copy. When the first goes on, its change joins theirs.
TEST_F(TablesIdentity, ASaveWhoseFileWasReplacedMergesIntoTheNewOne) {
    ASSERT_EQ(::pipe(g_ready), 0);
    ASSERT_EQ(::pipe(g_go), 0);
    std::fflush(nullptr);
    const pid_t first = ::fork();
    if (first == 0) {
        TMEM t;
        if (t.Load(Eng("veltura.cfg").c_str(), "") != 1) ::_exit(2);
        TMEM::Items before;
        t.TakeItems(&before);
        std::strcpy(UserOf(t, "X")->phone, "first");
        platform::SetScratchCreatedHook(StopOnce);
        ::_exit(t.SaveChanges(before) == 1 ? 0 : 1);
    }
    char c;
    ASSERT_EQ(::read(g_ready[0], &c, 1), 1) << "the first program never reached its save";
    {
        TMEM restored;
        ASSERT_EQ(restored.Load(Eng("veltura.cfg").c_str(), ""), 1);
        AddUser(restored, "E");
        ASSERT_EQ(restored.Save(Eng("restored.cfg").c_str()), 1);
        ASSERT_EQ(::rename(Host("restored.cfg").c_str(), Host("veltura.cfg").c_str()), 0);
    }
    {
        TMEM third;
        ASSERT_EQ(third.Load(Eng("veltura.cfg").c_str(), ""), 1);
        TMEM::Items before;
        third.TakeItems(&before);
        std::strcpy(UserOf(third, "Z")->phone, "third");
        EXPECT_EQ(third.SaveChanges(before), 1);
    }
    ASSERT_EQ(::write(g_go[1], "g", 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first save answered no";
    for (int fd : {g_ready[0], g_ready[1], g_go[0], g_go[1]})
        ::close(fd);
    TMEM read;
    ASSERT_EQ(read.Load(Eng("veltura.cfg").c_str(), ""), 1);
    EXPECT_NE(UserOf(read, "E"), nullptr) << "the restored copy's user was lost";
    ASSERT_NE(UserOf(read, "Z"), nullptr);
    EXPECT_STREQ(UserOf(read, "Z")->phone, "third") << "the third program's change was lost";
    ASSERT_NE(UserOf(read, "X"), nullptr);
    EXPECT_STREQ(UserOf(read, "X")->phone, "first");
}

} // namespace
