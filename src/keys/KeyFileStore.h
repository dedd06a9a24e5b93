// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/BundleKey.h"

#include <QString>
#include <optional>

namespace quellmark {

enum class KeyFileState { Loaded, Missing, Unusable };

struct KeyFileRead {
    KeyFileState state;
    std::optional<BundleKey> key; // only when Loaded
    // Unusable because of the key folder, not the file: a link in its place, a folder of another
    // owner, or one open to others that could not be closed to them.
    bool folderRefused = false;
};

// The user's key in a file of their own: <generic data location>/quellmark/bundle.key, the folder
// 0700 and the file 0600. The key is only ever read from a file that is the user's, private, of a
// single link and of the right length; a file that fails is refused and left as it is, because
// replacing it would lock the user out of every bundle saved with the old key.
class KeyFileStore final {
public:
    // Resolved at every use, so the store follows the data location it is asked from.
    static QString keyFilePath();
    // The folder that holds it.
    static QString keyFolderPath();

    // The key file as it is now: its key, no file at all, or a file that is there and refused.
    static KeyFileRead read();
    // A new key in a new key file, written and read back; an existing file is never replaced
    // (one that another instance made a moment ago gives its own key, if it can be used).
    static std::optional<BundleKey> create();
};

} // namespace quellmark
