/*
 * Reads the decimal separator and the local time through platform calls and converts them to Qt
 * types; a setting that is present but empty falls back to "." here, because the profile default
 * covers only a missing key.
 */
#include "desktop/client/locale.h"

#include "platform/kernel/clock.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/text_encoding.h"

#include <cstring>

namespace dovrelia {

QString SystemDecimalSeparator() {
    char buffer[8] = {};
    GetProfileStringA("intl", "sDecimal", ".", buffer, sizeof buffer);
    const size_t n = strnlen(buffer, sizeof buffer);
    if (n == 0) return QStringLiteral(".");
    return QString::fromStdString(platform::Cp1252ToUtf8(std::string_view(buffer, n)));
}

QDateTime LocalNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return QDateTime(QDate(now.wYear, now.wMonth, now.wDay),
                     QTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds));
}

QDate Today() {
    return LocalNow().date();
}

} // namespace dovrelia
