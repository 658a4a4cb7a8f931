// The system's decimal separator, which the engine also uses when it turns numbers into text
// and back: WIN.INI [intl] sDecimal, read through the platform's profile calls (a text field's
// "12,5" is read by the engine the same way the program wrote it).
#pragma once

#include <QString>

namespace dovrelia {

// [intl] sDecimal as it stands now (read at each call); "." when it is missing or empty, as
// on a system that never set it.
QString SystemDecimalSeparator();

} // namespace dovrelia
