// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"
#include "keys/SecretBytes.h"

#include <QString>

namespace quellmark {

enum class OpenFailure {
    CannotRead,         // missing, no access, not a regular file, or a failed read
    TooLarge,           // over kMaxBundleFileBytes, refused from its size alone
    NotABundle,         // not bundle text, or an encrypted file that is damaged
    KeyNotHeld,         // encrypted under a key that no store of this account holds
    KeyringLocked,      // the keyring that may hold its key is locked or gave no answer
    UnlockNeeded,       // the keyring that may hold its key is locked, and may be unlocked
    KeyringGone,        // the keyring's service left while it was being unlocked
    KeyringUnreachable, // not in the key file, and this session has no keyring to ask
    BusUnreachable,     // not in the key file, and the session bus cannot be reached
    KeyFileRefused,     // the key file that may hold its key is refused
    KeyFolderRefused,   // the same, for the folder that holds the key file
    NoMemory,           // no secure memory for its text
};

struct OpenError {
    OpenFailure failure;
    QString reason; // the system's own words, with CannotRead
    // With UnlockNeeded from readBundleText: the file as it was read, to decrypt once the keyring
    // is unlocked, so that the open goes on with the file the user chose, as it was then.
    QByteArray encrypted = {};
};

// The bundle text of the file at `path`, plain or decrypted, in secure memory. The whole file is
// read and, if encrypted, authenticated before anything of it is returned, so a caller never sees
// a line of a file that is then refused.
Expected<SecretBytes, OpenError> readBundleText(const QString& path, KeyStore& keys);

// The same for a file's bytes already in memory; what the fuzz target drives.
Expected<SecretBytes, OpenError> bundleTextOf(QByteArrayView file, KeyStore& keys);

} // namespace quellmark
