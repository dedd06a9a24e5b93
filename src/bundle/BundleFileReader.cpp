// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleFileReader.h"

#include "bundle/BundleProtection.h"
#include "platform/files/ReadableFile.h"

#include <algorithm>
#include <cstring>

namespace quellmark {
namespace {

// Plain text holds no NUL byte; a file with one this early is some other kind of file (a picture,
// an archive, UTF-16 text), and reading it as entries would fill the list with rubbish.
constexpr qsizetype kPlainTextProbeBytes = 8000;

OpenError cannotRead(const FileFailure& failure) {
    return OpenError{OpenFailure::CannotRead, failure.reason};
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
    // The name typed into the dialog may be a FIFO or a device, which must not hang the window or
    // be read without end: it opens without blocking and is refused for what it is.
    const Expected<ReadableFile, FileFailure> opened = ReadableFile::open(path);
    if (!opened)
        return unexpected(cannotRead(opened.error()));
    const ReadableFile& file = *opened;
    if (file.kind() == FileKind::Folder)
        return unexpected(cannotRead(FileFailure{ReadableFile::folderReason()}));
    if (file.kind() != FileKind::Regular)
        return unexpected(OpenError{OpenFailure::NotABundle, {}});
    // From the size alone: a file of gigabytes is never read into memory.
    if (file.size() > std::uint64_t(kMaxBundleFileBytes))
        return unexpected(OpenError{OpenFailure::TooLarge, {}});

    const auto size = static_cast<std::size_t>(file.size());
    unsigned char start[kEncryptedSignatureBytes] = {};
    const std::size_t startSize = std::min(size, sizeof start);
    if (const Expected<Done, FileFailure> read = file.read(start, startSize, 0); !read)
        return unexpected(cannotRead(read.error()));
    if (isEncrypted(QByteArrayView(reinterpret_cast<const char*>(start),
                                   static_cast<qsizetype>(startSize)))) {
        // Ciphertext is no secret: ordinary memory, and only its text goes to secure memory.
        QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
        if (const Expected<Done, FileFailure> read = file.read(bytes.data(), size, 0); !read)
            return unexpected(cannotRead(read.error()));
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
    if (const Expected<Done, FileFailure> read = file.read(text.data(), size, 0); !read)
        return unexpected(cannotRead(read.error()));
    if (!isPlainText(QByteArrayView(reinterpret_cast<const char*>(text.data()),
                                    static_cast<qsizetype>(size))))
        return unexpected(OpenError{OpenFailure::NotABundle, {}});
    return text;
}

} // namespace quellmark
