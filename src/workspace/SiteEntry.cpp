// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/SiteEntry.h"

namespace quellmark {

// Splits a one-line entry at its separators, joins one again, and renders it for the eye and the
// ear. Splitting and masking look for each separator just past the one before, so a text with
// fewer than two has no password to split off or mask. The spoken form is built from the split
// entry, the masked one from the raw text.
SiteEntry readSiteEntry(const QString& text) {
    const qsizetype first = text.indexOf(kEntrySeparator);
    if (first < 0)
        return SiteEntry{text, std::nullopt, std::nullopt};
    SiteEntry entry{text.left(first), QString(), std::nullopt};
    const qsizetype second = text.indexOf(kEntrySeparator, first + 1);
    if (second < 0) {
        entry.username = text.mid(first + 1);
        return entry;
    }
    entry.username = text.mid(first + 1, second - first - 1);
    const qsizetype third = text.indexOf(kEntrySeparator, second + 1);
    entry.password = third < 0 ? text.mid(second + 1) : text.mid(second + 1, third - second - 1);
    return entry;
}

QString siteOf(const QString& text) {
    const qsizetype first = text.indexOf(kEntrySeparator);
    return first < 0 ? text : text.left(first);
}

QString writeSiteEntry(const QString& entryOrSite, const QString& username,
                       const QString& password) {
    // Neither value is checked here: addLoginDetails refuses one that contains the separator
    // before it calls this.
    return siteOf(entryOrSite) + kEntrySeparator + username + kEntrySeparator + password;
}

QString maskedForDisplay(const QString& text) {
    const qsizetype first = text.indexOf(kEntrySeparator);
    if (first < 0)
        return text;
    const qsizetype second = text.indexOf(kEntrySeparator, first + 1);
    if (second < 0)
        return text;
    const qsizetype third = text.indexOf(kEntrySeparator, second + 1);
    const qsizetype passwordEnd = third < 0 ? text.size() : third;
    QString shown = text;
    // Overwriting in place keeps the length: in "s¬al¬pw" the second separator is at 4, so 5 and 6
    // become '*'.
    for (qsizetype i = second + 1; i < passwordEnd; ++i)
        shown[i] = QLatin1Char('*');
    return shown;
}

QString spokenForReaders(const QString& text) {
    const SiteEntry entry = readSiteEntry(text);
    if (!entry.hasDetails())
        return entry.site;
    QString spoken = entry.site;
    spoken += entry.username->isEmpty() ? QStringLiteral(", no username")
                                        : QStringLiteral(", username ") + *entry.username;
    // An absent password and an empty one differ: "s¬al" says nothing about a password, "s¬al¬"
    // says there is none.
    if (entry.password)
        spoken += entry.password->isEmpty() ? QStringLiteral(", no password")
                                            : QStringLiteral(", password set");
    return spoken;
}

} // namespace quellmark
