// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/SiteEntry.h"

#include "platform/models/RowText.h"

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
    // The head is masked on its own: its separators are those of the whole entry, so the piece
    // masked in it is the password's start and nothing else.
    const RowHead row = rowHeadOf(text);
    QString shown = row.text.toString();
    const qsizetype first = shown.indexOf(kEntrySeparator);
    const qsizetype second = first < 0 ? -1 : shown.indexOf(kEntrySeparator, first + 1);
    if (second >= 0) {
        const qsizetype third = shown.indexOf(kEntrySeparator, second + 1);
        const qsizetype passwordEnd = third < 0 ? shown.size() : third;
        for (qsizetype i = second + 1; i < passwordEnd; ++i)
            shown[i] = QLatin1Char('*');
    }
    if (row.cut)
        shown += kRowEllipsis;
    return shown;
}

QString spokenForReaders(const QString& text) {
    const RowHead row = rowHeadOf(text);
    const QStringView head = row.text;
    const qsizetype first = head.indexOf(kEntrySeparator);
    if (first < 0)
        return elidedRow(text);
    QString spoken = head.first(first).toString();
    const qsizetype second = head.indexOf(kEntrySeparator, first + 1);
    const QStringView username =
        head.sliced(first + 1, (second < 0 ? head.size() : second) - first - 1);
    if (second < 0 && row.cut) {
        // The head ends inside the username, or where it starts: what follows is not known.
        spoken += username.isEmpty() ? QStringLiteral(", username") : QStringLiteral(", username ");
        spoken += username;
        return spoken + kRowEllipsis;
    }
    if (username.isEmpty()) {
        spoken += QStringLiteral(", no username");
    } else {
        spoken += QStringLiteral(", username ");
        spoken += username;
    }
    if (second < 0)
        return spoken;
    const qsizetype third = head.indexOf(kEntrySeparator, second + 1);
    const qsizetype passwordEnd = third < 0 ? head.size() : third;
    if (passwordEnd > second + 1)
        spoken += QStringLiteral(", password set");
    else if (third >= 0 || !row.cut)
        spoken += QStringLiteral(", no password");
    else // the head ends where the password starts: set or empty is not known
        spoken += QStringLiteral(", password") + kRowEllipsis;
    return spoken;
}

} // namespace quellmark
