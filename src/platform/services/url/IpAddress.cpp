// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/url/IpAddress.h"

#include "platform/services/url/CodePoints.h"

#include <QList>
#include <algorithm>

namespace quellmark::url {
namespace {

// Past this, a number is too large for any part of an address; counting stops there so that a
// long run of digits cannot overflow.
constexpr std::uint64_t kNumberCap = std::uint64_t(1) << 40;

// One part of an IPv4 address: decimal, octal after a leading 0, hexadecimal after 0x.
std::optional<std::uint64_t> ipv4Number(QStringView part) {
    // An empty part is no number, so the gap in "1..2" makes the whole address fail.
    if (part.isEmpty())
        return std::nullopt;
    int radix = 10;
    // The 0x test comes first because "0x10" also starts with a 0. A bare "0x" leaves no digits
    // and counts as 0, and a lone "0" is too short for either prefix and stays decimal.
    if (part.size() >= 2 && part[0] == u'0' && (part[1] == u'x' || part[1] == u'X')) {
        part = part.sliced(2);
        radix = 16;
    } else if (part.size() >= 2 && part[0] == u'0') {
        part = part.sliced(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (const QChar qc : part) {
        const char32_t c = qc.unicode();
        int digit = -1;
        if (radix == 16 && isAsciiHexDigit(c))
            digit = hexValue(c);
        else if (radix == 10 && isAsciiDigit(c))
            digit = int(c - '0');
        else if (radix == 8 && c >= '0' && c <= '7')
            digit = int(c - '0');
        if (digit < 0)
            return std::nullopt;
        // The cap lies above 2^32, so a capped value still fails every range check in parseIpv4.
        // Starting from at most 2^40, one more step in radix 16 stays well within 64 bits.
        value = std::min(value * std::uint64_t(radix) + std::uint64_t(digit), kNumberCap);
    }
    return value;
}

} // namespace

bool endsInNumber(QStringView host) {
    QList<QStringView> parts = host.split(u'.');
    // The split gives at least one part even for an empty host, so last() has something to return.
    // One empty part means an empty host; with more parts, it comes from a trailing dot.
    if (parts.last().isEmpty()) {
        if (parts.size() == 1)
            return false;
        parts.removeLast();
    }
    const QStringView last = parts.last();
    bool digitsOnly = !last.isEmpty();
    for (const QChar c : last)
        digitsOnly = digitsOnly && isAsciiDigit(c.unicode());
    // Both tests are needed: "09" is refused as octal but is all digits, and "0x1f" is a number
    // but not all digits. Answering true for "09" makes parseHost refuse it as a bad address
    // rather than take it as a domain.
    return digitsOnly || ipv4Number(last).has_value();
}

std::optional<std::uint32_t> parseIpv4(QStringView host) {
    QList<QStringView> parts = host.split(u'.');
    if (parts.last().isEmpty() && parts.size() > 1)
        parts.removeLast();
    // This must come before the loop below, which writes one entry of a four-entry array per part.
    if (parts.size() > 4)
        return std::nullopt;
    std::array<std::uint64_t, 4> numbers{};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const std::optional<std::uint64_t> number = ipv4Number(parts[i]);
        if (!number)
            return std::nullopt;
        numbers[i] = *number;
    }
    const qsizetype count = parts.size();
    for (qsizetype i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255)
            return std::nullopt;
    }
    // The last number may fill all the bytes left over: below 2^32 when it stands alone, 2^24
    // after one other number, 2^16 after two, 2^8 after three.
    if (numbers[count - 1] >= (std::uint64_t(1) << (8 * (5 - count))))
        return std::nullopt;
    std::uint64_t address = numbers[count - 1];
    // The leading numbers go into the top bytes in order. "127.1" gives 1 + (127 << 24), which is
    // 0x7F000001 or 127.0.0.1.
    for (qsizetype i = 0; i + 1 < count; ++i)
        address += numbers[i] << (8 * (3 - i));
    return std::uint32_t(address);
}

QString serialisedIpv4(std::uint32_t address) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

std::optional<std::array<std::uint16_t, 8>> parseIpv6(QStringView input) {
    std::array<std::uint16_t, 8> address{};
    int pieceIndex = 0;
    std::optional<int> compress;
    qsizetype p = 0;
    // Reading past the end gives a value no UTF-16 unit can have, so the tests below can look
    // ahead without checking the length first.
    const auto at = [&input](qsizetype i) -> char32_t {
        return i < input.size() ? input[i].unicode() : 0xFFFFFFFF;
    };
    constexpr char32_t kEnd = 0xFFFFFFFF;

    if (at(p) == ':') {
        if (at(p + 1) != ':')
            return std::nullopt;
        p += 2;
        // The gap takes one piece of its own, left at zero, and compress is the index of the piece
        // after it.
        compress = ++pieceIndex;
    }
    while (at(p) != kEnd) {
        if (pieceIndex == 8)
            return std::nullopt;
        // A colon at the start of a piece can only be the second one of "::", as the single colon
        // after a piece is consumed further down. A second gap would be ambiguous and is refused.
        if (at(p) == ':') {
            if (compress)
                return std::nullopt;
            ++p;
            compress = ++pieceIndex;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && isAsciiHexDigit(at(p))) {
            value = value * 16 + unsigned(hexValue(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0)
                return std::nullopt;
            // The digits just read as hex belong to a decimal number, so step back and read them
            // again. The dotted form fills two pieces, hence the limit of 6 on the index.
            p -= length;
            if (pieceIndex > 6)
                return std::nullopt;
            int numbersSeen = 0;
            while (at(p) != kEnd) {
                std::optional<unsigned> piece;
                if (numbersSeen > 0) {
                    if (at(p) == '.' && numbersSeen < 4)
                        ++p;
                    else
                        return std::nullopt;
                }
                if (!isAsciiDigit(at(p)))
                    return std::nullopt;
                while (isAsciiDigit(at(p))) {
                    const unsigned number = unsigned(at(p) - '0');
                    // A number that is already 0 takes no further digit, so "01" is refused here,
                    // although parseIpv4 would read it as octal.
                    if (!piece)
                        piece = number;
                    else if (*piece == 0)
                        return std::nullopt;
                    else
                        piece = *piece * 10 + number;
                    if (*piece > 255)
                        return std::nullopt;
                    ++p;
                }
                // Two numbers share one piece, the first in the high byte: 192.168 becomes 192 *
                // 0x100 + 168, or 0xC0A8. The index moves on after the second and the fourth.
                address[pieceIndex] = std::uint16_t(address[pieceIndex] * 0x100 + *piece);
                ++numbersSeen;
                if (numbersSeen == 2 || numbersSeen == 4)
                    ++pieceIndex;
            }
            if (numbersSeen != 4)
                return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon may not end the address. In "1::" another colon follows, which the
            // next round takes as the gap.
            if (at(p) == kEnd)
                return std::nullopt;
        } else if (at(p) != kEnd) {
            return std::nullopt;
        }
        address[pieceIndex] = std::uint16_t(value);
        ++pieceIndex;
    }
    // Move the pieces after the gap to the end, last one first, leaving zeros between. For "1::2",
    // compress is 2 and pieceIndex 3, so one swap exchanges pieces 2 and 7 and gives
    // 1:0:0:0:0:0:0:2.
    if (compress) {
        int swaps = pieceIndex - *compress;
        pieceIndex = 7;
        while (pieceIndex != 0 && swaps > 0) {
            std::swap(address[pieceIndex], address[*compress + swaps - 1]);
            --pieceIndex;
            --swaps;
        }
    } else if (pieceIndex != 8) {
        return std::nullopt;
    }
    return address;
}

QString serialisedIpv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of two or more zero pieces is written as "::".
    int compress = -1;
    // Starting at 1 keeps a single zero piece from being shortened, and the strict comparison
    // below keeps the first of two equal runs.
    int longest = 1;
    for (int i = 0; i < 8;) {
        int run = 0;
        while (i + run < 8 && address[i + run] == 0)
            ++run;
        if (run > longest) {
            longest = run;
            compress = i;
        }
        i += run > 0 ? run : 1;
    }
    QString out = QStringLiteral("[");
    bool ignoreZero = false;
    for (int i = 0; i < 8; ++i) {
        if (ignoreZero && address[i] == 0)
            continue;
        ignoreZero = false;
        if (compress == i) {
            // After an earlier piece, its own colon is already written, so one more completes the
            // "::"; only at the very start are both needed.
            out += i == 0 ? QStringLiteral("::") : QStringLiteral(":");
            ignoreZero = true;
            continue;
        }
        out += QString::number(address[i], 16);
        if (i != 7)
            out += u':';
    }
    return out + u']';
}

} // namespace quellmark::url
