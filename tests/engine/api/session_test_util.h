// What the session-data tests share: a private folder, WIN.INI values set for one test and
// given back, and the heap's live blocks compared at the end.
#pragma once

#include "platform/kernel/heap.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace sessiontest {

class SessionDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Counted before the test does anything. TearDown compares with it last, so a test must
        // have released its engine heap blocks by then.
        blocks_ = platform::HeapLiveBlocks();
        dir_ = testsupport::MakeTestFolder("session");
    }
    void TearDown() override {
        // Undone from the last change to the first. If a key went from A to B to C, the saved
        // values are A and B; restoring B and then A ends on the original.
        for (auto it = profile_.rbegin(); it != profile_.rend(); ++it)
            WriteProfileStringA(it->section.c_str(), it->key.c_str(),
                                it->value == "\x01" ? nullptr : it->value.c_str());
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        EXPECT_EQ(platform::HeapLiveBlocks(), blocks_) << "heap blocks leaked";
    }
    // Sets a WIN.INI value for this test only.
    void SetProfile(const char* section, const char* key, const char* value) {
        char old[128] = {};
        // The default "\x01" marks a key that did not exist, which an empty value could not show.
        // TearDown turns it into a null, deleting the key again.
        GetProfileStringA(section, key, "\x01", old, sizeof old);
        profile_.push_back({section, key, old});
        WriteProfileStringA(section, key, value);
    }
    // Host gives the path for the test's own file calls, and Eng the same file's path in the
    // engine's form.
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    std::string Eng(const std::string& name) const { return platform::EnginePath(Host(name)); }
    std::string Read(const std::string& name) const { return testsupport::ReadHostFile(Host(name)); }
    void Write(const std::string& name, const std::string& bytes) const {
        testsupport::WriteHostFile(Host(name), bytes);
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Host(name)); }

    std::string dir_;

  private:
    struct Saved {
        std::string section, key, value;
    };
    std::vector<Saved> profile_;
    size_t blocks_ = 0;
};

} // namespace sessiontest
