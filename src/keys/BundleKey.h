// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/SecretBytes.h"

#include <array>
#include <cstddef>
#include <optional>

namespace quellmark {

inline constexpr std::size_t kBundleKeyBytes = 32;
inline constexpr std::size_t kKeyIdBytes = 16;

// Names a key in a protected file without revealing it, so that a file can say which key turns it
// back and any store that holds that key can answer.
using KeyId = std::array<unsigned char, kKeyIdBytes>;

// One user's bundle key, held in memory that is wiped when the key goes.
class BundleKey final {
public:
    // A fresh random key; empty when no secure memory or randomness is to be had.
    static std::optional<BundleKey> generate();
    // Empty unless exactly kBundleKeyBytes are given.
    static std::optional<BundleKey> fromBytes(const unsigned char* bytes, std::size_t size);

    const unsigned char* bytes() const { return m_bytes.data(); }
    // Derived from the key itself, so the same key has the same id in every store.
    const KeyId& id() const { return m_id; }

private:
    explicit BundleKey(SecretBytes bytes);

    SecretBytes m_bytes;
    KeyId m_id{};
};

} // namespace quellmark
