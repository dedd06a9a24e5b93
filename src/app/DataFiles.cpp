// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quellmark {

// Loads a list's lines from the user's own copy if there is one, else from the program's folder.
// Once an own copy is found, each path returns from that branch, so its failure never falls
// through to the shipped file. Failures of the shipped file pass silently through readDataFile,
// while those of an own copy become a message beside the lines.
LineBlock readDataFile(const QString& path, qsizetype maxLines) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readLineBlock(file, maxLines);
}

LoadedDataFile loadDataFile(const QString& programFolder, const QString& ownFolder,
                            const char* name, qsizetype maxLines) {
    const QString fileName = QLatin1String(name);
    // QDir takes an empty path as the current directory, so without this test a file lying there
    // would count as the user's own.
    if (!ownFolder.isEmpty()) {
        const QString ownPath = QDir(ownFolder).filePath(fileName);
        // A link that leads nowhere is still a copy the user put there, and is told as such.
        const QFileInfo own(ownPath);
        if (own.exists() || own.isSymLink()) {
            // Opened here and not through readDataFile, because the messages need the file's error
            // afterwards.
            QFile file(ownPath);
            if (!file.open(QIODevice::ReadOnly))
                return {{},
                        QStringLiteral("Cannot read your own list %1: %2. Its list stays empty. "
                                       "Make the file readable for you, or remove it to use the "
                                       "list that comes with Quellmark.")
                            .arg(ownPath, file.errorString())};
            LoadedDataFile loaded{readLineBlock(file, maxLines), {}};
            if (loaded.lines.failed) {
                // The block can be marked failed while the file reports no error; errorString()
                // would then explain nothing.
                const QString why = file.error() != QFileDevice::NoError
                                        ? file.errorString()
                                        : QStringLiteral("it is too large to hold");
                loaded.problem =
                    QStringLiteral("Could read only part of your own list %1: %2. Its list holds "
                                   "the lines read before that. Check the file, or remove it to "
                                   "use the list that comes with Quellmark.")
                        .arg(ownPath, why);
            }
            return loaded;
        }
    }
    return {readDataFile(programFolder + fileName, maxLines), {}};
}

} // namespace quellmark
