// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/PageMemory.h"

#include <windows.h>

namespace quellmark::pages {
namespace {

std::size_t pageSize() {
    static const std::size_t size = [] {
        SYSTEM_INFO info{};
        GetSystemInfo(&info);
        return info.dwPageSize > 0 ? std::size_t(info.dwPageSize) : std::size_t(4096);
    }();
    return size;
}

} // namespace

// Windows backs an ordinary allocation with small pages only (large pages need a privilege that
// users lack), so whole small pages are all there is to round to.
std::size_t mappedLength(std::size_t bytes) {
    const std::size_t page = pageSize();
    return (bytes + page - 1) / page * page;
}

char* map(std::size_t length) {
    return static_cast<char*>(
        VirtualAlloc(nullptr, length, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

// A reservation is given back whole or not at all: the pages past `kept` are decommitted, which
// returns their memory, and the address range goes with the block in unmap().
void trim(char* start, std::size_t length, std::size_t kept) {
    if (kept < length)
        VirtualFree(start + kept, length - kept, MEM_DECOMMIT);
}

void unmap(char* start, std::size_t length) {
    static_cast<void>(length);
    VirtualFree(start, 0, MEM_RELEASE);
}

} // namespace quellmark::pages
