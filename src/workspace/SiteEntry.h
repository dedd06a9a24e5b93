// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <optional>

namespace quellmark {

// A site entry is one line: the site alone, or site, separator, username, separator, password.
// Nothing is quoted, escaped or trimmed.
inline constexpr QChar kEntrySeparator{0x00AC}; // NOT SIGN

struct SiteEntry {
    QString site;
    std::optional<QString> username; // piece 1, present once the text holds a separator
    std::optional<QString> password; // piece 2, present once the text holds two separators

    bool hasDetails() const { return username.has_value(); }
};

// Splits at every separator; pieces after the password are ignored.
SiteEntry readSiteEntry(const QString& text);

// The site part of an entry: the text before its first separator, or all of it.
QString siteOf(const QString& text);

// Any details the site held before are dropped.
QString writeSiteEntry(const QString& entryOrSite, const QString& username,
                       const QString& password);

// What a list shows: the password piece as one '*' per character, everything else as it stands.
// Only a row's head (platform/models/RowText.h) is shown, with an ellipsis where the entry goes
// on.
QString maskedForDisplay(const QString& text);

// What a screen reader says for a row: "http://site/, username alice, password set". It tells
// whether a password is there, never what it is; a site alone is read as it stands. Only the
// row's head is read: a piece that the head cuts short ends in an ellipsis, and a piece it does
// not reach is left out, so the words claim nothing that lies past the head.
QString spokenForReaders(const QString& text);

} // namespace quellmark
