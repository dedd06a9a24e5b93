// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/ReadableFile.h"

#include "platform/files/windows/OwnerOnly.h"

#include <QDir>
#include <algorithm>

namespace quellmark {

// Opens a path for reading, tells regular files from folders and other kinds, and reads byte
// ranges at given offsets. open() puts the Win32 handle in this struct, which goes to the
// ReadableFile it returns, and read() works on that handle. Failures come back as values that
// carry the system's words for the error code.
struct ReadableFile::Handle {
    UniqueHandle handle;
};

namespace {

FileFailure failure(DWORD error) {
    return FileFailure{windowsErrorText(error)};
}

} // namespace

// Defined where Handle is complete; deleting it closes the Win32 handle through UniqueHandle.
void ReadableFile::HandleCloser::operator()(Handle* handle) const {
    delete handle;
}

Expected<ReadableFile, FileFailure> ReadableFile::open(const QString& path) {
    if (path.isEmpty())
        return unexpected(failure(ERROR_FILE_NOT_FOUND));
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // BACKUP_SEMANTICS opens a folder too, so that it can be told apart from a missing file;
    // others may go on reading, writing or renaming it, as they may on Linux.
    OwnedHandle handle(new Handle{adoptHandle(CreateFileW(
        native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr))});
    if (!handle->handle)
        return unexpected(failure(GetLastError()));
    // A pipe, a console or a device: nothing a bundle can be.
    if (GetFileType(handle->handle.get()) != FILE_TYPE_DISK)
        return ReadableFile(std::move(handle), FileKind::Other, 0);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle->handle.get(), &info))
        return unexpected(failure(GetLastError()));
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return ReadableFile(std::move(handle), FileKind::Folder, 0);
    // The halves join to 64 bits: high 1 and low 5 give 4294967301.
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return ReadableFile(std::move(handle), FileKind::Regular, size);
}

Expected<Done, FileFailure> ReadableFile::read(void* into, std::size_t size,
                                               std::uint64_t offset) const {
    std::size_t got = 0;
    while (got < size) {
        // ReadFile counts in 32 bits, so a 3 GiB read takes at least three passes of up to 1 GiB.
        const DWORD chunk = DWORD(std::min<std::size_t>(size - got, 1u << 30));
        OVERLAPPED at{};
        const std::uint64_t position = offset + got;
        at.Offset = DWORD(position & 0xffffffffu);
        at.OffsetHigh = DWORD(position >> 32);
        DWORD read = 0;
        if (!ReadFile(m_handle->handle.get(), static_cast<char*>(into) + got, chunk, &read, &at)) {
            const DWORD error = GetLastError();
            // With an explicit position, a read at or past the end is reported as this error; the
            // size check below then decides.
            if (error == ERROR_HANDLE_EOF)
                break;
            return unexpected(failure(error));
        }
        if (read == 0)
            break;
        got += read;
    }
    // A short read is a failure; a size of 0 succeeds without touching the file.
    if (got != size)
        return unexpected(failure(ERROR_READ_FAULT));
    return Done{};
}

QString ReadableFile::folderReason() {
    return windowsErrorText(ERROR_DIRECTORY);
}

} // namespace quellmark
