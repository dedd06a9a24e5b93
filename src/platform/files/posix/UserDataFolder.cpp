// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/UserDataFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace quellmark {

QString userDataFolder() {
    QString dataHome;
    if (QStandardPaths::isTestModeEnabled()) {
        dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    } else {
        // The XDG base directory rules ignore a relative XDG_DATA_HOME: what is found there must
        // not depend on the folder the program happens to be started from.
        dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (!QDir::isAbsolutePath(dataHome)) {
            const QString home = QDir::homePath();
            dataHome =
                QDir::isAbsolutePath(home) ? home + QStringLiteral("/.local/share") : QString();
        }
    }
    if (dataHome.isEmpty())
        return {};
    return dataHome + QStringLiteral("/quellmark");
}

} // namespace quellmark

namespace quellmark {

QString userKeyFolder() {
    return userDataFolder();
}

} // namespace quellmark
