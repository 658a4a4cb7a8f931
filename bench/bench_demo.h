// The demo catalogue read from a private copy of the build's demo installation, for the life
// of the program (a benchmark using it depends on the build's demo data, see CMakeLists.txt).
#pragma once

#include "engine/base/inifile.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/profile.h"

#include <filesystem>
#include <string>
#include <unistd.h>

#ifndef ORVEX_DEMO_DATA
#error "a benchmark of demo articles needs ORVEX_DEMO_DATA, the build's demo installation"
#endif

class BenchDemoCatalogue {
  public:
    // The one copy of the program.
    static BenchDemoCatalogue& Get() {
        static BenchDemoCatalogue catalogue;
        return catalogue;
    }
    bool Ok() const { return ok_; }
    // The installation's SPACE.INI, that new scenes take their settings from.
    std::string Ini() const { return folder_ + "/SPACE.INI"; }
    // The copy's folder (room templates and catalogues).
    const std::string& Folder() const { return folder_; }

  private:
    BenchDemoCatalogue() {
        namespace fs = std::filesystem;
        std::error_code ec;
        folder_ =
            (fs::temp_directory_path(ec) / ("bench-demo-" + std::to_string(getpid()))).string();
        fs::create_directories(folder_, ec);
        for (const auto& entry : fs::directory_iterator(ORVEX_DEMO_DATA, ec))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(folder_) / entry.path().filename(),
                              fs::copy_options::overwrite_existing, ec);
        const std::string ini = folder_ + "/SPACE.INI";
        WritePrivateProfileStringA("Catalogs", "Dir", folder_.c_str(), ini.c_str());
        INIFILE_Set(ini.c_str());
        CATALOGSPOOL_Shutdown();
        CATALOGSPOOL_Startup();
        ok_ = D2012(ini.c_str()) == 1 && CATALOGSPOOL::AddCatalog("DEMO", 1) == 1;
    }
    ~BenchDemoCatalogue() {
        CATALOGSPOOL_Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchDemoCatalogue(const BenchDemoCatalogue&) = delete;
    BenchDemoCatalogue& operator=(const BenchDemoCatalogue&) = delete;

    std::string folder_;
    bool ok_ = false;
};
