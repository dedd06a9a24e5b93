// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Percent-encoding and -decoding as the URL standard does them: a code point is written as the
// bytes of its UTF-8 form, each as "%" and two upper-case hex digits.
namespace quellmark::url {

// Which code points a part of the URL encodes. Every set holds the C0 controls and all code
// points above U+007E. The query set adds the blank, '"', '#', '<' and '>'; the path set adds '?',
// '`', '{' and '}' to the query set; the userinfo set adds '/', ':', ';', '=', '@', '[', '\\',
// ']', '^' and '|' to the path set. The other two stand apart from that chain: the special-query
// set is the query set with the apostrophe (which the path set lacks), and the fragment set holds
// the blank, '"', '<', '>' and '`' (a backtick the query set lacks, and no '#').
enum class EncodeSet { Fragment, Query, SpecialQuery, Path, Userinfo };

bool inEncodeSet(char32_t c, EncodeSet set);

// Appends `text` with every code point of `set` percent-encoded. A "%" is in no set: a stray one
// stays as it is, and a valid escape is never escaped again. A surrogate without its partner is
// read as U+FFFD, as URLs are strings of scalar values.
void appendPercentEncoded(QString& out, QStringView text, EncodeSet set);

// `text` as UTF-8 bytes with every valid escape decoded, read back as UTF-8; a byte sequence that
// is not UTF-8 becomes U+FFFD.
QString percentDecodedUtf8(QStringView text);

} // namespace quellmark::url
