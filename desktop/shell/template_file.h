// The program's 8-bit template files (the estimate's HTML pieces, the help page).
#pragma once

#include <QString>

namespace dovrelia {

// The text of the file before the marker "<END>" within its first 15,000 bytes (all 15,000
// when the marker is not among them), decoded from Windows-1252; "" for a missing file. The
// path's components are found without regard to letter case.
QString ReadTemplateFile(const QString& path);

} // namespace dovrelia
