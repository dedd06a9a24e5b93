// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

namespace quellmark::pages {

// The system's side of LargeBuffer: memory taken straight from the system in whole pages.

// The length to map for `bytes`: whole pages, and on Linux whole huge-page extents when the last
// extent would be at least half used. Smaller than `bytes` only when the size overflowed.
std::size_t mappedLength(std::size_t bytes);
// A fresh block of `length` bytes (a mappedLength()), or null.
char* map(std::size_t length);
// Gives back what lies past the first `kept` bytes (a mappedLength()) of a block of `length`.
void trim(char* start, std::size_t length, std::size_t kept);
// Gives back the whole block.
void unmap(char* start, std::size_t length);

} // namespace quellmark::pages
