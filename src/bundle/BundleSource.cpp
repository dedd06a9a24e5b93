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

} // namespace

QIODevice& BundleSource::device() {
    if (m_plain)
        return *m_plain;
    return m_textDevice;
}

std::unique_ptr<BundleSource> BundleSource::fromProtectedFile(SecretBytes file, std::size_t size,
                                                              KeyStore& keys) {
    const std::optional<BundleTextSpan> text = unprotectBundleInPlace(file, size, keys);
    if (!text)
        return nullptr;
    std::unique_ptr<BundleSource> source(new BundleSource);
    source->m_protected = std::move(file);
    // The device reads the secure buffer in place; the text is never copied into a plain array.
    source->m_textDevice.setData(QByteArray::fromRawData(
        reinterpret_cast<const char*>(source->m_protected->data() + text->offset),
        static_cast<qsizetype>(text->size)));
    if (!source->m_textDevice.open(QIODevice::ReadOnly))
        return nullptr;
    return source;
}

std::unique_ptr<BundleSource> BundleSource::fromProtectedBytes(QByteArrayView file,
                                                               KeyStore& keys) {
    SecretBytes buffer(static_cast<std::size_t>(file.size()));
    if (!buffer.isValid())
        return nullptr;
    std::memcpy(buffer.data(), file.data(), static_cast<std::size_t>(file.size()));
    return fromProtectedFile(std::move(buffer), static_cast<std::size_t>(file.size()), keys);
}

std::unique_ptr<BundleSource> BundleSource::open(const QString& path, KeyStore& keys) {
    if (path.isEmpty())
        return nullptr;
    struct stat info {};
    const int fd = openRegularFile(path, info);
    if (fd < 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    char start[kProtectedSignatureBytes] = {};
    const qint64 peeked = file->peek(start, kProtectedSignatureBytes);
    if (peeked < 0)
        return nullptr;
    if (!isProtectedBundle(QByteArrayView(start, static_cast<qsizetype>(peeked)))) {
        std::unique_ptr<BundleSource> source(new BundleSource);
        source->m_plain = std::move(file);
        return source;
    }

    // Refused unread when too large; read straight into secure memory, where it is turned back.
    if (info.st_size > kMaxProtectedBundleBytes)
        return nullptr;
    // One byte of room beyond the size shows a file that grew after fstat().
    SecretBytes buffer(static_cast<std::size_t>(info.st_size) + 1);
    if (!buffer.isValid())
        return nullptr;
    std::size_t got = 0;
    while (got < buffer.size()) {
        const qint64 n = file->read(reinterpret_cast<char*>(buffer.data() + got),
                                    static_cast<qint64>(buffer.size() - got));
        if (n < 0)
            return nullptr;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > static_cast<std::size_t>(info.st_size))
        return nullptr;
    return fromProtectedFile(std::move(buffer), got, keys);
}

} // namespace quellmark
