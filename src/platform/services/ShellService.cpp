// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace quellmark {
namespace {

// A scheme as the address's first word, unless what follows its colon is a port ("host:8080").
bool hasScheme(const QString& address) {
    static const QRegularExpression scheme(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    return scheme.match(address).hasMatch();
}

// The authority exactly as a full address writes it: after "//", before the path.
QString writtenAuthority(const QString& address) {
    const qsizetype start = address.indexOf(QLatin1String("//")) + 2;
    qsizetype end = start;
    while (end < address.size() && !QStringView(u"/?#").contains(address[end]))
        ++end;
    return address.mid(start, end - start);
}

// The host of an authority without user part, as written: without the port.
QString writtenHost(const QString& authority) {
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        return close < 0 ? authority : authority.left(close + 1);
    }
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? authority : authority.left(colon);
}

// Dot-separated labels of letters, digits, hyphens and underscores, as host names have them (an
// international name in its ASCII form).
bool isHostName(const QString& aceHost) {
    static const QRegularExpression name(QStringLiteral(
        "^[a-z0-9_](?:[a-z0-9_-]*[a-z0-9_])?(?:\\.[a-z0-9_](?:[a-z0-9_-]*[a-z0-9_])?)*\\.?$"));
    return name.match(aceHost).hasMatch();
}

} // namespace

std::optional<QUrl> webAddressFor(const QString& address) {
    // A catalogue line may be a bare host name; "Join" still takes it to the site.
    const QString full = hasScheme(address) ? address : QStringLiteral("http://") + address;
    const QUrl url(full, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    if (!full.mid(scheme.size()).startsWith(QLatin1String("://")))
        return std::nullopt;
    const QString authority = writtenAuthority(full);
    // "http://good.example@other.example/" reads as one site and goes to another.
    if (!url.userInfo().isEmpty() || authority.contains(QLatin1Char('@')))
        return std::nullopt;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return std::nullopt;
    // Whatever parsing made of the host must be the host as written, up to letter case and the
    // ASCII form of an international name: never a host that parsing rewrote into another one.
    const QString written = writtenHost(authority);
    if (written.startsWith(QLatin1Char('['))) {
        if (written.mid(1, written.size() - 2).compare(host, Qt::CaseInsensitive) != 0)
            return std::nullopt;
    } else if (QString::fromLatin1(QUrl::toAce(written)) != host || !isHostName(host)) {
        return std::nullopt;
    }
    return url;
}

OpenOutcome DesktopShellService::openAddress(const QString& address) {
    const std::optional<QUrl> url = webAddressFor(address);
    if (!url)
        return OpenOutcome::Refused;
    return QDesktopServices::openUrl(*url) ? OpenOutcome::Opened : OpenOutcome::NotOpened;
}

void DesktopShellService::openLocalFile(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace quellmark
