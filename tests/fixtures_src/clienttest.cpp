// A customer-file client library for the link tests: the four "_CLIENT_" entry points (without
// "_CLIENT_GetInfo" when built with CLIENTTEST_NO_GETINFO), answers that a test sets through
// "CLIENTTEST_" functions, and a log of every call in order.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#define CLIENTTEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::map<std::string, std::string> g_answers; // field -> value; a field absent fails
std::set<std::string> g_refused;              // fields whose SetInfo fails
std::string g_log;

} // namespace

CLIENTTEST_EXPORT void CLIENTTEST_Reset() {
    g_answers.clear();
    g_refused.clear();
    g_log.clear();
}
CLIENTTEST_EXPORT void CLIENTTEST_Answer(const char* field, const char* value) {
    g_answers[field] = value;
}
CLIENTTEST_EXPORT void CLIENTTEST_Refuse(const char* field) {
    g_refused.insert(field);
}
CLIENTTEST_EXPORT const char* CLIENTTEST_Log() {
    return g_log.c_str();
}

CLIENTTEST_EXPORT int _CLIENT_Open() {
    g_log += "open;";
    return 1;
}
CLIENTTEST_EXPORT int _CLIENT_Close() {
    g_log += "close;";
    return 1;
}
CLIENTTEST_EXPORT int _CLIENT_SetInfo(const char* field, const char* text) {
    g_log += std::string("set ") + field + "=" + text + ";";
    return g_refused.count(field) ? 0 : 1;
}
#ifndef CLIENTTEST_NO_GETINFO
CLIENTTEST_EXPORT int _CLIENT_GetInfo(const char* field, char* buffer) {
    g_log += std::string("get ") + field + ";";
    const auto it = g_answers.find(field);
    if (it == g_answers.end()) return 0;
    std::snprintf(buffer, 256, "%s", it->second.c_str());
    return 1;
}
#endif
