// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"

namespace quellmark {

// The shell's own default handler: Qt hands the address to ShellExecuteW and says whether it
// opened, so no process of ours is needed to learn of a failure.
QStringList DesktopShellService::desktopOpener() {
    return {};
}

} // namespace quellmark
