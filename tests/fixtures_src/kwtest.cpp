// A keyword function library: "Answer" starts a session on the call block it is handed, as
// outside libraries do, writes "42" into the block's answer buffer and ends the session. Each
// load and each call add a line to the file named by $KWTEST_LOG, so a test can tell that a
// library that is not allowed was never even loaded.
#include "engine/api/exports/application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Log(const char* what) {
    const char* path = std::getenv("KWTEST_LOG");
    if (!path || !*path) return;
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}

__attribute__((constructor)) void Loaded() {
    Log("load");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int Answer(uint32_t block) {
    Log("call");
    const int32_t session = A10011(int32_t(block));
    if (!session) return 0;
    const int written = A10014(session, "42", 7);
    A10003(session);
    return written;
}

// Writes the id of the object the call concerns, as the call block gives it.
extern "C" __attribute__((visibility("default"))) int ObjectId(uint32_t block) {
    Log("call");
    const int32_t session = A10011(int32_t(block));
    if (!session) return 0;
    char id[1024] = "";
    A10013(session, id, 5);
    const int written = A10014(session, id, 7);
    A10003(session);
    return written;
}
