#include "desktop/shell/template_file.h"

#include "platform/kernel/paths.h"
#include "platform/kernel/text_encoding.h"

#include <QDir>

#include <cstdio>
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
    FILE* file = std::fopen(host.c_str(), "rb");
    if (!file) return QString();
    std::string bytes(kTemplateBytes, '\0');
    const size_t got = std::fread(bytes.data(), 1, kTemplateBytes, file);
    std::fclose(file);
    bytes.resize(got);
    const size_t end = bytes.find("<END>");
    if (end != std::string::npos) bytes.resize(end);
    return QString::fromStdString(platform::Cp1252ToUtf8(bytes));
}

} // namespace dovrelia
