// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quellmark {

// libsodium must be set up once before any of its calls; false when it cannot be, and then nothing
// is encrypted or decrypted.
bool sodiumReady();

// Memory for keys and bundle text in the clear, from sodium_malloc(): pages of its own between
// guard pages, locked out of swap where the system allows, left out of core dumps, and wiped when
// they are given back.
class SecretBytes final {
public:
    explicit SecretBytes(std::size_t size);
    ~SecretBytes();
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    // False when the memory could not be had; the object then holds nothing.
    bool isValid() const { return m_data != nullptr; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace quellmark
