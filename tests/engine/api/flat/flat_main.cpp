// The flat-interface tests run against liborvex.so itself, which reads its folder from
// ORVEX_ENGINE_DIR when it is loaded: each run gets a private, empty folder.
#include "tests/support/engine_folder_main.h"

int main(int argc, char** argv) {
    return testsupport::RunWithPrivateEngineFolder(argc, argv, "flat-engine");
}
