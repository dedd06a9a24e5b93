// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"

#include <QString>
#include <functional>

namespace quellmark {

class CommonDialog;
class EntryList;
class MessageService;

// How a request whose key lies behind a locked keyring waits for the desktop's unlock prompt
// without holding up the window: the window shows the wait, takes no input meanwhile, and runs
// `then` from its event loop once the wait is over, after the handler that began it has returned.
// A wait that the program's end cuts short never runs `then`: nothing is written or read.
class KeyringWait {
public:
    enum class End { Unlocked, StayedLocked, ServiceGone, CancelledByUser };

    virtual ~KeyringWait() = default;
    virtual void waitForUnlock(std::function<void(End)> then) = 0;
};

// Where the open and save dialogs start: the program folder when the user may write there (a
// build folder, a portable copy), otherwise the user's documents folder, or home without one. An
// installed program folder is read-only, and every save there would fail.
QString bundleDialogFolder(const QString& appPath);

// "Open bundle" and "Open": replaces the list's entries with the chosen file's lines. Cancelling
// the dialog changes nothing, whatever the dialog's CancelError says, so an earlier file is never
// read again over unsaved work. The list changes only once the whole file has been read and, if
// encrypted, found authentic; any failure is told and leaves the list as it was. The file is read
// when it is chosen; if its key lies behind a locked keyring, the open waits through `wait` and
// then decrypts what it read (without `wait` it fails as locked).
void openBundle(EntryList& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, KeyStore& keys, KeyringWait* wait = nullptr);

// "Save bundle" and "Save": writes the list, encrypted, to the chosen file. A save that fails is
// told and leaves the old file exactly as it was; one whose file was replaced but could not be
// confirmed on the disk says just that. The file name and the list's entries are taken when the
// file is chosen: a save that waits for the keyring writes those, to that file, whatever happens
// to the list or the dialog meanwhile. `redrawWindow` runs as soon as the dialog has closed, so
// the window it covered is whole again while the save works and when it tells how it went.
void saveBundle(EntryList& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, const std::function<void()>& redrawWindow, KeyStore& keys,
                KeyringWait* wait = nullptr);

} // namespace quellmark
