// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"

#include <chrono>
#include <optional>

namespace quellmark {

// How long one conversation with the keyring may hold up the window.
inline constexpr std::chrono::milliseconds kKeyringCallBound{3000};

// What the desktop's keyring says about keys for new saves.
enum class KeyringState {
    // No session bus, no Secret Service on it, or a service with no keyring to save into and
    // nothing locked: certainly no key of ours in there.
    NoKeyring,
    // At least one key of ours that can be read; the oldest is given.
    HasKey,
    // Reachable and unlocked, no key of ours and nothing locked anywhere, a default keyring that
    // can take one.
    Empty,
    // Locked, refused, failed or too slow to answer: a key of ours may be there out of sight.
    Undecided,
};

struct KeyringSurvey {
    KeyringState state = KeyringState::Undecided;
    std::optional<BundleKey> key; // with HasKey only
};

// Bundle keys as items of the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...)
// through libsecret: schema "io.github.quellmark.BundleKey", attribute key-id (the key's id in
// hex), label "Quellmark bundle key", the key in hex as the secret. It never unlocks a keyring and
// never asks the user anything: a locked keyring is one whose keys cannot be seen right now. Every
// call returns within kKeyringCallBound, whatever the service does.
class SecretServiceStore final {
public:
    // The key with this id, if an unlocked item holds it and the item's secret really has that id.
    // NotHeld only when the keyring certainly lacks it; KeyringLocked when it may be out of sight.
    KeyResult findKey(const KeyId& id);
    KeyringSurvey survey();
    // Puts the key into the default keyring; true only when the keyring then gives it back
    // unchanged. The key id is part of the item's attributes, so this can only ever replace an
    // item that holds this very key.
    bool storeKey(const BundleKey& key);
};

} // namespace quellmark
