// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The code point classes the URL standard reads its input by, all of them ASCII.
namespace quellmark::url {

constexpr bool isAsciiAlpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiHexDigit(char32_t c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The value of an ASCII hex digit.
constexpr int hexValue(char32_t c) {
    if (isAsciiDigit(c))
        return int(c - '0');
    return int((c | 0x20) - 'a' + 10);
}

constexpr bool isC0ControlOrSpace(char32_t c) {
    return c <= 0x20;
}

constexpr bool isTabOrNewline(char32_t c) {
    return c == '\t' || c == '\n' || c == '\r';
}

} // namespace quellmark::url
