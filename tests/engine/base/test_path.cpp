// Joining paths with exactly one backslash, within MAX_PATH.
#include "engine/base/path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PathJoin, ExactlyOneBackslashBetween) {
    struct Case {
        const char* path;
        const char* name;
        const char* joined;
    } cases[] = {
        {"C:\\data", "file.txt", "C:\\data\\file.txt"},
        {"C:\\data\\", "file.txt", "C:\\data\\file.txt"},
        {"C:\\data", "\\file.txt", "C:\\data\\file.txt"},
        {"C:\\data\\", "\\file.txt", "C:\\data\\file.txt"},
        {"C:\\", "*.*", "C:\\*.*"},
        {"data", "sub\\x", "data\\sub\\x"},
        {"C:\\data", "", "C:\\data\\"},
        {"", "file.txt", "file.txt"},
        {"", "\\file.txt", "\\file.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " + " + c.name);
        char path[MAX_PATH];
        std::strcpy(path, c.path);
        EXPECT_EQ(PN1(path, c.name), path);
        EXPECT_STREQ(path, c.joined);
    }
}

TEST(PathJoin, RefusesResultsOfMaxPathCharacters) {
    char path[MAX_PATH];
    std::string folder = "C:\\" + std::string(250, 'a'); // 253 characters
    std::strcpy(path, folder.c_str());
    EXPECT_EQ(PN1(path, "abcde"), path); // 259 characters: the longest path
    EXPECT_EQ(std::strlen(path), 259u);

    std::strcpy(path, folder.c_str());
    EXPECT_EQ(PN1(path, "\\abcdef"), nullptr);   // would be 260
    EXPECT_EQ(std::string(path), folder + "\\"); // the backslash is there, not the name

    std::string full(259, 'b'); // no room left even for the backslash
    std::strcpy(path, full.c_str());
    EXPECT_EQ(PN1(path, "x"), nullptr);
    EXPECT_EQ(std::string(path), full);

    std::strcpy(path, "C:\\x");
    EXPECT_EQ(PN1(nullptr, "x"), nullptr);
    EXPECT_EQ(PN1(path, nullptr), path);
    EXPECT_STREQ(path, "C:\\x\\");
}

} // namespace
