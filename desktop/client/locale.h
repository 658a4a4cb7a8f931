// What the program takes from the system's regional settings and clock, through the platform
// so that tests can pin them: the decimal separator, which the engine also uses when it turns
// numbers into text and back (WIN.INI [intl] sDecimal), and the local date and time (the
// platform clock, fake in tests).
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace dovrelia {

// [intl] sDecimal as it stands now (read at each call); "." when it is missing or empty, as
// on a system that never set it.
QString SystemDecimalSeparator();

// The local time now, to the millisecond, and today's date.
QDateTime LocalNow();
QDate Today();

} // namespace dovrelia
