// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/LargeBuffer.h"

#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace quellmark {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) * 1024 * 1024;

std::size_t pageSize() {
    static const std::size_t size = [] {
        const long reported = ::sysconf(_SC_PAGESIZE);
        return reported > 0 ? std::size_t(reported) : std::size_t(4096);
    }();
    return size;
}

std::size_t wholePages(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

// Whole pages for `bytes`, rounded up to whole huge-page extents when the last extent would be
// at least half used: the kernel backs only whole, aligned extents with huge pages, and half an
// extent of small pages costs more to fault in than the memory left unused.
std::size_t mappedLength(std::size_t bytes) {
    const std::size_t tail = bytes % kHugePage;
    if (tail >= kHugePage / 2)
        return bytes - tail + kHugePage;
    return wholePages(bytes);
}

// A block that can hold a huge page starts on a huge-page boundary: map one extent more than
// needed and give back the edges.
char* mapPages(std::size_t length) {
    const bool huge = length >= kHugePage;
    const std::size_t mapped = huge ? length + kHugePage : length;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    char* start = static_cast<char*>(raw);
    if (huge) {
        const auto address = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (address + kHugePage - 1) & ~(kHugePage - 1);
        const std::size_t head = aligned - address;
        if (head > 0)
            ::munmap(raw, head);
        const std::size_t tail = mapped - head - length;
        if (tail > 0)
            ::munmap(start + head + length, tail);
        start += head;
        // Only advice: without transparent huge pages the block works the same, more slowly.
        ::madvise(start, length, MADV_HUGEPAGE);
    }
    return start;
}

} // namespace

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
        ::munmap(m_data, m_capacity);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

bool LargeBuffer::reserve(std::size_t capacity) {
    if (capacity <= m_capacity)
        return true;
    const std::size_t length = mappedLength(capacity);
    if (length < capacity)
        return false; // the size overflowed
    char* fresh = mapPages(length);
    if (!fresh)
        return false;
    if (m_size > 0)
        std::memcpy(fresh, m_data, m_size);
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
    if (count > m_capacity - m_size) {
        const std::size_t needed = m_size + count;
        if (needed < m_size)
            return false;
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
    const std::size_t kept = mappedLength(m_size);
    if (kept < m_capacity) {
        ::munmap(m_data + kept, m_capacity - kept);
        m_capacity = kept;
    }
}

} // namespace quellmark
