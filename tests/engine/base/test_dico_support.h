// A dictionary test folder: drive C: mapped to a fresh folder that also holds the engine's
// files (dico.lng, debug.lng, p.dsw) and the platform settings (WIN.INI); boxes logged.
#pragma once

#include "engine/base/dico.h"
#include "engine/base/hooks.h"
#include "engine/base/module.h"
#include "platform/kernel/files.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/settings.h"
#include "tests/support/dico_build.h"
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dicotest {

namespace fs = std::filesystem;

// Mounts a fresh host folder as drive C: around a test, points the engine and the settings at it,
// and puts the global state back afterwards. Host() and Engine() name the same file from the two
// sides, so a test can write bytes through one and let the engine open the other. The free helpers
// read raw integers out of file bytes and fetch strings from a DICO through a temporary LIST. A
// derived fixture has to run this SetUp before its own work and this TearDown after it.
class DicoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testsupport::MakeTestFolder("dico");
        fs::create_directories(dir_ + "/settings");
        platform::ResetDriveRoots();
        platform::SetDriveRoot('C', dir_);
        platform::SetSettingsFolder(dir_ + "/settings");
        orvex::SetEngineModuleFolder("C:\\");
        orvex::ClearMessageBoxLog();
        orvex::SetDicoDebugSwitch(0);
        // A shutdown and a start drop the dictionary state left by an earlier test. They come
        // after the drive and module folder are set, so the restart already sees this test's
        // folder.
        orvex::DicoShutdown();
        orvex::DicoStartup();
    }
    void TearDown() override {
        orvex::DicoShutdown();
        orvex::DicoStartup();
        orvex::SetEngineModuleFolder(nullptr);
        platform::CloseAllKernelObjects();
        platform::ResetDriveRoots();
        platform::ResetSettings();
        orvex::ClearMessageBoxLog();
        // Goes last, once the kernel objects are closed and the drive no longer points here.
        fs::remove_all(dir_);
    }
    std::string Host(const std::string& name) const { return dir_ + "/" + name; }
    static std::string Engine(const std::string& name) { return "C:\\" + name; }
    std::string Bytes(const std::string& name) const {
        return testsupport::ReadHostFile(Host(name));
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream out(Host(name), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }

    std::string dir_;
};

// Gives 0 when the four bytes do not all lie inside: with 6 bytes, offset 2 is read and offset 3
// gives 0. memcpy allows an unaligned offset.
inline int32_t Int32At(const std::string& bytes, size_t offset) {
    int32_t v = 0;
    if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}
inline int16_t Int16At(const std::string& bytes, size_t offset) {
    int16_t v = 0;
    if (offset + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 2);
    return v;
}

// A line's string in a language ("<none>" when it cannot be read).
inline std::string StringOf(const DICO& d, int language, int line) {
    LIST l;
    l.Create(kLsCharStep, 1);
    std::string s = "<none>";
    if (d.GetStringFromLineRank(language, line, &l)) s = static_cast<const char*>(l.UseItems());
    l.Destroy();
    return s;
}

// The translation that a look-up appends.
inline std::string Lookup(const DICO& d, const char* key, int language, int* line = nullptr) {
    LIST l;
    l.Create(kLsCharStep, 1);
    int r = d.FindLineInLang(key, &l, language);
    if (line) *line = r;
    // The list has no items when the look-up appended nothing; that becomes "".
    std::string s = l.UseItems() ? static_cast<const char*>(l.UseItems()) : "";
    l.Destroy();
    return s;
}

using testsupport::Build;

} // namespace dicotest
