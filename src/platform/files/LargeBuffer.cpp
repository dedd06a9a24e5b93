// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/LargeBuffer.h"

#include "platform/files/PageMemory.h"

#include <cstring>
#include <utility>

namespace quellmark {

// Keeps the bytes in a single page mapping: reserve() maps a larger block, copies the used part
// across and unmaps the old one, while squeeze() trims the tail. m_capacity stays the exact mapped
// length, because release() hands it to unmap(), and m_size never exceeds it.
LargeBuffer::~LargeBuffer() {
    release();
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0)) {}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

void LargeBuffer::release() {
    if (m_data)
        pages::unmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

// Growth moves the bytes to a new address, so pointers taken from data() earlier no longer hold.
bool LargeBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return true;
    const std::size_t length = pages::mappedLength(capacity);
    if (length < capacity)
        return false; // the size overflowed
    char* fresh = pages::map(length);
    if (!fresh)
        return false;
    if (m_size > 0)
        std::memcpy(fresh, m_data, m_size);
    // release() zeroes m_size, so the count is saved first.
    const std::size_t size = m_size;
    release();
    m_data = fresh;
    m_size = size;
    m_capacity = length;
    return true;
}

void LargeBuffer::setSize(std::size_t size) {
    m_size = size < m_capacity ? size : m_capacity;
}

bool LargeBuffer::append(const char* bytes, std::size_t count) {
    if (count == 0)
        return true;
    // Written as a subtraction, which cannot wrap because m_size is at most m_capacity; the sum
    // below can.
    if (count > m_capacity - m_size) {
        const std::size_t needed = m_size + count;
        if (needed < m_size)
            return false;
        // At least doubling keeps repeated small appends from copying every time: a full 4 MiB
        // block asks for 8 MiB to take one more byte, but 14 MiB to take 10 MiB.
        if (!reserve(needed > m_capacity * 2 ? needed : m_capacity * 2))
            return false;
    }
    std::memcpy(m_data + m_size, bytes, count);
    m_size += count;
    return true;
}

void LargeBuffer::squeeze() {
    if (m_size == 0) {
        release();
        return;
    }
    // Never part of a huge-page extent, which would break the extent into small pages.
    const std::size_t kept = pages::mappedLength(m_size);
    if (kept < m_capacity) {
        pages::trim(m_data, m_capacity, kept);
        m_capacity = kept;
    }
}

} // namespace quellmark
