// A session of the flat interface over a private copy of the demo installation, copied into
// the engine's folder once for the whole run (a benchmark using it depends on the build's demo
// data, see CMakeLists.txt).
#pragma once

#include "engine/api/exports/application.h"
#include "engine/api/session.h"
#include "engine/base/module.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#ifndef ORVEX_DEMO_DATA
#error "a benchmark of sessions needs ORVEX_DEMO_DATA, the build's demo installation"
#endif

// The demo installation copied into the engine's folder for the whole run.
struct BenchDemoEngineFolder {
    std::string host;
    BenchDemoEngineFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        host = (fs::temp_directory_path(ec) / ("bench-session-" + std::to_string(getpid()))).string();
        fs::create_directories(host, ec);
        for (const auto& entry : fs::directory_iterator(ORVEX_DEMO_DATA, ec))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), fs::path(host) / entry.path().filename(),
                              fs::copy_options::overwrite_existing, ec);
        WritePrivateProfileStringA("Catalogs", "Dir", host.c_str(), (host + "/SPACE.INI").c_str());
        orvex::SetEngineModuleFolder(platform::EnginePath(host).c_str());
    }
    ~BenchDemoEngineFolder() {
        CATALOGSPOOL_Shutdown();
        orvex::SetEngineModuleFolder(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(host, ec);
    }
};

// A session of its own on the installation's SPACE.INI, ended with the object.
struct BenchSession {
    int32_t id = 0;
    BenchSession() {
        static BenchDemoEngineFolder folder;
        id = A10001("SPACE.INI");
    }
    ~BenchSession() {
        if (id) A10003(id);
    }
    BenchSession(const BenchSession&) = delete;
    BenchSession& operator=(const BenchSession&) = delete;
    SCENE* Scene() const {
        const IDATA* s = SDK_FindSession(id);
        return s ? s->scene : nullptr;
    }
};
