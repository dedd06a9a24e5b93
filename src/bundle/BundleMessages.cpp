// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleMessages.h"

#include "keys/KeyFileLocation.h"
#include "keys/SessionBus.h"
#include "platform/files/OwnerOnlyRules.h"

#include <QDir>

namespace quellmark {
namespace {

// Looks the path up afresh on each call and gives it the platform's separators, so the result is
// meant for showing, not for opening the file.
QString keyFile() {
    return QDir::toNativeSeparators(keyFilePath());
}

// What is wrong with a refused key file, and what to do before trying `again`.
QString keyFileRefused(const QString& again) {
    // `again` ends the sentence, so it must be a lower-case command with its own full stop: "open
    // the file again." gives "Mend it, then open the file again." The rule's words must likewise
    // read on from "it must".
    return QStringLiteral("the key file ") + keyFile() +
           QStringLiteral(" cannot be used: it must ") + ownerOnlyFileRule() +
           QStringLiteral(" and hold one key. Mend it, then ") + again;
}

// The same when the fault lies with the folder that holds the key file: dotfile managers link
// whole folders, and the file inside may be faultless.
QString keyFolderRefused(const QString& again) {
    // The folder rule closes its sentence here, so ownerOnlyFolderRule() must return words without
    // a full stop; the next literal adds it.
    return QStringLiteral("the key folder ") + QDir::toNativeSeparators(keyFolderPath()) +
           QStringLiteral(" cannot be used: it must ") + ownerOnlyFolderRule() +
           QStringLiteral(". Mend it, then ") + again;
}

// What stands between the user and the bundle key in the keyring, each said here once, and what
// to do before trying `again`.
QString keyringLocked(const QString& again) {
    // This text joins `again` with "and", where the others use "then", so a caller's phrase has to
    // read well after either word.
    return QStringLiteral("your keyring is locked or did not answer, so the bundle key in it is "
                          "out of reach. Unlock your keyring and ") +
           again;
}

QString keyringGone(const QString& again) {
    return QStringLiteral("your keyring went away while it was being unlocked (its service "
                          "ended), so the bundle key in it is out of reach. Nothing was changed. "
                          "Start your desktop's keyring again, or log in again, then ") +
           again;
}

// The bus address is asked for while the message is being built; the failure value itself does not
// carry it.
QString sessionBusUnreachable(const QString& again) {
    return QStringLiteral("the session bus ") + configuredSessionBus().where +
           QStringLiteral(", the way to your keyring, does not answer, so the bundle key in your "
                          "keyring is out of reach. Nothing was changed. A terminal multiplexer, "
                          "su or sudo can keep the address of a bus that has ended: start "
                          "Quellmark from your desktop session, or log in again, then ") +
           again;
}

// The system's words end without a full stop; ours follow them.
QString withoutFullStop(QString reason) {
    // Strips every trailing full stop, so "Permission denied..." becomes "Permission denied". An
    // empty reason ends the loop at once, and a full stop followed by a space stays.
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

} // namespace

// Each text goes on from "Cannot open <path>: ", so it begins in lower case. The switch has no
// default, which lets a compiler that checks enum switches point out a failure added without a
// message.
QString openFailureMessage(const QString& path, const OpenError& error) {
    const QString file = QStringLiteral("Cannot open ") + path + QStringLiteral(": ");
    switch (error.failure) {
    case OpenFailure::CannotRead:
        // Only this case uses error.reason. A reason of "Permission denied." loses its full stop
        // and gets one back from the next literal, so the sentence never ends in two.
        return file + withoutFullStop(error.reason) +
               QStringLiteral(". Check the file's name and that you may read it, then open it "
                              "again.");
    case OpenFailure::TooLarge:
        // The figure is typed out by hand and has to agree with kMaxBundleFileBytes, as does the
        // one in saveFailureMessage().
        return file + QStringLiteral("it is larger than 64 MiB, far larger than any bundle. "
                                     "Choose a bundle file.");
    case OpenFailure::NotABundle:
        return file + QStringLiteral("it is not a bundle file, or it is damaged. Open another "
                                     "bundle, or a backup copy of this one.");
    case OpenFailure::KeyNotHeld:
        return file + QStringLiteral("it was saved under a key that this account does not hold. "
                                     "Open it in the account that saved it, or bring that "
                                     "account's bundle key back from a backup.");
    // Both failures call for the same act, unlocking the keyring and opening the file again, so
    // they share one text.
    case OpenFailure::KeyringLocked:
    case OpenFailure::UnlockNeeded:
        return file + keyringLocked(QStringLiteral("open the file again."));
    case OpenFailure::KeyringGone:
        return file + keyringGone(QStringLiteral("open the file again."));
    case OpenFailure::BusUnreachable:
        return file + sessionBusUnreachable(QStringLiteral("open the file again."));
    case OpenFailure::KeyringUnreachable:
        // Unlike KeyNotHeld, this does not say that the account lacks the key: the key file was
        // ruled out, but the keyring could not be asked.
        return file + QStringLiteral("its key is not in the key file ") + keyFile() +
               QStringLiteral(", and may be in a keyring that this session cannot reach (it has "
                              "no desktop keyring). Open it in a desktop session of the account "
                              "that saved it.");
    case OpenFailure::KeyFileRefused:
        return file + keyFileRefused(QStringLiteral("open the file again."));
    case OpenFailure::KeyFolderRefused:
        return file + keyFolderRefused(QStringLiteral("open the file again."));
    // Leaves the switch for the return below it, which also gives a value outside the enum a
    // message.
    case OpenFailure::NoMemory:
        break;
    }
    return file + QStringLiteral("there is not enough memory to read it safely. Close other "
                                 "programs and open it again.");
}

// `reason` is read only for WriteRefused and NotConfirmed, so those two callers must pass one; the
// other cases ignore it.
QString saveFailureMessage(const QString& path, SaveFailure failure, const QString& reason) {
    const QString file = QStringLiteral("Cannot save ") + path + QStringLiteral(": ");
    switch (failure) {
    // Leaves out the path, because the trouble lies in an entry and choosing another file would
    // not cure it.
    case SaveFailure::Unrepresentable:
        return QStringLiteral(
            "Cannot save: an entry holds characters that a bundle file cannot store!");
    case SaveFailure::WriteRefused:
        // Promises an untouched disk, so this failure may be reported only while the old file
        // still stands.
        return file + withoutFullStop(reason) +
               QStringLiteral(". Nothing was changed on the disk. Choose a folder you may write "
                              "to, on a disk with room, and save again.");
    // Does without the "Cannot save" prefix, since the new bundle is in place. On POSIX systems a
    // folder must be opened before fsync() can confirm a change in it, as syncFolder() does for
    // the key's folder, so one that can be written but not read may take the file and still leave
    // it unconfirmed.
    case SaveFailure::NotConfirmed:
        // The old file is gone: "Nothing was changed" would be untrue here.
        return QStringLiteral("File ") + path +
               QStringLiteral(" saved, but the system could not confirm that it is safely on the "
                              "disk (") +
               withoutFullStop(reason) +
               QStringLiteral("). The file holds the new bundle now, yet a crash or power cut "
                              "soon could undo the save. Save again, to a folder that you may "
                              "read as well as write, to be sure.");
    case SaveFailure::KeyringLocked:
        return file + keyringLocked(QStringLiteral("save again."));
    case SaveFailure::KeyringGone:
        return file + keyringGone(QStringLiteral("save again."));
    case SaveFailure::BusUnreachable:
        return file + sessionBusUnreachable(QStringLiteral("save again."));
    case SaveFailure::KeyFileRefused:
        return file + keyFileRefused(QStringLiteral("save again."));
    case SaveFailure::KeyFolderRefused:
        return file + keyFolderRefused(QStringLiteral("save again."));
    case SaveFailure::CannotKeepKey:
        // Names both homes a key can have, as neither kept it; "that folder" is the one holding
        // the key file just named.
        return file +
               QStringLiteral("no key to protect the bundle with could be kept, in your "
                              "keyring or in ") +
               keyFile() +
               QStringLiteral(". Check that you may write to that folder, then save again.");
    case SaveFailure::TooLarge:
        // The limit counts the encrypted file: 67,108,864 bytes less 79 of header and tag leaves
        // 67,108,785 for the text, in which each entry also takes two bytes for its CR LF.
        return file + QStringLiteral("the bundle would be larger than 64 MiB, more than a bundle "
                                     "file may hold. Delete some entries and save again.");
    case SaveFailure::NoMemory:
        break;
    }
    return file + QStringLiteral("there is not enough memory to protect the bundle. Close other "
                                 "programs and save again.");
}

// Says nothing of whether the bundle was saved, so it stays true after a failed save too.
QString newKeyFileMessage() {
    return QStringLiteral("A new bundle key was made and kept in the key file ") + keyFile() +
           QStringLiteral(", since this session has no keyring to keep it in (a keyring of your "
                          "desktop's may hold another). Back that file up: bundles saved with "
                          "its key cannot be opened without it.");
}

// Cancelling is the user's choice and has no value in OpenFailure or SaveFailure, hence separate
// wording without advice.
QString openCancelledMessage(const QString& path) {
    return QStringLiteral("You cancelled the wait for your keyring: ") + path +
           QStringLiteral(" was not opened, and nothing was changed.");
}

// Nothing has changed because the key is needed to encrypt, and the wait for it comes before any
// writing.
QString saveCancelledMessage(const QString& path) {
    return QStringLiteral("You cancelled the wait for your keyring: ") + path +
           QStringLiteral(" was not saved, and nothing was changed.");
}

// Names no path: every line of any bundle goes through the component, so another file would fare
// no better.
QString textComponentMissingMessage() {
    return QStringLiteral("Cannot open bundles: the text component could not be started. Install "
                          "Quellmark again.");
}

} // namespace quellmark
