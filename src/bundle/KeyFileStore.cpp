#include "bundle/KeyFileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {
namespace {

// Closes a descriptor on every way out.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and tells whether the close succeeded, for files just written.
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool isPrivateFileOfUser(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0 && (info.st_mode & S_IRUSR) != 0;
}

KeyFileRead readKeyFile(const QByteArray& path) {
    // O_NOFOLLOW: a symlink put in place of the key is refused, not followed. O_NONBLOCK: a FIFO
    // put there cannot hang the window; fstat() then turns it away.
    FileDescriptor fd(
        ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return {errno == ENOENT ? KeyFileState::Missing : KeyFileState::Unusable, std::nullopt};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !isPrivateFileOfUser(info) ||
        info.st_size != static_cast<off_t>(kBundleKeyBytes))
        return {KeyFileState::Unusable, std::nullopt};

    // One byte of room beyond the key shows a file that grew after fstat().
    SecretBytes buffer(kBundleKeyBytes + 1);
    if (!buffer.isValid())
        return {KeyFileState::Unusable, std::nullopt};
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t n = ::read(fd.get(), buffer.data() + got, buffer.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {KeyFileState::Unusable, std::nullopt};
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    std::optional<BundleKey> key = BundleKey::fromBytes(buffer.data(), got);
    if (!key)
        return {KeyFileState::Unusable, std::nullopt};
    return {KeyFileState::Loaded, std::move(key)};
}

bool writeFully(int fd, const unsigned char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolder(const QByteArray& folder) {
    FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// The key's own folder, private to the user; it is made if missing and tightened if it exists.
bool preparePrivateFolder(const QString& folder) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    // The user may have made the folder a link to one of their own folders; what counts is that
    // the folder reached is theirs.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid())
        return false;
    if ((info.st_mode & 07777) != S_IRWXU && ::chmod(path.constData(), S_IRWXU) != 0)
        return false;
    return true;
}

std::optional<BundleKey> createKeyFile(const QString& keyPath) {
    const QString folder = QFileInfo(keyPath).absolutePath();
    if (!preparePrivateFolder(folder))
        return std::nullopt;
    std::optional<BundleKey> key = BundleKey::generate();
    if (!key)
        return std::nullopt;

    const QByteArray path = QFile::encodeName(keyPath);
    // O_EXCL: never replace a key file, not even one that another instance made a moment ago.
    FileDescriptor fd(::open(path.constData(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                             S_IRUSR | S_IWUSR));
    if (fd.get() < 0) {
        if (errno != EEXIST)
            return std::nullopt;
        KeyFileRead theirs = readKeyFile(path);
        return theirs.state == KeyFileState::Loaded ? std::move(theirs.key) : std::nullopt;
    }
    // The umask may have taken the owner's bits; the mode must be exactly 0600.
    const bool written = ::fchmod(fd.get(), S_IRUSR | S_IWUSR) == 0 &&
                         writeFully(fd.get(), key->bytes(), kBundleKeyBytes) &&
                         ::fsync(fd.get()) == 0 && fd.close();
    if (!written) {
        // The file is ours, incomplete, and protects nothing yet: removing it is safe, and
        // leaving it would refuse every later save.
        ::unlink(path.constData());
        return std::nullopt;
    }
    if (!syncFolder(QFile::encodeName(folder)))
        return std::nullopt;

    // Only a key that reads back as written may protect anything.
    const KeyFileRead check = readKeyFile(path);
    if (check.state != KeyFileState::Loaded ||
        sodium_memcmp(check.key->bytes(), key->bytes(), kBundleKeyBytes) != 0)
        return std::nullopt;
    return key;
}

} // namespace

QString KeyFileStore::keyFilePath() {
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return {};
    return dataHome + QStringLiteral("/quellmark/bundle.key");
}

KeyFileRead KeyFileStore::read() {
    const QString path = keyFilePath();
    // Without a data location nothing can be said about a key file, so it counts as one that
    // exists and cannot be used: nothing may be made in its place.
    if (path.isEmpty())
        return {KeyFileState::Unusable, std::nullopt};
    return readKeyFile(QFile::encodeName(path));
}

std::optional<BundleKey> KeyFileStore::create() {
    const QString path = keyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    return createKeyFile(path);
}

} // namespace quellmark
