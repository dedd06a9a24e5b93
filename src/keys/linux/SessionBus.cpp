// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/SessionBus.h"

#include <QByteArray>
#include <QFile>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {
namespace {

// GLib's user runtime folder: $XDG_RUNTIME_DIR, else its user cache folder.
QByteArray runtimeFolder() {
    QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    if (!folder.isEmpty())
        return folder;
    folder = qgetenv("XDG_CACHE_HOME");
    if (!folder.isEmpty())
        return folder;
    QByteArray home = qgetenv("HOME");
    if (home.isEmpty()) {
        // The home folder comes from the effective user's account entry, the same user that must
        // own the socket below. The entry's memory belongs to the C library, so the path is
        // copied.
        if (const struct passwd* user = ::getpwuid(::geteuid()); user && user->pw_dir)
            home = user->pw_dir;
    }
    // Without a home the result stays empty, not "/.cache", and the caller then reports no bus.
    return home.isEmpty() ? QByteArray() : home + "/.cache";
}

} // namespace

SessionBus configuredSessionBus() {
    // Set and unset are told apart here because isEmpty() cannot do it: an empty address would
    // otherwise fall through to the socket lookup.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
        return {!address.isEmpty(), address};
    }
    const QByteArray folder = runtimeFolder();
    if (folder.isEmpty())
        return {};
    const QByteArray socket = folder + "/bus";
    struct stat info {};
    // stat() comes first, since info means something only once it succeeds. It follows links, so
    // owner and type are those of the link's target.
    if (::stat(socket.constData(), &info) != 0 || info.st_uid != ::geteuid() ||
        !S_ISSOCK(info.st_mode))
        return {};
    return {true, QFile::decodeName(socket)};
}

} // namespace quellmark
