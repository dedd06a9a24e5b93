// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"

#include <QFileInfo>

namespace quellmark {

// xdg-open, watched as a process, so that a desktop with nothing to open an address with is told
// of. Inside a Flatpak the portal opens it, which Qt reaches directly.
QStringList DesktopShellService::desktopOpener() {
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")))
        return {};
    return {QStringLiteral("xdg-open")};
}

} // namespace quellmark
