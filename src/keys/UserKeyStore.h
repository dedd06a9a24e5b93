// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"
#include "keys/SecretServiceStore.h"

namespace quellmark {

// The user's keys in both their homes: the desktop's keyring and the key file. A protected file
// names its key by id, so it opens from whichever store holds that key; new saves use the keyring
// when one can be used. A locked keyring that stands between the user and a key is answered with
// UnlockNeeded, so the caller can have the desktop's own prompt shown. What it never does is make a
// key while a keyring that is there may hold one: a keyring that stays locked, refuses, fails or
// hangs, or the session bus in front of it that cannot be reached, makes its files unreadable for
// now, and is never a reason for a new key. The decision table is in UserKeyStore.cpp.
class UserKeyStore final : public KeyStore {
public:
    KeyResult findKey(const KeyId& id) override;
    KeyForSavesResult keyForNewSaves() override;
    std::unique_ptr<UnlockRequest> requestUnlock(std::function<void(UnlockOutcome)> done) override;

private:
    SecretServiceStore m_keyring;
};

} // namespace quellmark
