// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/url/Host.h"

#include "platform/services/url/IpAddress.h"
#include "platform/services/url/PercentEncoding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unicode/uidna.h>

namespace quellmark::url {
namespace {

struct IdnaCloser {
    void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// CheckHyphens and VerifyDnsLength are off in the URL standard's UTS #46, so their errors are
// passed over.
constexpr std::uint32_t kIgnoredIdnaErrors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// UTS #46 ToASCII; none when it reports an error the URL standard does not pass over.
std::optional<QString> idnaToAscii(QStringView domain) {
    if (!uts46())
        return std::nullopt;
    QString out(domain.size() * 4 + 16, Qt::Uninitialized);
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        UIDNAInfo info = UIDNA_INFO_INITIALIZER;
        const int32_t length = uidna_nameToASCII(
            uts46(), reinterpret_cast<const UChar*>(domain.utf16()), int32_t(domain.size()),
            reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &info, &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(length);
            continue;
        }
        if (U_FAILURE(status) || (std::uint32_t(info.errors) & ~kIgnoredIdnaErrors) != 0)
            return std::nullopt;
        out.truncate(length);
        return out;
    }
    return std::nullopt;
}

// Domain to ASCII. An ASCII name with no label in the ASCII form of an international name comes
// out with its letters in lower case and nothing else changed, so only the rest needs the IDNA
// tables. An empty result is no domain.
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
    std::optional<QString> result = idnaToAscii(domain);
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

} // namespace

const UIDNA* uts46() {
    static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UIDNA, IdnaCloser>(
            uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE,
                            &status));
    }();
    return instance.get();
}

Expected<ParsedHost, UrlFailure> parseHost(QStringView input) {
    if (input.startsWith(u'[')) {
        if (!input.endsWith(u']'))
            return unexpected(UrlFailure::BadHost);
        const auto address = parseIpv6(input.sliced(1, input.size() - 2));
        if (!address)
            return unexpected(UrlFailure::BadHost);
        return ParsedHost{serialisedIpv6(*address), HttpUrl::HostKind::IPv6};
    }
    // Escapes that are not UTF-8 decode to U+FFFD, which the IDNA rules refuse.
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

} // namespace quellmark::url
