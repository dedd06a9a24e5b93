// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/UserDataFolder.h"

#include <QDir>
#include <QStandardPaths>
#include <shlobj.h>

namespace quellmark {
namespace {

// Works out where the program's data and keys go: a Quellmark folder under roaming and under local
// application data. In Qt's test mode both are the same test folder. A base folder that cannot be
// found gives an empty string, which callers must check for.
QString knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    QString folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    // Needed after a failed call too; a null path is harmless.
    CoTaskMemFree(path);
    return QDir::isAbsolutePath(folder) ? folder : QString();
}

// Without the check an empty base would give "/Quellmark".
QString programFolderIn(const QString& base) {
    return base.isEmpty() ? QString() : base + QStringLiteral("/Quellmark");
}

QString testFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quellmark");
}

} // namespace

QString userDataFolder() {
    if (QStandardPaths::isTestModeEnabled())
        return testFolder();
    return programFolderIn(knownFolder(FOLDERID_RoamingAppData));
}

QString userKeyFolder() {
    if (QStandardPaths::isTestModeEnabled())
        return testFolder();
    return programFolderIn(knownFolder(FOLDERID_LocalAppData));
}

} // namespace quellmark
