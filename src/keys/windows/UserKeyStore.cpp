// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/UserKeyStore.h"

#include "keys/KeyFileLocation.h"
#include "platform/files/windows/OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <dpapi.h>

namespace quellmark {
namespace {

// Ours alone, beside the user's own protection: a program of the same user that asks DPAPI to
// unprotect our file without it is refused. It is no secret, and no key: DPAPI's key is the
// user's logon secret.
constexpr char kEntropy[] = "Quellmark bundle key, protected for one account";
constexpr wchar_t kDescription[] = L"Quellmark bundle key";
// A protected 32-byte key takes a few hundred bytes; a larger file is not ours.
constexpr DWORD kMaxProtectedBytes = 8192;

enum class FileState { Loaded, Missing, FileRefused, FolderRefused, NotOurs };

struct KeyFileRead {
    FileState state;
    std::optional<BundleKey> key = std::nullopt;
};

DATA_BLOB blobOf(const void* bytes, DWORD size) {
    return DATA_BLOB{size, static_cast<BYTE*>(const_cast<void*>(bytes))};
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// A link or junction in the folder's place could point the key anywhere.
FileState checkFolder(const QString& folder) {
    const DWORD attributes = GetFileAttributesW(native(folder).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND
                   ? FileState::Missing
                   : FileState::FolderRefused;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return FileState::FolderRefused;
    return FileState::Loaded;
}

std::optional<BundleKey> unprotect(const QByteArray& protectedKey) {
    DATA_BLOB in = blobOf(protectedKey.constData(), DWORD(protectedKey.size()));
    DATA_BLOB entropy = blobOf(kEntropy, sizeof kEntropy - 1);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
        return std::nullopt;
    std::optional<BundleKey> key = BundleKey::fromBytes(out.pbData, out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return key;
}

KeyFileRead readKeyFile() {
    const QString path = keyFilePath();
    if (path.isEmpty())
        return {FileState::FolderRefused};
    if (const FileState folder = checkFolder(QFileInfo(path).absolutePath());
        folder != FileState::Loaded)
        return {folder};
    // OPEN_REPARSE_POINT: a link in the key's place is opened as itself, and refused.
    const UniqueHandle file = adoptHandle(
        CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return {GetLastError() == ERROR_FILE_NOT_FOUND ? FileState::Missing
                                                       : FileState::FileRefused};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(file.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        info.nNumberOfLinks != 1 || info.nFileSizeHigh != 0 ||
        info.nFileSizeLow > kMaxProtectedBytes || !isOwnedByUser(file.get()))
        return {FileState::FileRefused};
    QByteArray protectedKey(qsizetype(info.nFileSizeLow), Qt::Uninitialized);
    DWORD read = 0;
    if (!ReadFile(file.get(), protectedKey.data(), info.nFileSizeLow, &read, nullptr) ||
        read != info.nFileSizeLow)
        return {FileState::FileRefused};
    std::optional<BundleKey> key = unprotect(protectedKey);
    // A file that DPAPI will not open for this account (another account's, or damaged) holds a
    // key that may still open bundles elsewhere: it is never replaced.
    if (!key)
        return {FileState::NotOurs};
    return {FileState::Loaded, std::move(key)};
}

// A new key, protected and written to a new file for the user alone, then read back: only a key
// that reads back as written may protect anything.
std::optional<BundleKey> createKeyFile() {
    const QString path = keyFilePath();
    if (path.isEmpty())
        return std::nullopt;
    OwnerOnlySecurity ownerOnly;
    if (!ownerOnly.attributes())
        return std::nullopt;
    const QString folder = QFileInfo(path).absolutePath();
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (!CreateDirectoryW(native(folder).c_str(), ownerOnly.attributes()) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return std::nullopt;
    if (checkFolder(folder) != FileState::Loaded)
        return std::nullopt;

    std::optional<BundleKey> key = BundleKey::generate();
    if (!key)
        return std::nullopt;
    DATA_BLOB in = blobOf(key->bytes(), DWORD(kBundleKeyBytes));
    DATA_BLOB entropy = blobOf(kEntropy, sizeof kEntropy - 1);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, kDescription, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &out))
        return std::nullopt;
    const QByteArray protectedKey(reinterpret_cast<const char*>(out.pbData), qsizetype(out.cbData));
    LocalFree(out.pbData);

    // CREATE_NEW: never replace a key file, not even one another instance made a moment ago.
    UniqueHandle file =
        adoptHandle(CreateFileW(native(path).c_str(), GENERIC_WRITE, 0, ownerOnly.attributes(),
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        if (GetLastError() != ERROR_FILE_EXISTS)
            return std::nullopt;
        KeyFileRead theirs = readKeyFile();
        return theirs.state == FileState::Loaded ? std::move(theirs.key) : std::nullopt;
    }
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), protectedKey.constData(),
                                    DWORD(protectedKey.size()), &written, nullptr) &&
                          written == DWORD(protectedKey.size()) && FlushFileBuffers(file.get());
    file.reset();
    if (!complete) {
        // Ours, incomplete, and protecting nothing yet: removing it is safe, and leaving it would
        // refuse every later save.
        DeleteFileW(native(path).c_str());
        return std::nullopt;
    }
    const KeyFileRead check = readKeyFile();
    if (check.state != FileState::Loaded || check.key->id() != key->id())
        return std::nullopt;
    return key;
}

KeyFailure failureOf(FileState state) {
    switch (state) {
    case FileState::FolderRefused:
        return KeyFailure::KeyFolderRefused;
    // A key file that this account cannot open is the file at fault, for an open as for a save:
    // the user is told to mend it (or bring it back), as on Linux for a key file of the wrong
    // size or owner, and not that the account never held the key.
    case FileState::FileRefused:
    case FileState::NotOurs:
        return KeyFailure::KeyFileRefused;
    case FileState::Loaded:
    case FileState::Missing:
        break;
    }
    return KeyFailure::NotHeld;
}

} // namespace

// Windows keeps no keyring to ask: DPAPI protects the key with the user's logon, so whoever can
// run this account's programs reads it, nobody else does, and nothing ever waits for a prompt.
struct UserKeyStore::Stores {};

UserKeyStore::UserKeyStore() = default;
UserKeyStore::~UserKeyStore() = default;

KeyResult UserKeyStore::findKey(const KeyId& id) {
    KeyFileRead file = readKeyFile();
    if (file.state == FileState::Loaded && file.key->id() == id)
        return std::move(*file.key);
    return unexpected(failureOf(file.state));
}

// The key for new saves: the key file's, or a new one when there is no key file at all. A key
// file that is there but refused, or that this account cannot open, is never replaced. A new key
// is not told of: the key file is this account's only store, so no other key can stand beside it.
KeyForSavesResult UserKeyStore::keyForNewSaves() {
    KeyFileRead file = readKeyFile();
    switch (file.state) {
    case FileState::Loaded:
        return KeyForSaves{std::move(*file.key)};
    case FileState::Missing:
        if (std::optional<BundleKey> key = createKeyFile())
            return KeyForSaves{std::move(*key)};
        return unexpected(KeyFailure::CannotKeep);
    case FileState::NotOurs:
    case FileState::FileRefused:
    case FileState::FolderRefused:
        break;
    }
    return unexpected(failureOf(file.state));
}

std::unique_ptr<UnlockRequest>
UserKeyStore::requestUnlock(std::function<void(UnlockOutcome)> done) {
    static_cast<void>(done);
    return nullptr;
}

} // namespace quellmark
