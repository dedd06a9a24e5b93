#include "bundle/SecretBytes.h"

#include <cstdlib>
#include <sodium.h>
#include <utility>

namespace quellmark {

bool sodiumReady() {
    // sodium_init() is safe to repeat, but once is all it needs; a negative result means the
    // library found no usable source of randomness.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

namespace {
// From this size on a buffer is mapped on its own rather than taken from the heap: a bundle's text
// then never lies among the heap's other blocks, and costs few page faults to lock.
constexpr std::size_t kLargeSecret = 64 * 1024;
} // namespace

SecretBytes::SecretBytes(std::size_t size) {
    if (!sodiumReady())
        return;
    // Locked memory rather than sodium_malloc(): a bundle's text runs to megabytes, and
    // sodium_malloc() maps, fences and unmaps fresh small pages every time, which costs an open
    // more than turning the text back does. At least one byte, so an empty text has a buffer too.
    const std::size_t span = size == 0 ? 1 : size;
    if (span >= kLargeSecret) {
        if (!m_large.reserve(span))
            return;
        m_data = reinterpret_cast<unsigned char*>(m_large.data());
    } else {
        m_data = static_cast<unsigned char*>(std::malloc(span));
        if (!m_data)
            return;
    }
    m_size = size;
    // Best effort: beyond the user's lock limit the memory is still wiped, only not kept from swap.
    m_locked = sodium_mlock(m_data, span) == 0;
}

SecretBytes::~SecretBytes() {
    release();
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_locked(std::exchange(other.m_locked, false))
    , m_large(std::move(other.m_large)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_locked = std::exchange(other.m_locked, false);
        m_large = std::move(other.m_large);
    }
    return *this;
}

void SecretBytes::release() {
    if (!m_data)
        return;
    const std::size_t span = m_size == 0 ? 1 : m_size;
    // sodium_munlock() wipes before it unlocks.
    if (!m_locked || sodium_munlock(m_data, span) != 0)
        sodium_memzero(m_data, span);
    if (m_large.data())
        m_large = LargeBuffer();
    else
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_locked = false;
}

} // namespace quellmark
