// SPDX-License-Identifier: GPL-3.0-or-later
// The reading and writing rules of a site entry and the list's masked display, which every
// handler, bundle file and the launcher share.
#include "support/EntryText.h"
#include "workspace/SiteEntry.h"

#include <QTest>

using namespace quellmark;

namespace {

// Checks the text rules of a site entry: splitting it into pieces, writing new details, masking
// the password and wording it for a screen reader. The tables write the separator as | and pass
// their text through entry, while piece adds the case of a missing field. The tests share no
// state, so a row can be added or moved freely.
QString entry(const char* text) {
    return testing::entry(QString::fromUtf8(text));
}

// No piece at all is told apart from an empty piece.
const char* const kAbsent = nullptr;

// A null pointer gives nullopt and "" gives an optional holding an empty string, so comparing the
// optionals fails if the reader confuses a missing field with an empty one.
std::optional<QString> piece(const char* text) {
    return text ? std::optional<QString>(entry(text)) : std::nullopt;
}

} // namespace

class SiteEntryTest final : public QObject {
    Q_OBJECT
private slots:
    void readsPieces_data();
    void readsPieces();
    void writesSiteThenDetails_data();
    void writesSiteThenDetails();
    void masksOnlyThePassword_data();
    void masksOnlyThePassword();
    void spokenInWords_data();
    void spokenInWords();
};

void SiteEntryTest::readsPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("site");
    QTest::addColumn<std::optional<QString>>("username");
    QTest::addColumn<std::optional<QString>>("password");

    auto row = [](const char* name, const char* text, const char* site, const char* username,
                  const char* password) {
        // The site is a plain string because it is always present, if perhaps empty; the username
        // and password go through piece because they can be missing.
        QTest::newRow(name) << entry(text) << entry(site) << piece(username) << piece(password);
    };
    row("site alone", "http://a.example.com/", "http://a.example.com/", kAbsent, kAbsent);
    row("empty text", "", "", kAbsent, kAbsent);
    row("full details", "S|u|p", "S", "u", "p");
    row("empty username", "S||p", "S", "", "p");
    row("username only", "S|u", "S", "u", kAbsent);
    // The trailing separator opens a third piece, so the password is present but empty. Without
    // it, as in the row above, the password is absent.
    row("empty password piece", "S|u|", "S", "u", "");
    row("pieces after the password ignored", "S|u|p|x|y", "S", "u", "p");
    row("blanks stay inside a field", "S|John Smith| pass word ", "S", "John Smith", " pass word ");
    row("leading separator: empty site", "|x", "", "x", kAbsent);
    // A username typed with a separator in it cannot be told from the next field.
    row("separator in a typed username", "S|a|b|p", "S", "a", "b");
}

void SiteEntryTest::readsPieces() {
    QFETCH(QString, text);
    QFETCH(QString, site);
    QFETCH(std::optional<QString>, username);
    QFETCH(std::optional<QString>, password);

    const SiteEntry read = readSiteEntry(text);
    QCOMPARE(read.site, site);
    QCOMPARE(read.username, username);
    QCOMPARE(read.password, password);
    // A username piece is enough to count as details, even an empty one: S||p and S|u both give
    // true, while S alone gives false.
    QCOMPARE(read.hasDetails(), username.has_value());
    // The shortcut that returns just the site must agree with the full reader, also for empty text
    // and for a leading separator.
    QCOMPARE(siteOf(text), site);
}

void SiteEntryTest::writesSiteThenDetails_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("after");

    auto row = [](const char* name, const char* before, const char* username, const char* password,
                  const char* after) {
        QTest::newRow(name) << entry(before) << entry(username) << entry(password) << entry(after);
    };
    row("site alone", "S", "u", "p", "S|u|p");
    row("old details dropped whole", "S|u1|p1", "u2", "p2", "S|u2|p2");
    // The old text has four pieces and the result three: nothing after the site survives a write.
    row("extra pieces dropped", "S|a|b|c", "u", "p", "S|u|p");
    row("username only before", "S|old", "u", "p", "S|u|p");
    // |x reads as an empty site with username x. Writing replaces x but must keep the leading
    // separator, or u would be read back as the site.
    row("empty site kept empty", "|x", "u", "p", "|u|p");
    row("blank username kept", "S", " ", "p", "S| |p");
    row("same details again", "S|u|p", "u", "p", "S|u|p");
}

void SiteEntryTest::writesSiteThenDetails() {
    QFETCH(QString, before);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, after);

    const QString written = writeSiteEntry(before, username, password);
    QCOMPARE(written, after);
    // Reading the result back must give the same fields. This holds because the usernames and
    // passwords in the table contain no separator; one inside a field would shift the pieces after
    // it.
    const SiteEntry back = readSiteEntry(written);
    QCOMPARE(back.site, siteOf(before));
    QCOMPARE(back.username, std::optional<QString>(username));
    QCOMPARE(back.password, std::optional<QString>(password));
}

void SiteEntryTest::masksOnlyThePassword_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    auto row = [](const char* name, const char* text, const char* shown) {
        QTest::newRow(name) << entry(text) << entry(shown);
    };
    row("site alone", "http://a.example.com/", "http://a.example.com/");
    row("one star per password character", "S|u|pw", "S|u|**");
    // The password is everything after the second separator, leading blank included: blank, a,
    // blank, b makes four stars. Trimming it first would give three.
    row("blanks in a password are characters", "S|u| a b", "S|u|****");
    row("no password shown unchanged", "S|u", "S|u");
    row("empty password", "S|u|", "S|u|");
    row("empty username", "S||secret", "S||******");
    // Masking stops at the next separator, so the fourth piece x stays readable although
    // readSiteEntry ignores it.
    row("pieces after the password shown", "S|u|pw|x", "S|u|**|x");
    // Six UTF-8 bytes make three characters here, and three stars are expected: the mask counts
    // characters of the decoded string, not bytes.
    row("non-Latin password", "S|u|\xd0\xbf\xd0\xb0\xd1\x80", "S|u|***");
}

void SiteEntryTest::masksOnlyThePassword() {
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(maskedForDisplay(text), shown);
}

void SiteEntryTest::spokenInWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");

    auto row = [](const char* name, const char* text, const char* spoken) {
        // The expected wording is prose without separators, so it is converted directly and not
        // through entry.
        QTest::newRow(name) << entry(text) << QString::fromUtf8(spoken);
    };
    row("site alone", "http://a.example.com/", "http://a.example.com/");
    row("with details", "S|alice|pw", "S, username alice, password set");
    row("no password piece", "S|alice", "S, username alice");
    // An empty third piece is announced as "no password", whereas in the row above the piece is
    // missing and the password is not mentioned at all.
    row("empty password", "S|alice|", "S, username alice, no password");
    row("empty username", "S||pw", "S, no username, password set");
    row("pieces after the password left out", "S|u|pw|x", "S, username u, password set");
}

// A screen reader reads a row in words, never with the separator's symbol name, and never with
// the password, however it is written.
void SiteEntryTest::spokenInWords() {
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(spokenForReaders(text), spoken);
}

// The functions under test work on strings alone, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(SiteEntryTest)
#include "tst_siteentry.moc"
