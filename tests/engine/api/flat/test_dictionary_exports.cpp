// The dictionary exports on a session's edit dictionary, through liborvex.so.
#include "tests/engine/api/flat/flat_test_util.h"

#include "engine/api/exports/dictionary.h"

#include <random>

namespace {

// Edits a session's dictionary by key and language, then saves it, empties it and loads it again.
// A second test checks that ids without a session change nothing and create no file.
class DictionaryExports : public flattest::FlatTest {};

// Puts the buffer in angle brackets when the call fails, so one comparison checks both the result
// and the text. "<unchanged>" means refused and not written. The size must not exceed the 64 bytes
// of the local buffer.
std::string Get(int32_t id, const char* key, const char* language, int size = 64) {
    char out[64] = "unchanged";
    const int r = D10005(id, key, language, out, size);
    return r ? std::string(out) : "<" + std::string(out) + ">";
}

TEST_F(DictionaryExports, EditAKeyAcrossLanguagesSaveAndLoad) {
    const int32_t id = Start("");
    ASSERT_NE(id, 0);
    EXPECT_EQ(D10000(id, "FRA"), 1);
    EXPECT_EQ(Get(id, "Porte", "FRA"), "<unchanged>"); // empty: no key, no language
    // The rank is a place in sorted order, not a lasting id: adding "Armoire" at 0 moves "Porte"
    // to rank + 1.
    const int rank = D10003(id, "IDS_DOOR", "Porte");
    ASSERT_GE(rank, 0);
    EXPECT_EQ(D10003(id, "IDS_DOOR", "Porte"), rank); // kept
    EXPECT_EQ(D10003(id, "", "Armoire"), 0);          // sorted before "Porte"
    EXPECT_EQ(D10003(id, "IDS_DOOR", "Porte"), rank + 1);
    EXPECT_EQ(D10004(id, "Porte", "ENG", "Door"), 1);
    EXPECT_EQ(Get(id, "Porte", "EN"), "Door"); // the first code that begins so
    // Three bytes hold "Do" and the terminator.
    EXPECT_EQ(Get(id, "Porte", "ENG", 3), "Do");
    EXPECT_EQ(D10004(id, "Porte", "QQQ", "x"), 0);
    EXPECT_EQ(Get(id, "Porte", "ENG"), "Door");
    EXPECT_EQ(Get(id, "Porte", "QQQ"), "<unchanged>");
    EXPECT_EQ(Get(id, "Absent", "ENG"), "<unchanged>");

    const std::string file = Engine("edit.lng");
    EXPECT_NE(D10002(id, file.c_str()), 0);
    // Empties the dictionary after the save, so the "Door" read later can only come from the file.
    EXPECT_EQ(D10000(id, "FRA"), 1);
    EXPECT_EQ(Get(id, "Porte", "ENG"), "<unchanged>");
    D10001(id, file.c_str());
    EXPECT_EQ(Get(id, "Porte", "ENG"), "Door");
    std::filesystem::remove(file);
}

TEST_F(DictionaryExports, DeadAndRandomIdsChangeNothing) {
    const int32_t ended = A10001("");
    A10003(ended);
    std::mt19937 random(107);
    std::vector<int32_t> ids{ended, -5};
    for (int i = 0; i < 1000; ++i) ids.push_back(int32_t(random()));
    for (int32_t id : ids) {
        if (id == 0) continue;
        EXPECT_EQ(D10000(id, "FRA"), 0);
        EXPECT_EQ(D10001(id, "x.lng"), 0);
        EXPECT_EQ(D10002(id, "x.lng"), 0);
        EXPECT_EQ(D10003(id, "i", "k"), -1);
        EXPECT_EQ(D10004(id, "k", "FRA", "t"), 0);
        EXPECT_EQ(Get(id, "k", "FRA"), "<unchanged>");
    }
    // The refused saves must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(Engine("x.lng")));
}

} // namespace
