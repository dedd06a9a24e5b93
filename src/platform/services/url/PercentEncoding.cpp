// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/url/PercentEncoding.h"

#include "platform/services/url/CodePoints.h"

#include <QByteArray>

namespace quellmark::url {
namespace {

// Converts UTF-16 text to percent-encoded form and back by way of UTF-8 bytes. Both directions
// read code points through nextCodePoint, which puts this value in place of half a surrogate pair,
// so appendUtf8 is given only scalar values. Encoding tests each code point against the chosen set
// and escapes its bytes. Decoding turns the whole text into bytes, resolves the escapes and only
// then reads UTF-8, since one character may be spread over several escapes.
constexpr char32_t kReplacement = 0xFFFD;

// The code point at `i`, advancing `i` past it.
char32_t nextCodePoint(QStringView text, qsizetype& i) {
    const char16_t unit = text[i++].unicode();
    if (QChar::isHighSurrogate(unit)) {
        if (i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
            return QChar::surrogateToUcs4(unit, text[i++].unicode());
        // Only the high half is consumed; the unit after it is read on its own next time.
        return kReplacement;
    }
    return QChar::isLowSurrogate(unit) ? kReplacement : unit;
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        // The lead byte carries the top bits and each following byte six more: U+00E9 becomes C3
        // A9.
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

bool inEncodeSet(char32_t c, EncodeSet set) {
    if (c < 0x20 || c > 0x7E)
        return true;
    // The cases run from the larger set to the smaller, so each adds its own characters and falls
    // through to the set it contains.
    switch (set) {
    case EncodeSet::Fragment:
        return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::Userinfo:
        if (c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || c == '[' || c == '\\' ||
            c == ']' || c == '^' || c == '|')
            return true;
        [[fallthrough]];
    case EncodeSet::Path:
        if (c == '?' || c == '`' || c == '{' || c == '}')
            return true;
        [[fallthrough]];
    case EncodeSet::Query:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::SpecialQuery:
        return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>' || c == '\'';
    }
    return true;
}

void appendPercentEncoded(QString& out, QStringView text, EncodeSet set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (!inEncodeSet(c, set)) {
            // One unit is enough, as whatever is outside a set lies between U+0020 and U+007E.
            out += QChar(char16_t(c));
            continue;
        }
        bytes.clear();
        appendUtf8(bytes, c);
        for (const char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0xF]);
        }
    }
}

QString percentDecodedUtf8(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size();)
        appendUtf8(bytes, nextCodePoint(text, i));
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // An escape needs two hex digits after the "%", so "%4" at the end stays as written.
        // Decoded bytes are not looked at again: "%2541" gives "%41", not "A".
        if (bytes[i] == '%' && i + 2 < bytes.size() && isAsciiHexDigit(uchar(bytes[i + 1])) &&
            isAsciiHexDigit(uchar(bytes[i + 2]))) {
            decoded += char(hexValue(uchar(bytes[i + 1])) * 16 + hexValue(uchar(bytes[i + 2])));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    return QString::fromUtf8(decoded);
}

} // namespace quellmark::url
