// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a readable shade of a fixed colour: kept when it reads, otherwise the nearest shade of
// it that does, away from the colour it must stand against.
#include "app/Readability.h"

#include <QTest>

using namespace quellmark;

class ReadabilityTest final : public QObject {
    Q_OBJECT
private slots:
    void contrastFollowsWcag_data() {
        QTest::addColumn<QColor>("first");
        QTest::addColumn<QColor>("second");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(128, 128, 128) << QColor(128, 128, 128) << 1.0;
        // Published reference values: #777777 on white is 4.48:1, pure blue on white 8.59:1.
        QTest::newRow("grey 777777 on white")
            << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.59;
    }

    void contrastFollowsWcag() {
        QFETCH(QColor, first);
        QFETCH(QColor, second);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(contrastRatio(first, second) - ratio) < 0.01,
                 qPrintable(QString::number(contrastRatio(first, second))));
        QCOMPARE(contrastRatio(first, second), contrastRatio(second, first));
    }

    void readableShade_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("other");
        QTest::addColumn<double>("least");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("lighter");
        QTest::newRow("blue on a light window is kept")
            << QColor(0, 0, 255) << QColor(239, 239, 239) << 4.5 << true << false;
        QTest::newRow("blue on a dark window turns light blue")
            << QColor(0, 0, 255) << QColor(49, 54, 59) << 4.5 << false << true;
        QTest::newRow("grey on a light window turns darker grey")
            << QColor(128, 128, 128) << QColor(236, 236, 236) << 4.2 << false << false;
        QTest::newRow("a selection under white text turns deeper")
            << QColor(61, 174, 233) << QColor(239, 240, 241) << 4.7 << false << false;
        QTest::newRow("more than the colours allow gives the extreme")
            << QColor(128, 128, 128) << QColor(128, 128, 128) << 21.0 << false << false;
    }

    void readableShade() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, other);
        QFETCH(double, least);
        QFETCH(bool, kept);
        QFETCH(bool, lighter);
        const QColor shade = readableAgainst(wanted, other, least);
        if (kept) {
            QCOMPARE(shade, wanted);
            return;
        }
        QVERIFY(shade != wanted);
        QCOMPARE(relativeLuminance(shade) > relativeLuminance(wanted), lighter);
        if (least < 21.0) {
            QVERIFY2(contrastRatio(shade, other) >= least, qPrintable(shade.name()));
            // The nearest such shade: one step back towards the wanted colour no longer reads.
            const QColor oneStepBack((shade.red() * 63 + wanted.red()) / 64,
                                     (shade.green() * 63 + wanted.green()) / 64,
                                     (shade.blue() * 63 + wanted.blue()) / 64);
            QVERIFY2(contrastRatio(oneStepBack, other) < least + 0.3, qPrintable(shade.name()));
            // Still the same hue: blue stays the strongest channel of a blue.
            if (wanted.blue() > wanted.red())
                QVERIFY(shade.blue() > shade.red());
        } else {
            QVERIFY(shade == QColor(Qt::black) || shade == QColor(Qt::white));
        }
    }

    // Strokes thinner than a pixel only get part of the way to their colour: the shade is chosen
    // so that the blend they reach reads, which takes a deeper shade than the full colour needs.
    void thinStrokesTakeADeeperShade_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("other");
        QTest::addColumn<double>("least");
        QTest::newRow("grey notice on a light window")
            << QColor(128, 128, 128) << QColor(239, 239, 239) << 3.0;
        QTest::newRow("grey notice on a dark window")
            << QColor(128, 128, 128) << QColor(49, 54, 59) << 3.0;
        QTest::newRow("blue on a dark window") << QColor(0, 0, 255) << QColor(49, 54, 59) << 4.5;
    }

    void thinStrokesTakeADeeperShade() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, other);
        QFETCH(double, least);
        constexpr double reach = 0.75;
        const QColor full = readableAgainst(wanted, other, least);
        const QColor thin = readableAgainst(wanted, other, least, reach);
        QCOMPARE(readableAgainst(wanted, other, least, 1.0), full);
        QVERIFY2(contrastRatio(thin, other) > contrastRatio(full, other),
                 qPrintable(thin.name() + " against " + full.name()));
        const QColor reached(qRound(other.red() + (thin.red() - other.red()) * reach),
                             qRound(other.green() + (thin.green() - other.green()) * reach),
                             qRound(other.blue() + (thin.blue() - other.blue()) * reach));
        QVERIFY2(contrastRatio(reached, other) >= least, qPrintable(reached.name()));
    }
};

QTEST_MAIN(ReadabilityTest)
#include "tst_readability.moc"
