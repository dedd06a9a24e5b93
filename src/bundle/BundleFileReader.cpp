// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleFileReader.h"

#include "bundle/BundleProtection.h"
#include "platform/files/PosixFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quellmark {
namespace {

// Plain text holds no NUL byte; a file with one this early is some other kind of file (a picture,
// an archive, UTF-16 text), and reading it as entries would fill the list with rubbish.
constexpr qsizetype kPlainTextProbeBytes = 8000;

OpenError cannotRead(int error) {
    return OpenError{OpenFailure::CannotRead, qt_error_string(error)};
}

OpenError fromDecryptError(const DecryptError& error) {
    switch (error.failure) {
    case DecryptFailure::NotAuthentic:
        break;
    case DecryptFailure::NoMemory:
        return OpenError{OpenFailure::NoMemory, {}};
    case DecryptFailure::NoKey:
        switch (error.key) {
        case KeyFailure::KeyringLocked:
            return OpenError{OpenFailure::KeyringLocked, {}};
        case KeyFailure::UnlockNeeded:
            return OpenError{OpenFailure::UnlockNeeded, {}};
        case KeyFailure::KeyFileRefused:
            return OpenError{OpenFailure::KeyFileRefused, {}};
        case KeyFailure::KeyFolderRefused:
            return OpenError{OpenFailure::KeyFolderRefused, {}};
        case KeyFailure::KeyringUnreachable:
            return OpenError{OpenFailure::KeyringUnreachable, {}};
        case KeyFailure::SessionBusUnreachable:
            return OpenError{OpenFailure::BusUnreachable, {}};
        case KeyFailure::NotHeld:
        case KeyFailure::CannotKeep:
            return OpenError{OpenFailure::KeyNotHeld, {}};
        }
        break;
    }
    return OpenError{OpenFailure::NotABundle, {}};
}

bool isEncrypted(QByteArrayView file) {
    return isEncryptedBundle(file.first(std::min(file.size(), kEncryptedSignatureBytes)));
}

bool isPlainText(QByteArrayView file) {
    return !file.first(std::min(file.size(), kPlainTextProbeBytes)).contains('\0');
}

// Reads exactly `size` bytes from the start; a file that shrank while it was read fails with EIO.
int readWhole(int fd, void* into, std::size_t size) {
    std::size_t got = 0;
    if (const int error = readFully(fd, into, size, 0, got); error != 0)
        return error;
    return got == size ? 0 : EIO;
}

} // namespace

Expected<SecretBytes, OpenError> bundleTextOf(QByteArrayView file, KeyStore& keys) {
    if (file.size() > kMaxBundleFileBytes)
        return unexpected(OpenError{OpenFailure::TooLarge, {}});
    if (!isEncrypted(file)) {
        if (!isPlainText(file))
            return unexpected(OpenError{OpenFailure::NotABundle, {}});
        SecretBytes text(static_cast<std::size_t>(file.size()));
        if (!text.isValid())
            return unexpected(OpenError{OpenFailure::NoMemory, {}});
        std::memcpy(text.data(), file.data(), static_cast<std::size_t>(file.size()));
        return text;
    }
    Expected<SecretBytes, DecryptError> text = decryptBundle(file, keys);
    if (!text)
        return unexpected(fromDecryptError(text.error()));
    return std::move(*text);
}

Expected<SecretBytes, OpenError> readBundleText(const QString& path, KeyStore& keys) {
    if (path.isEmpty())
        return unexpected(cannotRead(ENOENT));
    // Without blocking: the name typed into the dialog may be a FIFO or a device, which must not
    // hang the window or be read without end.
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen())
        return unexpected(cannotRead(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return unexpected(cannotRead(errno));
    if (S_ISDIR(info.st_mode))
        return unexpected(cannotRead(EISDIR));
    if (!S_ISREG(info.st_mode))
        return unexpected(OpenError{OpenFailure::NotABundle, {}});
    // From the size alone: a file of gigabytes is never read into memory.
    if (info.st_size > kMaxBundleFileBytes)
        return unexpected(OpenError{OpenFailure::TooLarge, {}});

    const auto size = static_cast<std::size_t>(info.st_size);
    unsigned char start[kEncryptedSignatureBytes] = {};
    const std::size_t startSize = std::min(size, sizeof start);
    if (const int error = readWhole(file.get(), start, startSize); error != 0)
        return unexpected(cannotRead(error));
    if (isEncrypted(QByteArrayView(reinterpret_cast<const char*>(start),
                                   static_cast<qsizetype>(startSize)))) {
        // Ciphertext is no secret: ordinary memory, and only its text goes to secure memory.
        QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
        if (const int error = readWhole(file.get(), bytes.data(), size); error != 0)
            return unexpected(cannotRead(error));
        Expected<SecretBytes, OpenError> text = bundleTextOf(bytes, keys);
        if (!text && text.error().failure == OpenFailure::UnlockNeeded) {
            OpenError waiting = text.error();
            waiting.encrypted = std::move(bytes);
            return unexpected(std::move(waiting));
        }
        return text;
    }
    // Plain bundle text is the secret itself.
    SecretBytes text(size);
    if (!text.isValid())
        return unexpected(OpenError{OpenFailure::NoMemory, {}});
    if (const int error = readWhole(file.get(), text.data(), size); error != 0)
        return unexpected(cannotRead(error));
    if (!isPlainText(QByteArrayView(reinterpret_cast<const char*>(text.data()),
                                    static_cast<qsizetype>(size))))
        return unexpected(OpenError{OpenFailure::NotABundle, {}});
    return text;
}

} // namespace quellmark
