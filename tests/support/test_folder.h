// Fresh host folders for tests, and whole files read and written in them. Test cases run in
// parallel processes, so each folder is named after its test and the process.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace testsupport {

// Where the tests' folders go: ORVEX_TEST_TMP when set, else the system's temporary folder.
inline std::filesystem::path TestTmpRoot() {
    const char* base = std::getenv("ORVEX_TEST_TMP");
    return base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
}

// A new, empty folder "<prefix>-<suite>-<test>-<pid>" under TestTmpRoot(); the '/' of a
// parameterised test's name becomes '_'.
inline std::string MakeTestFolder(const std::string& prefix) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = prefix + "-" + (info ? info->test_suite_name() : "x") + "-" +
                       (info ? info->name() : "y") + "-" + std::to_string(getpid());
    for (char& c : name)
        if (c == '/') c = '_';
    const std::filesystem::path p = TestTmpRoot() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

// The whole file's bytes; empty when it cannot be read.
inline std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the file's bytes, making its folder first.
inline void WriteHostFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace testsupport
