// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/ReadableFile.h"

#include "platform/files/posix/PosixFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quellmark {

// Opens a path once, asks the open descriptor what it is, and serves reads at given offsets
// through readFully(). Handle keeps the POSIX descriptor out of the header, and its owner closes
// it when open() fails early.
struct ReadableFile::Handle {
    FileDescriptor fd;
};

namespace {

FileFailure failure(int error) {
    return FileFailure{qt_error_string(error)};
}

} // namespace

// Defined here because Handle is complete only in this file; deleting it runs the FileDescriptor
// destructor, which closes the file.
void ReadableFile::HandleCloser::operator()(Handle* handle) const {
    delete handle;
}

Expected<ReadableFile, FileFailure> ReadableFile::open(const QString& path) {
    if (path.isEmpty())
        return unexpected(failure(ENOENT));
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; O_NOCTTY: a terminal
    // named here does not become the program's.
    OwnedHandle handle(new Handle{FileDescriptor(::open(
        QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))});
    if (!handle->fd.isOpen())
        return unexpected(failure(errno));
    // Asking the descriptor rather than the path describes the very file that was opened, even if
    // the name has since passed to another.
    struct stat info {};
    if (::fstat(handle->fd.get(), &info) != 0)
        return unexpected(failure(errno));
    const FileKind kind = S_ISREG(info.st_mode)   ? FileKind::Regular
                          : S_ISDIR(info.st_mode) ? FileKind::Folder
                                                  : FileKind::Other;
    // A size of 0 means an empty file only when the kind is Regular; folders and devices report 0
    // too.
    const std::uint64_t size = kind == FileKind::Regular ? std::uint64_t(info.st_size) : 0;
    return ReadableFile(std::move(handle), kind, size);
}

Expected<Done, FileFailure> ReadableFile::read(void* into, std::size_t size,
                                               std::uint64_t offset) const {
    std::size_t got = 0;
    if (const int error = readFully(m_handle->fd.get(), into, size, off_t(offset), got); error != 0)
        return unexpected(failure(error));
    // readFully() returns 0 at an early end, so only the count shows it; `into` may then be partly
    // filled.
    if (got != size)
        return unexpected(failure(EIO));
    return Done{};
}

QString ReadableFile::folderReason() {
    return qt_error_string(EISDIR);
}

} // namespace quellmark
