#include "desktop/shell/template_file.h"
#include "desktop/shell/regular_file.h"

#include "platform/kernel/paths.h"
#include "platform/kernel/regular_file.h"
#include "platform/kernel/text_encoding.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <string>

namespace dovrelia {
namespace {

constexpr size_t kTemplateBytes = 15000;

// The files were written for a system that never cared about letter case: each component of
// the path is found as the disk spells it, through the platform's resolver.
std::string ResolvedHostPath(const QString& path) {
    const std::string host = QDir::cleanPath(QDir(path).absolutePath()).toStdString();
    if (platform::Cp1252ToUtf8(platform::Utf8ToCp1252(host)) != host) return host;
    const std::string engine = platform::EnginePath(host);
    if (engine.empty()) return host;
    const std::string resolved = platform::HostPath(engine);
    return resolved.empty() ? host : resolved;
}

} // namespace

QString ReadTemplateFile(const QString& path) {
    if (path.isEmpty()) return QString();
    const std::string host = ResolvedHostPath(path);
    // Never blocks on a pipe or device planted at the name: regular files only.
    const int fd = platform::OpenRegularHostFile(host, O_RDONLY);
    if (fd < 0) {
        if (errno == EACCES) // neither a file nor a folder: planted
            TellFileRefused(QString::fromStdString(host),
                            QStringLiteral("ce n'est pas un fichier ordinaire"));
        return QString();
    }
    std::string bytes(kTemplateBytes, '\0');
    size_t got = 0;
    while (got < kTemplateBytes) {
        const ssize_t n = ::read(fd, bytes.data() + got, kTemplateBytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    bytes.resize(got);
    const size_t end = bytes.find("<END>");
    if (end != std::string::npos) bytes.resize(end);
    return QString::fromStdString(platform::Cp1252ToUtf8(bytes));
}

} // namespace dovrelia
