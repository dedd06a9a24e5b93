// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/Cp1252.h"

#include <array>

namespace quellmark {
namespace {

// Unicode code points of the bytes 0x80..0x9F; every other byte equals its code point.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> byteFor(char16_t unit) {
    // Units 0x80 to 0x9F are left to the table, where only the five undefined bytes stand for
    // themselves. U+0080 is not in it and is refused, because byte 0x80 means U+20AC.
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        // The index gives the byte: U+20AC at 0 is 0x80, U+0178 at 31 is 0x9F.
        if (kHighControlRange[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

} // namespace

QString decodeCp1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // The unsigned byte matters here: a negative char would miss the range test and widen to a
        // wrong unit.
        out[i] = (byte >= 0x80 && byte < 0xA0) ? kHighControlRange[byte - 0x80] : byte;
    }
    return text;
}

std::optional<QByteArray> encodeCp1252(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            out[i] = static_cast<char>(unit);
            continue;
        }
        const std::optional<char> byte = byteFor(unit);
        // One character without a byte fails the whole text. Surrogate halves have none, so this
        // covers everything above U+FFFF.
        if (!byte)
            return std::nullopt;
        out[i] = *byte;
    }
    return bytes;
}

} // namespace quellmark
