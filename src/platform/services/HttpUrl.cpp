// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/HttpUrl.h"

#include "platform/services/url/CodePoints.h"
#include "platform/services/url/Host.h"
#include "platform/services/url/PercentEncoding.h"

#include <QList>
#include <algorithm>
#include <cstdint>

namespace quellmark {

using namespace url;

namespace {

// Where the state machine stands in the prepared input.
struct Cursor {
    QStringView text;
    qsizetype at = 0;

    bool atEnd() const { return at >= text.size(); }
    QChar current() const { return text[at]; }
};

// In a special scheme's URL a backslash is read as a slash.
bool isSlash(QChar c) {
    return c == u'/' || c == u'\\';
}

// Leading and trailing C0 controls and blanks go; tabs and line breaks go wherever they stand.
QString preparedInput(QStringView input) {
    while (!input.isEmpty() && isC0ControlOrSpace(input.front().unicode()))
        input = input.sliced(1);
    while (!input.isEmpty() && isC0ControlOrSpace(input.back().unicode()))
        input.chop(1);
    QString text;
    text.reserve(input.size());
    for (const QChar c : input) {
        if (!isTabOrNewline(c.unicode()))
            text += c;
    }
    return text;
}

// The scheme start and scheme states: an ASCII letter, then letters, digits, "+", "-" and ".",
// up to a colon; only http and https are read further. Leaves the cursor past the colon.
Expected<QString, UrlFailure> readScheme(Cursor& in) {
    const auto isSchemeCodePoint = [](QChar c) {
        return isAsciiAlpha(c.unicode()) || isAsciiDigit(c.unicode()) || c == u'+' || c == u'-' ||
               c == u'.';
    };
    if (in.atEnd() || !isAsciiAlpha(in.current().unicode()))
        return unexpected(UrlFailure::NoScheme);
    const qsizetype start = in.at;
    while (!in.atEnd() && isSchemeCodePoint(in.current()))
        ++in.at;
    if (in.atEnd() || in.current() != u':')
        return unexpected(UrlFailure::NoScheme);
    QString scheme = in.text.sliced(start, in.at - start).toString().toLower();
    if (scheme != u"http" && scheme != u"https")
        return unexpected(UrlFailure::OtherScheme);
    ++in.at;
    return scheme;
}

// The special authority slashes and ignore slashes states, then the authority state's extent:
// any run of slashes leads to the authority (so "http:host" and "http:/host" name the same host
// as "http://host"), which runs up to the next slash, "?" or "#". Leaves the cursor there.
QStringView readAuthority(Cursor& in) {
    while (!in.atEnd() && isSlash(in.current()))
        ++in.at;
    const qsizetype start = in.at;
    while (!in.atEnd() && !isSlash(in.current()) && in.current() != u'?' && in.current() != u'#')
        ++in.at;
    return in.text.sliced(start, in.at - start);
}

// The authority state: everything before the authority's last "@" is the user name and, after
// its first colon, the password. Gives what follows: the host and port.
QStringView readUserinfo(QStringView authority, HttpUrl& url) {
    const qsizetype lastAt = authority.lastIndexOf(u'@');
    if (lastAt < 0)
        return authority;
    const QStringView credentials = authority.first(lastAt);
    const qsizetype colon = credentials.indexOf(u':');
    appendPercentEncoded(url.username, colon < 0 ? credentials : credentials.first(colon),
                         EncodeSet::Userinfo);
    if (colon >= 0)
        appendPercentEncoded(url.password, credentials.sliced(colon + 1), EncodeSet::Userinfo);
    return authority.sliced(lastAt + 1);
}

// The host state: the host runs up to the first colon outside brackets, which starts the port.
qsizetype hostLength(QStringView hostAndPort) {
    qsizetype end = 0;
    bool insideBrackets = false;
    while (end < hostAndPort.size() && (insideBrackets || hostAndPort[end] != u':')) {
        if (hostAndPort[end] == u'[')
            insideBrackets = true;
        else if (hostAndPort[end] == u']')
            insideBrackets = false;
        ++end;
    }
    return end;
}

// The port state: ASCII digits up to 65535; an empty port and the scheme's default are none.
Expected<std::optional<int>, UrlFailure> readPort(QStringView port, const QString& scheme) {
    // Counting stops past the largest port, so that a long run of digits cannot overflow.
    constexpr std::uint64_t kCap = 65536;
    std::uint64_t value = 0;
    for (const QChar c : port) {
        if (!isAsciiDigit(c.unicode()))
            return unexpected(UrlFailure::BadPort);
        value = std::min<std::uint64_t>(value * 10 + (c.unicode() - '0'), kCap);
    }
    if (value > 65535)
        return unexpected(UrlFailure::BadPort);
    const int defaultPort = scheme == u"http" ? 80 : 443;
    if (port.isEmpty() || int(value) == defaultPort)
        return std::optional<int>();
    return std::optional<int>(int(value));
}

bool isSingleDot(QStringView segment) {
    return segment == u"." || segment.compare(u"%2e", Qt::CaseInsensitive) == 0;
}

bool isDoubleDot(QStringView segment) {
    return segment == u".." || segment.compare(u".%2e", Qt::CaseInsensitive) == 0 ||
           segment.compare(u"%2e.", Qt::CaseInsensitive) == 0 ||
           segment.compare(u"%2e%2e", Qt::CaseInsensitive) == 0;
}

// The path start and path states: segments up to "?" or "#", "." and ".." (also percent-encoded)
// resolved, the rest percent-encoded. Leaves the cursor at the "?" or "#" or the end.
QString readPath(Cursor& in) {
    if (!in.atEnd() && isSlash(in.current()))
        ++in.at;
    QList<QString> segments;
    for (;;) {
        const qsizetype start = in.at;
        while (!in.atEnd() && !isSlash(in.current()) && in.current() != u'?' &&
               in.current() != u'#')
            ++in.at;
        const QStringView segment = in.text.sliced(start, in.at - start);
        const bool slashFollows = !in.atEnd() && isSlash(in.current());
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
            appendPercentEncoded(encoded, segment, EncodeSet::Path);
            segments += encoded;
        }
        if (!slashFollows)
            break;
        ++in.at;
    }
    QString path;
    for (const QString& segment : segments)
        path += u'/' + segment;
    return path;
}

// The query and fragment states: the query up to "#", the fragment to the end.
void readQueryAndFragment(Cursor& in, HttpUrl& url) {
    if (!in.atEnd() && in.current() == u'?') {
        const qsizetype hash = in.text.indexOf(u'#', in.at + 1);
        const qsizetype end = hash < 0 ? in.text.size() : hash;
        url.query = QString();
        appendPercentEncoded(*url.query, in.text.sliced(in.at + 1, end - in.at - 1),
                             EncodeSet::SpecialQuery);
        in.at = end;
    }
    if (!in.atEnd() && in.current() == u'#') {
        url.fragment = QString();
        appendPercentEncoded(*url.fragment, in.text.sliced(in.at + 1), EncodeSet::Fragment);
    }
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

Expected<HttpUrl, UrlFailure> parseHttpUrl(QStringView input) {
    const QString text = preparedInput(input);
    Cursor in{text};
    HttpUrl url;

    Expected<QString, UrlFailure> scheme = readScheme(in);
    if (!scheme)
        return unexpected(scheme.error());
    url.scheme = std::move(*scheme);

    const QStringView hostAndPort = readUserinfo(readAuthority(in), url);
    const qsizetype hostEnd = hostLength(hostAndPort);
    if (hostEnd == 0)
        return unexpected(UrlFailure::NoHost);
    const Expected<ParsedHost, UrlFailure> host = parseHost(hostAndPort.first(hostEnd));
    if (!host)
        return unexpected(host.error());
    url.host = host->serialised;
    url.hostKind = host->kind;
    if (hostEnd < hostAndPort.size()) {
        const Expected<std::optional<int>, UrlFailure> port =
            readPort(hostAndPort.sliced(hostEnd + 1), url.scheme);
        if (!port)
            return unexpected(port.error());
        url.port = *port;
    }

    url.path = readPath(in);
    readQueryAndFragment(in, url);
    return url;
}

} // namespace quellmark
