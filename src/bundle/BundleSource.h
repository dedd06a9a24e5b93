#pragma once

#include "bundle/KeyStore.h"
#include "bundle/SecretBytes.h"

#include <QBuffer>
#include <QFile>
#include <QString>
#include <memory>
#include <optional>

namespace quellmark {

// A bundle file opened for reading by lines: plain bundle text straight from the disk, or a
// protected file already turned back into its text. Only a file that got this far changes a list.
class BundleSource final {
public:
    // Empty when the file cannot be opened: no name, missing, not a regular file, no access, a
    // failed read, or a protected file that cannot be turned back.
    static std::unique_ptr<BundleSource> open(const QString& path, KeyStore& keys);
    // The protected path on bytes already in memory; what the fuzz target drives.
    static std::unique_ptr<BundleSource> fromProtectedBytes(QByteArrayView file, KeyStore& keys);

    QIODevice& device();

private:
    BundleSource() = default;
    static std::unique_ptr<BundleSource> fromProtectedFile(SecretBytes file, std::size_t size,
                                                           KeyStore& keys);

    std::unique_ptr<QFile> m_plain;
    std::optional<SecretBytes> m_protected; // the file, turned back in place
    QBuffer m_textDevice;
};

} // namespace quellmark
