// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/HttpUrl.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <memory>
#include <unicode/uidna.h>

namespace quellmark {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isAsciiAlpha(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool isAsciiHexDigit(char32_t c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char32_t c) {
    if (isAsciiDigit(c))
        return int(c - '0');
    return int((c | 0x20) - 'a' + 10);
}

// The encode sets, each a superset of the one before it.
enum class EncodeSet { Fragment, Query, SpecialQuery, Path, Userinfo };

bool inEncodeSet(char32_t c, EncodeSet set) {
    if (c < 0x20 || c > 0x7E)
        return true;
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

// The code point at `i`, advancing `i` past it. A surrogate without its partner stands for the
// replacement character: URLs are strings of scalar values.
char32_t nextCodePoint(QStringView text, qsizetype& i) {
    const char16_t unit = text[i++].unicode();
    if (QChar::isHighSurrogate(unit)) {
        if (i < text.size() && QChar::isLowSurrogate(text[i].unicode()))
            return QChar::surrogateToUcs4(unit, text[i++].unicode());
        return kReplacement;
    }
    return QChar::isLowSurrogate(unit) ? kReplacement : unit;
}

void appendUtf8(QByteArray& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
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

// Appends `text` with every code point of `set` as its UTF-8 bytes, percent-encoded. A "%" is
// never in a set: a stray one stays as it is, and a valid escape is never escaped again.
void appendEncoded(QString& out, QStringView text, EncodeSet set) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = nextCodePoint(text, i);
        if (!inEncodeSet(c, set)) {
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
        if (bytes[i] == '%' && i + 2 < bytes.size() && isAsciiHexDigit(uchar(bytes[i + 1])) &&
            isAsciiHexDigit(uchar(bytes[i + 2]))) {
            decoded += char(hexValue(uchar(bytes[i + 1])) * 16 + hexValue(uchar(bytes[i + 2])));
            i += 2;
        } else {
            decoded += bytes[i];
        }
    }
    // Invalid sequences become replacement characters, which no host may hold.
    return QString::fromUtf8(decoded);
}

// ---- IPv4 ---------------------------------------------------------------------------------------

// Past this, a number is too large for any part of an address; counting stops there so that a
// long run of digits cannot overflow.
constexpr std::uint64_t kNumberCap = std::uint64_t(1) << 40;

// One part of an IPv4 address: decimal, octal after a leading 0, hexadecimal after 0x.
std::optional<std::uint64_t> ipv4Number(QStringView part) {
    if (part.isEmpty())
        return std::nullopt;
    int radix = 10;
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
        value = std::min(value * std::uint64_t(radix) + std::uint64_t(digit), kNumberCap);
    }
    return value;
}

bool endsInNumber(QStringView host) {
    QList<QStringView> parts = host.split(u'.');
    if (parts.last().isEmpty()) {
        if (parts.size() == 1)
            return false;
        parts.removeLast();
    }
    const QStringView last = parts.last();
    bool digitsOnly = !last.isEmpty();
    for (const QChar c : last)
        digitsOnly = digitsOnly && isAsciiDigit(c.unicode());
    return digitsOnly || ipv4Number(last).has_value();
}

std::optional<std::uint32_t> parseIpv4(QStringView host) {
    QList<QStringView> parts = host.split(u'.');
    if (parts.last().isEmpty() && parts.size() > 1)
        parts.removeLast();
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
    if (numbers[count - 1] >= (std::uint64_t(1) << (8 * (5 - count))))
        return std::nullopt;
    std::uint64_t address = numbers[count - 1];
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

// ---- IPv6 ---------------------------------------------------------------------------------------

std::optional<std::array<std::uint16_t, 8>> parseIpv6(QStringView input) {
    std::array<std::uint16_t, 8> address{};
    int pieceIndex = 0;
    std::optional<int> compress;
    qsizetype p = 0;
    const auto at = [&input](qsizetype i) -> char32_t {
        return i < input.size() ? input[i].unicode() : 0xFFFFFFFF;
    };
    constexpr char32_t kEnd = 0xFFFFFFFF;

    if (at(p) == ':') {
        if (at(p + 1) != ':')
            return std::nullopt;
        p += 2;
        compress = ++pieceIndex;
    }
    while (at(p) != kEnd) {
        if (pieceIndex == 8)
            return std::nullopt;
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
            if (at(p) == kEnd)
                return std::nullopt;
        } else if (at(p) != kEnd) {
            return std::nullopt;
        }
        address[pieceIndex] = std::uint16_t(value);
        ++pieceIndex;
    }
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

// ---- Domains ------------------------------------------------------------------------------------

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// UTS #46 as the URL standard asks for it: CheckBidi, CheckJoiners, nontransitional processing,
// no STD3 rules. CheckHyphens and VerifyDnsLength are off, so their errors are passed over below.
const UIDNA* idna() {
    static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UIDNA, IdnaCloser>(
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status));
    }();
    return instance.get();
}

constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

enum class IdnaStep { ToAscii, MapLabel };

std::optional<QString> runIdna(QStringView domain, IdnaStep step) {
    if (!idna())
        return std::nullopt;
    QString out(domain.size() * 4 + 16, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const auto run = step == IdnaStep::ToAscii ? uidna_nameToASCII : uidna_labelToUnicode;
        const int32_t length =
            run(idna(), reinterpret_cast<const UChar*>(domain.utf16()), int32_t(domain.size()),
                reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return std::nullopt;
        if (step == IdnaStep::ToAscii && (std::uint32_t(info.errors) & ~kIgnoredIdnaErrors) != 0)
            return std::nullopt;
        out.truncate(length);
        return out;
    }
    return std::nullopt;
}

// ASCII letters are lower-cased and nothing else changes when the name is ASCII and has no label
// in the ASCII form of an international name; only the rest needs the IDNA tables.
std::optional<QString> domainToAscii(const QString& domain) {
    bool ascii = true;
    for (const QChar c : domain)
        ascii = ascii && c.unicode() < 0x80;
    bool aceLabel = false;
    if (ascii) {
        for (const QStringView label : QStringView(domain).tokenize(u'.'))
            aceLabel = aceLabel || label.startsWith(u"xn--", Qt::CaseInsensitive);
    }
    if (ascii && !aceLabel)
        return domain.toLower();
    std::optional<QString> result = runIdna(domain, IdnaStep::ToAscii);
    if (result && result->isEmpty())
        return std::nullopt;
    return result;
}

bool isForbiddenDomainCodePoint(char16_t c) {
    if (c <= 0x20 || c == 0x7F)
        return true;
    switch (c) {
    case '#':
    case '%':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

struct ParsedHost {
    QString serialised;
    HttpUrl::HostKind kind;
};

Expected<ParsedHost, UrlFailure> parseHost(QStringView input) {
    if (input.startsWith(u'[')) {
        if (!input.endsWith(u']'))
            return unexpected(UrlFailure::BadHost);
        const auto address = parseIpv6(input.sliced(1, input.size() - 2));
        if (!address)
            return unexpected(UrlFailure::BadHost);
        return ParsedHost{serialisedIpv6(*address), HttpUrl::HostKind::IPv6};
    }
    const QString domain = percentDecodedUtf8(input);
    const auto badHost = [&domain] {
        for (const QChar c : domain) {
            if (c.isSpace())
                return unexpected(UrlFailure::BlankInHost);
        }
        return unexpected(UrlFailure::BadHost);
    };
    const std::optional<QString> ascii = domainToAscii(domain);
    if (!ascii)
        return badHost();
    for (const QChar c : *ascii) {
        if (isForbiddenDomainCodePoint(c.unicode()))
            return badHost();
    }
    if (endsInNumber(*ascii)) {
        const std::optional<std::uint32_t> address = parseIpv4(*ascii);
        if (!address)
            return unexpected(UrlFailure::BadNumericHost);
        return ParsedHost{serialisedIpv4(*address), HttpUrl::HostKind::IPv4};
    }
    return ParsedHost{*ascii, HttpUrl::HostKind::Domain};
}

bool isSingleDot(QStringView segment) {
    return segment == u"." || segment.compare(u"%2e", Qt::CaseInsensitive) == 0;
}

bool isDoubleDot(QStringView segment) {
    return segment == u".." || segment.compare(u".%2e", Qt::CaseInsensitive) == 0 ||
           segment.compare(u"%2e.", Qt::CaseInsensitive) == 0 ||
           segment.compare(u"%2e%2e", Qt::CaseInsensitive) == 0;
}

bool isC0ControlOrSpace(QChar c) {
    return c.unicode() <= 0x20;
}

bool isTabOrNewline(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

QString HttpUrl::href() const {
    QString out = scheme + QStringLiteral("://");
    if (!username.isEmpty() || !password.isEmpty()) {
        out += username;
        if (!password.isEmpty())
            out += u':' + password;
        out += u'@';
    }
    out += host;
    if (port)
        out += u':' + QString::number(*port);
    out += path;
    if (query)
        out += u'?' + *query;
    if (fragment)
        out += u'#' + *fragment;
    return out;
}

QString idnaMapped(char32_t codePoint) {
    const QString single = QString::fromUcs4(&codePoint, 1);
    return runIdna(single, IdnaStep::MapLabel).value_or(single);
}

Expected<HttpUrl, UrlFailure> parseHttpUrl(QStringView input) {
    while (!input.isEmpty() && isC0ControlOrSpace(input.front()))
        input = input.sliced(1);
    while (!input.isEmpty() && isC0ControlOrSpace(input.back()))
        input.chop(1);

    // Tabs and line breaks go, wherever they stand; where one went is kept, so that the policy
    // can tell a host that was two lines.
    QString text;
    text.reserve(input.size());
    QList<bool> breakBefore;
    breakBefore.reserve(input.size() + 1);
    bool pendingBreak = false;
    for (const QChar c : input) {
        if (isTabOrNewline(c)) {
            pendingBreak = true;
            continue;
        }
        text += c;
        breakBefore += pendingBreak;
        pendingBreak = false;
    }
    breakBefore += pendingBreak;
    const QStringView t(text);

    // Scheme.
    qsizetype p = 0;
    if (t.isEmpty() || !isAsciiAlpha(t[0].unicode()))
        return unexpected(UrlFailure::NoScheme);
    while (p < t.size() && (isAsciiAlpha(t[p].unicode()) || isAsciiDigit(t[p].unicode()) ||
                            t[p] == u'+' || t[p] == u'-' || t[p] == u'.'))
        ++p;
    if (p == t.size() || t[p] != u':')
        return unexpected(UrlFailure::NoScheme);
    HttpUrl url;
    url.scheme = t.first(p).toString().toLower();
    if (url.scheme != u"http" && url.scheme != u"https")
        return unexpected(UrlFailure::OtherScheme);
    ++p;

    // A special scheme: any run of slashes and backslashes leads to the authority, so "http:host"
    // and "http:/host" name the same host as "http://host".
    while (p < t.size() && (t[p] == u'/' || t[p] == u'\\'))
        ++p;

    const auto endsAuthority = [](QChar c) {
        return c == u'/' || c == u'\\' || c == u'?' || c == u'#';
    };
    const qsizetype authorityStart = p;
    qsizetype authorityEnd = authorityStart;
    qsizetype lastAt = -1;
    while (authorityEnd < t.size() && !endsAuthority(t[authorityEnd])) {
        if (t[authorityEnd] == u'@')
            lastAt = authorityEnd;
        ++authorityEnd;
    }
    qsizetype hostStart = authorityStart;
    if (lastAt >= 0) {
        const QStringView credentials = t.sliced(authorityStart, lastAt - authorityStart);
        const qsizetype colon = credentials.indexOf(u':');
        appendEncoded(url.username, colon < 0 ? credentials : credentials.first(colon),
                      EncodeSet::Userinfo);
        if (colon >= 0)
            appendEncoded(url.password, credentials.sliced(colon + 1), EncodeSet::Userinfo);
        hostStart = lastAt + 1;
    }

    // Host and port: the first colon outside brackets starts the port.
    qsizetype hostEnd = hostStart;
    bool insideBrackets = false;
    while (hostEnd < authorityEnd && (insideBrackets || t[hostEnd] != u':')) {
        if (t[hostEnd] == u'[')
            insideBrackets = true;
        else if (t[hostEnd] == u']')
            insideBrackets = false;
        ++hostEnd;
    }
    if (hostEnd == hostStart)
        return unexpected(UrlFailure::NoHost);
    url.writtenHost = t.sliced(hostStart, hostEnd - hostStart).toString();
    for (qsizetype i = hostStart + 1; i < hostEnd; ++i)
        url.lineBreakInHost = url.lineBreakInHost || breakBefore[i];
    Expected<ParsedHost, UrlFailure> host = parseHost(url.writtenHost);
    if (!host)
        return unexpected(host.error());
    url.host = host->serialised;
    url.hostKind = host->kind;

    if (hostEnd < authorityEnd) {
        const QStringView port = t.sliced(hostEnd + 1, authorityEnd - hostEnd - 1);
        std::uint64_t value = 0;
        for (const QChar c : port) {
            if (!isAsciiDigit(c.unicode()))
                return unexpected(UrlFailure::BadPort);
            value = std::min<std::uint64_t>(value * 10 + (c.unicode() - '0'), kNumberCap);
        }
        if (value > 65535)
            return unexpected(UrlFailure::BadPort);
        const int defaultPort = url.scheme == u"http" ? 80 : 443;
        if (!port.isEmpty() && int(value) != defaultPort)
            url.port = int(value);
    }

    // Path: backslashes count as slashes; "." and ".." segments, also percent-encoded, are
    // resolved.
    p = authorityEnd;
    if (p < t.size() && (t[p] == u'/' || t[p] == u'\\'))
        ++p;
    QList<QString> segments;
    for (;;) {
        qsizetype end = p;
        while (end < t.size() && t[end] != u'/' && t[end] != u'\\' && t[end] != u'?' &&
               t[end] != u'#')
            ++end;
        const QStringView segment = t.sliced(p, end - p);
        const bool slashFollows = end < t.size() && (t[end] == u'/' || t[end] == u'\\');
        if (isDoubleDot(segment)) {
            if (!segments.isEmpty())
                segments.removeLast();
            if (!slashFollows)
                segments += QString();
        } else if (isSingleDot(segment)) {
            if (!slashFollows)
                segments += QString();
        } else {
            QString encoded;
            appendEncoded(encoded, segment, EncodeSet::Path);
            segments += encoded;
        }
        p = end;
        if (!slashFollows)
            break;
        ++p;
    }
    for (const QString& segment : segments)
        url.path += u'/' + segment;

    if (p < t.size() && t[p] == u'?') {
        const qsizetype end = t.indexOf(u'#', p + 1) < 0 ? t.size() : t.indexOf(u'#', p + 1);
        url.query = QString();
        appendEncoded(*url.query, t.sliced(p + 1, end - p - 1), EncodeSet::SpecialQuery);
        p = end;
    }
    if (p < t.size() && t[p] == u'#') {
        url.fragment = QString();
        appendEncoded(*url.fragment, t.sliced(p + 1), EncodeSet::Fragment);
    }
    return url;
}

} // namespace quellmark
