// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

// Drives the open and save dialogs of a real form through its buttons and checks what a cancelled
// or failed open leaves behind. Each test queues the dialog's answer first and then clicks,
// because the click is what uses the answer. Both workspaces go through the one CDialog1, so its
// FileName and CancelError carry over from one click to the next. The checks therefore cover that
// shared state as well as the lists and the messages shown.
class BundleDialog final : public QObject {
    Q_OBJECT

private slots:
    void cancellingTheOpenDialogChangesNothing_data();
    void cancellingTheOpenDialogChangesNothing();
    void dialogsShareOneStateAcrossWorkspaces();
    void missingFileTypedIntoTheOpenDialogChangesNothing();
};

// Qt Test pairs this with the test of the same name minus "_data" and runs that test once per row,
// with a new home and form each time.
void BundleDialog::cancellingTheOpenDialogChangesNothing_data() {
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<bool>("openFirst");
    QTest::addColumn<WorkspaceId>("cancelIn");
    QTest::newRow("before any save or open") << false << false << WorkspaceId::Exchange;
    QTest::newRow("after a save") << true << false << WorkspaceId::Exchange;
    // A cancel that fell back on the dialog's last file name would read the earlier file again
    // here, over the list as it stands now.
    QTest::newRow("after an open, before any save") << false << true << WorkspaceId::Exchange;
    // The earlier open fills the Exchange list, so a stale file name would show up here as "from
    // file" in the Cash list.
    QTest::newRow("after an open, in the other workspace") << false << true << WorkspaceId::Cash;
    QTest::newRow("after an open and a save") << true << true << WorkspaceId::Cash;
}

void BundleDialog::cancellingTheOpenDialogChangesNothing() {
    QFETCH(bool, saveFirst);
    QFETCH(bool, openFirst);
    QFETCH(WorkspaceId, cancelIn);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    fixture.writeFile(QStringLiteral("earlier.bundle"), "from file\r\n");
    const QString earlier = QDir(fixture.folder()).filePath(QStringLiteral("earlier.bundle"));

    if (openFirst) {
        fixture.fileDialogs.queueFile(earlier);
        click(controlsOf(form).Command4);
        // Proves the earlier open really worked; otherwise the later checks could pass with no
        // file name left to fall back on.
        QCOMPARE(controlsOf(form).List2->Entries(), QStringList{QStringLiteral("from file")});
    }
    if (saveFirst) {
        controlsOf(form).List4->AddItem(QStringLiteral("to save"));
        // A cancelled save is enough here: it still leaves CancelError true, while an open alone
        // leaves it false.
        fixture.fileDialogs.queueCancel();
        click(controlsOf(form).Command17);
    }
    QCOMPARE(controlsOf(form).CDialog1->CancelError, saveFirst);

    const WorkspaceControls controls = controlsOf(form, cancelIn);
    // The list now differs from the file, so reading the file again could not go unnoticed.
    controls.bundle->Clear();
    controls.bundle->AddItem(QStringLiteral("unsaved work"));
    const QString fileNameBefore = controlsOf(form).CDialog1->FileName;
    fixture.messages.shown.clear();
    // Created after the earlier open, so that only calls made during the cancel can count.
    RecordingTextComponent component;
    fixture.fileDialogs.queueCancel();
    click(controls.open);

    QCOMPARE(controls.bundle->Entries(), QStringList{QStringLiteral("unsaved work")});
    QVERIFY(component.calls.isEmpty());
    QVERIFY(fixture.messages.shown.isEmpty());
    QCOMPARE(controlsOf(form).CDialog1->FileName, fileNameBefore);
    QCOMPARE(controlsOf(form).CDialog1->CancelError, saveFirst);
}

// Runs three dialogs in a row: a save in one workspace, then a cancelled open and a cancelled save
// in the other.
void BundleDialog::dialogsShareOneStateAcrossWorkspaces() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const QString appPath = form.AppPath();
    const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("shared.bundle"));
    QVERIFY(!controlsOf(form).CDialog1->CancelError);

    controlsOf(form).List2->AddItem(QStringLiteral("A"));
    controlsOf(form).List4->AddItem(QStringLiteral("B"));
    fixture.fileDialogs.queueFile(saved);
    click(controlsOf(form).Command5);
    controlsOf(form).CDialog1->InitDir.clear(); // every dialog sets it again
    fixture.fileDialogs.queueCancel();
    click(controlsOf(form).Command16);
    fixture.fileDialogs.queueCancel();
    click(controlsOf(form).Command17);

    // Must come before the at() calls below; a failed QCOMPARE leaves the test.
    QCOMPARE(fixture.fileDialogs.shown.size(), std::size_t(3));
    const auto& first = fixture.fileDialogs.shown.at(0);
    QVERIFY(first.save);
    QCOMPARE(first.request.filter, QStringLiteral("Traffic Exchange Bundle (*.bundle)"));
    // Only the open dialog offers every file too: a bundle may be saved under any name.
    const QString openFilter = QStringLiteral("Traffic Exchange Bundle (*.bundle);;All files (*)");
    QCOMPARE(first.request.initialFolder, appPath);
    QCOMPARE(first.request.initialFileName, QString());
    for (std::size_t i = 1; i < 3; ++i) {
        const auto& later = fixture.fileDialogs.shown.at(i);
        // Index 1 is the open from Command16 and index 2 the save from Command17.
        QCOMPARE(later.save, i == 2);
        QCOMPARE(later.request.filter,
                 later.save ? QStringLiteral("Traffic Exchange Bundle (*.bundle)") : openFilter);
        QCOMPARE(later.request.initialFolder, appPath);
        // The name chosen in the first workspace is offered in the other, and the cancel at index
        // 1 does not clear it.
        QCOMPARE(later.request.initialFileName, saved);
    }
    QVERIFY(controlsOf(form).CDialog1->CancelError);
    QCOMPARE(controlsOf(form).CDialog1->FileName, saved);
}

void BundleDialog::missingFileTypedIntoTheOpenDialogChangesNothing() {
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItem(QStringLiteral("kept"));
    const QString missing = QDir(fixture.folder()).filePath(QStringLiteral("typed.bundle"));
    fixture.fileDialogs.queueFile(missing);
    click(controlsOf(form).Command4);

    QCOMPARE(controlsOf(form).List2->Entries(), QStringList{QStringLiteral("kept")});
    // Guards front() on the next line against an empty list.
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY(fixture.messages.shown.front().startsWith(QStringLiteral("Cannot open ") + missing));
    QCOMPARE(controlsOf(form).CDialog1->FileName, missing); // the dialog took the name all the same
    // A failed open must not create the file as a side effect.
    QVERIFY(!QFile::exists(missing));
}

QTEST_MAIN(BundleDialog)
#include "tst_bundle_dialog.moc"
