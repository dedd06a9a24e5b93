// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/ReferralLookup.h"

#include "platform/models/EntryList.h"

#include <algorithm>
#include <array>

namespace quellmark {

namespace {

using FoldTable = std::array<char16_t, 256>;

// Latin-1 letters may fold beyond Latin-1 (MICRO SIGN onto GREEK SMALL LETTER MU), so the table
// holds UTF-16 units and is filled from Qt's own folding.
const FoldTable& latin1Folding() {
    static const FoldTable table = [] {
        FoldTable folded{};
        for (char16_t c = 0; c < folded.size(); ++c)
            folded[c] = QChar::toCaseFolded(char32_t{c});
        return folded;
    }();
    return table;
}

bool isLatin1(QStringView text) {
    char16_t seen = 0;
    for (const QChar c : text)
        seen |= c.unicode();
    return seen < 0x100;
}

// The needle is already folded; fold gives each line unit's folding.
template <typename Fold>
bool containsFolded(QStringView line, QStringView foldedNeedle, Fold fold) {
    const qsizetype needleSize = foldedNeedle.size();
    if (needleSize > line.size())
        return false;
    if (needleSize == 0)
        return true;
    const char16_t* text = line.utf16();
    const char16_t* needle = foldedNeedle.utf16();
    const qsizetype lastStart = line.size() - needleSize;
    for (qsizetype start = 0; start <= lastStart; ++start) {
        if (fold(text[start]) != needle[0])
            continue;
        qsizetype matched = 1;
        while (matched < needleSize && fold(text[start + matched]) == needle[matched])
            ++matched;
        if (matched == needleSize)
            return true;
    }
    return false;
}

} // namespace

CaseInsensitiveFinder::CaseInsensitiveFinder(QStringView needle)
    : m_needle(needle)
    , m_needleHasPairs(
          std::any_of(needle.begin(), needle.end(), [](QChar c) { return c.isSurrogate(); })) {
    m_foldedNeedle.resize(needle.size());
    for (qsizetype i = 0; i < needle.size(); ++i)
        m_foldedNeedle[i] = needle[i].toCaseFolded();
}

bool CaseInsensitiveFinder::foundIn(QStringView line) const {
    if (line.isEmpty())
        return false;
    const FoldTable& latin1 = latin1Folding();
    if (isLatin1(line))
        return containsFolded(line, m_foldedNeedle, [&latin1](char16_t c) { return latin1[c]; });
    // A letter beyond the basic plane is a pair of units folded as one; the general search
    // knows how. Without pairs in the needle, unit by unit is exact even on a line with pairs:
    // a surrogate folds to a surrogate either way, so it equals no unit of the needle.
    if (m_needleHasPairs)
        return line.contains(m_needle, Qt::CaseInsensitive);
    return containsFolded(line, m_foldedNeedle, [&latin1](char16_t c) {
        return c < latin1.size() ? latin1[c] : QChar::toCaseFolded(char32_t{c});
    });
}

QString referralFor(const EntryList& referrals, const QString& address) {
    const CaseInsensitiveFinder finder(address);
    for (const QString& line : referrals.Entries()) {
        if (finder.foundIn(line))
            return line;
    }
    return address;
}

} // namespace quellmark
