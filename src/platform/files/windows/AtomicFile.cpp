// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/AtomicFile.h"

#include "platform/files/windows/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace quellmark {
namespace {

constexpr DWORD kChunkBytes = 64 * 1024;

FileFailure failure(DWORD error, bool replaced = false) {
    return FileFailure{windowsErrorText(error), replaced};
}

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// A name beside the target that no other save picks: the rename must stay within one volume.
QString temporaryNameFor(const QString& target) {
    return target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate64(), 16, 16,
                                                  QLatin1Char('0'));
}

} // namespace

Expected<Done, FileFailure> writeFileAtomically(const QString& path, QByteArrayView bytes) {
    if (path.isEmpty())
        return unexpected(failure(ERROR_PATH_NOT_FOUND));
    const QString target = QFileInfo(path).absoluteFilePath();
    // The old file may be a link to the real one (a bundle kept elsewhere): the new file replaces
    // what it points to, as on Linux.
    const QString resolved = QFileInfo(target).canonicalFilePath();
    const QString destination = resolved.isEmpty() ? target : resolved;
    if (QFileInfo(destination).isDir())
        return unexpected(failure(ERROR_DIRECTORY));
    const QString temporary = temporaryNameFor(destination);
    const std::wstring temporaryPath = nativePath(temporary);

    OwnerOnlySecurity ownerOnly;
    if (!ownerOnly.attributes())
        return unexpected(failure(GetLastError()));
    // CREATE_NEW: never open a file that someone put in the temporary name's place.
    UniqueHandle file =
        adoptHandle(CreateFileW(temporaryPath.c_str(), GENERIC_WRITE, 0, ownerOnly.attributes(),
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return unexpected(failure(GetLastError()));
    const auto abandon = [&](DWORD error) {
        file.reset();
        DeleteFileW(temporaryPath.c_str());
        return unexpected(failure(error));
    };
    for (qsizetype offset = 0; offset < bytes.size(); offset += kChunkBytes) {
        const DWORD chunk = DWORD(std::min<qsizetype>(kChunkBytes, bytes.size() - offset));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + offset, chunk, &written, nullptr))
            return abandon(GetLastError());
        if (written != chunk)
            return abandon(ERROR_DISK_FULL);
    }
    // On the disk before it takes the old file's place.
    if (!FlushFileBuffers(file.get()))
        return abandon(GetLastError());
    file.reset();
    // WRITE_THROUGH: the call returns once the new name is on the disk, which is what syncing
    // the folder does on Linux.
    if (!MoveFileExW(temporaryPath.c_str(), nativePath(destination).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporaryPath.c_str());
        return unexpected(failure(error));
    }
    return Done{};
}

} // namespace quellmark
