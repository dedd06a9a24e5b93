#pragma once

#include "bundle/KeyStore.h"

#include <QString>

namespace quellmark {

// The user's key in a file of their own: <generic data location>/quellmark/bundle.key, the folder
// 0700 and the file 0600. The key is only ever read from a file that is the user's, private and
// of the right length; a file that fails is refused and left as it is, because replacing it would
// lock the user out of every bundle saved with the old key.
class KeyFileStore final : public KeyStore {
public:
    // Resolved at every use, so the store follows the data location it is asked from.
    static QString keyFilePath();

    std::optional<BundleKey> findKey(const KeyId& id) override;
    std::optional<BundleKey> keyForNewSaves() override;
};

} // namespace quellmark
