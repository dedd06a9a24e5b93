// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleFiles.h"

#include "bundle/BundleFileReader.h"
#include "bundle/BundleMessages.h"
#include "bundle/BundleProtection.h"
#include "bundle/BundleText.h"
#include "bundle/TextComponent.h"
#include "platform/files/AtomicFile.h"
#include "platform/models/EntryList.h"
#include "platform/services/CommonDialog.h"
#include "platform/services/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <memory>

namespace quellmark {
namespace {

// Opens a bundle file into the entry list and saves the list back to one, telling the user how it
// ended in a message box. openBundle and saveBundle let the dialog pick a path, then ask the key
// store once. Unless the store asks for an unlock and a KeyringWait was passed, they go straight
// on to finishOpen or finishSave. Otherwise the rest runs in the callback given to waitForUnlock,
// on the path and data captured before the wait. That callback holds the message service and key
// store by reference, and for an open the list too, so these must outlive the wait.
SaveFailure saveFailureFor(KeyFailure failure) {
    switch (failure) {
    case KeyFailure::KeyringLocked:
    case KeyFailure::UnlockNeeded:
        return SaveFailure::KeyringLocked;
    case KeyFailure::KeyFileRefused:
        return SaveFailure::KeyFileRefused;
    case KeyFailure::KeyFolderRefused:
        return SaveFailure::KeyFolderRefused;
    case KeyFailure::SessionBusUnreachable:
        return SaveFailure::BusUnreachable;
    case KeyFailure::NotHeld:
    case KeyFailure::KeyringUnreachable:
    case KeyFailure::CannotKeep:
        break;
    }
    return SaveFailure::CannotKeepKey;
}

// A save's bundle text, encoded once its file is chosen.
using SaveText = Expected<SecretBytes, SaveFailure>;

SaveText encodedTextOf(const QStringList& entries) {
    EncodedBundleText encoded = encodeBundleText(entries);
    if (encoded.unrepresentable)
        return unexpected(SaveFailure::Unrepresentable);
    if (!encoded.text)
        return unexpected(SaveFailure::NoMemory);
    // The reader refuses a file over kMaxBundleFileBytes, so the text is measured with the
    // encryption overhead added; otherwise a save could succeed and never open again. A sum equal
    // to the limit passes, as it does in the reader.
    if (encoded.text->size() + kEncryptedOverheadBytes > std::size_t(kMaxBundleFileBytes))
        return unexpected(SaveFailure::TooLarge);
    return std::move(*encoded.text);
}

// Encrypts and writes; everything it works on was taken when the save began.
void finishSave(const QString& path, const SecretBytes& text, const KeyForSavesResult& key,
                MessageService& messages) {
    // Without a key nothing is written, so a file already at the path stays as it was. This also
    // comes before the lambda below, which reads through key.
    if (!key) {
        messages.MsgBox(saveFailureMessage(path, saveFailureFor(key.error())));
        return;
    }
    // A key that was made for this save exists from now on, whatever becomes of the save.
    const auto tell = [&messages, &key](const QString& message) {
        messages.MsgBox(key->inNewKeyFile ? message + QLatin1Char(' ') + newKeyFileMessage()
                                          : message);
    };
    const std::optional<QByteArray> file = encryptBundleText(text, key->key);
    if (!file) {
        tell(saveFailureMessage(path, SaveFailure::NoMemory));
        return;
    }
    const Expected<Done, FileFailure> written = writeFileAtomically(path, *file);
    if (!written) {
        // A write can fail after the new file has taken the old one's place. The replaced flag
        // separates that case from one where the write was refused.
        tell(saveFailureMessage(
            path, written.error().replaced ? SaveFailure::NotConfirmed : SaveFailure::WriteRefused,
            written.error().reason));
        return;
    }
    tell(QStringLiteral("File ") + path + QStringLiteral(" saved!"));
}

// Takes the result of a direct read or of one after a wait. The list is touched only once there is
// text, so a failed open leaves its entries in place.
void finishOpen(EntryList& list, const QString& path, const Expected<SecretBytes, OpenError>& text,
                TextComponent& component, MessageService& messages) {
    if (!text) {
        messages.MsgBox(openFailureMessage(path, text.error()));
        return;
    }
    BundleLines lines = readBundleLines(QByteArrayView(reinterpret_cast<const char*>(text->data()),
                                                       static_cast<qsizetype>(text->size())),
                                        component);
    // One insertion for the whole file: what the list holds now is what was read, and the
    // reading limit lies well inside what a list can take.
    list.Clear();
    list.AddItems(std::move(lines.entries));
    // The entries read up to the limit are already in the list when this message appears.
    if (lines.limitReached)
        messages.MsgBox(QStringLiteral("Limit reached!"));
}

// After a wait, a store that still asks for an unlock has its answer: the keyring stays locked.
// One prompt per request, never a loop of them.
KeyForSavesResult afterUnlock(KeyForSavesResult key) {
    if (!key && key.error() == KeyFailure::UnlockNeeded)
        return unexpected(KeyFailure::KeyringLocked);
    return key;
}

} // namespace

QString bundleDialogFolder(const QString& appPath) {
    const QFileInfo program(appPath);
    if (program.isDir() && program.isWritable())
        return appPath;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may return an empty path, or a folder that does not exist, so both are checked before the
    // home folder is used as the last resort.
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void openBundle(EntryList& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, KeyStore& keys, KeyringWait* wait) {
    // Made before the dialog, so that a missing component is reported before the user picks a
    // file. It is shared because the callback may need it after this function has returned.
    std::shared_ptr<TextComponent> component = createTextComponent();
    if (!component) {
        messages.MsgBox(textComponentMissingMessage());
        return;
    }
    dialog.InitDir = bundleDialogFolder(appPath);
    if (!dialog.ShowOpen())
        return;
    const QString path = dialog.FileName;
    Expected<SecretBytes, OpenError> text = readBundleText(path, keys);
    // The order matters: error() is read only when there is no text. With no wait object,
    // UnlockNeeded is reported as a failure like the others.
    if (text || text.error().failure != OpenFailure::UnlockNeeded || !wait) {
        finishOpen(list, path, text, *component, messages);
        return;
    }
    auto encrypted = std::make_shared<QByteArray>(std::move(text.error().encrypted));
    wait->waitForUnlock([&list, &messages, &keys, path, encrypted,
                         component](KeyringWait::End end) {
        switch (end) {
        case KeyringWait::End::CancelledByUser:
            messages.MsgBox(openCancelledMessage(path));
            return;
        case KeyringWait::End::ServiceGone:
            messages.MsgBox(openFailureMessage(path, OpenError{OpenFailure::KeyringGone, {}}));
            return;
        case KeyringWait::End::StayedLocked:
            messages.MsgBox(openFailureMessage(path, OpenError{OpenFailure::KeyringLocked, {}}));
            return;
        case KeyringWait::End::Unlocked:
            break;
        }
        // Decrypts the bytes kept from the first read, not the path again, so a change to the file
        // during the wait has no effect.
        Expected<SecretBytes, OpenError> unlocked = bundleTextOf(*encrypted, keys);
        // A second request for an unlock counts as locked, so one open waits at most once.
        if (!unlocked && unlocked.error().failure == OpenFailure::UnlockNeeded)
            unlocked = unexpected(OpenError{OpenFailure::KeyringLocked, {}});
        finishOpen(list, path, unlocked, *component, messages);
    });
}

void saveBundle(EntryList& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, const std::function<void()>& redrawWindow, KeyStore& keys,
                KeyringWait* wait) {
    if (list.ListCount() == 0) {
        messages.MsgBox(QStringLiteral("Nothing to save!"));
        return;
    }
    dialog.CancelError = true;
    dialog.InitDir = bundleDialogFolder(appPath);
    if (!dialog.ShowSave())
        return;
    // An empty std::function throws when called, so the redraw is optional.
    if (redrawWindow)
        redrawWindow();

    // Taken now: the file this save's own dialog picked, and the entries as they were then.
    const QString path = dialog.FileName;
    // Encoded before a key is asked for, so entries that cannot be saved neither create a key nor
    // prompt for an unlock.
    SaveText text = encodedTextOf(list.Entries());
    if (!text) {
        messages.MsgBox(saveFailureMessage(path, text.error()));
        return;
    }
    KeyForSavesResult key = keys.keyForNewSaves();
    if (key || key.error() != KeyFailure::UnlockNeeded || !wait) {
        finishSave(path, *text, key, messages);
        return;
    }
    // The text stays in its secure memory during the wait, and copies of the callback share it
    // instead of duplicating the secret.
    auto kept = std::make_shared<SecretBytes>(std::move(*text));
    wait->waitForUnlock([&messages, &keys, path, kept](KeyringWait::End end) {
        switch (end) {
        case KeyringWait::End::CancelledByUser:
            messages.MsgBox(saveCancelledMessage(path));
            return;
        case KeyringWait::End::ServiceGone:
            messages.MsgBox(saveFailureMessage(path, SaveFailure::KeyringGone));
            return;
        case KeyringWait::End::StayedLocked:
            messages.MsgBox(saveFailureMessage(path, SaveFailure::KeyringLocked));
            return;
        case KeyringWait::End::Unlocked:
            break;
        }
        // The first answer held only an error, so the store is asked again for the key now that
        // the keyring is unlocked.
        finishSave(path, *kept, afterUnlock(keys.keyForNewSaves()), messages);
    });
}

} // namespace quellmark
