#include "bundle/BundleSource.h"

#include "bundle/BundleProtection.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {
namespace {

// A descriptor of a regular file, opened without blocking: the name typed into the dialog may be a
// FIFO or a device, which must not hang the window or be read without end.
int openRegularFile(const QString& path, struct stat& info) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads at an offset until `size` bytes, the end of the file, or a failure (-1).
qint64 readFully(int fd, void* into, std::size_t size, std::size_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, static_cast<char*>(into) + got, size - got, off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    return qint64(got);
}

} // namespace

BundleSource::~BundleSource() {
    m_protected.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QIODevice& BundleSource::device() {
    if (m_plain)
        return *m_plain;
    return *m_protected;
}

bool BundleSource::genuine() {
    return m_plain || m_protected->genuine();
}

std::unique_ptr<BundleSource> BundleSource::fromProtected(std::size_t fileSize,
                                                          const unsigned char* header,
                                                          ProtectedBundleReader::ReadAt readAt,
                                                          KeyStore& keys) {
    // Refused unread when too large or too small to be one.
    if (fileSize > std::size_t(kMaxProtectedBundleBytes) || fileSize < kProtectedHeaderBytes)
        return nullptr;
    std::optional<BundleOpener> opener = BundleOpener::begin(header, fileSize, keys);
    if (!opener)
        return nullptr;
    // The whole file goes into secure memory, where it is turned back; one byte of room beyond
    // its size shows a file that grew while it was read.
    SecretBytes file(fileSize + 1);
    if (!file.isValid())
        return nullptr;
    std::memcpy(file.data(), header, kProtectedHeaderBytes);
    std::unique_ptr<BundleSource> source(new BundleSource);
    source->m_protected = ProtectedBundleReader::start(std::move(file), fileSize,
                                                       std::move(*opener), std::move(readAt));
    if (!source->m_protected)
        return nullptr;
    return source;
}

std::unique_ptr<BundleSource> BundleSource::fromProtectedBytes(QByteArrayView file,
                                                               KeyStore& keys) {
    if (std::size_t(file.size()) < kProtectedHeaderBytes)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const std::size_t size = std::size_t(file.size());
    return fromProtected(
        size, bytes,
        [bytes, size](unsigned char* into, std::size_t offset, std::size_t most) {
            const std::size_t count = offset < size ? std::min(most, size - offset) : 0;
            std::memcpy(into, bytes + offset, count);
            return qint64(count);
        },
        keys);
}

std::unique_ptr<BundleSource> BundleSource::open(const QString& path, KeyStore& keys) {
    if (path.isEmpty())
        return nullptr;
    struct stat info {};
    const int fd = openRegularFile(path, info);
    if (fd < 0)
        return nullptr;
    unsigned char header[kProtectedHeaderBytes] = {};
    const qint64 peeked = readFully(fd, header, sizeof header, 0);
    if (peeked < 0) {
        ::close(fd);
        return nullptr;
    }
    const QByteArrayView start(reinterpret_cast<const char*>(header),
                               std::min<qint64>(peeked, kProtectedSignatureBytes));
    if (!isProtectedBundle(start)) {
        // pread() left the position at the start, where the plain text begins.
        auto file = std::make_unique<QFile>();
        if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return nullptr;
        }
        std::unique_ptr<BundleSource> source(new BundleSource);
        source->m_plain = std::move(file);
        return source;
    }
    if (std::size_t(peeked) < kProtectedHeaderBytes) {
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<BundleSource> source = fromProtected(
        std::size_t(info.st_size), header,
        [fd](unsigned char* into, std::size_t offset, std::size_t most) {
            return readFully(fd, into, most, offset);
        },
        keys);
    if (!source) {
        ::close(fd);
        return nullptr;
    }
    source->m_descriptor = fd;
    return source;
}

} // namespace quellmark
