// SPDX-License-Identifier: GPL-3.0-or-later
// Line reading by the classic rule, from text in memory and from a device, also where a line end
// falls across the device's reads.
#include "platform/text/LineSpans.h"
#include "support/TricklingDevice.h"

#include <QBuffer>
#include <QTest>
#include <algorithm>

using namespace quellmark;
using quellmark::testing::TricklingDevice;

namespace {

QList<QByteArray> readAll(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype pos = 0;
    while (pos < bytes.size())
        lines << nextLine(bytes, pos).toByteArray();
    return lines;
}

// Fails after handing out its first bytes, as a file on a vanishing disk would.
class FailingDevice final : public QIODevice {
public:
    explicit FailingDevice(QByteArray head)
        : m_head(std::move(head)) {
        open(QIODevice::ReadOnly);
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        if (m_head.isEmpty())
            return -1;
        const qint64 n = qMin<qint64>(maxSize, m_head.size());
        memcpy(data, m_head.constData(), n);
        m_head.remove(0, n);
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
};

QList<QByteArray> blockLines(QIODevice& device, qsizetype maxLines) {
    const LineBlock block = readLineBlock(device, maxLines);
    QList<QByteArray> lines;
    for (const LineSpan& span : block.lines)
        lines << QByteArray(block.bytes.data() + span.offset, qsizetype(span.length));
    return lines;
}

} // namespace

class LinesTest final : public QObject {
    Q_OBJECT

private slots:
    void lines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("empty") << QByteArray() << L{};
        QTest::newRow("one line, no end") << QByteArray("abc") << L{"abc"};
        QTest::newRow("final CR LF adds nothing") << QByteArray("a\r\nb\r\n") << L{"a", "b"};
        QTest::newRow("final lone CR adds nothing") << QByteArray("a\r") << L{"a"};
        QTest::newRow("lone LF is a character") << QByteArray("a\nb") << L{"a\nb"};
        QTest::newRow("LF CR") << QByteArray("a\n\rb") << L{"a\n", "b"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << L{"a", "", "b"};
        QTest::newRow("only CR LF") << QByteArray("\r\n") << L{""};
        QTest::newRow("two empty lines") << QByteArray("\r\n\r\n") << L{"", ""};
        QTest::newRow("NUL bytes kept") << QByteArray("a\0b\r\n", 5) << L{QByteArray("a\0b", 3)};
    }

    void lines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(readAll(bytes), lines);
    }

    // A device gives the same lines as the text in memory, read whole or trickled in.
    void blockReadGivesTheSameLines_data() { lines_data(); }

    void blockReadGivesTheSameLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(blockLines(buffer, 1000), lines);
        for (qint64 step : {1, 2, 3, 7}) {
            TricklingDevice trickle(bytes, step);
            QCOMPARE(blockLines(trickle, 1000), lines);
        }
    }

    void blockReadStopsAtItsLimit_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<QList<QByteArray>>("lines");
        using L = QList<QByteArray>;
        QTest::newRow("rest unread") << QByteArray("a\r\nb\r\nc\r\n") << 2 << L{"a", "b"};
        QTest::newRow("last line at the limit, no end") << QByteArray("a\r\nb") << 2 << L{"a", "b"};
        QTest::newRow("limit before an unended line") << QByteArray("a\r\nb") << 1 << L{"a"};
        QTest::newRow("limit on a lone CR") << QByteArray("a\rb\r") << 2 << L{"a", "b"};
    }

    void blockReadStopsAtItsLimit() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, maxLines);
        QFETCH(QList<QByteArray>, lines);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QCOMPARE(blockLines(buffer, maxLines), lines);
        TricklingDevice trickle(bytes, 1);
        QCOMPARE(blockLines(trickle, maxLines), lines);
    }

    // A device of unknown size makes the block grow as it reads, here past several megabytes and
    // across the reads' edges; every line must come through whole.
    void blockReadGrowsWithoutLosingLines() {
        QByteArray bytes;
        for (int i = 0; bytes.size() < 5 * 1024 * 1024; ++i)
            bytes += "http://www.site-" + QByteArray::number(i) + ".example.com/\r\n";
        TricklingDevice trickle(bytes, 100000);
        QCOMPARE(blockLines(trickle, 1000000), readAll(bytes));
    }

    void lineEndAcrossReads_data() {
        QTest::addColumn<int>("crAt");
        // The device hands out 64 KiB at a time: put the CR just before, on and after that edge.
        for (int crAt : {65534, 65535, 65536, 131071})
            QTest::newRow(qPrintable(QString::number(crAt))) << crAt;
    }

    void lineEndAcrossReads() {
        QFETCH(int, crAt);
        QByteArray bytes(crAt, 'x');
        bytes += "\r\nnext\r\n";
        TricklingDevice trickle(bytes, 64 * 1024);
        const QList<QByteArray> lines = blockLines(trickle, 1000);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].size(), crAt);
        QCOMPARE(lines[1], QByteArray("next"));
    }

    void failureKeepsTheLinesBefore() {
        FailingDevice device("one\r\ntwo\r\nthr");
        const LineBlock block = readLineBlock(device, 1000);
        QVERIFY(block.failed);
        // The unfinished third line is not passed off as a whole one.
        QList<QByteArray> lines;
        for (const LineSpan& span : block.lines)
            lines << QByteArray(block.bytes.data() + span.offset, qsizetype(span.length));
        QCOMPARE(lines, (QList<QByteArray>{"one", "two"}));
    }
};

QTEST_MAIN(LinesTest)
#include "tst_lines.moc"
