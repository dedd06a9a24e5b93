#pragma once

#include "bundle/BundleKey.h"

#include <optional>

namespace quellmark {

// Where bundle keys are kept. Every protected file names its key by id, so a file opens as long as
// some store still holds that key, whichever store new saves use.
class KeyStore {
public:
    virtual ~KeyStore() = default;

    // The key with this id; empty when the store does not hold it or cannot be read. An empty
    // answer only ever means "this file cannot be opened", never "make a new key".
    virtual std::optional<BundleKey> findKey(const KeyId& id) = 0;

    // The key that new saves are protected with. A store that holds no key at all makes one; a
    // store whose key exists but cannot be used answers empty and leaves that key alone.
    virtual std::optional<BundleKey> keyForNewSaves() = 0;
};

// The store of the user running the program.
KeyStore& userKeyStore();

} // namespace quellmark
