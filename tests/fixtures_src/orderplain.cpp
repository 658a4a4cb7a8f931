// A supplier's order library with plain exports, for the order tests: GenerateOrder writes the
// order file the call block names (information 2) with the block's other items, read back
// through the engine's exports; CheckOrder answers what the test set. Every call is logged,
// and a hook the test installs runs inside each call (to look at the scene meanwhile).
#include "tests/fixtures_src/order_session.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define ORDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

void (*g_hook)(int32_t) = nullptr;
int g_answer = 1;
int32_t g_lastBlock = 0;

using ordertest::HostFile;
using ordertest::Info;

void Log(const std::string& line) {
    const char* log = std::getenv("ORDERLIB_LOG");
    if (!log || !*log) return;
    if (FILE* f = std::fopen(log, "ab")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

} // namespace

ORDER_EXPORT void ORDERLIB_SetHook(void (*hook)(int32_t)) {
    g_hook = hook;
}

ORDER_EXPORT void ORDERLIB_SetAnswer(int answer) {
    g_answer = answer;
}

ORDER_EXPORT int32_t ORDERLIB_LastBlock() {
    return g_lastBlock;
}

ORDER_EXPORT int GenerateOrder(int32_t block) {
    g_lastBlock = block;
    if (g_hook) g_hook(block);
    const int32_t session = A10011(block);
    const std::string file = Info(session, 2);
    const std::string line = "GenerateOrder file=" + file + " week=" + Info(session, 3) +
                             " year=" + Info(session, 4) + " object=" + Info(session, 5) +
                             " supplier=" + Info(session, 6) + " dir=" + Info(session, 1);
    Log(line);
    A10003(session); // the session made from the block ends with the call
    if (g_answer && !file.empty()) {
        if (FILE* f = std::fopen(HostFile(file).c_str(), "wb")) {
            std::fputs((line + "\r\n").c_str(), f);
            std::fclose(f);
        } else {
            return 0;
        }
    }
    return g_answer;
}

ORDER_EXPORT int CheckOrder(int32_t block) {
    g_lastBlock = block;
    if (g_hook) g_hook(block);
    const int32_t session = A10011(block);
    Log("CheckOrder supplier=" + Info(session, 6));
    A10003(session);
    return g_answer;
}
