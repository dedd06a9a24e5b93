// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFiles.h"
#include "launch/ReferralLookup.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

// Checks the search that swaps an address for a referral line: the first non-empty line containing
// the address in any letter case is returned as stored, and without one the address comes back
// unchanged. Qt Test runs a test once for each row its _data function adds. One group goes through
// the window's members, so the referral files must be written before the window opens. The other
// calls the finder and referralFor directly, with letters the files cannot hold, and compares the
// finder with QString::contains on random texts.
class ReferralLookupTest final : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test and points QStandardPaths at test locations, so the tests
    // leave the user's own settings and data alone.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lookup_data();
    void lookup();
    void eachWorkspaceReadsOnlyItsOwnList();
    void foldsLikeQt_data();
    void foldsLikeQt();
    void agreesWithQtOnRandomTexts();
};

void ReferralLookupTest::lookup_data() {
    // QFETCH finds a column by this name and type, and each row streams its values in this column
    // order.
    QTest::addColumn<QStringList>("referrals");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    const QString surf = QStringLiteral("http://www.surf.example.com/");
    QTest::newRow("empty list") << QStringList() << surf << surf;
    QTest::newRow("no line matches")
        << QStringList{"http://www.click.example.net/?ref=q", "http://www.hit.example.org/?ref=q"}
        << surf << surf;
    // The second and third lines both contain the address, so the result shows that list order
    // decides.
    QTest::newRow("first matching line wins")
        << QStringList{"http://www.click.example.net/?ref=1", "http://www.surf.example.com/?ref=2",
                       "http://www.surf.example.com/?ref=3"}
        << surf << "http://www.surf.example.com/?ref=2";
    QTest::newRow("line in capitals comes back in its capitals")
        << QStringList{"HTTP://WWW.SURF.EXAMPLE.COM/?REF=Q"} << surf
        << "HTTP://WWW.SURF.EXAMPLE.COM/?REF=Q";
    QTest::newRow("address in capitals finds a lower-case line")
        << QStringList{"http://www.surf.example.com/?ref=q"} << "HTTP://WWW.Surf.Example.COM/"
        << "http://www.surf.example.com/?ref=q";
    QTest::newRow("address in the middle of the line")
        << QStringList{"go to http://www.surf.example.com/ today"} << surf
        << "go to http://www.surf.example.com/ today";
    // The line must contain the address, not the reverse: both lines are beginnings of the
    // address, yet neither matches.
    QTest::newRow("address longer than every line")
        << QStringList{"http://www.surf.example.com/", "http://www.surf.example.com"}
        << "http://www.surf.example.com/join"
        << "http://www.surf.example.com/join";
    QTest::newRow("nothing is trimmed from the address")
        << QStringList{"http://www.surf.example.com/?ref=q"} << " http://www.surf.example.com/"
        << " http://www.surf.example.com/";
    QTest::newRow("no scheme is added to the address")
        << QStringList{"http://www.surf.example.com/?ref=q"} << "www.surf.example.com"
        << "http://www.surf.example.com/?ref=q";
    // The whole entry is the text searched for, details included. The line holds the address but
    // not the U+00AC and "u" after it, so the entry comes back as it was.
    QTest::newRow("entry with details matches only as a whole")
        << QStringList{"http://www.surf.example.com/?ref=q"}
        << QString(surf + QChar(0xAC) + "u" + QChar(0xAC) + "p")
        << QString(surf + QChar(0xAC) + "u" + QChar(0xAC) + "p");
    // Every text contains the empty text, so blank lines have to be passed over explicitly;
    // otherwise the first entry, "", would be the answer here instead of the third.
    QTest::newRow("empty address takes the first non-empty line")
        << QStringList{"", "", "http://www.click.example.net/?ref=q", "http://second"} << QString()
        << "http://www.click.example.net/?ref=q";
    QTest::newRow("empty address with only empty lines")
        << QStringList{"", ""} << QString() << QString();
    QTest::newRow("letters beyond ASCII fold too")
        << QStringList{"http://www.ÄRGER.example.com/?ref=Q"} << "http://www.ärger.example.com/"
        << "http://www.ÄRGER.example.com/?ref=Q";
}

// Through the window's own members, over the lists it loaded from its referral files.
void ReferralLookupTest::lookup() {
    QFETCH(QStringList, referrals);
    QFETCH(QString, address);
    QFETCH(QString, expected);

    FormFixture fixture;
    // Both files get the same lines, so one expected value serves both members.
    fixture.writeFile(QLatin1String(kExchangeReferralsFile), crlfLines(referrals));
    fixture.writeFile(QLatin1String(kCashReferralsFile), crlfLines(referrals));
    Form1& form = fixture.open();
    // Blank lines must survive loading as entries of their own, or the rows with "" would not test
    // that the search skips them.
    QCOMPARE(controlsOf(form).List3->ListCount(), referrals.size());

    // A copy to compare with afterwards: the lookups must not change the text handed to them.
    const QString before = address;
    QCOMPARE(form.AddReferer(address), expected);
    QCOMPARE(form.AddRefererCash(address), expected);
    QCOMPARE(address, before);
    QCOMPARE(controlsOf(form).List3->Entries(), referrals);
    QVERIFY(fixture.messages.shown.isEmpty());
}

void ReferralLookupTest::eachWorkspaceReadsOnlyItsOwnList() {
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeReferralsFile),
                      crlfLines({"http://www.surf.example.com/?ref=exchange"}));
    fixture.writeFile(QLatin1String(kCashReferralsFile),
                      crlfLines({"http://www.paid.example.net/?ref=cash"}));
    Form1& form = fixture.open();

    const QString paid = QStringLiteral("http://www.paid.example.net/");
    const QString surf = QStringLiteral("http://www.surf.example.com/");
    // Each address is looked up first where it is absent, then where it is present. The later hits
    // prove that both lists were loaded, so the misses do not come from an empty list.
    QCOMPARE(form.AddReferer(paid), paid);
    QCOMPARE(form.AddRefererCash(surf), surf);
    QCOMPARE(form.AddReferer(surf), QStringLiteral("http://www.surf.example.com/?ref=exchange"));
    QCOMPARE(form.AddRefererCash(paid), QStringLiteral("http://www.paid.example.net/?ref=cash"));
}

// Letters outside the code page of the data files, where Unicode folding differs from ASCII's.
void ReferralLookupTest::foldsLikeQt_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("found");

    QTest::newRow("KELVIN SIGN in the line folds onto k")
        << QString::fromUtf16(u"http://\u212Aite.example.com/") << "http://kite.example.com/"
        << true;
    QTest::newRow("LONG S in the line folds onto s")
        << QString::fromUtf16(u"http://\u017Furf.example.com/") << "HTTP://SURF.example.com"
        << true;
    // Capital, small and final sigma all fold to U+03C3, so the line's closing U+03C2 matches the
    // needle's closing U+03A3.
    QTest::newRow("Greek, final sigma")
        << QString::fromUtf16(u"http://\u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2.example/")
        << QString::fromUtf16(u"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3") << true;
    // Each of these letters is a surrogate pair, D801 DC00 and D801 DC28. Folding the 16-bit units
    // one by one would miss the match.
    QTest::newRow("letter outside the basic plane")
        << QString::fromUtf16(u"http://\U00010400.example/")
        << QString::fromUtf16(u"\U00010428.EXAMPLE") << true;
    QTest::newRow("sharp s is not two letters")
        << "http://strasse.example/" << QString::fromUtf16(u"stra\u00DFe") << false;
    QTest::newRow("capital Y WITH DIAERESIS beyond Latin-1 folds into it")
        << QString::fromUtf16(u"http://www.\u0178ES.example.com/\u2122")
        << QString::fromUtf16(u"\u00FFes") << true;
    // U+00B5 and U+039C both fold to U+03BC. A needle letter beyond Latin-1 therefore does not
    // rule out a line that is all Latin-1.
    QTest::newRow("MICRO SIGN folds onto Greek mu")
        << QString::fromUtf16(u"http://\u00B5.example/") << QString::fromUtf16(u"\u039C.EXAMPLE")
        << true;
    QTest::newRow("needle longer than the line") << "abc"
                                                 << "abcd" << false;
    QTest::newRow("empty needle in a line") << "x"
                                            << "" << true;
    QTest::newRow("empty needle in an empty line") << ""
                                                   << "" << false;
    QTest::newRow("ASCII needle, non-ASCII line without it")
        << QString::fromUtf16(u"http://\u00E4rger.example/") << "http://kite" << false;
}

void ReferralLookupTest::foldsLikeQt() {
    QFETCH(QString, line);
    QFETCH(QString, needle);
    QFETCH(bool, found);

    QCOMPARE(CaseInsensitiveFinder(needle).foundIn(line), found);

    // The blank line ahead of it is never a match, whatever the needle.
    ListBox referrals;
    referrals.AddItems({QString(), line});
    // A hit gives back the line and a miss the needle. With both empty, found is false and the
    // result is the empty needle.
    QCOMPARE(referralFor(referrals, needle), found ? line : needle);
}

// The quick way for Latin-1 lines must give Qt's answer whatever mixture of letters it meets:
// letters beyond Latin-1 that fold into it (KELVIN SIGN, LONG S, GREEK CAPITAL MU, Y WITH
// DIAERESIS), Latin-1 letters that fold out of it (MICRO SIGN), letters outside the basic plane,
// and texts that hold the needle more than once.
void ReferralLookupTest::agreesWithQtOnRandomTexts() {
    // So few letters make chance matches frequent, and the wider alphabets below keep these among
    // their own.
    const QStringList ascii{"a", "A", "b", "B", "/", "."};
    const QStringList latin1 =
        QStringList{"k", "K", "s", "S"} + ascii +
        QString::fromUtf16(u"\u00E4\u00C4\u00B5\u00FF\u00DF").split(QString(), Qt::SkipEmptyParts);
    QStringList basicPlane = latin1;
    for (const char16_t* letter : {u"\u212A", u"\u017F", u"\u039C", u"\u03BC", u"\u0178", u"\u1E9E",
                                   u"\u03C3", u"\u03A3", u"\u03C2", u"\u2122"})
        basicPlane << QString::fromUtf16(letter);
    // Letters are kept as strings rather than single QChars, so a surrogate pair is always added
    // whole.
    const QStringList beyond = basicPlane + QStringList{QString::fromUtf16(u"\U00010400"),
                                                        QString::fromUtf16(u"\U00010428")};
    const QStringList* alphabets[] = {&ascii, &latin1, &basicPlane, &beyond};

    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    QRandomGenerator random(20240611);
    const auto randomText = [&random](const QStringList& letters, int maxLetters) {
        QString text;
        // bounded() excludes its limit, hence the + 1: a maximum of 4 gives 0 to 4 letters, and 0
        // gives the empty text.
        const int size = static_cast<int>(random.bounded(maxLetters + 1));
        for (int i = 0; i < size; ++i)
            text += letters.at(static_cast<int>(random.bounded(letters.size())));
        return text;
    };
    int matches = 0;
    for (int round = 0; round < 40000; ++round) {
        const QString line = randomText(*alphabets[round % 4], 24);
        // Sixteen rounds pair every line alphabet with every needle alphabet, 2500 times each in
        // all. Round 6 takes alphabet 2 for the line and 1 for the needle.
        const QString needle = randomText(*alphabets[round / 4 % 4], 4);
        // Qt finds an empty needle in an empty line too, but the finder must not, so empty lines
        // are excluded here.
        const bool expected = !line.isEmpty() && line.contains(needle, Qt::CaseInsensitive);
        if (CaseInsensitiveFinder(needle).foundIn(line) != expected)
            QFAIL(qPrintable(QStringLiteral("line \"%1\", needle \"%2\"").arg(line, needle)));
        matches += expected;
    }
    // Both answers must have turned up often, or the comparison proves little.
    QVERIFY2(matches > 4000, qPrintable(QString::number(matches)));
    // The two limits are a tenth and nine tenths of the 40000 rounds.
    QVERIFY2(matches < 36000, qPrintable(QString::number(matches)));
}

QTEST_MAIN(ReferralLookupTest)
#include "tst_referral_lookup.moc"
