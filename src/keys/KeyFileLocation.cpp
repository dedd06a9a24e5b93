// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/KeyFileLocation.h"

#include "platform/files/UserDataFolder.h"

namespace quellmark {

// Derives the key file's path from the platform layer's key folder.
QString keyFilePath() {
    const QString folder = keyFolderPath();
    // Without the check, an empty folder would give /bundle.key, a path at the root.
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(kKeyFileName);
}

QString keyFolderPath() {
    return userKeyFolder();
}

} // namespace quellmark
