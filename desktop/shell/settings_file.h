// DOV.INI, the installation's settings of the desktop program, read key by key (no cache: a
// value changed while the program runs is seen by the next read) through the platform's
// profile reader, and its Windows-1252 text converted to QString where it is read.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace dovrelia {

struct DesktopState;

// A value that does not convert to its kind: the message names section, key and value.
struct SettingsError {
    QString section;
    QString key;
    QString value;
    QString Message() const;
};

class SettingsFile {
  public:
    explicit SettingsFile(QString iniPath);
    // DOV.INI of the state's installation folder.
    static SettingsFile Of(const DesktopState& state);
    const QString& Path() const { return path_; }

    // The value as read: section and key in any letter case; a missing file, section or key
    // gives the default; blanks and enclosing quotes dropped; cut to `size` characters.
    QString Text(const char* section, const char* key, const QString& def, int size) const;

    // Kinds. Each converting read answers nothing and records the error (LastError) when the
    // text does not convert (a 16-bit number outside -32768..32767 included).
    std::optional<int32_t> Number(const char* section, const char* key, const QString& def,
                                  int size, bool sixteenBits = false) const;
    std::optional<int32_t> Colour(const char* section, const char* key, const QString& def,
                                  int size) const;
    std::optional<bool> Boolean(const char* section, const char* key, const QString& def,
                                int size) const;
    bool ZeroFlag(const char* section, const char* key, const QString& def, int size) const;
    std::optional<bool> NonZero(const char* section, const char* key, const QString& def,
                                int size) const;
    // Taken if numeric: the 16-bit number when the text is a number, else `previous`. A number
    // outside the 16-bit range keeps `previous` too, and records the error.
    int32_t TakenIfNumeric(const char* section, const char* key, const QString& def, int size,
                           int32_t previous) const;

    const std::optional<SettingsError>& LastError() const { return lastError_; }
    void ClearError() const { lastError_.reset(); }

  private:
    QString path_;
    mutable std::optional<SettingsError> lastError_;
};

// Converts a number text as the settings file writes it: decimal digits with an optional sign,
// or "&H" and hexadecimal digits (up to eight of them are a 32-bit pattern, so "&HFFFFFFFF" is
// -1), blanks around it ignored; nothing when the text is no number. A number too large for
// 64 bits comes back as a value outside every range the settings use.
std::optional<int64_t> ParseSettingsNumber(const QString& text);

} // namespace dovrelia
