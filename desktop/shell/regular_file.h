// The files the desktop reads from the installation, the session folders and the settings:
// someone may have put a named pipe, a device, a socket or a folder at such a name, or a file
// far too large. Each is opened without blocking, read only when it is a regular file, and only
// up to a size fit for what it holds; anything else is refused at once and the designer is told
// (one message per file and process), so that no planted file stops the program.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace dovrelia {

// Size limits of what the desktop reads.
constexpr qint64 kMaxPictureFileBytes = qint64(64) << 20;
constexpr qint64 kMaxTextFileBytes = qint64(16) << 20;

// The bytes of a regular file; false when it is missing, no regular file, larger than maxBytes
// or unreadable, with the reason in *why (French, for the designer). With `tell`, a file that is
// there but no regular file or too large is also told to the designer (TellFileRefused).
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* out, QString* why = nullptr,
                     bool tell = false);

// Whether the name leads to something that is there but neither a regular file nor a folder (a
// pipe, a device, a socket), or to a file beyond maxBytes: what the designer is told of.
bool IsPlantedOrOversized(const QString& path, qint64 maxBytes);

// A picture of a regular file (any format Qt reads, or only `format` when given); a null image
// when it cannot be had. A file there that is no regular file or is too large is refused (and,
// with `tell`, the designer told once).
QImage ReadImageFile(const QString& path, QString* why = nullptr, const QByteArray& format = {},
                     bool tell = false);
QPixmap ReadPixmapFile(const QString& path, QString* why = nullptr);

// Tells the designer, once a process for each path, that a file was refused.
void TellFileRefused(const QString& path, const QString& why);

} // namespace dovrelia
