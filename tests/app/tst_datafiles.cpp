// Data files read on a second thread while the window is built: each file's lines reach the
// caller whole, in the order the files were named, whichever thread read them.
#include "app/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quellmark;

namespace {

QStringList linesOf(const LineBlock& block) {
    QStringList lines;
    for (const LineSpan& span : block.lines)
        lines << QString::fromLatin1(block.bytes.data() + span.offset, qsizetype(span.length));
    return lines;
}

} // namespace

class DataFileBatchTest final : public QObject {
    Q_OBJECT

private slots:
    void everyFileReachesItsOwnSlot() {
        QTemporaryDir folder;
        QStringList paths;
        QList<QStringList> expected;
        for (int file = 0; file < 9; ++file) {
            const QString path = folder.filePath(QStringLiteral("data%1.vqr").arg(file));
            paths << path;
            if (file % 4 == 2) {
                // Missing: an empty slot, and the files after it still come through.
                expected << QStringList();
                continue;
            }
            QStringList lines;
            QByteArray bytes;
            for (int line = 0; line < 2000 * (file + 1); ++line) {
                lines << QStringLiteral("file %1 line %2").arg(file).arg(line);
                bytes += lines.back().toLatin1() + "\r\n";
            }
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
            expected << lines;
        }
        DataFileBatch batch(paths, 100000);
        const std::vector<LineBlock> blocks = batch.take();
        QCOMPARE(blocks.size(), std::size_t(paths.size()));
        for (qsizetype file = 0; file < paths.size(); ++file)
            QCOMPARE(linesOf(blocks[std::size_t(file)]), expected[file]);
    }

    void eachFileStopsAtTheLineLimit() {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("long.vqr"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("one\r\ntwo\r\nthree\r\n");
        out.close();
        DataFileBatch batch({path, path}, 2);
        const std::vector<LineBlock> blocks = batch.take();
        QCOMPARE(linesOf(blocks[0]), (QStringList{"one", "two"}));
        QCOMPARE(linesOf(blocks[1]), (QStringList{"one", "two"}));
    }

    // A window that fails before it takes the lines still ends the reading thread cleanly.
    void batchNeverTakenEndsCleanly() {
        QTemporaryDir folder;
        DataFileBatch batch({folder.filePath(QStringLiteral("absent.vqr"))}, 10);
    }
};

QTEST_GUILESS_MAIN(DataFileBatchTest)
#include "tst_datafiles.moc"
