// A kitchen for the view benchmarks: articles of the demo catalogue set along the back walls of
// rooms, each room closed by four walls with a door and a window, every object built once. The
// demo catalogue is read from a private copy of the build's demo installation, for the life
// of the program (a benchmark using it depends on the build's demo data, see CMakeLists.txt).
#pragma once

#include "bench/bench_scene.h"
#include "engine/base/inifile.h"
#include "engine/catalog/catalog.h"
#include "engine/catalog/catalog_list.h"
#include "engine/catalog/catalog_spool.h"
#include "platform/kernel/profile.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

#ifndef ORVEX_DEMO_DATA
#error "a kitchen benchmark needs ORVEX_DEMO_DATA, the build's demo installation"
#endif

class BenchDemoCatalogue {
  public:
    // The one copy of the program.
    static BenchDemoCatalogue& Get() {
        static BenchDemoCatalogue catalogue;
        return catalogue;
    }
    bool Ok() const { return ok_; }

  private:
    BenchDemoCatalogue() {
        namespace fs = std::filesystem;
        std::error_code ec;
        folder_ =
            (fs::temp_directory_path(ec) / ("bench-kitchen-" + std::to_string(getpid()))).string();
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

// Rooms of 7,000 x 4,000 on a grid, ten articles along each back wall (base units, appliances
// and wall units above them), a door in the front wall and a window in the right-hand wall.
// Ok() is false when the demo catalogue could not be read or an object could not be added or
// built.
struct BenchKitchen : BenchScene {
    static constexpr int kPerRoom = 10;
    static constexpr int32_t kRoomWidth = 7000, kRoomDepth = 4000, kThickness = 100;

    int articles = 0, walls = 0, openings = 0;

    // Without rooms the articles stand in the same rows with no walls, doors or windows, to
    // tell the articles' own cost from what the walls add.
    explicit BenchKitchen(int articleCount, bool rooms = true) {
        if (!BenchDemoCatalogue::Get().Ok()) return;
        const int roomCount = (articleCount + kPerRoom - 1) / kPerRoom;
        for (int r = 0; r < roomCount; ++r) {
            const int32_t x0 = (r % 10) * (kRoomWidth + 1000);
            const int32_t y0 = (r / 10) * (kRoomDepth + 1000);
            int front = -1, right = -1;
            if (rooms) {
                const int back = AddWall(x0, y0, 0, kRoomWidth);
                right = AddWall(x0 + kRoomWidth, y0, 90, kRoomDepth);
                front = AddWall(x0 + kRoomWidth, y0 + kRoomDepth, 180, kRoomWidth);
                const int left = AddWall(x0, y0 + kRoomDepth, 270, kRoomDepth);
                if (back < 0 || right < 0 || front < 0 || left < 0) return;
            }
            int32_t x = x0 + 200;
            for (int k = 0; k < kPerRoom && articles < articleCount; ++k) {
                const Article& a = kArticles[k % kArticleKinds];
                if (AddArticle(a.reference, x, y0 + kThickness) < 0) return;
                if (!a.above) x += a.width;
            }
            if (!rooms) continue;
            if (AddOpening(OBJTYPE_DOOR, front, x0 + kRoomWidth - 1500, y0 + kRoomDepth, 180, 900,
                           2100, 0) < 0 ||
                AddOpening(OBJTYPE_WINDOW, right, x0 + kRoomWidth, y0 + 1000, 90, 1200, 1100,
                           1000) < 0)
                return;
        }
        built_ = s->BuildAllObjects(0, 0, 0) == 0;
    }
    bool Ok() const { return built_ && articles > 0; }
    int Objects() const { return int(s->GetObjectNb()); }

  private:
    struct Article {
        const char* reference;
        int32_t width;
        bool above; // a wall unit over the article before it
    };
    static constexpr int kArticleKinds = 8;
    static constexpr Article kArticles[kArticleKinds] = {
        {"MB1P060", 600, false}, {"MH1P060", 600, true},  {"MB2P080", 800, false},
        {"MH2P080", 800, true},  {"FOUR", 600, false},    {"MB1P045", 450, false},
        {"FRIGO", 600, false},   {"MB1P030", 300, false},
    };

    static OBJECT System(int kind, int32_t x, int32_t y, double degrees, int32_t width,
                         int32_t depth, int32_t height) {
        OBJECT o;
        o.InitAsKind(kind, 0);
        o.size = POINT3D{width, depth, height, 0};
        o.pos = POINT3D{x, y, 0, 0};
        o.angle = degrees * M_PI / 180;
        o.mmPerUnit = 1.0;
        o.host = o.parent = -1;
        o.neighbour[0] = o.neighbour[1] = -1;
        return o;
    }
    int AddWall(int32_t x, int32_t y, double degrees, int32_t length) {
        OBJECT o = System(OBJTYPE_WALL, x, y, degrees, length, kThickness, 2500);
        o.wallHeight = 2500;
        const int r = Append(&o);
        if (r >= 0) ++walls;
        return r;
    }
    int AddArticle(const char* reference, int32_t x, int32_t y) {
        OBJECT o;
        if (o.InitFromReference("DEMO", reference, 0, 0) != 1) return -1;
        o.pos.x = x;
        o.pos.y = y;
        o.host = o.parent = -1;
        const int r = Append(&o);
        if (r >= 0) ++articles;
        return r;
    }
    // An opening hosted by the wall of that rank, on the wall's line.
    int AddOpening(int kind, int wall, int32_t x, int32_t y, double degrees, int32_t width,
                   int32_t height, int32_t altitude) {
        OBJECT o = System(kind, x, y, degrees, width, kThickness, height);
        o.pos.z = altitude;
        o.host = s->UseObject(wall)->order;
        const int r = Append(&o);
        if (r >= 0) ++openings;
        return r;
    }

    bool built_ = false;
};
