// A tiny outside image library for the binding tests: it records its calls, "saves" by
// writing a line that names its arguments, and converts by copying the file.
#include <cstdint>
#include <cstdio>
#include <cstring>

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int g_counts[4] = {0, 0, 0, 0}; // startups, shutdowns, saves, conversions
}

STUB_EXPORT void GDIP_Startup() {
    ++g_counts[0];
}

STUB_EXPORT void GDIP_Shutdown() {
    ++g_counts[1];
}

// Names holding "refuse" are refused, so that the engine's fallbacks can be seen.
STUB_EXPORT int GDIP_SaveBitmapInFile(uint32_t section, int transparent, uint32_t color,
                                      int quality, const char* file) {
    ++g_counts[2];
    if (!file || std::strstr(file, "refuse")) return 0;
    std::FILE* f = std::fopen(file, "wb");
    if (!f) return 0;
    std::fprintf(f, "GDIP %u %d %u %d", section, transparent, color, quality);
    std::fclose(f);
    return 1;
}

STUB_EXPORT int GDIP_LoadBitmapFromFile(const char* file) {
    return file && *file ? 7 : 0;
}

STUB_EXPORT int GDIP_ConvertBitmapFile(const char* source, const char* destination) {
    ++g_counts[3];
    std::FILE* in = source ? std::fopen(source, "rb") : nullptr;
    if (!in) return 0;
    std::FILE* out = destination ? std::fopen(destination, "wb") : nullptr;
    if (!out) {
        std::fclose(in);
        return 0;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        std::fwrite(buffer, 1, n, out);
    std::fclose(in);
    std::fclose(out);
    return 1;
}

STUB_EXPORT int GDIP_TestCount(int which) {
    return which >= 0 && which < 4 ? g_counts[which] : -1;
}
