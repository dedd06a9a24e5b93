// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"

#include <QString>
#include <optional>

namespace quellmark {

// Why a text is not an http or https URL at all, as a browser reads URLs without a base.
enum class UrlFailure {
    NoScheme,       // it does not begin with a scheme and a colon
    OtherScheme,    // its scheme is neither http nor https (not read any further)
    NoHost,         // nothing where the host must be
    BlankInHost,    // a blank in the host, which no host may hold
    BadHost,        // characters no host may hold, a name the IDNA rules reject, a bad IPv6 address
    BadNumericHost, // the host ends in a number, so it must be an IPv4 address, and it is not one
    BadPort,        // the port is not a number from 0 to 65535
};

// An http or https URL read as the URL standard's basic parser reads it with no base; the parts
// are serialised as the standard serialises them, so href() is what a browser would load. The
// parser follows the standard's sections: percent-encoding in url/PercentEncoding, IPv4 and IPv6
// addresses in url/IpAddress, the host parser in url/Host, the state machine and the serialiser
// here.
struct HttpUrl {
    enum class HostKind { Domain, IPv4, IPv6 };

    QString scheme;   // "http" or "https"
    QString username; // percent-encoded; empty when there is none
    QString password; // percent-encoded; empty when there is none
    QString host;     // serialised: the ASCII form of a domain, a dotted IPv4 address, [IPv6]
    HostKind hostKind = HostKind::Domain;
    std::optional<int> port; // none when absent or the scheme's default
    QString path;            // serialised, always beginning with "/"
    std::optional<QString> query;
    std::optional<QString> fragment;

    // The URL serialised.
    QString href() const;
};

// Reads `input` with no base URL. Leading and trailing C0 controls and blanks are dropped, tabs
// and line breaks removed everywhere, as the standard does. Linear in the input's length.
Expected<HttpUrl, UrlFailure> parseHttpUrl(QStringView input);

} // namespace quellmark
