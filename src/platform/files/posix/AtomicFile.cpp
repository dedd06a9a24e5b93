// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/AtomicFile.h"

#include "platform/files/posix/PosixFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {
namespace {

// Qt 6.4 reports a write that the system cut short (a full disk, a file size limit) as the number
// of bytes that did get written and records no error, so commit() would install a truncated file.
// Every chunk is therefore checked for its full length.
constexpr qsizetype kChunkBytes = 64 * 1024;

// The rename is only lasting once the folder that holds the new name is on the disk too.
int syncFolderOf(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    return syncFolder(
        QFile::encodeName(QFileInfo(target.isEmpty() ? path : target).absolutePath()));
}

} // namespace

Expected<Done, FileFailure> writeFileAtomically(const QString& path, QByteArrayView bytes) {
    if (path.isEmpty())
        return unexpected(FileFailure{qt_error_string(ENOENT)});
    QSaveFile file(path);
    // Never fall back to writing over the old file in place, e.g. in a folder we may not write to.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return unexpected(FileFailure{file.errorString()});
    // Before the first byte: QSaveFile gives a new file the umask's mode and an old file's mode
    // to its replacement, and a bundle is for its owner alone.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int error = errno;
        file.cancelWriting();
        return unexpected(FileFailure{qt_error_string(error)});
    }
    for (qsizetype offset = 0; offset < bytes.size(); offset += kChunkBytes) {
        const qsizetype chunk = std::min(kChunkBytes, bytes.size() - offset);
        errno = 0;
        if (file.write(bytes.data() + offset, chunk) != chunk) {
            // A write cut short sets no error of Qt's; a full disk or a size limit leaves errno.
            const int error = errno != 0 ? errno : ENOSPC;
            file.cancelWriting();
            return unexpected(FileFailure{qt_error_string(error)});
        }
    }
    // commit() syncs too but ignores a failure to; the new file must be on the disk before it
    // takes the old one's place.
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return unexpected(FileFailure{qt_error_string(error)});
    }
    if (!file.commit())
        return unexpected(FileFailure{file.errorString()});
    if (const int error = syncFolderOf(path); error != 0)
        return unexpected(FileFailure{qt_error_string(error), true});
    return Done{};
}

} // namespace quellmark
