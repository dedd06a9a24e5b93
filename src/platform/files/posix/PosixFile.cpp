// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/posix/PosixFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace quellmark {

// Wraps POSIX descriptors and finishes transfers that the system cuts short: the loops retry after
// EINTR and carry on behind the bytes already moved. A descriptor of -1 means nothing is owned,
// and a move leaves it behind so that no number is closed twice.
FileDescriptor::~FileDescriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

// Gives up the number before closing, so the destructor does not close it again even when this
// close fails. With nothing open it returns 0.
int FileDescriptor::close() {
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
}

// Reaching the end of the file is no error: asking for 100 bytes where 70 remain returns 0 with
// `got` at 70, so the caller must compare.
int readFully(int fd, void* into, std::size_t size, off_t offset, std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, static_cast<char*>(into) + got, size - got,
                                  offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int writeFully(int fd, const void* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, static_cast<const char*>(bytes) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        // A write that takes nothing would loop for ever; a full disk says so the next time.
        if (n == 0)
            return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int syncFolder(const QByteArray& folder) {
    const FileDescriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isOpen())
        return errno;
    // The result is worked out before the destructor of `fd` closes the folder, so that close
    // cannot change the errno returned.
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

} // namespace quellmark
