#pragma once

#include <QString>
#include <QStringView>

namespace quellmark {

class ListBox;

// Finds one text in many lines, letters compared by their Unicode case folding -- the answer
// QString::contains() gives with Qt::CaseInsensitive. Folding the whole of Unicode costs a table
// look-up per character, too slow for a full referral list, so lines and needles that are plain
// ASCII (nearly every web address) are compared by ASCII folding, which gives the same answer
// for them; anything else goes the general way.
class CaseInsensitiveFinder final {
public:
    explicit CaseInsensitiveFinder(QStringView needle);

    // An empty line contains nothing, not even the empty needle: a blank referral line is never
    // anyone's link.
    bool foundIn(QStringView line) const;

private:
    QStringView m_needle;
    QString m_foldedAsciiNeedle; // empty unless the needle is ASCII
    bool m_asciiNeedle;
};

bool containsIgnoringCase(QStringView line, QStringView needle);

// The first line (lowest index) of the referral list that contains the address regardless of
// case, returned whole and in its own case; the address unchanged when no line holds it. Each
// call reads the list afresh.
QString referralFor(const ListBox& referrals, const QString& address);

} // namespace quellmark
