// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/OwnerOnlyCheck.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark::testing {

// Returns the first reason why a path is not the user's alone, or an empty string. lstat does not
// follow a symbolic link, so a link is refused as neither file nor folder.
QString ownerOnlyFault(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    // Keeps the setuid, setgid and sticky bits, so 01700 fails too.
    const mode_t mode = info.st_mode & 07777;
    const mode_t expected = S_ISDIR(info.st_mode) ? 0700 : S_ISREG(info.st_mode) ? 0600 : 0;
    if (expected == 0)
        return QStringLiteral("neither a file nor a folder");
    if (info.st_uid != ::geteuid())
        return QStringLiteral("owned by user %1").arg(info.st_uid);
    if (mode != expected)
        return QStringLiteral("mode %1").arg(mode, 4, 8, QLatin1Char('0'));
    return {};
}

} // namespace quellmark::testing
