#include "bundle/SecretBytes.h"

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
    // sodium_malloc() needs at least one byte; an empty text still gets a valid buffer.
    m_data = static_cast<unsigned char*>(sodium_malloc(size == 0 ? 1 : size));
    if (m_data)
        m_size = size;
}

SecretBytes::~SecretBytes() {
    release();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void SecretBytes::release() {
    // sodium_free() wipes the memory before unmapping it.
    if (m_data)
        sodium_free(m_data);
    m_data = nullptr;
    m_size = 0;
}

} // namespace quellmark
