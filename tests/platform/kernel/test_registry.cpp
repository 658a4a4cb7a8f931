/*
 * Exercises the Reg* calls against a registry kept as a text file in a settings folder. Each test
 * runs in a fresh folder, makes keys through the API or writes the store text by hand, and then
 * checks results through handles, enumeration or the raw text. The handle table and the settings
 * folder are shared state of the process, so every handle a test opens has to be closed before
 * tear-down, which counts the ones left. Tests that edit the file directly rely on the next Reg*
 * call noticing the change, since nothing tells the registry to reload.
 */
#include "platform/kernel/registry.h"
#include "platform/kernel/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test an empty store of its own and helpers that reach it both ways: Create and
// SetString go through the API, StoreText and WriteStore go straight to the file.
class Registry : public ::testing::Test {
  protected:
    // The test name and process id in the folder name keep test processes running side by side
    // apart. Remains of an earlier run with the same id are removed first, and the folder exists
    // before the settings are pointed at it.
    void SetUp() override {
        const char* base = std::getenv("ORVEX_TEST_TMP");
        fs::path root = base ? fs::path(base) : fs::temp_directory_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = root / ("registry-" + std::string(info->name()) + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        platform::SetSettingsFolder(dir_.string());
    }
    // The open handles are counted before RegistryCloseAll, which would hide a leak. EXPECT rather
    // than ASSERT lets the rest of the clean-up run after a failure, so one leaking test does not
    // spoil the next.
    void TearDown() override {
        EXPECT_EQ(platform::RegistryOpenKeys(), 0u) << "keys left open";
        platform::RegistryCloseAll();
        platform::ResetSettings();
        fs::remove_all(dir_);
    }

    // Uses EXPECT because ASSERT cannot stand in a function that returns a value. The caller owns
    // the returned handle and must close it, or TearDown reports it.
    HKEY Create(HKEY parent, const char* path, DWORD access = KEY_ALL_ACCESS) {
        HKEY k = 0;
        EXPECT_EQ(RegCreateKeyExA(parent, path, 0, nullptr, 0, access, nullptr, &k, nullptr),
                  LONG(ERROR_SUCCESS))
            << path;
        return k;
    }
    // The size counts the terminating NUL, so "dflt" is stored as 5 bytes. The result code is
    // returned unchecked because some tests expect a refusal.
    LONG SetString(HKEY k, const char* name, const char* text) {
        return RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                              DWORD(std::strlen(text) + 1));
    }
    // Reads the file itself, past anything the registry holds in memory. A store that cannot be
    // opened gives an empty string.
    std::string StoreText() const {
        std::ifstream f(platform::RegistryPath(), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Replaces the whole store behind the registry's back, as another program would. The stream
    // closes on return, so the text is in the file before the next Reg* call.
    void WriteStore(const std::string& text) const {
        std::ofstream f(platform::RegistryPath(), std::ios::binary | std::ios::trunc);
        f << text;
    }

    fs::path dir_;
};

TEST_F(Registry, BinaryValueReadsBackUnchanged) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Veltura\\Dialogs\\Find");
    // Picks bytes that could upset a text store: a NUL, a quote and a percent sign, which the
    // format uses itself, a line feed that would split the line, and values outside ASCII.
    const BYTE bytes[8] = {0x00, 0xFF, '%', '"', '\n', 0x80, '\\', 0x7F};
    ASSERT_EQ(RegSetValueExA(k, "Blob", 0, REG_BINARY, bytes, 8), LONG(ERROR_SUCCESS));
    RegCloseKey(k);

    // Through a fresh handle, so the bytes come from the store file.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Veltura\\Dialogs\\Find", 0, KEY_READ, &k),
              LONG(ERROR_SUCCESS));
    // The buffer is larger than the value, so the size of 8 checked below must come from the call
    // and not from what was passed in.
    BYTE out[16] = {};
    DWORD type = 0, size = sizeof out;
    ASSERT_EQ(RegQueryValueExA(k, "Blob", nullptr, &type, out, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);
    RegCloseKey(k);
}

TEST_F(Registry, DialogPositionAsZeroTerminatedTextInBinary) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Veltura\\Grid");
    // An array and not a pointer, so sizeof gives 14: the 13 characters and the NUL. The NUL is
    // stored as data, which is why the bytes can be compared as a string after reading.
    char pos[] = "10,20,640,480";
    ASSERT_EQ(RegSetValueExA(k, "Pos", 0, REG_BINARY, reinterpret_cast<BYTE*>(pos), sizeof pos),
              LONG(ERROR_SUCCESS));
    char out[64];
    DWORD size = sizeof out, type;
    // Asks for "pos" although the value was set as "Pos": value names ignore case just as key
    // names do.
    ASSERT_EQ(RegQueryValueExA(k, "pos", nullptr, &type, reinterpret_cast<BYTE*>(out), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, sizeof pos);
    EXPECT_STREQ(out, "10,20,640,480");
    RegCloseKey(k);
}

TEST_F(Registry, KeyPathsIgnoreCaseAndKeepTheirFirstSpelling) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Veltura\\Paramètres");
    ASSERT_EQ(SetString(k, "Name", "x"), LONG(ERROR_SUCCESS));
    RegCloseKey(k);
    HKEY again = 0;
    DWORD disposition = 0;
    // Differs from the first path in the case of each name, including the accented letter, and
    // ends in a backslash. One trailing backslash is accepted, while a leading or doubled one is
    // refused in BadPathsAndArguments.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\veltura\\PARAMÈTRES\\", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &again, &disposition),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    char buf[8];
    DWORD size = sizeof buf;
    EXPECT_EQ(
        RegQueryValueExA(again, "NAME", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
        LONG(ERROR_SUCCESS));
    RegCloseKey(again);

    HKEY sw = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, KEY_READ, &sw), LONG(ERROR_SUCCESS));
    char name[32];
    // Goes in as the size of the buffer and comes back as the length without the NUL, 7 for
    // "Veltura". The spelling "veltura" used by the second create must not have replaced the
    // first.
    DWORD nameSize = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(sw, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(name, "Veltura");
    EXPECT_EQ(nameSize, 7u);
    RegCloseKey(sw);

    // The two roots are separate trees.
    HKEY lm = 0;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Veltura", 0, KEY_READ, &lm),
              LONG(ERROR_FILE_NOT_FOUND));
}

TEST_F(Registry, MissingKeysAndValues) {
    // Starts as a non-zero number so that the check for 0 below proves the failed open cleared it.
    HKEY k = 0xDEAD;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nothing", 0, KEY_READ, &k),
              LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(k, 0u);
    k = Create(HKEY_CURRENT_USER, "Software\\Something");
    DWORD size = 4, type;
    BYTE buf[4];
    EXPECT_EQ(RegQueryValueExA(k, "absent", nullptr, &type, buf, &size),
              LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegQueryValueExA(k, nullptr, nullptr, &type, nullptr, &size),
              LONG(ERROR_FILE_NOT_FOUND)); // no default value yet
    EXPECT_EQ(RegDeleteValueA(k, "absent"), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyA(k, "absent"), LONG(ERROR_FILE_NOT_FOUND));
    // The default value has an empty name, null or "".
    ASSERT_EQ(SetString(k, nullptr, "dflt"), LONG(ERROR_SUCCESS));
    // With null data the size passed in does not matter: 0 is no error, and the call answers 5,
    // the four letters of "dflt" and the NUL.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "", nullptr, &type, nullptr, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, 5u);
    RegCloseKey(k);
}

TEST_F(Registry, SmallBuffersGiveMoreDataAndTheSizeNeeded) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\S");
    ASSERT_EQ(SetString(k, "Text", "0123456789"), LONG(ERROR_SUCCESS));
    char buf[16];
    // The fill makes a stray write visible. The call is told of 5 bytes, so buf[5] is the first
    // one it must leave alone.
    std::memset(buf, '#', sizeof buf);
    DWORD type = 0, size = 5;
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
              LONG(ERROR_MORE_DATA));
    // Ten digits and the NUL make 11. Both the needed size and the type are reported although the
    // data did not fit, so a caller can allocate and ask again.
    EXPECT_EQ(size, 11u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(buf[5], '#'); // nothing written past what the caller gave
    // Null data: only the size.
    size = 0;
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, 11u);
    // Data without a size is refused.
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    // Exactly the needed size is enough; the earlier calls used this variable for their answers,
    // so it is set again.
    size = 11;
    EXPECT_EQ(RegQueryValueExA(k, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(buf, "0123456789");
    RegCloseKey(k);
}

// The registry stores the bytes it is given and neither adds nor strips a NUL: "abc" with size 4
// reads back as 4 bytes, with size 3 as 3. A reader can therefore not rely on a string value being
// terminated.
TEST_F(Registry, StringsKeepTheirNulOnlyWhenTheSizeCountsIt) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\S");
    const BYTE* text = reinterpret_cast<const BYTE*>("abc");
    ASSERT_EQ(RegSetValueExA(k, "With", 0, REG_SZ, text, 4), LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegSetValueExA(k, "Without", 0, REG_EXPAND_SZ, text, 3), LONG(ERROR_SUCCESS));
    DWORD size = 0, type = 0;
    RegQueryValueExA(k, "With", nullptr, &type, nullptr, &size);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(type, REG_SZ);
    RegQueryValueExA(k, "Without", nullptr, &type, nullptr, &size);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, REG_EXPAND_SZ);
    DWORD number = 0x12345678;
    ASSERT_EQ(RegSetValueExA(k, "N", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
              LONG(ERROR_SUCCESS));
    DWORD back = 0;
    // Size is both input and output. The query before left 3 in it, one byte too few for a DWORD.
    size = 4;
    ASSERT_EQ(RegQueryValueExA(k, "n", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(back, number);
    EXPECT_EQ(type, REG_DWORD);
    // Overwriting changes type and size; empty data is a value too.
    ASSERT_EQ(RegSetValueExA(k, "N", 0, REG_BINARY, nullptr, 0), LONG(ERROR_SUCCESS));
    size = 4;
    ASSERT_EQ(RegQueryValueExA(k, "N", nullptr, &type, reinterpret_cast<BYTE*>(&back), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(type, REG_BINARY);
    // Null data goes with size 0 alone; with a size of 4 there would be nothing to read the bytes
    // from.
    EXPECT_EQ(RegSetValueExA(k, "N", 0, REG_BINARY, nullptr, 4), LONG(ERROR_INVALID_PARAMETER));
    RegCloseKey(k);
}

TEST_F(Registry, BadHandlesAreRefused) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\S");
    // The top bit marks the roots, so an id from the handle table with that bit set could be
    // mistaken for one.
    EXPECT_EQ(k & 0x80000000u, 0u); // table ids never look like a root
    ASSERT_EQ(RegCloseKey(k), LONG(ERROR_SUCCESS));
    DWORD size = 0;
    BYTE b = 0;
    HKEY out = 0;
    // Covers null, a handle that was valid until it was closed, a number not handed out, and two
    // numbers that have the top bit of a root without being one of the two roots used here.
    // Closing is in the list of calls too, so a second close of k is an error.
    for (HKEY bad : {HKEY(0), k, HKEY(12345), HKEY(0x80000000u), HKEY(0x80000003u)}) {
        EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, nullptr, &size),
                  LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegSetValueExA(bad, "x", 0, REG_BINARY, &b, 1), LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegOpenKeyExA(bad, "x", 0, KEY_READ, &out), LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegCreateKeyExA(bad, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &out, nullptr),
                  LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegDeleteValueA(bad, "x"), LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegDeleteKeyA(bad, "x"), LONG(ERROR_INVALID_HANDLE));
        EXPECT_EQ(RegCloseKey(bad), LONG(ERROR_INVALID_HANDLE));
    }
    // Closing a root succeeds but does nothing lasting: the open on the next line still works
    // through it.
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), LONG(ERROR_SUCCESS)); // roots stay usable
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\S", 0, KEY_READ, &out),
              LONG(ERROR_SUCCESS));
    RegCloseKey(out);
}

TEST_F(Registry, BadPathsAndArguments) {
    HKEY out = 0;
    // An empty name in the middle, at the front, and a path that is just a backslash. Create and
    // open must agree on refusing them.
    for (const char* bad : {"a\\\\b", "\\a", "\\"}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &out, nullptr),
                  LONG(ERROR_INVALID_PARAMETER))
            << bad;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, bad, 0, KEY_READ, &out),
                  LONG(ERROR_INVALID_PARAMETER))
            << bad;
    }
    // One name of 256 characters is too long even at the first level. The 200-character names of
    // the deep tree test are accepted, so this is a limit on the single name, apart from the one
    // on depth.
    std::string longName(256, 'k');
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, longName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &out, nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    // Without a place for the handle the caller could not close it, so both create and open refuse
    // a null result pointer.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "a", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              nullptr, nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a", 0, KEY_READ, nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    // An empty path means the key of the handle itself, which here is a root and cannot be
    // deleted. On an ordinary key the same call succeeds, as DeletingKeysAndValues shows.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), LONG(ERROR_ACCESS_DENIED)); // a root
}

TEST_F(Registry, CreateTellsNewFromExistingAndOpensAllTheWay) {
    HKEY k = 0;
    DWORD disposition = 0;
    // Creates the missing parents A and A\B on the way; the disposition speaks of the last key, C.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "A\\B\\C", 0, "MyClass", REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &k, &disposition),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY again = 0;
    // Opening the existing key with a null class leaves its class alone: the enumeration below
    // still finds "MyClass".
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "a\\b\\c", 0, nullptr, 0, KEY_READ, nullptr,
                              &again, &disposition),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Two opens of one key give two handles, and each needs its own close.
    EXPECT_NE(again, k);
    // Relative to an opened key, and the key itself again through an empty path.
    HKEY b = 0, self = 0, c = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "A\\B", 0, KEY_READ, &b), LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegOpenKeyExA(b, "", 0, KEY_READ, &self), LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegOpenKeyExA(self, "C", 0, KEY_READ, &c), LONG(ERROR_SUCCESS));
    char name[16], cls[16];
    DWORD nameSize = sizeof name, classSize = sizeof cls;
    FILETIME time{};
    ASSERT_EQ(RegEnumKeyExA(b, 0, name, &nameSize, nullptr, cls, &classSize, &time),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(name, "C");
    EXPECT_STREQ(cls, "MyClass");
    // Like the name length, the class length leaves out the NUL: 7 for "MyClass".
    EXPECT_EQ(classSize, 7u);
    // A FILETIME counts 100 ns steps from 1601, so its high half grows by one about every 429
    // seconds. Any real present-day time makes it non-zero, while a time left unset would be 0.
    EXPECT_GT(time.dwHighDateTime, 0u);
    for (HKEY h : {k, again, b, self, c})
        RegCloseKey(h);
}

// Sub-keys come back sorted by name and values in the order they were first set, so both are
// created out of alphabetical order to tell the two rules apart.
TEST_F(Registry, EnumerationOrderAndBuffers) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\E");
    for (const char* sub : {"zeta", "Alpha", "beta"})
        RegCloseKey(Create(k, sub));
    for (const char* v : {"second", "First", "third"})
        ASSERT_EQ(SetString(k, v, v), LONG(ERROR_SUCCESS));
    // Overwriting under another spelling changes the data but neither the stored name nor the
    // place: index 0 later reads "second=again".
    ASSERT_EQ(SetString(k, "SECOND", "again"), LONG(ERROR_SUCCESS)); // keeps its rank

    std::vector<std::string> keys;
    char name[32];
    for (DWORD i = 0;; ++i) {
        // Set again in each round because the call replaces the buffer size with the length of the
        // name it found.
        DWORD n = sizeof name;
        LONG r = RegEnumKeyExA(k, i, name, &n, nullptr, nullptr, nullptr, nullptr);
        if (r == LONG(ERROR_NO_MORE_ITEMS)) break;
        // Stops the test on an unexpected error, which would otherwise keep this loop without an
        // upper bound running.
        ASSERT_EQ(r, LONG(ERROR_SUCCESS));
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "zeta"}));

    std::vector<std::string> values;
    for (DWORD i = 0;; ++i) {
        DWORD n = sizeof name;
        char data[32];
        DWORD dataSize = sizeof data, type = 0;
        LONG r =
            RegEnumValueA(k, i, name, &n, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataSize);
        if (r == LONG(ERROR_NO_MORE_ITEMS)) break;
        ASSERT_EQ(r, LONG(ERROR_SUCCESS));
        EXPECT_EQ(n, std::strlen(name));
        EXPECT_EQ(type, REG_SZ);
        values.push_back(std::string(name) + "=" + data);
    }
    EXPECT_EQ(values, (std::vector<std::string>{"second=again", "First=First", "third=third"}));

    // A name buffer one short, a data buffer too small.
    DWORD n = 6;
    EXPECT_EQ(RegEnumValueA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr),
              LONG(ERROR_MORE_DATA));
    n = 7;
    char data[2];
    DWORD dataSize = sizeof data;
    EXPECT_EQ(
        RegEnumValueA(k, 0, name, &n, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &dataSize),
        LONG(ERROR_MORE_DATA));
    EXPECT_EQ(dataSize, 6u);
    // The first sub-key in sorted order is "Alpha", which needs 6 bytes.
    n = 4;
    EXPECT_EQ(RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr),
              LONG(ERROR_MORE_DATA));
    RegCloseKey(k);
}

TEST_F(Registry, DeletingKeysAndValues) {
    HKEY parent = Create(HKEY_CURRENT_USER, "Software\\D");
    HKEY child = Create(parent, "Child\\Grandchild");
    ASSERT_EQ(SetString(child, "v", "1"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegDeleteKeyA(parent, "Child"), LONG(ERROR_ACCESS_DENIED)); // has a sub-key
    // A missing value in a living key gives ERROR_FILE_NOT_FOUND, while any use of a deleted key
    // gives ERROR_KEY_DELETED. Removing the value before the key shows both through the same
    // handle.
    ASSERT_EQ(RegDeleteValueA(child, "V"), LONG(ERROR_SUCCESS));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(child, "v", nullptr, nullptr, nullptr, &size),
              LONG(ERROR_FILE_NOT_FOUND));
    // The path is followed from parent through both levels, ignoring case, and just the last key
    // goes. Child stays and can be deleted further down, now that it has no sub-key.
    ASSERT_EQ(RegDeleteKeyA(parent, "child\\GRANDCHILD"), LONG(ERROR_SUCCESS));
    // The handle outlives its key: every use but closing says so.
    EXPECT_EQ(RegQueryValueExA(child, "v", nullptr, nullptr, nullptr, &size),
              LONG(ERROR_KEY_DELETED));
    EXPECT_EQ(SetString(child, "v", "2"), LONG(ERROR_KEY_DELETED));
    EXPECT_EQ(RegCloseKey(child), LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegDeleteKeyA(parent, "Child"), LONG(ERROR_SUCCESS));
    HKEY gone = 0;
    EXPECT_EQ(RegOpenKeyExA(parent, "Child", 0, KEY_READ, &gone), LONG(ERROR_FILE_NOT_FOUND));
    // An empty sub-key deletes the opened key itself.
    ASSERT_EQ(RegDeleteKeyA(parent, ""), LONG(ERROR_SUCCESS));
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\D", 0, KEY_READ, &gone),
              LONG(ERROR_FILE_NOT_FOUND));
    // The key is gone but its handle still counts as open until it is closed.
    RegCloseKey(parent);
}

// Rights belong to the handle and not to the key: two handles on one key, one for reading and one
// for writing, are each refused what the other may do.
TEST_F(Registry, AccessRightsOfTheHandleAreChecked) {
    RegCloseKey(Create(HKEY_CURRENT_USER, "Software\\R"));
    HKEY reader = 0, writer = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\R", 0, KEY_READ, &reader),
              LONG(ERROR_SUCCESS));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\R", 0, KEY_WRITE, &writer),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(SetString(reader, "v", "1"), LONG(ERROR_ACCESS_DENIED));
    // The value does not exist yet, so this answer also shows that the rights are checked before
    // the value is looked up.
    EXPECT_EQ(RegDeleteValueA(reader, "v"), LONG(ERROR_ACCESS_DENIED));
    HKEY sub = 0;
    EXPECT_EQ(RegCreateKeyExA(reader, "Sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              LONG(ERROR_ACCESS_DENIED));
    ASSERT_EQ(SetString(writer, "v", "1"), LONG(ERROR_SUCCESS));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writer, "v", nullptr, nullptr, nullptr, &size),
              LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegQueryValueExA(reader, "v", nullptr, nullptr, nullptr, &size), LONG(ERROR_SUCCESS));
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(Registry, StoreIsReadableTextAndChangesOnDiskAreSeen) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\Veltura");
    ASSERT_EQ(SetString(k, "Say", "100% \"sûr\""), LONG(ERROR_SUCCESS));
    std::string text = StoreText();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Veltura]\n"), std::string::npos) << text;
    // After the name come the type number, 1 for REG_SZ, and the escaped bytes in hexadecimal: the
    // percent sign is %25, the quote %22, û the single byte %FB, and the stored NUL %00. Letters,
    // digits and spaces stand as they are.
    EXPECT_NE(text.find("\"Say\"=1:\"100%25 %22s%FBr%22%00\"\n"), std::string::npos) << text;

    // Another program rewrites the store (same size): the next call sees it.
    std::string changed = text;
    // Swaps six characters for six, so the file length stays the same and a check of the size
    // alone would miss the change.
    changed.replace(changed.find("100%25"), 6, "999%25");
    WriteStore(changed);
    char buf[32];
    DWORD size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "Say", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(buf, "999% \"sûr\"");
    // A key added by hand is found.
    WriteStore(changed +
               "[HKEY_CURRENT_USER\\Software\\Veltura\\Hand]\n\"x\"=4:\"%01%00%00%00\"\n");
    HKEY hand = 0;
    // Found through k, which was opened before the key was written to the file: an open handle
    // follows the store as it is now.
    ASSERT_EQ(RegOpenKeyExA(k, "hand", 0, KEY_READ, &hand), LONG(ERROR_SUCCESS));
    DWORD v = 0;
    size = 4;
    ASSERT_EQ(RegQueryValueExA(hand, "x", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
              LONG(ERROR_SUCCESS));
    // Type 4 is REG_DWORD, whose bytes are stored lowest first, so 01 00 00 00 reads as 1.
    EXPECT_EQ(v, 1u);
    // The store file vanishing empties the registry; handles then name deleted keys.
    fs::remove(platform::RegistryPath());
    EXPECT_EQ(RegQueryValueExA(hand, "x", nullptr, nullptr, nullptr, &size),
              LONG(ERROR_KEY_DELETED));
    RegCloseKey(hand);
    RegCloseKey(k);
}

TEST_F(Registry, DamagedStoreKeepsWhatItCanAndIsSavedAside) {
    // Mixes good lines with a cut-off escape, a line of no known form, and a key under an unknown
    // root followed by a value that then has no key. Good\Sub comes last to show that reading goes
    // on after damage.
    std::string damaged = "ORVEX REGISTRY 1\n"
                          "[HKEY_CURRENT_USER\\Good]\n"
                          "\"a\"=3:\"%41%42\"\n"
                          "\"broken\"=3:\"%4\"\n"
                          "garbage line\n"
                          "[NOT_A_ROOT\\X]\n"
                          "\"orphan\"=1:\"x\"\n"
                          "[HKEY_CURRENT_USER\\Good\\Sub]\n"
                          "\"b\"=4:\"%02%00%00%00\"\n";
    WriteStore(damaged);
    HKEY k = 0;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Good", 0, KEY_ALL_ACCESS, &k), LONG(ERROR_SUCCESS));
    char buf[8];
    DWORD size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "a", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              LONG(ERROR_SUCCESS));
    // The two escapes are the letters A and B with no NUL after them, so the string is built from
    // the returned size.
    EXPECT_EQ(std::string(buf, size), "AB");
    EXPECT_EQ(RegQueryValueExA(k, "broken", nullptr, nullptr, nullptr, &size),
              LONG(ERROR_FILE_NOT_FOUND));
    // A change makes the registry write the store anew from what it could read, and that is when
    // the damaged text is put aside.
    ASSERT_EQ(SetString(k, "c", "3"), LONG(ERROR_SUCCESS));
    // The damaged file is kept for inspection; the new store is clean and complete.
    std::ifstream bad(platform::RegistryPath() + ".bad", std::ios::binary);
    std::stringstream ss;
    ss << bad.rdbuf();
    EXPECT_EQ(ss.str(), damaged);
    std::string text = StoreText();
    EXPECT_EQ(text.find("garbage"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Good\\Sub]\n"), std::string::npos);
    HKEY sub = 0;
    ASSERT_EQ(RegOpenKeyExA(k, "Sub", 0, KEY_READ, &sub), LONG(ERROR_SUCCESS));
    RegCloseKey(sub);
    RegCloseKey(k);
}

// A store naming keys far deeper than allowed (as a damaged or hostile file may) is read and
// rewritten without exhausting the stack or the disk: those lines are damaged and dropped.
TEST_F(Registry, GeneratedStoresOfDeepKeysAreReadAndRewrittenSafely) {
    for (int levels : {20000, 100000}) {
        SCOPED_TRACE(levels);
        // Each level adds two characters, so the key line is about 40,000 characters long in the
        // first round and 200,000 in the second.
        std::string deep = "[HKEY_CURRENT_USER";
        for (int i = 0; i < levels; ++i)
            deep += "\\a";
        const std::string store = "ORVEX REGISTRY 1\n" + deep + "]\n\"v\"=1:\"x%00\"\n" +
                                  "[HKEY_CURRENT_USER\\Ok]\n\"w\"=4:\"%07%00%00%00\"\n";
        WriteStore(store);
        HKEY ok = 0;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Ok", 0, KEY_ALL_ACCESS, &ok),
                  LONG(ERROR_SUCCESS));
        HKEY a = 0;
        // The line is dropped as a whole; not even its first level may appear as a key.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "a", 0, KEY_READ, &a),
                  LONG(ERROR_FILE_NOT_FOUND));
        // The first rewrite keeps the file aside and leaves a small, clean store.
        ASSERT_EQ(SetString(ok, "n", "1"), LONG(ERROR_SUCCESS));
        RegCloseKey(ok);
        EXPECT_TRUE(fs::exists(platform::RegistryPath() + ".bad"));
        // Far less than the deep line by itself, so it cannot have been carried over into the new
        // store.
        EXPECT_LT(fs::file_size(platform::RegistryPath()), 1000u);
        DWORD value = 0, size = sizeof value;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Ok", 0, KEY_READ, &ok), LONG(ERROR_SUCCESS));
        EXPECT_EQ(
            RegQueryValueExA(ok, "w", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            LONG(ERROR_SUCCESS));
        EXPECT_EQ(value, 7u);
        RegCloseKey(ok);
        // Removed so that the second round proves its own rewrite and does not find the copy of
        // the first.
        fs::remove(platform::RegistryPath() + ".bad");
    }
}

// Keys go 512 levels deep, no further; a deep tree of long names is written in space that
// grows with its keys, and reads back whole.
TEST_F(Registry, KeysGoDown512LevelsAndDeepTreesStaySmall) {
    // Long names make the cost of repeated full paths show: 512 of them with 511 separators give a
    // path of 102,911 characters.
    const std::string name(200, 'k');
    std::string path = name;
    for (int i = 1; i < 512; ++i)
        path += "\\" + name;
    HKEY deepest = Create(HKEY_CURRENT_USER, path.c_str());
    ASSERT_NE(deepest, 0u);
    ASSERT_EQ(SetString(deepest, "v", "fond"), LONG(ERROR_SUCCESS));
    HKEY k = 0;
    // Depth is counted from the root and not from the handle, so one level more is refused here
    // although the relative path has a single name.
    EXPECT_EQ(RegCreateKeyExA(deepest, "plus", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (path + "\\plus").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &k, nullptr),
              LONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(k, 0u);
    RegCloseKey(deepest);
    // Keys beside the deep chain, at a shallow and at a deep level.
    RegCloseKey(Create(HKEY_CURRENT_USER, (name + "\\" + name + "\\beside").c_str()));
    // A name and its separator take 201 characters, so 201 x 300 - 1 = 60,299 cuts the path just
    // after the 300th name. The new key then sits at level 301, beside the rest of the chain.
    RegCloseKey(Create(HKEY_CURRENT_USER, (path.substr(0, 201 * 300 - 1) + "\\deep").c_str()));
    // Full paths would take 512 x 513 / 2 x 201 bytes, about 26 MB.
    EXPECT_LT(fs::file_size(platform::RegistryPath()), 200000u);
    const std::string text = StoreText();
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\" + name + "]\n"), std::string::npos);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\" + name + "\\" + name + "\\beside]\n"),
              std::string::npos);
    // Near the root a key line holds the full path; the deepest key is written with its depth and
    // its own name, and the reader finds the parent from the lines above.
    EXPECT_NE(text.find("[512\\" + name + "]\n"), std::string::npos);
    // Everything reads back from the file.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &k), LONG(ERROR_SUCCESS));
    char buf[8];
    DWORD size = sizeof buf;
    ASSERT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(buf, "fond");
    RegCloseKey(k);
    for (const std::string& p :
         {name + "\\" + name + "\\beside", path.substr(0, 201 * 300 - 1) + "\\deep"}) {
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, p.c_str(), 0, KEY_READ, &k),
                  LONG(ERROR_SUCCESS));
        RegCloseKey(k);
    }
    // The registry must accept its own shortened lines: had one counted as damaged, the store
    // would be liable to be put aside.
    EXPECT_FALSE(fs::exists(platform::RegistryPath() + ".bad"));
}

// Lines naming a key by its depth: a child of the key of depth - 1 named above it.
TEST_F(Registry, KeysNamedByDepthHangUnderTheKeysAboveThem) {
    // The root is depth 0 and S depth 1. A then hangs under S and B under A; the second line of
    // depth 2 goes back to S, giving S\C, and depth 1 goes back to the root, giving T.
    WriteStore("ORVEX REGISTRY 1\n"
               "[HKEY_CURRENT_USER\\S]\n"
               "[2\\A]\n"
               "[3\\B]\n"
               "\"v\"=4:\"%01%00%00%00\"\n"
               "[2\\C]\n"
               "[1\\T]\n");
    for (const char* p : {"S\\A\\B", "S\\C", "T"}) {
        HKEY k = 0;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, p, 0, KEY_READ, &k), LONG(ERROR_SUCCESS)) << p;
        RegCloseKey(k);
    }
    // Depths with no key above them, depth 0, and a depth line before any key are damaged.
    for (const char* bad :
         {"[HKEY_CURRENT_USER]\n[2\\X]\n", "[HKEY_CURRENT_USER]\n[0\\X]\n", "[1\\X]\n",
          "[HKEY_CURRENT_USER]\n[513\\X]\n", "[HKEY_CURRENT_USER]\n[1\\X\\Y]\n"}) {
        SCOPED_TRACE(bad);
        WriteStore(std::string("ORVEX REGISTRY 1\n") + bad);
        // Creating a key forces a rewrite, which is what puts the damaged store aside; reading
        // alone would leave nothing to check.
        HKEY k = Create(HKEY_CURRENT_USER, "New");
        RegCloseKey(k);
        EXPECT_TRUE(fs::exists(platform::RegistryPath() + ".bad"));
        fs::remove(platform::RegistryPath() + ".bad");
        EXPECT_EQ(StoreText().find("X]"), std::string::npos);
    }
}

TEST_F(Registry, ReadOnlyStoreRefusesChangesAndKeepsItsValues) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\RO");
    ASSERT_EQ(SetString(k, "v", "1"), LONG(ERROR_SUCCESS));
    // Removing the file in TearDown still works, since that depends on the rights of the folder.
    fs::permissions(platform::RegistryPath(), fs::perms::owner_read);
    // An arbitrary marker: the Reg* calls report by their return value, so the last error of the
    // thread must still hold it afterwards, even if the failed save set its own.
    SetLastError(1234);
    EXPECT_EQ(SetString(k, "v", "2"), LONG(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetLastError(), 1234u);
    char buf[4];
    DWORD size = sizeof buf;
    // The refused change must not survive in memory either, or readers would see a value that the
    // file does not have.
    ASSERT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(buf, "1");
    RegCloseKey(k);
}

// Setting a value means changing a store that all threads share. If two updates overlapped, the
// later write could put back a store without the other's value, and the count at the end would
// fall short.
TEST_F(Registry, ConcurrentWritersLoseNoValue) {
    HKEY k = Create(HKEY_CURRENT_USER, "Software\\C");
    constexpr int kThreads = 4, kValues = 20;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, k, t] {
            for (int i = 0; i < kValues; ++i) {
                // Thread and index make each name unique, from v0_0 to v3_19, so no thread
                // overwrites a value of another and 4 x 20 = 80 must remain.
                std::string name = "v" + std::to_string(t) + "_" + std::to_string(i);
                SetString(k, name.c_str(), "x");
            }
        });
    for (auto& th : threads)
        th.join();
    DWORD count = 0;
    char name[32];
    // Counts by asking for one index after another until a call fails; the size is set anew each
    // time because the call overwrites it.
    for (;; ++count) {
        DWORD n = sizeof name;
        if (RegEnumValueA(k, count, name, &n, nullptr, nullptr, nullptr, nullptr) !=
            LONG(ERROR_SUCCESS))
            break;
    }
    EXPECT_EQ(count, DWORD(kThreads * kValues));
    RegCloseKey(k);
}

} // namespace
