// Where the platform keeps its per-user state. Every folder is a setting with a fixed
// default, so that tests and clients can point it elsewhere:
//   settings folder  $ORVEX_SETTINGS_DIR, else $XDG_CONFIG_HOME/orvex, else ~/.config/orvex
//   Windows folder   <settings>/windows    (WIN.INI, profile files named without a folder)
//   temp folder      $TMPDIR, else /tmp
// Each is created on first use.
#pragma once

#include <string>

namespace platform {

std::string SettingsFolder();
void SetSettingsFolder(const std::string& hostFolder); // empty: back to the default

std::string WindowsFolder();
void SetWindowsFolder(const std::string& hostFolder); // empty: <settings>/windows

std::string TempFolder();
void SetTempFolder(const std::string& hostFolder); // empty: back to the default

// Back to every default (tests).
void ResetSettings();

// An environment variable's value; empty when it is unset or empty.
std::string EnvironmentValue(const char* name);

} // namespace platform
