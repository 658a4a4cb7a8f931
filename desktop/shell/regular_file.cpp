/*
 * Reads files and pictures through a size-limited platform reader, turns its failures into French
 * reasons, and warns the designer about suspicious files. ReadRegularFile does the reading for the
 * others: ReadImageFile decodes its bytes from memory, and ReadPixmapFile converts that image. Qt
 * thus never opens the path itself. The warning goes through CurrentPrompts, and a set of paths
 * already told, kept for the process, limits it to one per path.
 */
#include "desktop/shell/regular_file.h"

#include "desktop/shell/prompts.h"

#include "platform/kernel/regular_file.h"

#include <QBuffer>
#include <QDebug>
#include <QImageReader>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace dovrelia {

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* why,
                     bool tell) {
    if (out) out->clear();
    if (path.isEmpty()) return false;
    std::string bytes;
    if (!platform::ReadRegularHostFile(path.toStdString(), bytes, size_t(maxBytes))) {
        // Copied at once, since the calls below may change errno before the reason is chosen.
        const int e = errno;
        if (why) {
            *why = e == EFBIG    ? QStringLiteral("le fichier est trop gros (plus de %1 Mo)")
                                       .arg(maxBytes >> 20)
                   : e == EACCES ? QStringLiteral("ce n'est pas un fichier ordinaire")
                   : e == EISDIR ? QStringLiteral("c'est un dossier")
                   : e == ENOENT ? QStringLiteral("le fichier n'existe pas")
                                 : QString::fromLocal8Bit(std::strerror(e));
        }
        // The path is looked at again by name only to decide on telling: a missing file or a
        // folder still fails, but without a message box.
        if (tell && IsPlantedOrOversized(path, maxBytes))
            TellFileRefused(path, why ? *why : QStringLiteral("ce n'est pas un fichier ordinaire"));
        return false;
    }
    if (out) *out = QByteArray(bytes.data(), qsizetype(bytes.size()));
    return true;
}

bool IsPlantedOrOversized(const QString& path, qint64 maxBytes) {
    struct stat st;
    if (::stat(path.toStdString().c_str(), &st) != 0) return false;
    // A folder is an ordinary mistake, answered as a missing file; what else is no regular file
    // was planted there.
    return S_ISDIR(st.st_mode) ? false : !S_ISREG(st.st_mode) || st.st_size > maxBytes;
}

QImage ReadImageFile(const QString& path, QString* why, const QByteArray& format, bool tell) {
    QByteArray bytes;
    if (!ReadRegularFile(path, kMaxPictureFileBytes, &bytes, why, tell)) return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format comes from the bytes in the buffer, which carries no file name, and is checked
    // before anything is decoded.
    if (!format.isEmpty() && reader.format() != format) {
        if (why) *why = QStringLiteral("ce n'est pas une image %1").arg(QString::fromLatin1(format));
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() && why) *why = reader.errorString();
    return image;
}

QPixmap ReadPixmapFile(const QString& path, QString* why) {
    const QImage image = ReadImageFile(path, why);
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

void TellFileRefused(const QString& path, const QString& why) {
    static QSet<QString> told;
    if (told.contains(path)) return;
    // Recorded before the box opens, so a further refusal of this path while it is up opens no
    // second one.
    told.insert(path);
    const QString text =
        QStringLiteral("Le fichier « %1 » n'est pas lu : %2.").arg(path, why);
    qWarning().noquote() << QStringLiteral("Dovrelia: ") + text;
    CurrentPrompts().Message(text, QStringLiteral("Dovrelia"), Buttons::Ok, Icon::Warning);
}

} // namespace dovrelia
