// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/KeyFileStore.h"

#include "keys/KeyFileLocation.h"
#include "platform/files/posix/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {
namespace {

// One link only: a second name would keep the key in a folder that the key folder's mode does not
// guard, where it outlives whatever is done to the key file here.
bool isPrivateFileOfUser(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1 &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && (info.st_mode & S_IRUSR) != 0;
}

// The key folder, opened once: every check and change, and every open of the key file, goes
// through this descriptor, so nothing can swap the folder between a check and a use. O_NOFOLLOW:
// the folder itself must be a folder, not a link that could be pointed elsewhere; the folders
// above it may be links (a data folder kept on another disk). A folder that is the user's but
// open to others is tightened, so that nobody else can remove or replace the key inside it.
struct KeyFolder {
    std::optional<FileDescriptor> fd;
    // Why there is no descriptor: Missing when there is no folder, otherwise Unusable.
    KeyFileState failure = KeyFileState::Unusable;
};

KeyFolder openKeyFolder(const QByteArray& path) {
    FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return {std::nullopt, errno == ENOENT ? KeyFileState::Missing : KeyFileState::Unusable};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return {};
    if ((info.st_mode & 07777) != S_IRWXU && ::fchmod(fd.get(), S_IRWXU) != 0)
        return {};
    return {std::move(fd)};
}

KeyFileRead readKeyFile(const FileDescriptor& folder) {
    // O_NOFOLLOW: a symlink put in place of the key is refused, not followed. O_NONBLOCK: a FIFO
    // put there cannot hang the window; fstat() then turns it away.
    FileDescriptor fd(::openat(folder.get(), kKeyFileName,
                               O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return {errno == ENOENT ? KeyFileState::Missing : KeyFileState::Unusable, std::nullopt,
                false};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !isPrivateFileOfUser(info) ||
        info.st_size != static_cast<off_t>(kBundleKeyBytes))
        return {KeyFileState::Unusable, std::nullopt, false};

    // One byte of room beyond the key shows a file that grew after fstat().
    SecretBytes buffer(kBundleKeyBytes + 1);
    if (!buffer.isValid())
        return {KeyFileState::Unusable, std::nullopt, false};
    std::size_t got = 0;
    if (readFully(fd.get(), buffer.data(), buffer.size(), 0, got) != 0)
        return {KeyFileState::Unusable, std::nullopt, false};
    std::optional<BundleKey> key = BundleKey::fromBytes(buffer.data(), got);
    if (!key)
        return {KeyFileState::Unusable, std::nullopt, false};
    return {KeyFileState::Loaded, std::move(key), false};
}

std::optional<BundleKey> createKeyFile(const QString& keyPath) {
    const QString folderPath = QFileInfo(keyPath).absolutePath();
    QDir().mkpath(QFileInfo(folderPath).absolutePath());
    const QByteArray encodedFolder = QFile::encodeName(folderPath);
    if (::mkdir(encodedFolder.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return std::nullopt;
    const KeyFolder keyFolder = openKeyFolder(encodedFolder);
    if (!keyFolder.fd)
        return std::nullopt;
    const FileDescriptor& folder = *keyFolder.fd;
    std::optional<BundleKey> key = BundleKey::generate();
    if (!key)
        return std::nullopt;

    // O_EXCL: never replace a key file, not even one that another instance made a moment ago.
    FileDescriptor fd(::openat(folder.get(), kKeyFileName,
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                               S_IRUSR | S_IWUSR));
    if (fd.get() < 0) {
        if (errno != EEXIST)
            return std::nullopt;
        KeyFileRead theirs = readKeyFile(folder);
        return theirs.state == KeyFileState::Loaded ? std::move(theirs.key) : std::nullopt;
    }
    // The umask may have taken the owner's bits; the mode must be exactly 0600.
    const bool written = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 &&
                         writeFully(fd.get(), key->bytes(), kBundleKeyBytes) == 0 &&
                         ::fsync(fd.get()) == 0 && fd.close() == 0;
    if (!written) {
        // The file is ours, incomplete, and protects nothing yet: removing it is safe, and
        // leaving it would refuse every later save.
        ::unlinkat(folder.get(), kKeyFileName, 0);
        return std::nullopt;
    }
    if (::fsync(folder.get()) != 0)
        return std::nullopt;

    // Only a key that reads back as written may protect anything.
    const KeyFileRead check = readKeyFile(folder);
    if (check.state != KeyFileState::Loaded ||
        sodium_memcmp(check.key->bytes(), key->bytes(), kBundleKeyBytes) != 0)
        return std::nullopt;
    return key;
}

} // namespace

QString KeyFileStore::keyFilePath() {
    return quellmark::keyFilePath();
}

KeyFileRead KeyFileStore::read() {
    const QString path = keyFilePath();
    // Without a data location nothing can be said about a key file, so it counts as one that
    // exists and cannot be used: nothing may be made in its place.
    if (path.isEmpty())
        return {KeyFileState::Unusable, std::nullopt, false};
    const KeyFolder folder = openKeyFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    if (!folder.fd)
        return {folder.failure, std::nullopt, folder.failure == KeyFileState::Unusable};
    return readKeyFile(*folder.fd);
}

QString KeyFileStore::keyFolderPath() {
    return quellmark::keyFolderPath();
}

std::optional<BundleKey> KeyFileStore::create() {
    const QString path = keyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    return createKeyFile(path);
}

} // namespace quellmark
