// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"
#include "platform/files/FileFailure.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quellmark {

enum class FileKind { Regular, Folder, Other };

// A file opened for reading, whatever the user named: a folder, a FIFO, a device or a pipe is
// opened without blocking and said to be what it is, so that nothing hangs the window or is read
// without end. Closed on every way out.
class ReadableFile final {
public:
    static Expected<ReadableFile, FileFailure> open(const QString& path);

    // As it was when opened.
    FileKind kind() const { return m_kind; }
    std::uint64_t size() const { return m_size; }

    // Exactly `size` bytes from `offset`; a file that ends sooner (it shrank while it was read)
    // fails, as an input/output error.
    Expected<Done, FileFailure> read(void* into, std::size_t size, std::uint64_t offset) const;

    // The system's words for a folder where a file was wanted.
    static QString folderReason();

private:
    // The system's handle, closed by the system's own call.
    struct Handle;
    struct HandleCloser {
        void operator()(Handle* handle) const;
    };
    using OwnedHandle = std::unique_ptr<Handle, HandleCloser>;

    ReadableFile(OwnedHandle handle, FileKind kind, std::uint64_t size)
        : m_handle(std::move(handle))
        , m_kind(kind)
        , m_size(size) {}

    OwnedHandle m_handle;
    FileKind m_kind = FileKind::Other;
    std::uint64_t m_size = 0;
};

} // namespace quellmark
