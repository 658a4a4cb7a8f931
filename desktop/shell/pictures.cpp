#include "desktop/shell/pictures.h"
#include "desktop/shell/regular_file.h"

#include "desktop/shell/desktop_state.h"

#include "platform/kernel/paths.h"
#include "platform/kernel/text_encoding.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QtGlobal>

namespace dovrelia {

QString InstallationFilePath(const QString& installFolder, const QString& fileName) {
    if (fileName.isEmpty() || installFolder.isEmpty()) return {};
    // Settings files are written for Windows: backslashes, any letter case. A drive letter or
    // a leading separator would name a file elsewhere, and so would enough "..".
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')) || (name.size() >= 2 && name[1] == QLatin1Char(':')))
        return {};
    const QString folder = QDir::cleanPath(QDir(installFolder).absolutePath());
    const QString joined = QDir::cleanPath(folder + QLatin1Char('/') + name);
    if (!joined.startsWith(folder + QLatin1Char('/'))) return {};
    if (QFileInfo::exists(joined)) return joined;
    // The platform finds each component without regard to case; its paths are Windows-1252.
    const std::string host = platform::HostPath(platform::Utf8ToCp1252(joined.toStdString()));
    return host.empty() ? joined : QString::fromStdString(host);
}

QPixmap LoadSettingsPicture(const DesktopState& state, const QString& key,
                            const QString& fileName) {
    if (fileName.isEmpty()) return {};
    const QString path = InstallationFilePath(state.installFolder, fileName);
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("Dovrelia: %1: the picture \"%2\" lies outside the "
                                               "installation folder; none is shown")
                                    .arg(key, fileName);
        return {};
    }
    QString why;
    // Named by the settings: a planted file there is told to the designer.
    const QImage image = ReadImageFile(path, &why, {}, true);
    if (image.isNull()) {
        qWarning().noquote() << QStringLiteral("Dovrelia: %1: the picture \"%2\" cannot be "
                                               "loaded (%3); none is shown")
                                    .arg(key, path, why);
        return {};
    }
    return QPixmap::fromImage(image);
}

} // namespace dovrelia
