// The registry helpers over the registry store of the test's own settings folder.
#include "engine/base/registry.h"
#include "test_inifile_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using RegistryHelperTest = initest::IniTest;

// Used under both the user and the machine root. Nothing creates it beforehand: the first write
// has to make the whole path.
constexpr const char* kKey = "Software\\Veltura\\Dialogs\\Options";

TEST_F(RegistryHelperTest, WriteReadDelete) {
    char buffer[64];
    EXPECT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "Pos", buffer, sizeof buffer),
              LONG(ERROR_FILE_NOT_FOUND)); // no key yet

    // An array, so sizeof counts the NUL: 13 characters and 1 make 14 bytes. That stored NUL lets
    // the binary value be compared as text.
    const char pos[] = "10,20,300,400";
    ASSERT_EQ(REG_WriteEntry(HKEY_CURRENT_USER, kKey, "Pos", REG_BINARY, pos, sizeof pos),
              LONG(ERROR_SUCCESS));
    ASSERT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "Pos", buffer, sizeof buffer),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(buffer, pos);
    // 4 bytes cannot hold the 14 stored.
    EXPECT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "Pos", buffer, 4), LONG(ERROR_MORE_DATA));
    EXPECT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "None", buffer, sizeof buffer),
              LONG(ERROR_FILE_NOT_FOUND));

    DWORD width = 123;
    ASSERT_EQ(REG_WriteEntry(HKEY_LOCAL_MACHINE, kKey, "Width", REG_DWORD, &width, sizeof width),
              LONG(ERROR_SUCCESS));
    DWORD back = 0;
    ASSERT_EQ(REG_ReadEntry(HKEY_LOCAL_MACHINE, kKey, "Width", &back, sizeof back),
              LONG(ERROR_SUCCESS));
    EXPECT_EQ(back, 123u);

    EXPECT_EQ(REG_DeleteEntry(HKEY_CURRENT_USER, kKey, "Pos"), LONG(ERROR_SUCCESS));
    EXPECT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "Pos", buffer, sizeof buffer),
              LONG(ERROR_FILE_NOT_FOUND));
    // The key still exists here and only the value is gone; the next call names a missing key and
    // gets the same code.
    EXPECT_EQ(REG_DeleteEntry(HKEY_CURRENT_USER, kKey, "Pos"), LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(REG_DeleteEntry(HKEY_CURRENT_USER, "Software\\Nowhere", "Pos"),
              LONG(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(platform::RegistryOpenKeys(), 0u); // every key opened was closed
}

TEST_F(RegistryHelperTest, TextsAlwaysEndInsideTheBuffer) {
    // A text value stored without its NUL.
    ASSERT_EQ(REG_WriteEntry(HKEY_CURRENT_USER, kKey, "T", REG_SZ, "abcd", 4), LONG(ERROR_SUCCESS));
    char buffer[8];
    // The filler ensures that the NUL ending "abcd" comes from the read and not from memory that
    // was already zero.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "T", buffer, sizeof buffer),
              LONG(ERROR_SUCCESS));
    EXPECT_STREQ(buffer, "abcd");
    std::memset(buffer, 'x', sizeof buffer);
    // The 4 stored bytes would fit exactly, but the added NUL would not. The NUL takes the last
    // place, buffer[3], and the filler at buffer[4] shows that nothing is written past the given
    // size.
    EXPECT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "T", buffer, 4), LONG(ERROR_MORE_DATA));
    EXPECT_EQ(buffer[3], 0);
    EXPECT_EQ(buffer[4], 'x');

    EXPECT_EQ(REG_ReadEntry(HKEY_CURRENT_USER, kKey, "T", nullptr, 8),
              LONG(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(REG_WriteEntry(HKEY_CURRENT_USER, kKey, "T", REG_SZ, nullptr, 8),
              LONG(ERROR_INVALID_PARAMETER));
    // A handle that is neither a root nor an opened key must fail; the exact code is left open.
    EXPECT_NE(REG_ReadEntry(0x1234, kKey, "T", buffer, sizeof buffer), LONG(ERROR_SUCCESS));
}

} // namespace
