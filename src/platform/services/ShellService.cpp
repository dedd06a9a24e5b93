// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"

#include <QDesktopServices>
#include <QUrl>

namespace quellmark {

OpenOutcome DesktopShellService::openAddress(const QString& address) {
    const Expected<QUrl, AddressRefusal> url = readWebAddress(address);
    if (!url)
        return url.error();
    return QDesktopServices::openUrl(*url) ? OpenOutcome::Opened : OpenOutcome::NotOpened;
}

bool DesktopShellService::openLocalFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quellmark
