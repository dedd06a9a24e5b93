// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/UserKeyStore.h"

#include "keys/KeyFileStore.h"
#include "keys/SecretServiceStore.h"

namespace quellmark {
namespace {

// A refused key file, named by where its fault lies.
KeyFailure refused(const KeyFileRead& file) {
    return file.folderRefused ? KeyFailure::KeyFolderRefused : KeyFailure::KeyFileRefused;
}

} // namespace

struct UserKeyStore::Stores {
    SecretServiceStore keyring;
};

UserKeyStore::UserKeyStore()
    : m_stores(std::make_unique<Stores>()) {}

UserKeyStore::~UserKeyStore() = default;

// Opening a file: the key file first, then the keyring. Ids are unique to their keys, so the order
// changes no answer; the key file answers at once, and so files saved with it still open at once
// while the keyring hangs, and without asking the user to unlock anything. A keyring that is
// locked asks for an unlock, through the desktop's prompt, and is looked at again once it has. A
// failure means the file cannot be opened now, nothing more; it says why, so that a locked or
// unreachable keyring is not mistaken for a key this account never had.
KeyResult UserKeyStore::findKey(const KeyId& id) {
    KeyFileRead file = KeyFileStore::read();
    if (file.state == KeyFileState::Loaded && file.key->id() == id)
        return std::move(*file.key);
    KeyringLookup inKeyring = m_stores->keyring.findKey(id);
    if (inKeyring.locked)
        return unexpected(KeyFailure::UnlockNeeded);
    // A refused key file may be the very one that holds the key.
    if (!inKeyring.key &&
        (inKeyring.key.error() == KeyFailure::NotHeld ||
         inKeyring.key.error() == KeyFailure::KeyringUnreachable) &&
        file.state == KeyFileState::Unusable)
        return unexpected(refused(file));
    return std::move(inKeyring.key);
}

// The key for new saves:
//
//   keyring \ key file    | holds a key (F)   | missing              | there but refused
//   ----------------------+-------------------+----------------------+------------------
//   holds a key (K)       | K                 | K                    | K
//   empty, can take one   | F, copied into    | a new key, kept only | none: refused
//                         | the keyring       | if the keyring gives |
//                         |                   | it back unchanged    |
//   no keyring            | F                 | a new key file, kept | none: refused
//                         |                   | only if it reads back|
//                         |                   | and told to the user |
//   locked, or undecided  | F                 | none: locked         | none: locked
//   bus out of reach      | F                 | none: bus            | none: bus
//
// "No keyring": no session bus set up at all (SessionBus.h), no Secret Service on the bus, or a
// service with neither a keyring to save into nor anything locked. "Locked": a keyring or an item
// of ours locked. "Undecided": an item of ours that cannot be read, a refusal, an error, or no
// answer within the bound. "Bus out of reach": a session bus is set up but cannot be reached, so
// the keyring behind it may well hold the user's key. "None" fails the save and leaves every file
// and key as it was; it tells the user what to mend first: unlock the keyring, reach the session's
// bus, or mend the key file.
//
// A locked keyring that stands between the user and any key (no usable key file) answers
// UnlockNeeded, so that the desktop's own prompt can be shown; the caller then asks again, and
// the table applies to what the keyring shows by then. Where the key file already gives a key,
// the save goes ahead with it and asks the user nothing.
//
// A session with no keyring at all (a console, ssh) keeps its key in the key file, and
// makes one when there is none, although the user's desktop keyring may hold a key out of its
// reach. That key and its files stay as they are, and each file opens wherever its key can be
// reached; refusing instead would make saving impossible wherever there is no session bus. So the
// user is told of the new key and its file, which the bundles saved from now on need. A keyring
// that is there but cannot answer, or behind a bus that cannot be reached, is another matter: its
// key may be the very one to use.
//
// Copying F into the keyring keeps the key the same, so every file stays readable and new saves
// still use the one key; F stays in its file, since the keyring may later be lost or out of reach.
// Apart from a session with no keyring, a new key is made only where both stores have shown they
// hold none; and a new key is used only once the store it went into gives it back unchanged.
KeyForSavesResult UserKeyStore::keyForNewSaves() {
    KeyFileRead file = KeyFileStore::read();
    KeyringSurvey keyring = m_stores->keyring.survey();
    if (keyring.state == KeyringState::Locked && file.state != KeyFileState::Loaded)
        return unexpected(KeyFailure::UnlockNeeded);
    if (keyring.state == KeyringState::HasKey)
        return KeyForSaves{std::move(*keyring.key)};
    if (file.state == KeyFileState::Loaded) {
        // Whether or not the copy is kept, F is the key to use.
        if (keyring.state == KeyringState::Empty)
            m_stores->keyring.storeKey(*file.key);
        return KeyForSaves{std::move(*file.key)};
    }
    switch (keyring.state) {
    case KeyringState::Locked:
    case KeyringState::Undecided:
        return unexpected(KeyFailure::KeyringLocked);
    case KeyringState::BusUnreachable:
        return unexpected(KeyFailure::SessionBusUnreachable);
    case KeyringState::Empty:
        if (file.state == KeyFileState::Missing) {
            std::optional<BundleKey> key = BundleKey::generate();
            if (key && m_stores->keyring.storeKey(*key))
                return KeyForSaves{std::move(*key)};
            return unexpected(KeyFailure::CannotKeep);
        }
        break;
    case KeyringState::NoKeyring:
        if (file.state == KeyFileState::Missing) {
            if (std::optional<BundleKey> key = KeyFileStore::create())
                return KeyForSaves{std::move(*key), true};
            return unexpected(KeyFailure::CannotKeep);
        }
        break;
    case KeyringState::HasKey:
        break;
    }
    return unexpected(refused(file));
}

std::unique_ptr<UnlockRequest>
UserKeyStore::requestUnlock(std::function<void(UnlockOutcome)> done) {
    return m_stores->keyring.requestUnlock(std::move(done));
}

} // namespace quellmark
