/*
 * Reads single values of DOV.INI and converts them to the kind the caller asks for. Text does the
 * reading, through the profile call and the Windows-1252 conversions; the other reads start from
 * its result, and ParseSettingsNumber does the number work. A failed conversion is stored in
 * lastError_, which a later success does not erase. A caller that reports LastError after a group
 * of reads therefore calls ClearError before it.
 */
#include "desktop/shell/settings_file.h"

#include "desktop/shell/desktop_state.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"

#include <QDir>

#include <cstring>
#include <limits>
#include <string>

namespace dovrelia {
namespace {

// Far outside every range the settings use, for numbers too long to hold.
constexpr int64_t kHuge = int64_t(1) << 62;

std::string ToCp1252(const QString& text) {
    return platform::Utf8ToCp1252(text.toStdString());
}

QString FromCp1252(std::string_view bytes) {
    return QString::fromStdString(platform::Cp1252ToUtf8(bytes));
}

// The profile calls take engine paths: a host path goes through its drive's engine form, which
// the platform resolves back without regard to case. A path that form cannot hold (a name
// outside Windows-1252, a folder no drive holds) is passed as it stands.
std::string ProfileFileName(const QString& hostPath) {
    const std::string host = QDir::cleanPath(QDir(hostPath).absolutePath()).toStdString();
    // A character outside Windows-1252 does not survive the way there and back, so a difference
    // shows that the engine form would name another file.
    if (platform::Cp1252ToUtf8(platform::Utf8ToCp1252(host)) != host) return host;
    std::string engine = platform::EnginePath(host);
    return engine.empty() ? host : engine;
}

} // namespace

QString SettingsError::Message() const {
    // One arg call with three values fills all the places in a single pass, so a "%2" inside a
    // value from the file stays plain text.
    return QStringLiteral("Valeur incorrecte dans DOV.INI : section [%1], clé %2, valeur \"%3\".")
        .arg(section, key, value);
}

SettingsFile::SettingsFile(QString iniPath) : path_(std::move(iniPath)) {}

SettingsFile SettingsFile::Of(const DesktopState& state) {
    return SettingsFile(QDir(state.installFolder).filePath(QStringLiteral("DOV.INI")));
}

QString SettingsFile::Text(const char* section, const char* key, const QString& def,
                           int size) const {
    // The buffer holds size characters and the NUL; the value is what lies before the first
    // NUL in it.
    const DWORD bufferSize = DWORD(size > 0 ? size : 0) + 1;
    // Filled with NULs, so the length below is defined whatever the call writes. A size of 0 or
    // less leaves room for the NUL alone and gives an empty text.
    std::string buffer(bufferSize, '\0');
    const std::string defBytes = ToCp1252(def);
    const std::string file = ProfileFileName(path_);
    GetPrivateProfileStringA(section, key, defBytes.c_str(), buffer.data(), bufferSize,
                             file.c_str());
    return FromCp1252(std::string_view(buffer.data(), strnlen(buffer.data(), bufferSize)));
}

std::optional<int32_t> SettingsFile::Number(const char* section, const char* key,
                                            const QString& def, int size, bool sixteenBits) const {
    const QString text = Text(section, key, def, size);
    const std::optional<int64_t> n = ParseSettingsNumber(text);
    const int64_t low =
        sixteenBits ? std::numeric_limits<int16_t>::min() : std::numeric_limits<int32_t>::min();
    const int64_t high =
        sixteenBits ? std::numeric_limits<int16_t>::max() : std::numeric_limits<int32_t>::max();
    // "40000" is refused as a 16-bit number but accepted as a 32-bit one. The recorded text is the
    // value after the cut to size, not always the whole text of the file.
    if (!n || *n < low || *n > high) {
        lastError_ = SettingsError{QString::fromLatin1(section), QString::fromLatin1(key), text};
        return std::nullopt;
    }
    return int32_t(*n);
}

std::optional<int32_t> SettingsFile::Colour(const char* section, const char* key,
                                            const QString& def, int size) const {
    // The full 32-bit range is allowed, so a hexadecimal colour with its top bit set comes back
    // negative: "&H80000005" gives -2147483643.
    return Number(section, key, def, size);
}

std::optional<bool> SettingsFile::Boolean(const char* section, const char* key, const QString& def,
                                          int size) const {
    const std::optional<int32_t> n = Number(section, key, def, size);
    if (!n) return std::nullopt;
    // Every number but 0 is true, -1 included. A word such as "True" is no number and is recorded
    // as an error.
    return *n != 0;
}

bool SettingsFile::ZeroFlag(const char* section, const char* key, const QString& def,
                            int size) const {
    // Compares text, not numbers: only exactly "0" gives false, while "00" or an empty value gives
    // true. Nothing is converted, so no error is recorded.
    return Text(section, key, def, size) != QLatin1String("0");
}

std::optional<bool> SettingsFile::NonZero(const char* section, const char* key, const QString& def,
                                          int size) const {
    return Boolean(section, key, def, size);
}

int32_t SettingsFile::TakenIfNumeric(const char* section, const char* key, const QString& def,
                                     int size, int32_t previous) const {
    const QString text = Text(section, key, def, size);
    const std::optional<int64_t> n = ParseSettingsNumber(text);
    // A text that is no number keeps the previous value silently; only a number out of range is
    // recorded as an error.
    if (!n) return previous;
    if (*n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max()) {
        lastError_ = SettingsError{QString::fromLatin1(section), QString::fromLatin1(key), text};
        return previous;
    }
    return int32_t(*n);
}

std::optional<int64_t> ParseSettingsNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (t.size() >= 2 && t[0] == QLatin1Char('&') &&
        (t[1] == QLatin1Char('H') || t[1] == QLatin1Char('h'))) {
        const QStringView digits = QStringView(t).mid(2);
        if (digits.isEmpty()) return std::nullopt;
        uint64_t value = 0;
        int significant = 0;
        for (QChar c : digits) {
            // Only ASCII digits count: isDigit alone would also accept the digits of other
            // scripts, for which subtracting '0' gives no digit value.
            const int d = c.isDigit() && c.unicode() < 128             ? c.unicode() - '0'
                          : (c.unicode() >= 'a' && c.unicode() <= 'f') ? c.unicode() - 'a' + 10
                          : (c.unicode() >= 'A' && c.unicode() <= 'F') ? c.unicode() - 'A' + 10
                                                                       : -1;
            if (d < 0) return std::nullopt;
            // Leading zeros are not significant, so "&H0000000001" is 1 despite its ten digits.
            // The sum stops at 15 significant digits to stay within 64 bits, while the loop goes
            // on checking that the rest are hexadecimal.
            if (significant > 0 || d != 0) ++significant;
            if (significant <= 15) value = value * 16 + uint64_t(d);
        }
        // Fewer than eight digits are not sign-extended: "&HFFFF" is 65535, which a 16-bit read
        // then refuses, and "&HFFFFFFFF" is -1.
        if (significant > 8) return kHuge;
        // Eight hexadecimal digits are the bit pattern of a 32-bit number.
        return int64_t(int32_t(uint32_t(value)));
    }
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= t.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < '0' || c > '9') return std::nullopt;
        // Past kHuge the number is only too large: it stops growing there.
        value = value <= (kHuge - 9) / 10 ? value * 10 + (c - '0') : kHuge;
    }
    if (value > kHuge) value = kHuge;
    return negative ? -value : value;
}

} // namespace dovrelia
