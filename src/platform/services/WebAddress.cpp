// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/WebAddress.h"

#include <QStringTokenizer>

namespace quellmark {
namespace {

Unexpected<AddressRefusal> refuse(AddressFault fault, QString visitedHost = {}) {
    return unexpected(AddressRefusal{fault, std::move(visitedHost)});
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiHexDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool allOf(QStringView text, bool (*test)(QChar)) {
    for (const QChar c : text) {
        if (!test(c))
            return false;
    }
    return true;
}

// The URL standard drops these around an address before reading it.
bool isC0ControlOrSpace(QChar c) {
    return c.unicode() <= 0x20;
}

// ... and removes these wherever they stand: an address copied across lines still reads whole.
bool isTabOrNewline(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r';
}

// The length of the scheme the address begins with, without its colon; 0 for none. What follows
// a word and a colon may be a port instead ("localhost:8080/x"), and then there is no scheme.
qsizetype schemeLength(QStringView text) {
    if (text.isEmpty() || !isAsciiLetter(text.front()))
        return 0;
    qsizetype colon = 1;
    while (colon < text.size() && (isAsciiLetter(text[colon]) || isAsciiDigit(text[colon]) ||
                                   QStringView(u"+-.").contains(text[colon])))
        ++colon;
    if (colon == text.size() || text[colon] != u':')
        return 0;
    qsizetype end = colon + 1;
    while (end < text.size() && isAsciiDigit(text[end]))
        ++end;
    if (end > colon + 1 && (end == text.size() || QStringView(u"/?#").contains(text[end])))
        return 0;
    return colon;
}

// Dot-separated labels of letters, digits, hyphens and underscores, as host names have them (an
// international name in its ASCII form), with at most one dot at the end.
bool isHostName(QStringView aceHost) {
    if (aceHost.endsWith(u'.'))
        aceHost.chop(1);
    if (aceHost.isEmpty())
        return false;
    for (const QStringView label : aceHost.tokenize(u'.')) {
        if (label.isEmpty() || label.front() == u'-' || label.back() == u'-')
            return false;
        for (const QChar c : label) {
            if (!(c >= u'a' && c <= u'z') && !isAsciiDigit(c) && c != u'-' && c != u'_')
                return false;
        }
    }
    return true;
}

// A browser reads a host whose last label is a number as a numeric address, in decimal, octal or
// hexadecimal parts, shortened or not ("127.1", "0x7f.1"): such a host goes where its written form
// does not plainly say.
bool endsInNumber(QStringView host) {
    if (host.endsWith(u'.'))
        host.chop(1);
    const qsizetype dot = host.lastIndexOf(u'.');
    const QStringView last = dot < 0 ? host : host.sliced(dot + 1);
    if (!last.isEmpty() && allOf(last, isAsciiDigit))
        return true;
    return last.size() >= 2 && last[0] == u'0' && (last[1] == u'x' || last[1] == u'X') &&
           allOf(last.sliced(2), isAsciiHexDigit);
}

// Four decimal numbers from 0 to 255 without leading zeros: the one numeric form that a browser
// visits exactly as written.
bool isPlainDottedAddress(QStringView host) {
    int parts = 0;
    for (const QStringView part : host.tokenize(u'.')) {
        if (++parts > 4 || part.isEmpty() || part.size() > 3 || !allOf(part, isAsciiDigit) ||
            (part.size() > 1 && part[0] == u'0') || part.toInt() > 255)
            return false;
    }
    return parts == 4;
}

bool isPort(QStringView port) {
    if (!allOf(port, isAsciiDigit))
        return false;
    while (port.startsWith(u'0'))
        port = port.sliced(1);
    return port.size() <= 5 && port.toInt() <= 65535;
}

// Whatever QUrl made of the host must be the host as written, up to letter case and the ASCII form
// of an international name: never a host that reading rewrote into another one.
Expected<QUrl, AddressRefusal> checkHost(const QUrl& url, QStringView writtenHost) {
    if (writtenHost.startsWith(u'[')) {
        if (!url.isValid())
            return refuse(AddressFault::BadSiteName);
        if (writtenHost.sliced(1, writtenHost.size() - 2).compare(url.host(), Qt::CaseInsensitive))
            return refuse(AddressFault::SiteRewritten, url.host());
        return url;
    }
    const QString aceHost = QString::fromLatin1(QUrl::toAce(writtenHost.toString()));
    if (!aceHost.isEmpty() && endsInNumber(aceHost) && !isPlainDottedAddress(aceHost))
        return refuse(AddressFault::NumericSiteName);
    if (!url.isValid())
        return refuse(isHostName(aceHost) ? AddressFault::Malformed : AddressFault::BadSiteName);
    const QString readHost = url.host(QUrl::FullyEncoded);
    if (readHost.isEmpty())
        return refuse(AddressFault::BadSiteName);
    if (readHost != aceHost)
        return refuse(AddressFault::SiteRewritten, url.host());
    if (!isHostName(aceHost))
        return refuse(AddressFault::BadSiteName);
    return url;
}

// The index of the first of `characters` in `text` from `from` on, or the end of the text.
qsizetype indexOfAny(QStringView text, QStringView characters, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (characters.contains(text[i]))
            return i;
    }
    return text.size();
}

} // namespace

Expected<QUrl, AddressRefusal> readWebAddress(const QString& address) {
    QStringView trimmed(address);
    while (!trimmed.isEmpty() && isC0ControlOrSpace(trimmed.front()))
        trimmed = trimmed.sliced(1);
    while (!trimmed.isEmpty() && isC0ControlOrSpace(trimmed.back()))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return refuse(AddressFault::Empty);
    if (trimmed.size() > kMaxAddressLength)
        return refuse(AddressFault::TooLong);

    QString text;
    text.reserve(trimmed.size() + 7);
    for (const QChar c : trimmed) {
        if (!isTabOrNewline(c))
            text += c;
    }
    // A catalogue line may be a bare host name; the address bar takes it to the site as http.
    qsizetype scheme = schemeLength(text);
    if (scheme == 0) {
        text.prepend(QLatin1String("http://"));
        scheme = 4;
    }
    const QStringView schemeName = QStringView(text).first(scheme);
    if (schemeName.compare(u"http", Qt::CaseInsensitive) != 0 &&
        schemeName.compare(u"https", Qt::CaseInsensitive) != 0)
        return refuse(AddressFault::NotWeb);

    // Browsers read a backslash before the query as a slash, even among the slashes after the
    // scheme and as the end of the host; QUrl would keep it as %5C and go elsewhere.
    if (QStringView(text).first(indexOfAny(text, u"?#", 0)).contains(u'\\'))
        return refuse(AddressFault::Backslash);
    // Exactly two slashes, then the site: "http:/x", "http:x" and "http:///x" name none as
    // written, though a browser would guess one.
    const qsizetype authorityStart = scheme + 3;
    if (!QStringView(text).sliced(scheme).startsWith(u"://") ||
        QStringView(text).sliced(authorityStart).startsWith(u'/'))
        return refuse(AddressFault::NoSite);
    const qsizetype authorityEnd = indexOfAny(text, u"/?#", authorityStart);
    const QStringView authority =
        QStringView(text).sliced(authorityStart, authorityEnd - authorityStart);
    // "http://good.example@other.example/" reads as one site and goes to another.
    if (authority.contains(u'@'))
        return refuse(AddressFault::UserPart);

    QStringView host = authority;
    QStringView port;
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return refuse(AddressFault::BadSiteName);
        host = authority.first(close + 1);
        const QStringView rest = authority.sliced(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return refuse(AddressFault::BadSiteName);
        if (!rest.isEmpty())
            port = rest.sliced(1);
    } else if (const qsizetype colon = authority.indexOf(u':'); colon >= 0) {
        host = authority.first(colon);
        port = authority.sliced(colon + 1);
    }
    if (host.isEmpty())
        return refuse(AddressFault::NoSite);
    for (const QChar c : host) {
        if (c.isSpace())
            return refuse(AddressFault::BlankInSiteName);
        if (c.category() == QChar::Other_Control)
            return refuse(AddressFault::BadSiteName);
    }
    if (!isPort(port))
        return refuse(AddressFault::BadPort);

    // The rest is QUrl's to read: in the tolerant mode it encodes blanks, controls and the other
    // characters an address cannot hold as they are, in the path, query and fragment, as a browser
    // does.
    const QUrl url(text, QUrl::TolerantMode);
    Expected<QUrl, AddressRefusal> checked = checkHost(url, host);
    if (checked && !url.userInfo().isEmpty())
        return refuse(AddressFault::UserPart);
    return checked;
}

} // namespace quellmark
