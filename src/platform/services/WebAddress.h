// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"

#include <QString>
#include <QUrl>

namespace quellmark {

// The longest address the program reads, counted without the blanks around it. The common web
// servers refuse a request line longer than 8 KiB (Apache's default limit is 8,190 bytes, nginx's
// buffer 8 KiB), so a longer address could not be served anyway; a real referral link is a few
// hundred characters at most. Anything longer is refused before it is read at all.
inline constexpr qsizetype kMaxAddressLength = 8192;

// Why an address was not let through to the browser.
enum class AddressFault {
    Empty,           // nothing but blanks and control characters
    TooLong,         // longer than kMaxAddressLength
    NotWeb,          // a scheme other than http or https: a file, a launcher, a script
    NoSite,          // no site name after "http://" or "https://"
    UserPart,        // a user name (and "@") before the site name
    BlankInSiteName, // a blank inside the site name
    BadSiteName,     // characters no host name has
    NumericSiteName, // ends in a number, but is not a plain dotted address such as 192.0.2.7
    SiteRewritten,   // a browser would visit another host than the one written
    BadPort,         // the port is not a number from 0 to 65535
    Backslash,       // a backslash before the query, which browsers read as a slash
    Malformed,       // anything else a browser would not read as a web address
};

struct AddressRefusal {
    AddressFault fault;
    // For SiteRewritten: the host a browser would have visited instead.
    QString visitedHost;
};

// Reads an address as a browser's address bar reads it (the WHATWG URL standard for http and
// https), then holds it to our policy. Reading: C0 controls and blanks around the address are
// dropped, tabs and line breaks inside it are removed, and a blank or other character that an
// address cannot hold as it is is percent-encoded in the path, query and fragment; a host name
// without a scheme is taken as http, as the address bar takes it. Policy: http or https only,
// with a site name written plainly (no user part, no blank, no encoded or shortened form a
// browser would turn into another host) and at most kMaxAddressLength characters. The work is
// linear in the address's length and bounded by the limit.
Expected<QUrl, AddressRefusal> readWebAddress(const QString& address);

} // namespace quellmark
