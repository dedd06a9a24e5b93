// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bundle/BundleFileReader.h"

#include <QString>

namespace quellmark {

enum class SaveFailure {
    Unrepresentable,  // an entry holds a character that Windows-1252 cannot store
    WriteRefused,     // the system refused the write; the reason says why
    NotConfirmed,     // the file was replaced, but the system could not confirm it is on the disk
    KeyringLocked,    // no key file, and the keyring is locked or gave no answer
    KeyringGone,      // no key file, and the keyring's service left while it was being unlocked
    BusUnreachable,   // no key file, and the session bus to the keyring cannot be reached
    KeyFileRefused,   // the key file is there but refused
    KeyFolderRefused, // the folder that holds the key file is refused
    CannotKeepKey,    // no key existed, and a new one could not be kept
    TooLarge,         // the encrypted file would pass kMaxBundleFileBytes
    NoMemory,         // no secure memory for the text
};

// What the user is told when a file cannot be opened or saved: which file, what went wrong, and
// what to do about it. The list and every file stay as they were in each case, except after
// NotConfirmed, where the file was already replaced and the message says so.
QString openFailureMessage(const QString& path, const OpenError& error);
QString saveFailureMessage(const QString& path, SaveFailure failure, const QString& reason = {});

// That the save made a new key, and the key file it lives in; it follows the save's own message,
// whatever became of the save.
QString newKeyFileMessage();

// When the user cancelled the wait for the keyring's unlock: nothing was opened or saved.
QString openCancelledMessage(const QString& path);
QString saveCancelledMessage(const QString& path);

// When no open can begin at all, before any file is chosen.
QString textComponentMissingMessage();

} // namespace quellmark
