#include "launch/ReferralLookup.h"

#include "platform/ListBox.h"

namespace quellmark {

namespace {

constexpr char16_t asciiFolded(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

bool isAscii(QStringView text) {
    char16_t seen = 0;
    for (const QChar c : text)
        seen |= c.unicode();
    return seen < 0x80;
}

// Both texts are ASCII and the needle is already folded.
bool asciiContains(QStringView line, QStringView foldedNeedle) {
    const qsizetype needleSize = foldedNeedle.size();
    if (needleSize > line.size())
        return false;
    if (needleSize == 0)
        return true;
    const char16_t* text = line.utf16();
    const char16_t* needle = foldedNeedle.utf16();
    const qsizetype lastStart = line.size() - needleSize;
    for (qsizetype start = 0; start <= lastStart; ++start) {
        if (asciiFolded(text[start]) != needle[0])
            continue;
        qsizetype matched = 1;
        while (matched < needleSize && asciiFolded(text[start + matched]) == needle[matched])
            ++matched;
        if (matched == needleSize)
            return true;
    }
    return false;
}

} // namespace

CaseInsensitiveFinder::CaseInsensitiveFinder(QStringView needle)
    : m_needle(needle)
    , m_asciiNeedle(isAscii(needle)) {
    if (m_asciiNeedle) {
        m_foldedAsciiNeedle.resize(needle.size());
        for (qsizetype i = 0; i < needle.size(); ++i)
            m_foldedAsciiNeedle[i] = QChar(asciiFolded(needle[i].unicode()));
    }
}

bool CaseInsensitiveFinder::foundIn(QStringView line) const {
    if (line.isEmpty())
        return false;
    // A non-ASCII letter may fold onto an ASCII one (KELVIN SIGN onto k), so only a line that is
    // ASCII throughout may take the short way.
    if (m_asciiNeedle && isAscii(line))
        return asciiContains(line, m_foldedAsciiNeedle);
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
