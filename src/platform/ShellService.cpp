/*
 * Passes addresses and local paths to QDesktopServices and drops its result; an address must first
 * get through webAddressFor(), a path goes straight on.
 */
#include "platform/ShellService.h"

#include <QDesktopServices>

namespace quellmark {

std::optional<QUrl> webAddressFor(const QString& address) {
    // fromUserInput puts a scheme before a bare host name, so the tests below see the completed
    // URL.
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (url.host().isEmpty())
        return std::nullopt;
    return url;
}

void DesktopShellService::openAddress(const QString& address) {
    if (const std::optional<QUrl> url = webAddressFor(address))
        QDesktopServices::openUrl(*url);
}

void DesktopShellService::openLocalFile(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quellmark
