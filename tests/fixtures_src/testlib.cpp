// A plain plug-in library for the loader tests: exports taking one 32-bit argument.
#include <cstdint>

namespace {
uint32_t g_last = 0;
int g_calls = 0;
} // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// Answers 7 and keeps the argument it was given.
EXPORT int Run(uint32_t argument) {
    g_last = argument;
    ++g_calls;
    return 7;
}

EXPORT uint32_t LastArgument() {
    return g_last;
}

EXPORT int Calls() {
    return g_calls;
}
