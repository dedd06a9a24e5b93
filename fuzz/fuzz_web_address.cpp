// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzEntries.h"

// Returning 0 means no rule broke; a broken one aborts first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quellmark::fuzz::readAddressFromBytes(data, size);
    return 0;
}
