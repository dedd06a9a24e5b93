// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"

#include <QString>

namespace quellmark {

// The longest address the program reads, counted without the blanks around it, and the longest it
// hands to the desktop, counted in the bytes a browser sends. The common web servers refuse a
// request line longer than 8 KiB (Apache's default limit is 8,190 bytes, nginx's buffer 8 KiB),
// so a longer address could not be served anyway; a real referral link is a few hundred
// characters at most. An address longer than this is refused before it is read at all.
inline constexpr qsizetype kMaxAddressLength = 8192;

// Why an address was not let through to the browser.
enum class AddressFault {
    Empty,               // nothing but blanks and control characters
    TooLong,             // longer than kMaxAddressLength characters as written
    TooLongWhenSent,     // longer than kMaxAddressLength bytes once encoded as a browser sends it
    NotWeb,              // a scheme other than http or https, or no scheme and no site name
    NoSite,              // no site name after "http://" or "https://"
    UserPart,            // a user name or password (and "@") before the site name
    BlankInSiteName,     // a blank inside the site name
    LineBreakInSiteName, // a tab or line break between two characters of the site name
    BadSiteName,         // characters no host name has, or a name the IDNA rules reject
    NumericSiteName,     // ends in a number, but is no numeric address a browser can read
    SiteRewritten,       // a browser would visit another host than the one written
    BadPort,             // the port is not a number from 0 to 65535
    Backslash,           // a backslash before the query, which browsers read as a slash
};

struct AddressRefusal {
    AddressFault fault;
    // For SiteRewritten: the host a browser would have visited instead.
    QString visitedHost;
};

// Reads an address as a browser reads an http or https URL with no base (the URL standard's
// basic parser), then holds it to our policy; gives the address exactly as a browser would load
// it (the URL's href). Reading: C0 controls and blanks around the address are dropped, tabs and
// line breaks removed, the host read as the standard reads it (international names in their
// ASCII form, numeric addresses in their canonical form), path, query and fragment
// percent-encoded character by character. A site name without a scheme ("www.example.com",
// "localhost:8080") is taken as http, as the address bar takes it. Policy: http or https only;
// no user name or password; no host that reading turns into another (percent-encoded, numeric
// shorthand, a character the IDNA mapping replaces by an ASCII letter or digit); no tab or line
// break inside the host; no backslash before the query; at most kMaxAddressLength characters in
// and bytes out. The work is linear in the address's length and bounded by the limit.
Expected<QString, AddressRefusal> readWebAddress(const QString& address);

} // namespace quellmark
