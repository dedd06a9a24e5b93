// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Expected.h"
#include "platform/services/HttpUrl.h"

#include <QString>

struct UIDNA;

// The URL standard's host parser for the hosts of special schemes such as http and https.
namespace quellmark::url {

struct ParsedHost {
    QString serialised; // the ASCII form of a domain, a dotted IPv4 address, or [IPv6]
    HttpUrl::HostKind kind;
};

// Reads a host as it stands between the authority's "@" (if any) and its port: an IPv6 address in
// brackets, or else a domain, percent-decoded, in its ASCII form (UTS #46), taken as an IPv4
// address when it ends in a number.
Expected<ParsedHost, UrlFailure> parseHost(QStringView input);

// ICU's UTS #46 processing as the URL standard asks for it (CheckBidi, CheckJoiners,
// nontransitional, no STD3 rules), opened once for the program; null when ICU's tables cannot be
// read. Whatever reads host names as the parser does uses this one.
const UIDNA* uts46();

} // namespace quellmark::url
