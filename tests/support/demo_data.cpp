#include "tests/support/demo_data.h"

#include "tests/support/test_folder.h"
#include "tools/demo/demo.h"

#include "platform/kernel/profile.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

std::string DemoDataFolder() {
    return ORVEX_DEMO_DATA;
}

std::vector<std::string> FolderFiles(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file()) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

DemoCopy::DemoCopy() {
    // A test may hold more than one copy at a time: each gets a folder of its own.
    static int copies = 0;
    folder_ = MakeTestFolder("demo" + std::to_string(++copies));
    std::error_code ec;
    const std::vector<std::string> files = FolderFiles(DemoDataFolder());
    ok_ = !files.empty();
    for (const std::string& f : files) {
        fs::copy_file(fs::path(DemoDataFolder()) / f, fs::path(folder_) / f,
                      fs::copy_options::overwrite_existing, ec);
        if (ec) ok_ = false;
    }
    // Every folder the engine INI names is the copy's, so that what a session writes beside
    // its catalogues and supplier list (a site's own supplier list) stays in the copy.
    const std::string ini = EngineIni();
    ok_ = ok_ && WritePrivateProfileStringA("Catalogs", "Dir", folder_.c_str(), ini.c_str()) &&
          WritePrivateProfileStringA("Veltura", "BaseDir", folder_.c_str(), ini.c_str()) &&
          WritePrivateProfileStringA("Veltura", "CatalogsDir", folder_.c_str(), ini.c_str());
}

DemoCopy::~DemoCopy() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string DemoCopy::EngineIni() const {
    return Path(demo::kEngineIniFile);
}

} // namespace testsupport
