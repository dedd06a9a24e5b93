// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <cstddef>
#include <sys/types.h>

namespace quellmark {

// The few POSIX file steps that bundle files and the key file need and Qt does not offer: reads
// and writes checked to their full length, an owned descriptor, and syncing a folder so that a
// new name in it lasts. Each step that can fail returns 0 or the system's errno.

// Owns a descriptor and closes it on every way out.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd = -1)
        : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int get() const { return m_fd; }
    // Closes now, for a file just written, whose close may report a failed write.
    int close();

private:
    int m_fd;
};

// Reads from `offset` until `size` bytes, or the end of the file; `got` says how many came.
int readFully(int fd, void* into, std::size_t size, off_t offset, std::size_t& got);

// Writes all of `size` bytes at the descriptor's position.
int writeFully(int fd, const void* bytes, std::size_t size);

// Makes what was last done to the folder's names (a new file, a rename) last.
int syncFolder(const QByteArray& folder);

} // namespace quellmark
