// The SDK library's stand-in: the engine loads it so that it registers itself, then frees it.
// Each load and unload adds a line to the file named by $PLUGTEST_LOG.
#include <cstdio>
#include <cstdlib>

namespace {

void Log(const char* what) {
    const char* path = std::getenv("PLUGTEST_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "zarsdk %s\n", what);
        std::fclose(f);
    }
}

__attribute__((constructor)) void Loaded() {
    Log("load");
}
__attribute__((destructor)) void Unloaded() {
    Log("unload");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int DllRegisterServer() {
    Log("register");
    return 0;
}
