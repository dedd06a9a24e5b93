#include "bundle/BundleSource.h"

#include "bundle/BundleProtection.h"

#include <cerrno>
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

// Reads the whole file, refusing one over the limit even if it grew after fstat().
std::optional<QByteArray> readProtectedFile(QFile& file, qint64 sizeOnDisk) {
    if (sizeOnDisk > kMaxProtectedBundleBytes)
        return std::nullopt;
    QByteArray bytes(static_cast<qsizetype>(sizeOnDisk) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<qsizetype>(n);
    }
    if (got > sizeOnDisk)
        return std::nullopt;
    bytes.truncate(got);
    return bytes;
}

} // namespace

QIODevice& BundleSource::device() {
    if (m_plain)
        return *m_plain;
    return m_textDevice;
}

std::unique_ptr<BundleSource> BundleSource::fromProtectedBytes(QByteArrayView file,
                                                               KeyStore& keys) {
    std::optional<SecretBytes> text = unprotectBundle(file, keys);
    if (!text)
        return nullptr;
    std::unique_ptr<BundleSource> source(new BundleSource);
    source->m_text = std::move(text);
    // The device reads the secure buffer in place; the text is never copied into a plain array.
    source->m_textDevice.setData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(source->m_text->data()),
                                static_cast<qsizetype>(source->m_text->size())));
    if (!source->m_textDevice.open(QIODevice::ReadOnly))
        return nullptr;
    return source;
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
    if (isProtectedBundle(QByteArrayView(start, static_cast<qsizetype>(peeked)))) {
        const std::optional<QByteArray> bytes = readProtectedFile(*file, info.st_size);
        return bytes ? fromProtectedBytes(*bytes, keys) : nullptr;
    }
    std::unique_ptr<BundleSource> source(new BundleSource);
    source->m_plain = std::move(file);
    return source;
}

} // namespace quellmark
