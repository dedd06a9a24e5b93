// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"

#include <memory>

namespace quellmark {

// The user's bundle keys where the system keeps them. On Windows: one key, in a file protected
// for the user's account by the system's data protection (DPAPI), in the user's local application
// data. On Linux: the user's keys in both their homes, the desktop's keyring and the key file. A
// protected file names its key by id, so it opens from whichever store holds that key; new saves
// use the keyring when one can be used. A locked keyring that stands between the user and a key is
// answered with UnlockNeeded, so the caller can have the desktop's own prompt shown. What it never
// does is make a key while a keyring that is there may hold one: a keyring that stays locked,
// refuses, fails or hangs, or the session bus in front of it that cannot be reached, makes its
// files unreadable for now, and is never a reason for a new key. The decision table is in
// keys/linux/UserKeyStore.cpp.
class UserKeyStore final : public KeyStore {
public:
    UserKeyStore();
    ~UserKeyStore() override;
    UserKeyStore(const UserKeyStore&) = delete;
    UserKeyStore& operator=(const UserKeyStore&) = delete;

    KeyResult findKey(const KeyId& id) override;
    KeyForSavesResult keyForNewSaves() override;
    std::unique_ptr<UnlockRequest> requestUnlock(std::function<void(UnlockOutcome)> done) override;

private:
    // The system's own stores.
    struct Stores;
    std::unique_ptr<Stores> m_stores;
};

} // namespace quellmark
