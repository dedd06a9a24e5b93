// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/PageMemory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace quellmark::pages {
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

} // namespace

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
char* map(std::size_t length) {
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

void trim(char* start, std::size_t length, std::size_t kept) {
    if (kept < length)
        ::munmap(start + kept, length - kept);
}

void unmap(char* start, std::size_t length) {
    ::munmap(start, length);
}

} // namespace quellmark::pages
