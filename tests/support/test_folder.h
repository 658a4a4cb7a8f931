// Fresh host folders for tests, and whole files read and written in them. Test cases run in
// parallel processes, so each folder is named after its test and the process.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

namespace testsupport {

// Where the tests' folders go: ORVEX_TEST_TMP when set, else the system's temporary folder.
inline std::filesystem::path TestTmpRoot() {
    const char* base = std::getenv("ORVEX_TEST_TMP");
    return base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
}

// A new, empty folder "<prefix>-<suite>-<test>-<pid>" under TestTmpRoot(); the '/' of a
// parameterised test's name becomes '_'. A long suite and test name is cut and given a hash of
// the whole in its place: the engine refuses paths longer than its records hold, and a build
// folder deep in a clone must not make a test's files unreachable.
inline std::string MakeTestFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = std::string(info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y");
    if (test.size() > 40) {
        const size_t hash = std::hash<std::string>{}(test);
        char tail[24];
        std::snprintf(tail, sizeof tail, "-%08zx", hash & 0xffffffffu);
        test = test.substr(0, 40) + tail;
    }
    std::string name = prefix + "-" + test + "-" + std::to_string(getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path p = TestTmpRoot() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

// The whole file's bytes; empty when it cannot be read. The stream buffer copies them in one
// call: the tests compile without optimisation, where a loop of stream iterators costs tens of
// calls a byte and made reading the pictures most of the slowest tests' time.
inline std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// The same as unsigned bytes.
inline std::vector<uint8_t> ReadHostBytes(const std::string& path) {
    const std::string bytes = ReadHostFile(path);
    std::vector<uint8_t> out(bytes.size());
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Writes the file's bytes, making its folder first.
inline void WriteHostFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace testsupport
