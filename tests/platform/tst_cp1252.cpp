// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/Cp1252.h"

#include <QTest>

using namespace quellmark;

// Holds the conversion to two promises: decoding loses no byte value, and encoding returns either
// the exact bytes or, when even one character has no byte, an empty optional. Each slot ending in
// _data fills a table, and Qt Test runs the slot it is named after once per row.
class Cp1252Test final : public QObject {
    Q_OBJECT

private slots:
    void everyByteSurvivesARoundTrip() {
        QByteArray all;
        for (int byte = 0; byte < 256; ++byte)
            all += static_cast<char>(byte);
        const QString text = decodeCp1252(all);
        QCOMPARE(text.size(), 256);
        QCOMPARE(encodeCp1252(text), std::optional<QByteArray>(all));
    }

    void knownCharacters_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("separator") << QByteArray("\xAC") << QStringLiteral("\u00AC");
        QTest::newRow("euro") << QByteArray("\x80") << QStringLiteral("\u20AC");
        QTest::newRow("curly quotes") << QByteArray("\x93\x94") << QStringLiteral("\u201C\u201D");
        QTest::newRow("Y diaeresis") << QByteArray("\x9F") << QStringLiteral("\u0178");
        QTest::newRow("latin-1 range") << QByteArray("\xE9\xFF") << QStringLiteral("\u00E9\u00FF");
        // A byte without a character of its own decodes to the control of the same number, which
        // is what lets all 256 values make the round trip.
        QTest::newRow("undefined byte") << QByteArray("\x81") << QStringLiteral("\u0081");
    }

    void knownCharacters() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeCp1252(bytes), text);
        QCOMPARE(encodeCp1252(text), std::optional<QByteArray>(bytes));
    }

    void unrepresentableTextIsRefused_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("Cyrillic") << QStringLiteral("pa\u0441\u0441word");
        // Unlike U+0081 this one is refused: byte 0x80 already means the euro sign, so encoding
        // U+0080 to it would read back as U+20AC.
        QTest::newRow("C1 control that the code page uses") << QStringLiteral("\u0080");
        QTest::newRow("emoji") << QStringLiteral("key\U0001F511");
        QTest::newRow("CJK") << QStringLiteral("\u5BC6");
    }

    void unrepresentableTextIsRefused() {
        QFETCH(QString, text);
        QCOMPARE(encodeCp1252(text), std::nullopt);
    }
};

QTEST_MAIN(Cp1252Test)
#include "tst_cp1252.moc"
