// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QTest>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Opens plain text files as bundles through the real window and checks what ends up in the list.
// Each test builds a fresh home and window, writes a file, queues its path as the file dialog's
// answer and then clicks the open button, so the queueing has to come before the click. A
// recording text component logs the lines handed to it, which lets a test tell lines that were
// read from entries that were kept. The failure tests put an entry in the list first and expect it
// to survive, with one message shown.
const QString kNot = QString(QChar(0xAC));

// Builds the log the recording component should hold, one item per line in file order: "A" becomes
// "A|\r\n|0". An empty list gives an empty log.
QStringList calls(const QStringList& lines) {
    QStringList made;
    for (const QString& line : lines)
        made << line + QStringLiteral("|\r\n|0");
    return made;
}

// Numbering starts at 0, so the last of `count` lines ends in count - 1, and every line, the last
// included, ends in CR LF.
QByteArray numberedLines(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "http://example.com/site" + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// `_data` added, so the two must be renamed together.
class PlainBundles final : public QObject {
    Q_OBJECT

private slots:
    void opensPlainText_data();
    void opensPlainText();
    void readingStopsPastTheLimit_data();
    void readingStopsPastTheLimit();
    void fileThatCannotBeOpenedChangesNothing_data();
    void fileThatCannotBeOpenedChangesNothing();
    void componentThatCannotBeCreatedEndsBeforeTheDialog();
};

void PlainBundles::opensPlainText_data() {
    QTest::addColumn<WorkspaceId>("workspace");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<QStringList>("expectedEntries");

    const QString login = QStringLiteral("B") + kNot + "u" + kNot + "p";
    QTest::newRow("two lines, 0xAC as the separator")
        << WorkspaceId::Exchange << QByteArray("A\r\nB\xACu\xACp\r\n") << calls({"A", login})
        << QStringList{"A", login};
    QTest::newRow("same text in the cash workspace")
        << WorkspaceId::Cash << QByteArray("A\r\nB\xACu\xACp\r\n") << calls({"A", login})
        << QStringList{"A", login};
    // The blank line still reaches the component, as "", but adds no entry: three calls, two
    // entries.
    QTest::newRow("blank line between entries")
        << WorkspaceId::Exchange << QByteArray("A\r\n\r\nB\r\n") << calls({"A", "", "B"})
        << QStringList{"A", "B"};
    QTest::newRow("last line without CR LF") << WorkspaceId::Exchange << QByteArray("A\r\nB")
                                             << calls({"A", "B"}) << QStringList{"A", "B"};
    // Without a CR the whole text is one call, "A\nB\n"; the entry loses the LF at its end and
    // keeps the one inside.
    QTest::newRow("lone LF line ends: one line") << WorkspaceId::Exchange << QByteArray("A\nB\n")
                                                 << calls({"A\nB\n"}) << QStringList{"A\nB"};
    QTest::newRow("lone CR line ends")
        << WorkspaceId::Cash << QByteArray("A\rB\r") << calls({"A", "B"}) << QStringList{"A", "B"};
    // The lines are "A", "\nB" and "\n". Stripping turns the second into "B" and leaves nothing of
    // the third, so it adds no entry.
    QTest::newRow("LF that starts a line is stripped")
        << WorkspaceId::Exchange << QByteArray("A\r\n\nB\r\n\n\r\n") << calls({"A", "\nB", "\n"})
        << QStringList{"A", "B"};
    QTest::newRow("empty file empties the list")
        << WorkspaceId::Exchange << QByteArray() << QStringList() << QStringList();
    // Bytes 0x80 and 0x99 are the euro and trade mark signs in Windows-1252 but control characters
    // in Latin-1, so decoding as Latin-1 would fail this row.
    QTest::newRow("Windows-1252 beyond Latin-1")
        << WorkspaceId::Exchange << QByteArray("\x80\x99\r\n") << calls({"\u20AC\u2122"})
        << QStringList{"\u20AC\u2122"};

    QStringList seven;
    for (int i = 1; i <= 7; ++i)
        seven << QStringLiteral("http://example.org/%1").arg(i);
    QTest::newRow("seven entries into the exchange list")
        << WorkspaceId::Exchange << crlfLines(seven) << calls(seven) << seven;
}

void PlainBundles::opensPlainText() {
    QFETCH(WorkspaceId, workspace);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QStringList, expectedEntries);
    // Declared before the fixture, so it is destroyed after it and outlives the window.
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const WorkspaceControls controls = controlsOf(form, workspace);
    // Must be gone after the open, which shows that opening replaces the list rather than adding
    // to it, even when the file is empty.
    controls.bundle->AddItem(QStringLiteral("replaced"));
    fixture.writeFile(QStringLiteral("plain.bundle"), bytes);

    RecordingTextComponent component;
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("plain.bundle")));
    click(controls.open);

    QCOMPARE(component.calls, expectedCalls);
    QCOMPARE(controls.bundle->Entries(), expectedEntries);
    QVERIFY(fixture.messages.shown.isEmpty());
    // One component serves the whole file, however many lines it has, none included.
    QCOMPARE(component.instancesMade, 1);
}

void PlainBundles::readingStopsPastTheLimit_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("expectedEntries");
    QTest::addColumn<bool>("limitMessage");
    QTest::newRow("30000 lines: all, silently") << 30000 << 30000 << false;
    QTest::newRow("30001 lines: all, then the message") << 30001 << 30001 << true;
    // The limit shows only once entry 30001 is in, so that entry stays and the last four lines are
    // dropped.
    QTest::newRow("30005 lines: the rest unread") << 30005 << 30001 << true;
}

void PlainBundles::readingStopsPastTheLimit() {
    QFETCH(int, lines);
    QFETCH(int, expectedEntries);
    QFETCH(bool, limitMessage);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    fixture.writeFile(QStringLiteral("big.bundle"), numberedLines(lines));

    RecordingTextComponent component;
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("big.bundle")));
    click(controlsOf(form).Command16);

    QCOMPARE(controlsOf(form).List4->ListCount(), expectedEntries);
    // Entries count from 0: with 30001 of them the last is List(30000), "site30000", so the lines
    // kept are the file's first ones.
    QCOMPARE(controlsOf(form).List4->List(expectedEntries - 1),
             QStringLiteral("http://example.com/site%1").arg(expectedEntries - 1));
    // Lines past the stop never reach the component, so they are not merely left out of the list.
    QCOMPARE(component.calls.size(), expectedEntries);
    QCOMPARE(fixture.messages.shown,
             limitMessage ? QStringList{QStringLiteral("Limit reached!")} : QStringList());
}

void PlainBundles::fileThatCannotBeOpenedChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("told");
    const QString cannotRead = QStringLiteral("Check the file's name and that you may read it");
    const QString notABundle = QStringLiteral("it is not a bundle file, or it is damaged");
    QTest::newRow("missing file") << QStringLiteral("missing.bundle") << cannotRead;
    QTest::newRow("a folder") << QStringLiteral("folder.bundle") << cannotRead;
#ifndef Q_OS_WIN
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does.
    QTest::newRow("a FIFO, which must not hang") << QStringLiteral("fifo.bundle") << notABundle;
#endif
    QTest::newRow("empty name") << QString() << cannotRead;
    // Not "nul.bundle": Windows reads that name as its null device.
    QTest::newRow("a NUL among the first bytes") << QStringLiteral("nul-byte.bundle") << notABundle;
    QTest::newRow("UTF-16 text") << QStringLiteral("utf16.bundle") << notABundle;
}

void PlainBundles::fileThatCannotBeOpenedChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, told);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    QVERIFY(QDir(fixture.folder()).mkdir(QStringLiteral("folder.bundle")));
#ifndef Q_OS_WIN
    QCOMPARE(::mkfifo(QFile::encodeName(fixture.folder() + "/fifo.bundle").constData(), 0600), 0);
#endif
    // The explicit length keeps the bytes from the NUL on; without it the array would end at "B".
    fixture.writeFile(QStringLiteral("nul-byte.bundle"), QByteArray("A\r\nB\0C\r\n", 8));
    // "A", CR and LF as little-endian UTF-16 without a byte order mark: six bytes, every second
    // one zero.
    fixture.writeFile(QStringLiteral("utf16.bundle"), QByteArray("A\0\r\0\n\0", 6));
    controlsOf(form).List2->AddItem(QStringLiteral("kept"));

    RecordingTextComponent component;
    // An empty name is passed on as it is, since filePath() would turn it into the folder's own
    // path and repeat the folder row.
    const QString path = name.isEmpty() ? name : QDir(fixture.folder()).filePath(name);
    fixture.fileDialogs.queueFile(path);
    click(controlsOf(form).Command4);

    QCOMPARE(controlsOf(form).List2->Entries(), QStringList{QStringLiteral("kept")});
    // The file is refused before any line of it is handed over, "A" ahead of the NUL included.
    QVERIFY(component.calls.isEmpty());
    QCOMPARE(fixture.messages.shown.size(), 1);
    const QString message = fixture.messages.shown.front();
    QVERIFY2(message.startsWith(QStringLiteral("Cannot open ") + path + QStringLiteral(": ")) &&
                 message.contains(told),
             qPrintable(message));
}

void PlainBundles::componentThatCannotBeCreatedEndsBeforeTheDialog() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    // The file is readable and its path is queued below, so only the component can make this open
    // fail.
    fixture.writeFile(QStringLiteral("a.bundle"), "A\r\n");
    controlsOf(form).List2->AddItem(QStringLiteral("kept"));
    // Stands in for a component that cannot be created: the factory returns null. It has to be in
    // place before the click.
    TextComponentRegistration unavailable([] { return std::unique_ptr<TextComponent>(); });
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("a.bundle")));
    click(controlsOf(form).Command4);

    // The component is tried before the user is asked for a file, which is also why the message
    // below names no path.
    QVERIFY(fixture.fileDialogs.shown.empty());
    QCOMPARE(controlsOf(form).List2->Entries(), QStringList{QStringLiteral("kept")});
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY(fixture.messages.shown.front().startsWith(QStringLiteral("Cannot open bundles: ")));
}

QTEST_MAIN(PlainBundles)
#include "tst_plain_bundles.moc"
