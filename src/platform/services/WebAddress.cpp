// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/WebAddress.h"

#include "platform/services/HttpUrl.h"

#include <QList>
#include <QSet>

namespace quellmark {
namespace {

Unexpected<AddressRefusal> refuse(AddressFault fault, QString visitedHost = {}) {
    return unexpected(AddressRefusal{fault, std::move(visitedHost)});
}

bool isAsciiLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// A catalogue line may be a bare site name, which the address bar takes to the site as http: a
// dotted name ("www.example.com", when the text has no scheme at all) or a name with a port
// ("localhost:8080", which the URL standard alone would read as the scheme "localhost"). A single
// word stays what it is, not an address: the address bar would search for it.
bool isBareSiteName(QStringView text, UrlFailure failure) {
    qsizetype end = 0;
    while (end < text.size() && !QStringView(u"/\\?#").contains(text[end]))
        ++end;
    const QStringView head = text.first(end);
    const qsizetype colon = head.indexOf(u':');
    if (colon > 0 && colon + 1 < head.size()) {
        bool digits = true;
        for (const QChar c : head.sliced(colon + 1))
            digits = digits && c >= u'0' && c <= u'9';
        if (digits)
            return true;
    }
    return failure == UrlFailure::NoScheme && head.indexOf(u'.') > 0;
}

// Upper-case ASCII letters becoming lower-case, an international name taking its ASCII form and
// another way of writing one IPv6 address are no rewrites; a percent-encoded host, numeric
// shorthand, and a character that the IDNA mapping turns into an ASCII letter or digit (², ª,
// full-width letters, the Kelvin sign) are: the written name then reads as one host and goes to
// another.
bool isRewritten(const HttpUrl& url) {
    switch (url.hostKind) {
    case HttpUrl::HostKind::IPv6:
        return false;
    case HttpUrl::HostKind::IPv4: {
        QString written = url.writtenHost.toLower();
        if (written.endsWith(u'.'))
            written.chop(1);
        return written != url.host;
    }
    case HttpUrl::HostKind::Domain:
        break;
    }
    if (url.writtenHost.contains(u'%'))
        return true;
    // Each distinct character is looked up once: a long international name repeats its letters.
    QSet<uint> seen;
    const QList<uint> codePoints = url.writtenHost.toUcs4();
    for (const uint c : codePoints) {
        if (c < 0x80 || seen.contains(c))
            continue;
        seen.insert(c);
        const QString mapped = idnaMapped(char32_t(c));
        for (const QChar m : mapped) {
            if (isAsciiLetterOrDigit(m))
                return true;
        }
    }
    return false;
}

AddressFault faultOf(UrlFailure failure) {
    switch (failure) {
    case UrlFailure::NoScheme:
    case UrlFailure::OtherScheme:
        return AddressFault::NotWeb;
    case UrlFailure::NoHost:
        return AddressFault::NoSite;
    case UrlFailure::BlankInHost:
        return AddressFault::BlankInSiteName;
    case UrlFailure::BadHost:
        return AddressFault::BadSiteName;
    case UrlFailure::BadNumericHost:
        return AddressFault::NumericSiteName;
    case UrlFailure::BadPort:
        return AddressFault::BadPort;
    }
    return AddressFault::NotWeb;
}

bool isC0ControlOrSpace(QChar c) {
    return c.unicode() <= 0x20;
}

} // namespace

Expected<QString, AddressRefusal> readWebAddress(const QString& address) {
    QStringView trimmed(address);
    while (!trimmed.isEmpty() && isC0ControlOrSpace(trimmed.front()))
        trimmed = trimmed.sliced(1);
    while (!trimmed.isEmpty() && isC0ControlOrSpace(trimmed.back()))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return refuse(AddressFault::Empty);
    if (trimmed.size() > kMaxAddressLength)
        return refuse(AddressFault::TooLong);

    Expected<HttpUrl, UrlFailure> url = parseHttpUrl(trimmed);
    if (!url && (url.error() == UrlFailure::NoScheme || url.error() == UrlFailure::OtherScheme)) {
        QString withoutBreaks = trimmed.toString();
        withoutBreaks.remove(u'\t').remove(u'\n').remove(u'\r');
        if (isBareSiteName(withoutBreaks, url.error()))
            url = parseHttpUrl(QStringLiteral("http://") + trimmed.toString());
    }
    if (!url)
        return refuse(faultOf(url.error()));

    // "http://good.example@other.example/" reads as one site and goes to another.
    if (!url->username.isEmpty() || !url->password.isEmpty())
        return refuse(AddressFault::UserPart);
    // Two lines of a data file are two sites, not one whose name runs on.
    if (url->lineBreakInHost)
        return refuse(AddressFault::LineBreakInSiteName);
    if (isRewritten(*url))
        return refuse(AddressFault::SiteRewritten, url->host);
    // Browsers read a backslash before the query as a slash, even among the slashes after the
    // scheme and as the end of the host: what the line shows is not where it goes.
    for (const QChar c : trimmed) {
        if (c == u'?' || c == u'#')
            break;
        if (c == u'\\')
            return refuse(AddressFault::Backslash);
    }
    QString href = url->href();
    if (href.size() > kMaxAddressLength)
        return refuse(AddressFault::TooLongWhenSent);
    return href;
}

} // namespace quellmark
