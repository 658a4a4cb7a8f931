// The folder part of engine and host paths: every separator set the engine and the platform
// cut at, paths without a separator, trailing separators, drive-relative names and roots.
#include "platform/kernel/path_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using platform::kEngineSeparators;
using platform::kEngineSeparatorsAndDrive;
using platform::kHostSeparator;

TEST(PathParts, FolderOfKeepsTheLastSeparatorOfItsSet) {
    struct {
        std::string_view path;
        std::string_view separators;
        std::string expected;
    } cases[] = {
        {"", kEngineSeparators, ""},
        {"file.cat", kEngineSeparators, ""},
        {"C:\\DATA\\Cat\\file.cat", kEngineSeparators, "C:\\DATA\\Cat\\"},
        {"C:/DATA/file.cat", kEngineSeparators, "C:/DATA/"},
        {"C:\\DATA/mixed\\file.cat", kEngineSeparators, "C:\\DATA/mixed\\"},
        {"C:\\DATA\\", kEngineSeparators, "C:\\DATA\\"}, // a trailing separator: the path itself
        {"\\file", kEngineSeparators, "\\"},
        {"C:file.ini", kEngineSeparators, ""},           // the drive is no folder here
        {"C:file.ini", kEngineSeparatorsAndDrive, "C:"}, // but it is where drives count
        {"C:\\SUP\\list.sup", kEngineSeparatorsAndDrive, "C:\\SUP\\"},
        {"/usr/lib/libx.so", kHostSeparator, "/usr/lib/"},
        {"/libx.so", kHostSeparator, "/"},
        {"libx.so", kHostSeparator, ""},
        {"dir\\name", kHostSeparator, ""}, // a backslash is a letter of host names
        {"/usr/lib/", kHostSeparator, "/usr/lib/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.path << "] at [" << c.separators << "]");
        EXPECT_EQ(platform::FolderOf(c.path, c.separators), c.expected);
        const std::string text(c.path);
        EXPECT_EQ(platform::FolderOf(text.c_str(), c.separators), c.expected);
    }
    EXPECT_EQ(platform::FolderOf(static_cast<const char*>(nullptr), kEngineSeparators), "");
}

TEST(PathParts, FolderToOpenIsANameTheHostOpens) {
    struct {
        std::string_view path;
        std::string expected;
    } cases[] = {
        {"/home/u/data/file.scn", "/home/u/data"},
        {"/file.scn", "/"},
        {"file.scn", "."},
        {"", "."},
        {"data/file.scn", "data"},
        {"/home/u/data/", "/home/u/data"},
        {"a//b", "a/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::FolderToOpen(c.path), c.expected) << "[" << c.path << "]";
}

} // namespace
