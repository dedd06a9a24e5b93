// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzEntries.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace quellmark::fuzz;

namespace {

// Replays the stored fuzz corpus as ordinary Qt tests. Each _data slot turns one target's folder
// into rows that hold a file path, and the slot of the same name runs once per row, reads that
// file and hands its bytes to the target's entry function. Only the bundle slot also checks a
// returned outcome; the other two pass once the entry returns. An unreadable seed or an empty
// folder ends the whole run through qFatal.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read corpus file %s", qPrintable(path));
    return file.readAll();
}

void addCorpusRows(const QString& target) {
    const QDir folder(QStringLiteral(QUELLMARK_FUZZ_CORPUS_DIR "/") + target);
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    // A folder that does not exist lists as empty too, so a wrong corpus path stops here instead
    // of passing as a test without rows.
    if (names.isEmpty())
        qFatal("empty corpus %s", qPrintable(folder.path()));
    for (const QString& name : names)
        QTest::newRow(qPrintable(target + QLatin1Char('/') + name)) << folder.filePath(name);
}

} // namespace

// Every seed runs through the entry function of its fuzz target, whose own checks abort on a
// broken rule. The seeds' names say what the open path must make of them: "protected-*" seeds are
// made with the fuzzers' test key and must decrypt, "refused-*" ones must not.
class FuzzCorpus final : public QObject {
    Q_OBJECT

private slots:
    void bundleOpenSeeds_data();
    void bundleOpenSeeds();
    void lineInputSeeds_data();
    void lineInputSeeds();
    void webAddressSeeds_data();
    void webAddressSeeds();
};

void FuzzCorpus::bundleOpenSeeds_data() {
    // The column has to exist before addCorpusRows streams a path into its first row.
    QTest::addColumn<QString>("path");
    addCorpusRows(QStringLiteral("bundle_open"));
}

void FuzzCorpus::bundleOpenSeeds() {
    QFETCH(QString, path);
    const QByteArray bytes = contentOf(path);
    const OpenOutcome outcome =
        openBundleBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size()));
    // Only the file name picks the case, so a prefix in a folder's name has no effect.
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("protected-"))) {
        QVERIFY(outcome.protectedForm);
        QVERIFY(outcome.opened);
    } else if (name.startsWith(QLatin1String("refused-"))) {
        // A refused seed must still be recognised as protected; being turned away as some other
        // kind of file would not count.
        QVERIFY(outcome.protectedForm);
        QVERIFY(!outcome.opened);
    } else {
        // Any name without one of the two prefixes is held to be a plain bundle, so a mistyped
        // prefix lands here.
        QVERIFY(!outcome.protectedForm);
        QVERIFY(outcome.opened);
    }
}

void FuzzCorpus::lineInputSeeds_data() {
    QTest::addColumn<QString>("path");
    addCorpusRows(QStringLiteral("line_input"));
}

void FuzzCorpus::lineInputSeeds() {
    QFETCH(QString, path);
    const QByteArray bytes = contentOf(path);
    readLinesFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                       static_cast<std::size_t>(bytes.size()));
}

void FuzzCorpus::webAddressSeeds_data() {
    QTest::addColumn<QString>("path");
    addCorpusRows(QStringLiteral("web_address"));
}

void FuzzCorpus::webAddressSeeds() {
    QFETCH(QString, path);
    const QByteArray bytes = contentOf(path);
    readAddressFromBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         static_cast<std::size_t>(bytes.size()));
}

QTEST_MAIN(FuzzCorpus)
#include "tst_fuzz_corpus.moc"
