#pragma once

#include "bundle/KeyStore.h"
#include "bundle/ProtectedBundleReader.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <memory>

namespace quellmark {

// A bundle file opened for reading by lines: plain bundle text straight from the disk, or a
// protected file turned back into its text as it is read. Only a file that got this far, and then
// proved genuine, changes a list.
class BundleSource final {
public:
    // Empty when the file cannot be opened: no name, missing, not a regular file, no access, a
    // failed read, or a protected file whose header cannot be turned back (version, algorithm,
    // size, key).
    static std::unique_ptr<BundleSource> open(const QString& path, KeyStore& keys);
    // The protected path on bytes already in memory, which must outlive the source; what the fuzz
    // target drives.
    static std::unique_ptr<BundleSource> fromProtectedBytes(QByteArrayView file, KeyStore& keys);
    ~BundleSource();

    QIODevice& device();
    // Whether what was read can be kept: plain text always; a protected file once it has been
    // read to its end and proved genuine, whether or not all its lines were read. Waits for that.
    bool genuine();

private:
    BundleSource() = default;
    static std::unique_ptr<BundleSource> fromProtected(std::size_t fileSize,
                                                       const unsigned char* header,
                                                       ProtectedBundleReader::ReadAt readAt,
                                                       KeyStore& keys);

    std::unique_ptr<QFile> m_plain;
    // The protected file's descriptor; closed only after the reader's thread has stopped.
    int m_descriptor = -1;
    std::unique_ptr<ProtectedBundleReader> m_protected;
};

} // namespace quellmark
