// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// The URL standard's IPv4 and IPv6 address parsers and serialisers.
namespace quellmark::url {

// Whether a host's last label (a trailing dot aside) is a number, which makes the host an IPv4
// address or nothing.
bool endsInNumber(QStringView host);

// One to four dot-separated numbers, each decimal, octal after a leading 0 or hexadecimal after
// 0x; the last fills the bytes the others leave. None for more than four numbers, or one that is
// malformed or too large.
std::optional<std::uint32_t> parseIpv4(QStringView host);

// Dotted decimal.
QString serialisedIpv4(std::uint32_t address);

// The inside of the brackets: up to eight hex pieces, one "::" for a run of zero pieces, perhaps
// a dotted IPv4 address in the last two.
std::optional<std::array<std::uint16_t, 8>> parseIpv6(QStringView input);

// Lower-case hex pieces in brackets, the first longest run of two or more zero pieces as "::".
QString serialisedIpv6(const std::array<std::uint16_t, 8>& address);

} // namespace quellmark::url
