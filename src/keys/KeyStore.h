// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/BundleKey.h"
#include "platform/Expected.h"

#include <functional>
#include <memory>

namespace quellmark {

// Why no key could be had, in the words the user is told.
enum class KeyFailure {
    // No store of this account holds the key: another account saved the file, or the key is lost.
    NotHeld,
    // A keyring that may hold the key is locked (and the user did not unlock it when asked),
    // refused, failed or gave no answer in time.
    KeyringLocked,
    // A locked keyring stands between the user and the key, and the desktop's own prompt may
    // unlock it: ask the user (requestUnlock), then try again. A store says this only where no
    // other key will do, so the answer after an unlock is the real one.
    UnlockNeeded,
    // No store that this session can reach holds the key, and this session has no keyring to ask
    // (no session bus, or no Secret Service on it): the key may be in the user's desktop keyring.
    KeyringUnreachable,
    // The session bus that this session is set up to use cannot be reached (an address left over
    // from a session that has ended, a bus that crashed): the keyring behind it may hold the key,
    // so nothing may be made in its place.
    SessionBusUnreachable,
    // The key file is there but refused: someone else owns it, others may read it, or its size is
    // wrong. It is never replaced, since bundles may be saved with it.
    KeyFileRefused,
    // The same, because of the folder that holds the key file: a symbolic link in its place,
    // another owner, or open to others.
    KeyFolderRefused,
    // No key existed, and a new one could not be kept: the key folder cannot be written, the
    // keyring refused it, or no secure memory was to be had.
    CannotKeep,
};

using KeyResult = Expected<BundleKey, KeyFailure>;

// The key that new saves are encrypted with.
struct KeyForSaves {
    BundleKey key;
    // This very call made the key and kept it in a new key file (KeyFileStore), since the session
    // has no keyring to keep it in. The user is told that a new key exists and where it lives: a
    // keyring out of this session's reach may hold another, and bundles saved with this one open
    // nowhere without that file.
    bool inNewKeyFile = false;
};

using KeyForSavesResult = Expected<KeyForSaves, KeyFailure>;

// How a wait for the desktop's unlock prompt ended.
enum class UnlockOutcome {
    // Something was unlocked, or nothing stood locked any more: look for the key again.
    Unlocked,
    // The prompt was dismissed or could not be shown, or the service failed, refused or did not
    // answer in time: the keyring stays locked.
    StayedLocked,
    // The Secret Service left the bus while it was being asked.
    ServiceGone,
};

// An unlock under way. Destroying it withdraws the request on our side only: its end is never
// told, and a prompt the desktop already shows is left for the user to answer or cancel.
class UnlockRequest {
public:
    virtual ~UnlockRequest() = default;
};

// Where bundle keys are kept. Every encrypted file names its key by id, so a file opens as long as
// some store still holds that key, whichever store new saves use.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The key with this id. A failure only ever means "this file cannot be opened now", never
    // "make a new key".
    virtual KeyResult findKey(const KeyId& id) = 0;

    // The key that new saves are encrypted with. A store that holds no key at all makes one; a
    // store whose key exists but cannot be used fails and leaves that key alone.
    virtual KeyForSavesResult keyForNewSaves() = 0;

    // After UnlockNeeded: asks the desktop to unlock what stands locked, through its own prompt,
    // and returns at once, so the window goes on while the user answers. `done` is called later
    // from the main thread's event loop, never from inside this call. Empty when no request could
    // be made; `done` is then never called.
    virtual std::unique_ptr<UnlockRequest> requestUnlock(std::function<void(UnlockOutcome)> done) {
        static_cast<void>(done);
        return nullptr;
    }
};

} // namespace quellmark
