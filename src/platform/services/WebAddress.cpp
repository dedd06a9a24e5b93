// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/WebAddress.h"

#include "platform/services/HttpUrl.h"
#include "platform/services/url/Host.h"

#include <QList>
#include <QSet>
#include <memory>
#include <unicode/uidna.h>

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

bool isTabOrNewline(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r';
}

// The site name as the address writes it, which the parser reads as the host: after the scheme's
// colon and the slashes that follow it, after the authority's last "@", up to the port's colon
// (outside brackets) or the end of the authority. Tabs and line breaks are none of it, as they
// are none of the URL; whether one stood between two of its characters is kept.
struct WrittenSite {
    QString name;
    bool lineBreakInside = false;
};

WrittenSite writtenSite(QStringView address) {
    QString text;
    text.reserve(address.size());
    QList<bool> breakBefore;
    breakBefore.reserve(address.size() + 1);
    bool pendingBreak = false;
    for (const QChar c : address) {
        if (isTabOrNewline(c)) {
            pendingBreak = true;
            continue;
        }
        text += c;
        breakBefore += pendingBreak;
        pendingBreak = false;
    }
    breakBefore += pendingBreak;

    const auto isSlash = [](QChar c) {
        return c == u'/' || c == u'\\';
    };
    // The address was read as http or https: its first colon ends the scheme.
    qsizetype start = text.indexOf(u':') + 1;
    while (start < text.size() && isSlash(text[start]))
        ++start;
    qsizetype authorityEnd = start;
    while (authorityEnd < text.size() && !isSlash(text[authorityEnd]) &&
           text[authorityEnd] != u'?' && text[authorityEnd] != u'#') {
        if (text[authorityEnd] == u'@')
            start = authorityEnd + 1;
        ++authorityEnd;
    }
    qsizetype end = start;
    bool insideBrackets = false;
    while (end < authorityEnd && (insideBrackets || text[end] != u':')) {
        if (text[end] == u'[')
            insideBrackets = true;
        else if (text[end] == u']')
            insideBrackets = false;
        ++end;
    }
    WrittenSite site{text.sliced(start, end - start)};
    for (qsizetype i = start + 1; i < end; ++i)
        site.lineBreakInside = site.lineBreakInside || breakBefore[i];
    return site;
}

// What the IDNA mapping (UTS #46, nontransitional, as the parser applies it) makes of one code
// point on its own; the code point itself when the tables cannot be read.
QString idnaMapped(char32_t codePoint) {
    const UIDNA* idna = url::uts46();
    const QString single = QString::fromUcs4(&codePoint, 1);
    if (!idna)
        return single;
    QString out(single.size() * 4 + 16, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        // The mapping alone: errors the label would have as a whole do not matter here.
        const int32_t length = uidna_labelToUnicode(
            idna, reinterpret_cast<const UChar*>(single.utf16()), int32_t(single.size()),
            reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(status))
            return single;
        out.truncate(length);
        return out;
    }
    return single;
}

// Upper-case ASCII letters becoming lower-case, an international name taking its ASCII form and
// another way of writing one IPv6 address are no rewrites; a percent-encoded host, numeric
// shorthand, and a character that the IDNA mapping turns into an ASCII letter or digit (², ª,
// full-width letters, the Kelvin sign) are: the written name then reads as one host and goes to
// another.
bool isRewritten(const HttpUrl& url, const QString& written) {
    switch (url.hostKind) {
    case HttpUrl::HostKind::IPv6:
        return false;
    case HttpUrl::HostKind::IPv4: {
        QString lowered = written.toLower();
        if (lowered.endsWith(u'.'))
            lowered.chop(1);
        return lowered != url.host;
    }
    case HttpUrl::HostKind::Domain:
        break;
    }
    if (written.contains(u'%'))
        return true;
    // Each distinct character is looked up once: a long international name repeats its letters.
    QSet<uint> seen;
    const QList<uint> codePoints = written.toUcs4();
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

    QString read = trimmed.toString();
    Expected<HttpUrl, UrlFailure> url = parseHttpUrl(read);
    if (!url && (url.error() == UrlFailure::NoScheme || url.error() == UrlFailure::OtherScheme)) {
        QString withoutBreaks = read;
        withoutBreaks.remove(u'\t').remove(u'\n').remove(u'\r');
        if (isBareSiteName(withoutBreaks, url.error())) {
            read.prepend(QStringLiteral("http://"));
            url = parseHttpUrl(read);
        }
    }
    if (!url)
        return refuse(faultOf(url.error()));

    // "http://good.example@other.example/" reads as one site and goes to another.
    if (!url->username.isEmpty() || !url->password.isEmpty())
        return refuse(AddressFault::UserPart);
    const WrittenSite site = writtenSite(read);
    // Two lines of a data file are two sites, not one whose name runs on.
    if (site.lineBreakInside)
        return refuse(AddressFault::LineBreakInSiteName);
    if (isRewritten(*url, site.name))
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
