// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/SecretBytes.h"

#include <sodium.h>
#include <utility>

namespace quellmark {

bool sodiumReady() {
    // sodium_init() is safe to repeat, but once is all it needs; a negative result means the
    // library found no usable source of randomness.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

SecretBytes::SecretBytes(std::size_t size) {
    if (!sodiumReady())
        return;
    // At least one byte, so that an empty text has a buffer too. Each buffer is its own mapping:
    // Linux memory locks do not nest, so secrets that shared a page would unlock each other when
    // the first of them went.
    m_data = static_cast<unsigned char*>(sodium_malloc(size == 0 ? 1 : size));
    if (m_data)
        m_size = size;
}

SecretBytes::~SecretBytes() {
    // sodium_free() wipes, unlocks and unmaps.
    sodium_free(m_data);
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        sodium_free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

} // namespace quellmark
