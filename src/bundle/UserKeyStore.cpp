#include "bundle/UserKeyStore.h"

#include "bundle/KeyFileStore.h"

namespace quellmark {

// Opening a file: the key file first, then the keyring. Ids are unique to their keys, so the order
// changes no answer; the key file answers at once, and so files saved with it still open at once
// while the keyring hangs. Nothing found means the file cannot be opened, nothing more.
std::optional<BundleKey> UserKeyStore::findKey(const KeyId& id) {
    if (std::optional<BundleKey> key = KeyFileStore().findKey(id))
        return key;
    return m_keyring.findKey(id);
}

// The key for new saves:
//
//   keyring \ key file    | holds a key (F)   | missing              | there but refused
//   ----------------------+-------------------+----------------------+------------------
//   holds a key (K)       | K                 | K                    | K
//   empty, can take one   | F, copied into    | a new key, kept only | none
//                         | the keyring       | if the keyring gives |
//                         |                   | it back unchanged    |
//   no keyring            | F                 | a new key file, kept | none
//                         |                   | only if it reads back|
//   undecided             | F                 | none                 | none
//
// "No keyring": no session bus, no Secret Service on it, or a service with neither a keyring to
// save into nor anything locked. "Undecided": locked anywhere, an item of ours that cannot be read,
// a refusal, an error, or no answer within the bound. "None" fails the save and leaves every file
// and key as it was.
//
// A session with no keyring at all (a console, ssh) keeps its key in the key file as before, and
// makes one when there is none, although the user's desktop keyring may hold a key out of its
// reach. That key and its files stay as they are, and each file opens wherever its key can be
// reached; refusing instead would make saving impossible wherever there is no session bus. A
// keyring that is there but cannot answer is another matter: its key may be the very one to use.
//
// Copying F into the keyring keeps the key the same, so every file stays readable and new saves
// still use the one key; F stays in its file, since the keyring may later be lost or out of reach.
// Apart from a session with no keyring, a new key is made only where both stores have shown they
// hold none; and a new key is used only once the store it went into gives it back unchanged.
std::optional<BundleKey> UserKeyStore::keyForNewSaves() {
    KeyFileRead file = KeyFileStore::read();
    KeyringSurvey keyring = m_keyring.survey();
    switch (keyring.state) {
    case KeyringState::HasKey:
        return std::move(keyring.key);
    case KeyringState::Empty:
        if (file.state == KeyFileState::Loaded) {
            // Whether or not the copy is kept, F is the key to use.
            m_keyring.storeKey(*file.key);
            return std::move(file.key);
        }
        if (file.state == KeyFileState::Missing) {
            std::optional<BundleKey> key = BundleKey::generate();
            if (key && m_keyring.storeKey(*key))
                return key;
        }
        return std::nullopt;
    case KeyringState::NoKeyring:
        if (file.state == KeyFileState::Loaded)
            return std::move(file.key);
        if (file.state == KeyFileState::Missing)
            return KeyFileStore::create();
        return std::nullopt;
    case KeyringState::Undecided:
        if (file.state == KeyFileState::Loaded)
            return std::move(file.key);
        return std::nullopt;
    }
    return std::nullopt;
}

KeyStore& userKeyStore() {
    static UserKeyStore store;
    return store;
}

} // namespace quellmark
