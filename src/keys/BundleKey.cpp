// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/BundleKey.h"

#include <algorithm>
#include <sodium.h>
#include <string_view>
#include <utility>

namespace quellmark {
namespace {

// Keyed BLAKE2b of a fixed label: one-way, so the id tells nothing about the key.
KeyId idOf(const unsigned char* key) {
    static constexpr std::string_view kLabel = "Quellmark bundle key id";
    KeyId id{};
    // The secret goes in as the hash key and the label as the message. Changing the label or the
    // id's length would change every id, and ids stored in saved files would no longer match their
    // keys.
    crypto_generichash(id.data(), id.size(), reinterpret_cast<const unsigned char*>(kLabel.data()),
                       kLabel.size(), key, kBundleKeyBytes);
    return id;
}

} // namespace

// Takes only a valid buffer of kBundleKeyBytes, since idOf() reads that many unchecked. m_bytes is
// declared before m_id, so the id is computed from the member already filled.
BundleKey::BundleKey(SecretBytes bytes)
    : m_bytes(std::move(bytes))
    , m_id(idOf(m_bytes.data())) {}

std::optional<BundleKey> BundleKey::generate() {
    SecretBytes bytes(kBundleKeyBytes);
    if (!bytes.isValid())
        return std::nullopt;
    crypto_aead_xchacha20poly1305_ietf_keygen(bytes.data());
    return BundleKey(std::move(bytes));
}

std::optional<BundleKey> BundleKey::fromBytes(const unsigned char* source, std::size_t size) {
    // A longer input is refused, not cut: 33 bytes fail just as 31 do.
    if (size != kBundleKeyBytes)
        return std::nullopt;
    SecretBytes bytes(kBundleKeyBytes);
    if (!bytes.isValid())
        return std::nullopt;
    // Copies, so the source stays the caller's to wipe.
    std::copy_n(source, kBundleKeyBytes, bytes.data());
    return BundleKey(std::move(bytes));
}

} // namespace quellmark
