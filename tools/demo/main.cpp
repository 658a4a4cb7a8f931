// orvex-demo: writes the demo installation into the folder given on the command line.
#include "tools/demo/demo.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// Creates the output folder with its missing parents, then generates the demo into it; exit code 2
// means wrong usage, 1 a failure.
int main(int argc, char** argv) {
    if (argc != 2 || !argv[1][0]) {
        std::fprintf(stderr, "usage: orvex-demo <output folder>\n");
        return 2;
    }
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(argv[1], ec);
    // Skipped after a failure, since this call would reset ec and lose the first error.
    if (!ec) std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "orvex-demo: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    const std::string error = demo::Generate(folder.lexically_normal().string());
    if (!error.empty()) {
        std::fprintf(stderr, "orvex-demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
