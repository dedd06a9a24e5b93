#include "launch/ReferralLookup.h"

#include "platform/ListBox.h"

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

enum class LineKind { Latin1, BasicPlane, Surrogates };

LineKind kindOf(QStringView line) {
    char16_t seen = 0;
    for (const QChar c : line)
        seen |= c.unicode();
    if (seen < 0x100)
        return LineKind::Latin1;
    const auto isSurrogate = [](QChar c) {
        return c.isSurrogate();
    };
    return std::any_of(line.begin(), line.end(), isSurrogate) ? LineKind::Surrogates
                                                              : LineKind::BasicPlane;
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
    : m_needle(needle) {
    // Unit by unit, as the general search folds. Half of a surrogate pair stays a surrogate under
    // either way of folding, so it matches no line without pairs either way.
    m_foldedNeedle.resize(needle.size());
    for (qsizetype i = 0; i < needle.size(); ++i)
        m_foldedNeedle[i] = needle[i].toCaseFolded();
}

bool CaseInsensitiveFinder::foundIn(QStringView line) const {
    if (line.isEmpty())
        return false;
    const FoldTable& latin1 = latin1Folding();
    switch (kindOf(line)) {
    case LineKind::Latin1:
        return containsFolded(line, m_foldedNeedle, [&latin1](char16_t c) { return latin1[c]; });
    case LineKind::BasicPlane:
        return containsFolded(line, m_foldedNeedle, [&latin1](char16_t c) {
            return c < latin1.size() ? latin1[c] : QChar::toCaseFolded(char32_t{c});
        });
    case LineKind::Surrogates:
        break;
    }
    // A pair folds as one letter; the general search knows how.
    return line.contains(m_needle, Qt::CaseInsensitive);
}

bool containsIgnoringCase(QStringView line, QStringView needle) {
    return CaseInsensitiveFinder(needle).foundIn(line);
}

QString referralFor(const ListBox& referrals, const QString& address) {
    const CaseInsensitiveFinder finder(address);
    for (const QString& line : referrals.Entries()) {
        if (finder.foundIn(line))
            return line;
    }
    return address;
}

} // namespace quellmark
