// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/KeyFileLocation.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/OwnerOnlyCheck.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Drives the form's save and open buttons through a fixture that answers file dialogs from a queue
// and records the messages shown, then checks the bundle file, the key file and the lists. Each
// test builds its own home and form, fills a list, queues a dialog answer and only then clicks,
// because the click uses up the answer. Successful saves are judged by decrypting the file or
// opening it again. Refused or failed saves are judged by what stayed untouched: the old file, the
// key, the list or the dialog's file name.
const QString kPassword = QStringLiteral("p4ss-W0rd-unique");
// The middle entry carries U+00AC twice, so the tests also cover a character outside ASCII. It has
// to reach the file as the single byte 0xAC, where UTF-8 would write two bytes.
const QStringList kEntries = {QStringLiteral("A"),
                              QStringLiteral("B") + QChar(0xAC) + QStringLiteral("u") +
                                  QChar(0xAC) + QStringLiteral("p"),
                              QStringLiteral("C")};

// Clears first, so the list ends up holding exactly these entries in this order, whatever it held
// before.
void fill(ListBox* list, const QStringList& entries) {
    list->Clear();
    for (const QString& entry : entries)
        list->AddItem(entry);
}

} // namespace

// Qt Test runs each private slot as a test, in declaration order. A slot whose name ends in _data
// is not a test itself: it supplies the rows for the slot of the same name without the suffix.
class SaveOpen final : public QObject {
    Q_OBJECT

private slots:
    void roundTripBetweenWorkspaces_data();
    void roundTripBetweenWorkspaces();
    void savedFileHoldsExactlyTheBundleTextProtected();
    void passwordNeverReachesTheDiskAndEachSaveDiffers();
    void saveReplacesAnExistingFileWithoutAsking();
    void keyIsMadePrivateOnTheFirstSave();
    void looseKeyFolderIsTightened();
    void nothingToSave_data();
    void nothingToSave();
    void cancelledSaveWritesNothing();
    void unrepresentableCharacterWritesNothing();
    void saveIntoAFolderThatIsGoneIsTold();
};

// Covers all four pairings, so a bundle must not depend on the workspace that wrote it.
void SaveOpen::roundTripBetweenWorkspaces_data() {
    QTest::addColumn<WorkspaceId>("savedIn");
    QTest::addColumn<WorkspaceId>("openedIn");
    QTest::newRow("exchange to exchange") << WorkspaceId::Exchange << WorkspaceId::Exchange;
    QTest::newRow("exchange to cash") << WorkspaceId::Exchange << WorkspaceId::Cash;
    QTest::newRow("cash to exchange") << WorkspaceId::Cash << WorkspaceId::Exchange;
    QTest::newRow("cash to cash") << WorkspaceId::Cash << WorkspaceId::Cash;
}

void SaveOpen::roundTripBetweenWorkspaces() {
    QFETCH(WorkspaceId, savedIn);
    QFETCH(WorkspaceId, openedIn);
    // Declared before the fixture, so it is destroyed after it and the form never outlives the
    // home its key belongs to.
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const WorkspaceControls saver = controlsOf(form, savedIn);
    const WorkspaceControls opener = controlsOf(form, openedIn);
    fill(saver.bundle, kEntries);
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("mine.bundle"));

    fixture.fileDialogs.queueFile(path);
    click(saver.save);
    // The note about a new key is part of the expected text because this home has no key until the
    // first save makes one.
    QCOMPARE(fixture.messages.shown, QStringList{QStringLiteral("File ") + path +
                                                 QStringLiteral(" saved!") + newKeyNote()});

    // Something else in the list first, so the open visibly replaces it.
    fill(opener.bundle, {QStringLiteral("old entry")});
    // Created after the save and before the open, so the counts below belong to the open alone.
    RecordingTextComponent component;
    fixture.fileDialogs.queueFile(path);
    click(opener.open);

    QCOMPARE(opener.bundle->Entries(), kEntries);
    QCOMPARE(component.instancesMade, 1);
    // One call per entry, in list order, each recorded as the entry, a CR LF and 0 joined by bars.
    const QStringList expectedCalls = {QStringLiteral("A|\r\n|0"), kEntries.at(1) + "|\r\n|0",
                                       QStringLiteral("C|\r\n|0")};
    QCOMPARE(component.calls, expectedCalls);
    QCOMPARE(fixture.messages.shown.size(), 1); // a successful open is silent
}

void SaveOpen::savedFileHoldsExactlyTheBundleTextProtected() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    fill(controlsOf(form).List2, kEntries);
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("exact.bundle"));
    fixture.fileDialogs.queueFile(path);
    click(controlsOf(form).Command5);

    const QByteArray file = readBytes(path);
    // The length is given because the text starts with a NUL. Without it the array would be empty,
    // and every file starts with an empty array. The 22 bytes are the NUL, 19 characters of text
    // and the CR LF.
    QVERIFY(file.startsWith(QByteArray("\0Quellmark bundle v1\r\n", 22)));
    // Every entry ends in CR LF, the last one too. The hex escapes stop after AC because neither u
    // nor p is a hex digit.
    QCOMPARE(decryptedText(file), QByteArray("A\r\nB\xACu\xACp\r\nC\r\n"));
    QCOMPARE(ownerOnlyFault(path), QString());
}

void SaveOpen::passwordNeverReachesTheDiskAndEachSaveDiffers() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const QString entry = QStringLiteral("http://example.com/") + QChar(0xAC) +
                          QStringLiteral("user") + QChar(0xAC) + kPassword;
    fill(controlsOf(form).List2, {entry});
    const QString first = QDir(fixture.folder()).filePath(QStringLiteral("one.bundle"));
    const QString second = QDir(fixture.folder()).filePath(QStringLiteral("two.bundle"));
    fixture.fileDialogs.queueFile(first);
    click(controlsOf(form).Command5);
    fixture.fileDialogs.queueFile(second);
    click(controlsOf(form).Command5);

    const QByteArray one = readBytes(first);
    const QByteArray two = readBytes(second);
    // An empty array would pass all the absence checks below, so content is required first. The
    // size comparison further down extends this to the second file.
    QVERIFY(!one.isEmpty());
    for (const QByteArray& file : {one, two}) {
        QVERIFY(!file.contains(kPassword.toLatin1()));
        // The same password as UTF-16 in memory order: 16 characters, so 32 bytes. A search for
        // the Latin-1 form alone would miss it.
        QVERIFY(!file.contains(
            QByteArray(reinterpret_cast<const char*>(kPassword.utf16()), kPassword.size() * 2)));
        QVERIFY(!file.contains("example.com"));
    }
    // Same list, same key: only a fresh nonce makes the files differ, everywhere after it.
    QCOMPARE(one.size(), two.size());
    QVERIFY(one != two);
    // The first 39 bytes (22 + 1 + 16) must match between saves under one key. The nonce is the
    // next 24, at offsets 39 to 62.
    QCOMPARE(one.left(22 + 1 + 16), two.left(22 + 1 + 16));
    QVERIFY(one.mid(22 + 1 + 16, 24) != two.mid(22 + 1 + 16, 24));
    QCOMPARE(decryptedText(one), decryptedText(two));
}

void SaveOpen::saveReplacesAnExistingFileWithoutAsking() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    // No extension: the name is used as typed. A world-readable old file: the new one is private.
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("no extension"));
    // Much longer than the one short entry saved over it, so old bytes left behind the new content
    // would be there to upset the decryption.
    writeBytes(path, QByteArray(5000, 'x'));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadOther | QFileDevice::ReadGroup));
    fill(controlsOf(form).List4, {QStringLiteral("only")});
    fixture.fileDialogs.queueFile(path);
    click(controlsOf(form).Command17);

    QCOMPARE(fixture.messages.shown, QStringList{QStringLiteral("File ") + path +
                                                 QStringLiteral(" saved!") + newKeyNote()});
    QCOMPARE(decryptedText(readBytes(path)), QByteArray("only\r\n"));
    QCOMPARE(ownerOnlyFault(path), QString());
    // Hidden files are listed as well, otherwise a leftover whose name starts with a dot would go
    // unnoticed.
    QCOMPARE(QDir(fixture.folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("no extension")}); // no temporary file left behind
}

void SaveOpen::keyIsMadePrivateOnTheFirstSave() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    QVERIFY(!QFileInfo::exists(home.keyFile()));
    // The program's own lookup must land in the scoped home. Otherwise the checks below would look
    // at a different file from the one the save uses.
    QCOMPARE(keyFilePath(), home.keyFile());
    fill(controlsOf(form).List2, kEntries);
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("k.bundle")));
    click(controlsOf(form).Command5);

    QCOMPARE(ownerOnlyFault(home.keyFolder()), QString());
    QCOMPARE(ownerOnlyFault(home.keyFile()), QString());
    const QByteArray key = readBytes(home.keyFile());
#ifdef Q_OS_WIN
    // The key as the system's data protection wraps it (the Windows tests unwrap it).
    QVERIFY(key.size() > 32);
#else
    // Elsewhere the file is the bare 32-byte key with nothing around it.
    QCOMPARE(key.size(), 32);
#endif

    // Later saves use the same key.
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("k2.bundle")));
    click(controlsOf(form).Command5);
    QCOMPARE(readBytes(home.keyFile()), key);
    // Offset 23 is the 22-byte header plus one byte. These 16 bytes stay the same as long as the
    // key does, so they show from the bundles themselves that the second save used the first key.
    QCOMPARE(readBytes(QDir(fixture.folder()).filePath(QStringLiteral("k.bundle"))).mid(23, 16),
             readBytes(QDir(fixture.folder()).filePath(QStringLiteral("k2.bundle"))).mid(23, 16));
}

void SaveOpen::looseKeyFolderIsTightened() {
#ifdef Q_OS_WIN
    // QSKIP returns from the test, so on Windows the rest is compiled but not run.
    QSKIP("Windows keeps the key folder among the user's own local data, and the key file "
          "carries an access list of its own from its creation");
#endif
    ScopedHome home;
    QVERIFY(QDir().mkpath(home.keyFolder()));
    // Mode 0705: others may list and enter the folder. It exists before the first save, so
    // creating it with tight permissions is not enough; the save has to change a folder it finds.
    QVERIFY(QFile::setPermissions(
        home.keyFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::ExeOther));
    FormFixture fixture;
    Form1& form = fixture.open();
    fill(controlsOf(form).List2, kEntries);
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("t.bundle")));
    click(controlsOf(form).Command5);

    QCOMPARE(fixture.messages.shown.size(), 1);
    QCOMPARE(ownerOnlyFault(home.keyFolder()), QString());
    QCOMPARE(ownerOnlyFault(home.keyFile()), QString());
}

void SaveOpen::nothingToSave_data() {
    QTest::addColumn<WorkspaceId>("workspace");
    QTest::newRow("exchange") << WorkspaceId::Exchange;
    QTest::newRow("cash") << WorkspaceId::Cash;
}

void SaveOpen::nothingToSave() {
    QFETCH(WorkspaceId, workspace);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const WorkspaceControls controls = controlsOf(form, workspace);
    // Emptied explicitly, so the test does not depend on what the form puts in the list when it
    // opens.
    controls.bundle->Clear();
    fixture.fileDialogs.queueFile(QDir(fixture.folder()).filePath(QStringLiteral("x.bundle")));
    click(controls.save);

    QCOMPARE(fixture.messages.shown, QStringList{QStringLiteral("Nothing to save!")});
    QVERIFY(fixture.fileDialogs.shown.empty());
    // The cancelled save below leaves this flag set. Here it must still be clear, which shows that
    // the empty list is caught before the dialog is prepared.
    QVERIFY(!controlsOf(form).CDialog1->CancelError);
    QVERIFY(!QFileInfo::exists(home.keyFile()));
}

void SaveOpen::cancelledSaveWritesNothing() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    fill(controlsOf(form).List2, kEntries);
    const QString before = QDir(fixture.folder()).filePath(QStringLiteral("before.bundle"));
    writeBytes(before, "old\r\n");
    // Set beforehand so the test can tell that a cancel keeps the earlier name.
    controlsOf(form).CDialog1->FileName = before;
    fixture.fileDialogs.queueCancel();
    click(controlsOf(form).Command5);

    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(fixture.fileDialogs.shown.size(), std::size_t(1));
    QVERIFY(fixture.fileDialogs.shown.front().save);
    QCOMPARE(readBytes(before), QByteArray("old\r\n"));
    QCOMPARE(controlsOf(form).CDialog1->FileName, before);
    QVERIFY(controlsOf(form).CDialog1->CancelError);
}

void SaveOpen::unrepresentableCharacterWritesNothing() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    // U+0411 CYRILLIC CAPITAL LETTER BE has no Windows-1252 byte.
    fill(controlsOf(form).List2, {QStringLiteral("A"), QStringLiteral("B") + QChar(0xAC) + "u" +
                                                           QChar(0xAC) + QChar(0x0411) + "ad"});
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("keep.bundle"));
    // The target already holds content, so a save that truncated the file before finding the bad
    // character would be caught. One such entry refuses the whole list, including the storable
    // "A".
    writeBytes(path, "kept\r\n");
    fixture.fileDialogs.queueFile(path);
    click(controlsOf(form).Command5);

    QCOMPARE(fixture.messages.shown,
             QStringList{QStringLiteral(
                 "Cannot save: an entry holds characters that a bundle file cannot store!")});
    QCOMPARE(readBytes(path), QByteArray("kept\r\n"));
}

void SaveOpen::saveIntoAFolderThatIsGoneIsTold() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    fill(controlsOf(form).List4, kEntries);
    // The folder "gone" is never created, so the dialog hands back a path that cannot be written.
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("gone/keep.bundle"));
    fixture.fileDialogs.queueFile(path);
    click(controlsOf(form).Command17);

    QCOMPARE(fixture.messages.shown.size(), 1);
    const QString message = fixture.messages.shown.front();
    // Only the start and the closing assurance are pinned; the reason between them is left open.
    // The whole message is printed on failure.
    QVERIFY2(message.startsWith(QStringLiteral("Cannot save ") + path + QStringLiteral(": ")) &&
                 message.contains(QStringLiteral("Nothing was changed on the disk")),
             qPrintable(message));
    // The save must not create the missing folder to make itself succeed, and the entries must
    // stay in the list so the user can save them elsewhere.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath()));
    QCOMPARE(controlsOf(form).List4->Entries(), kEntries);
}

// The class with Q_OBJECT lives in this source file, so the moc output has to be included after
// it; without that its meta-object code would be missing at link time.
QTEST_MAIN(SaveOpen)
#include "tst_save_open.moc"
