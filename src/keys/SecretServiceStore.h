// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"

#include <chrono>
#include <optional>
#include <string>

namespace quellmark {

// How long one conversation with the keyring may hold up the window.
inline constexpr std::chrono::milliseconds kKeyringCallBound{3000};

// What the desktop's keyring says about keys for new saves.
enum class KeyringState {
    // No session bus set up (SessionBus.h), no Secret Service on it, or a service with no keyring
    // to save into and nothing locked: certainly no key of ours in there.
    NoKeyring,
    // At least one key of ours that can be read; the oldest is given.
    HasKey,
    // Reachable and unlocked, no key of ours and nothing locked anywhere, a default keyring that
    // can take one.
    Empty,
    // Reachable, no readable key of ours, and a keyring or an item of ours locked: a key of ours
    // may be there out of sight until the keyring is unlocked.
    Locked,
    // Refused, failed or too slow to answer, or an item of ours that holds no key: a key of ours
    // may be there out of sight.
    Undecided,
    // The session bus that this session is set up to use cannot be reached: the keyring behind it
    // may hold a key of ours.
    BusUnreachable,
};

struct KeyringSurvey {
    KeyringState state = KeyringState::Undecided;
    std::optional<BundleKey> key; // with HasKey only
    // Why the state is not HasKey or Empty, in the service's or the system's own words.
    std::string cause;
};

struct KeyringLookup {
    KeyResult key;
    // The failure is KeyringLocked because a keyring or an item of ours is locked, not because the
    // service refused, failed or was silent: unlocking may bring the key into sight.
    bool locked = false;
    // Why it failed, in the service's or the system's own words; empty with NotHeld.
    std::string cause;
};

// Bundle keys as items of the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC...)
// through libsecret: schema "io.github.quellmark.BundleKey", attribute key-id (the key's id in
// hex), label "Quellmark bundle key", the key in hex as the secret. Only requestUnlock() asks the
// user anything, and then through the Secret Service's own prompt: the keyring password never
// passes through this program. Every other call returns within kKeyringCallBound, whatever the
// service does. Why a call failed is written to the "quellmark.keyring" log (keyringLog).
class SecretServiceStore final {
public:
    // The key with this id, if an unlocked item holds it and the item's secret really has that id.
    // NotHeld only when the keyring certainly lacks it; KeyringUnreachable when this session has no
    // keyring to ask (no session bus set up, no Secret Service on it); SessionBusUnreachable when
    // the bus it is set up to use cannot be reached; KeyringLocked when it may be out of sight.
    KeyringLookup findKey(const KeyId& id);
    KeyringSurvey survey();
    // Asks the Secret Service to unlock what stands locked through the desktop's own prompt, and
    // returns at once; see KeyStore::requestUnlock and requestKeyringUnlock, which says how a wait
    // ends and why the prompt, once up, is left to the user. Unlocked means something was
    // unlocked, or nothing was locked any more, so that a second look may find what the first
    // could not see. While an unlock's prompt is up, findKey() and survey() answer "locked" at
    // once, and a new request joins that unlock. Call from the main thread only.
    std::unique_ptr<UnlockRequest> requestUnlock(std::function<void(UnlockOutcome)> done);
    // Puts the key into the default keyring; true only when the keyring then gives it back
    // unchanged. The key id is part of the item's attributes, so this can only ever replace an
    // item that holds this very key.
    bool storeKey(const BundleKey& key);
};

} // namespace quellmark
