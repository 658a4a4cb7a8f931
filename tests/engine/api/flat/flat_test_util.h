// What the flat-interface tests share: the engine's private folder, its files, and the
// sessions a test started, ended when it ends.
#pragma once

#include "tests/support/test_folder.h"

#include "engine/api/exports/application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace flattest {

class FlatTest : public ::testing::Test {
  protected:
    // Sessions end first, then the settings a test may have changed go back to their defaults. The
    // two files are removed last, because switching debug mode off can itself write a line to the
    // log.
    void TearDown() override {
        for (int32_t id : sessions_) A10003(id);
        A10004(0);
        A10005("");
        A10015(0);
        std::error_code ec;
        // The error code keeps a missing file from throwing.
        for (const char* f : {"zarsdk.txt", "zarsdk.ini"}) std::filesystem::remove(Engine(f), ec);
    }
    static std::string Engine(const std::string& name) { return std::string(std::getenv("ORVEX_ENGINE_DIR")) + "/" + name; }
    static std::string ReadFile(const std::string& path) {
        return testsupport::ReadHostFile(path);
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A failed start gives 0, which is not recorded because 0 names the default session. Ids
    // started through A10001 directly must be ended by the test itself.
    int32_t Start(const char* ini = "") {
        const int32_t id = A10001(ini);
        if (id) sessions_.push_back(id);
        return id;
    }
    std::vector<int32_t> sessions_;
};

} // namespace flattest
