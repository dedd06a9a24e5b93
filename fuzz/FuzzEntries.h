// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

namespace quellmark::fuzz {

// What one run of the open path made of its input.
struct OpenOutcome {
    bool protectedForm = false; // taken for a protected file
    bool opened = false;        // plain, or encrypted and decrypted
    qsizetype entries = 0;
};

// The open path on a file's bytes: tells protected from plain, turns a protected file back with
// the fixed test key, then reads the lines through the text component. Aborts when the result
// breaks a rule of the bundle format, so the fuzzer reports wrong results and not only crashes.
OpenOutcome openBundleBytes(const std::uint8_t* data, std::size_t size);

// The line reader on the input after its first byte, served by a device that hands out at
// most as many bytes per read as the first byte says (and fails half way when its top bit is set),
// so block boundaries fall everywhere. Aborts when the lines differ from the rule.
void readLinesFromBytes(const std::uint8_t* data, std::size_t size);

// An address read from the input as UTF-8, as a list line holds it. Aborts when an address it lets
// through is not one a browser loads as it stands: longer than the bound, another scheme, a
// character a browser would still encode, or an address that reads back as another.
void readAddressFromBytes(const std::uint8_t* data, std::size_t size);

// A protected file of `text` under the fixed test key, for seeds.
QByteArray protectWithTestKey(QByteArrayView text);

} // namespace quellmark::fuzz
