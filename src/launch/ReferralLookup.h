// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

namespace quellmark {

class EntryList;

// Finds one text in many lines, letters compared by their Unicode case folding -- the answer
// QString::contains() gives with Qt::CaseInsensitive. That general search folds as it hashes and
// runs several times slower than a plain search, too slow for a full referral list; so the
// needle is folded once and each line unit by unit, through a 256-entry table while the line
// stays within Latin-1 (nearly every web address). Only a needle with a letter beyond the basic
// plane, whose folding spans two units, takes the general search.
class CaseInsensitiveFinder final {
public:
    explicit CaseInsensitiveFinder(QStringView needle);

    // An empty line contains nothing, not even the empty needle: a blank referral line is never
    // anyone's link.
    bool foundIn(QStringView line) const;

private:
    QStringView m_needle;
    QString m_foldedNeedle; // unit by unit, as the general search folds
    bool m_needleHasPairs;
};

// The first line (lowest index) of the referral list that contains the address regardless of
// case, returned whole and in its own case; the address unchanged when no line holds it. Each
// call reads the list afresh.
QString referralFor(const EntryList& referrals, const QString& address);

} // namespace quellmark
