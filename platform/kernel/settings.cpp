/*
 * Resolves the settings, Windows and temp folders to host paths and creates them when asked for.
 * Setters store overrides under one mutex; an empty one means the default, worked out afresh from
 * the environment at each call. Without its own override, the Windows folder follows the settings
 * folder.
 */
#include "platform/kernel/settings.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
std::string g_settings;
std::string g_windows;
std::string g_temp;

std::string Ensure(const std::string& folder) {
    // Filesystem errors land in ec instead of being thrown; the path is returned either way.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::string DefaultSettings() {
    std::string s = EnvironmentValue("ORVEX_SETTINGS_DIR");
    if (!s.empty()) return s;
    s = EnvironmentValue("XDG_CONFIG_HOME");
    if (!s.empty()) return s + "/orvex";
    s = EnvironmentValue("HOME");
    if (!s.empty()) return s + "/.config/orvex";
    return "/tmp/orvex-settings";
}

} // namespace

std::string EnvironmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

std::string SettingsFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return Ensure(g_settings.empty() ? DefaultSettings() : g_settings);
}

void SetSettingsFolder(const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_settings = hostFolder;
}

std::string WindowsFolder() {
    std::string w;
    {
        // The lock ends with this block because SettingsFolder takes the same non-recursive mutex;
        // holding it across that call would deadlock.
        std::lock_guard<std::mutex> lock(g_mutex);
        w = g_windows;
    }
    return Ensure(w.empty() ? SettingsFolder() + "/windows" : w);
}

void SetWindowsFolder(const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows = hostFolder;
}

std::string TempFolder() {
    std::lock_guard<std::mutex> lock(g_mutex);
    std::string t = g_temp.empty() ? EnvironmentValue("TMPDIR") : g_temp;
    return Ensure(t.empty() ? std::string("/tmp") : t);
}

void SetTempFolder(const std::string& hostFolder) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_temp = hostFolder;
}

void ResetSettings() {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the overrides go; folders already created stay on the disk.
    g_settings.clear();
    g_windows.clear();
    g_temp.clear();
}

} // namespace platform
