#pragma once

#include "platform/LargeBuffer.h"

#include <cstddef>

namespace quellmark {

// libsodium must be set up once before any of its calls; false when it cannot be, and then nothing
// is protected or turned back.
bool sodiumReady();

// Memory for keys and bundle text in the clear: kept out of swap and core dumps where the system
// allows, and wiped before it is given back.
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
    void release();

    unsigned char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_locked = false;
    // Holds a large buffer's memory; a small one comes from the heap.
    LargeBuffer m_large;
};

} // namespace quellmark
