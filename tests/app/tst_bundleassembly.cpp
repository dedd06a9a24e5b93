// SPDX-License-Identifier: GPL-3.0-or-later
// "Add -->", "Delete entry", "Clear bundle" and "Clear", driven through the real window with real
// clicks on its buttons and rows.
#include "app/DataFiles.h"
#include "support/EntryText.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "workspace/Selection.h"
#include "workspace/SiteEntry.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Runs the form on catalogue files written into a fixture folder, presses its buttons and compares
// the list entries and the recorded messages with what each row or test expects. A catalogue file
// has to be written before the form opens, because the lists are filled from it at start. Exchange
// tests add from List1 to List2, while the delete and clear tests take their list and buttons from
// WorkspaceControls, so the same steps run on both sides. Each test function run builds its own
// FormFixture, so no entries or messages carry over from one row to the next.
const QString kFiveEntries =
    QStringLiteral("Five entries added! Delete one and click 'Add' button again!");
const QString kListEmpty = QStringLiteral("List empty!");

QStringList sites(const char* prefix, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("http://%1%2.example.com/").arg(QLatin1String(prefix)).arg(i);
    return out;
}

// The exchange workspace with this catalogue file, and a bundle filled the way an opened bundle
// file fills it.
Form1& openExchange(FormFixture& fixture, const QStringList& catalogue, const QStringList& bundle) {
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines(catalogue));
    Form1& form = fixture.open();
    // AddItems goes straight to the list and not through Command1, so a bundle can start with
    // seven entries although the button refuses at five.
    controlsOf(form).List2->AddItems(bundle);
    return form;
}

// The exchange bundle starts empty and is filled the way an opened bundle file fills it; the cash
// list is its own catalogue and comes from the cash catalogue file.
WorkspaceControls openWith(FormFixture& fixture, WorkspaceId side, const QStringList& listEntries) {
    if (side == WorkspaceId::Cash)
        fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(listEntries));
    Form1& form = fixture.open();
    if (side == WorkspaceId::Exchange)
        controlsOf(form).List2->AddItems(listEntries);
    // The returned controls belong to the chosen side, so callers can use bundle, deleteEntry and
    // clear without knowing which list is behind them.
    return showWorkspace(form, side);
}

} // namespace

// Qt Test runs the private slots in turn and pairs each one with the slot of the same name ending
// in _data, calling it once per row. A renamed slot needs its partner renamed too, or its QFETCH
// calls find no data.
class BundleAssemblyTest final : public QObject {
    Q_OBJECT
private slots:
    void addToBundle_data();
    void addToBundle();
    void fifthEntryThenRefusal();
    void sevenEntriesRefuseUntilBelowFive();
    void sameSiteTwice();
    void addChangesNoSelection();
    void deleteEntry_data();
    void deleteEntry();
    void deleteLastEntryThenListEmpty_data();
    void deleteLastEntryThenListEmpty();
    void clear_data();
    void clear();
    void cashCatalogueShrinksUntilRestart();
};

void BundleAssemblyTest::addToBundle_data() {
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<QStringList>("bundle");
    // Row to click in the catalogue, counted from 0; -1 leaves the catalogue without a selection.
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");

    const QStringList catalogue = sites("cat", 3);
    const QStringList none;
    QTest::newRow("empty bundle") << catalogue << none << 1 << QStringList{catalogue[1]} << none;
    // Four entries are still below the limit, so row 2, cat3, is appended as the fifth without a
    // message.
    QTest::newRow("fourth entry becomes fifth")
        << catalogue << sites("b", 4) << 2 << (sites("b", 4) << catalogue[2]) << none;
    QTest::newRow("five refuses") << catalogue << sites("b", 5) << 0 << sites("b", 5)
                                  << QStringList{kFiveEntries};
    // Seven entries show that the refusal holds for five or more, not just for exactly five.
    QTest::newRow("seven from a file refuses")
        << catalogue << sites("b", 7) << 0 << sites("b", 7) << QStringList{kFiveEntries};
    QTest::newRow("nothing selected") << catalogue << none << -1 << none << none;
    // A press with nothing selected stays silent even on a full bundle, so the message depends on
    // a selection as well as on the count.
    QTest::newRow("nothing selected, bundle full")
        << catalogue << sites("b", 5) << -1 << sites("b", 5) << none;
    QTest::newRow("empty catalogue, bundle full")
        << none << sites("b", 5) << -1 << sites("b", 5) << none;
    // The expected bundle is the very same string as the catalogue entry, so losing the details
    // after the site would fail this row.
    const QStringList detailed = entries({QStringLiteral("http://d.example.org/|me|secret")});
    QTest::newRow("entry copied whole") << detailed << none << 0 << detailed << none;
}

void BundleAssemblyTest::addToBundle() {
    QFETCH(QStringList, catalogue);
    QFETCH(QStringList, bundle);
    QFETCH(int, clicked);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);

    FormFixture fixture;
    Form1& form = openExchange(fixture, catalogue, bundle);
    if (clicked >= 0)
        selectRow(controlsOf(form).List1, clicked);

    click(controlsOf(form).Command1);

    QCOMPARE(controlsOf(form).List2->Entries(), expected);
    QCOMPARE(fixture.messages.shown, messages);
    // Adding copies the entry: the catalogue must still hold everything it started with.
    QCOMPARE(controlsOf(form).List1->Entries(), catalogue);
}

void BundleAssemblyTest::fifthEntryThenRefusal() {
    FormFixture fixture;
    Form1& form = openExchange(fixture, sites("cat", 3), sites("b", 4));
    selectRow(controlsOf(form).List1, 0);

    click(controlsOf(form).Command1);
    QCOMPARE(controlsOf(form).List2->ListCount(), 5);
    QVERIFY(fixture.messages.shown.isEmpty());

    // The row selected before the first press is still selected, so this press tries cat1 again
    // and is stopped by the count alone.
    click(controlsOf(form).Command1);
    QCOMPARE(controlsOf(form).List2->Entries(), sites("b", 4) << sites("cat", 1));
    QCOMPARE(fixture.messages.shown, QStringList{kFiveEntries});
}

void BundleAssemblyTest::sevenEntriesRefuseUntilBelowFive() {
    FormFixture fixture;
    Form1& form = openExchange(fixture, sites("cat", 3), sites("b", 7));
    selectRow(controlsOf(form).List1, 2);

    click(controlsOf(form).Command1);
    QCOMPARE(fixture.messages.shown, QStringList{kFiveEntries});

    // A delete leaves nothing selected, so each round has to select row 0 again. Two rounds take
    // the bundle from seven to five, which is still too many to add.
    for (int i = 0; i < 2; ++i) {
        selectRow(controlsOf(form).List2, 0);
        click(controlsOf(form).Command9);
    }
    QCOMPARE(controlsOf(form).List2->ListCount(), 5);
    click(controlsOf(form).Command1);
    QCOMPARE(fixture.messages.shown, QStringList({kFiveEntries, kFiveEntries}));
    QCOMPARE(controlsOf(form).List2->ListCount(), 5);

    // The third delete leaves four entries, so the next press adds. The catalogue selection made
    // at the start has survived all the deletes.
    selectRow(controlsOf(form).List2, 0);
    click(controlsOf(form).Command9);
    click(controlsOf(form).Command1);
    // Still the two earlier refusals, so the last press added silently.
    QCOMPARE(fixture.messages.shown.size(), 2);
    // mid(3) drops b1 to b3, the three deleted from the top, leaving b4 to b7 followed by cat3.
    QCOMPARE(controlsOf(form).List2->Entries(), sites("b", 7).mid(3) << sites("cat", 3).at(2));
}

void BundleAssemblyTest::sameSiteTwice() {
    FormFixture fixture;
    Form1& form = openExchange(fixture, sites("cat", 3), sites("b", 1));
    selectRow(controlsOf(form).List1, 1);

    click(controlsOf(form).Command1);
    // No duplicate check stands in the way: the same selected site is appended a second time.
    click(controlsOf(form).Command1);

    const QString site = sites("cat", 2).at(1);
    QCOMPARE(controlsOf(form).List2->Entries(), sites("b", 1) << site << site);
    QVERIFY(fixture.messages.shown.isEmpty());
}

void BundleAssemblyTest::addChangesNoSelection() {
    FormFixture fixture;
    Form1& form = openExchange(fixture, sites("cat", 3), sites("b", 2));
    selectRow(controlsOf(form).List2, 1);
    selectRow(controlsOf(form).List1, 2);

    click(controlsOf(form).Command1);

    // Confirms that the add took place; without it, unchanged selections would prove nothing.
    QCOMPARE(controlsOf(form).List2->ListCount(), 3);
    QCOMPARE(firstSelectedIndex(*controlsOf(form).List1), 2);
    // The new entry goes to the end, so row 1 of the bundle keeps both its index and its
    // selection.
    QCOMPARE(firstSelectedIndex(*controlsOf(form).List2), 1);
}

void BundleAssemblyTest::deleteEntry_data() {
    QTest::addColumn<WorkspaceId>("side");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("messages");

    const QStringList three = entries({QStringLiteral("http://one.example.com/"),
                                       QStringLiteral("http://two.example.com/|u|p"),
                                       QStringLiteral("http://three.example.com/")});
    // The seven rows below are made once per side, 14 in all. An empty list reports kListEmpty,
    // while a filled list with nothing selected stays silent and unchanged.
    for (const WorkspaceId side : {WorkspaceId::Exchange, WorkspaceId::Cash}) {
        const char* name = side == WorkspaceId::Exchange ? "exchange" : "cash";
        // Returns a pointer because a plain auto return would try to copy the QTestData, which
        // cannot be copied. The side is already streamed in, so each use continues with the
        // "before" column.
        auto row = [&](const char* what) {
            return &(QTest::addRow("%s: %s", name, what) << side);
        };
        *row("empty list") << QStringList() << -1 << QStringList() << QStringList{kListEmpty};
        *row("nothing selected") << three << -1 << three << QStringList();
        *row("first") << three << 0 << QStringList{three[1], three[2]} << QStringList();
        *row("entry with details")
            << three << 1 << QStringList{three[0], three[2]} << QStringList();
        *row("last") << three << 2 << QStringList{three[0], three[1]} << QStringList();
        *row("only entry") << QStringList{three[0]} << 0 << QStringList() << QStringList();
        *row("same site twice, second") << QStringList{three[0], three[0], three[2]} << 1
                                        << QStringList{three[0], three[2]} << QStringList();
    }
}

void BundleAssemblyTest::deleteEntry() {
    QFETCH(WorkspaceId, side);
    QFETCH(QStringList, before);
    QFETCH(int, clicked);
    QFETCH(QStringList, after);
    QFETCH(QStringList, messages);

    FormFixture fixture;
    const WorkspaceControls workspace = openWith(fixture, side, before);
    // Makes sure the start list arrived on the chosen side before anything is deleted from it.
    QCOMPARE(workspace.bundle->Entries(), before);
    if (clicked >= 0)
        selectRow(workspace.bundle, clicked);

    click(workspace.deleteEntry);
    QCOMPARE(workspace.bundle->Entries(), after);
    // Compared before the second press, since that press reports kListEmpty when the list has
    // become empty, as in the "only entry" row.
    QCOMPARE(fixture.messages.shown, messages);

    // Nothing the user did not click is left selected, so a second press removes nothing more.
    QCOMPARE(firstSelectedIndex(*workspace.bundle), -1);
    click(workspace.deleteEntry);
    QCOMPARE(workspace.bundle->Entries(), after);
}

void BundleAssemblyTest::deleteLastEntryThenListEmpty_data() {
    QTest::addColumn<WorkspaceId>("side");
    QTest::newRow("exchange") << WorkspaceId::Exchange;
    QTest::newRow("cash") << WorkspaceId::Cash;
}

void BundleAssemblyTest::deleteLastEntryThenListEmpty() {
    QFETCH(WorkspaceId, side);
    FormFixture fixture;
    const WorkspaceControls workspace = openWith(fixture, side, sites("only", 1));
    selectRow(workspace.bundle, 0);

    // Removing the last entry is silent; only a press that finds the list already empty reports
    // it.
    click(workspace.deleteEntry);
    QCOMPARE(workspace.bundle->ListCount(), 0);
    QVERIFY(fixture.messages.shown.isEmpty());

    click(workspace.deleteEntry);
    QCOMPARE(fixture.messages.shown, QStringList{kListEmpty});
}

void BundleAssemblyTest::clear_data() {
    QTest::addColumn<WorkspaceId>("side");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("clicked");

    const QStringList mixed = entries(
        {QStringLiteral("http://one.example.com/|u|p"), QStringLiteral("http://two.example.com/")});
    QTest::newRow("exchange, entries") << WorkspaceId::Exchange << mixed << -1;
    QTest::newRow("exchange, entry selected") << WorkspaceId::Exchange << mixed << 1;
    QTest::newRow("exchange, empty") << WorkspaceId::Exchange << QStringList() << -1;
    QTest::newRow("cash, entries") << WorkspaceId::Cash << mixed << -1;
    QTest::newRow("cash, entry selected") << WorkspaceId::Cash << mixed << 0;
    QTest::newRow("cash, empty") << WorkspaceId::Cash << QStringList() << -1;
}

void BundleAssemblyTest::clear() {
    QFETCH(WorkspaceId, side);
    QFETCH(QStringList, before);
    QFETCH(int, clicked);

    FormFixture fixture;
    const WorkspaceControls workspace = openWith(fixture, side, before);
    // Clearing takes no account of the selection: rows with and without a clicked entry end the
    // same way, and an empty list gives no message.
    if (clicked >= 0)
        selectRow(workspace.bundle, clicked);

    click(workspace.clear);

    QCOMPARE(workspace.bundle->ListCount(), 0);
    QCOMPARE(workspace.bundle->Text(), QString());
    QVERIFY(fixture.messages.shown.isEmpty());
}

void BundleAssemblyTest::cashCatalogueShrinksUntilRestart() {
    FormFixture fixture;
    const QStringList catalogue = sites("cash", 4);
    // The same bytes openWith writes to the catalogue file, kept to compare with the file after
    // the deletes.
    const QByteArray file = crlfLines(catalogue);
    const WorkspaceControls workspace = openWith(fixture, WorkspaceId::Cash, catalogue);

    selectRow(workspace.bundle, 1);
    click(workspace.deleteEntry);
    QCOMPARE(workspace.bundle->Entries(), QStringList({catalogue[0], catalogue[2], catalogue[3]}));
    click(workspace.clear);
    QCOMPARE(workspace.bundle->ListCount(), 0);

    // The catalogue file itself is never written, so the next start shows it all again.
    QFile written(fixture.folder() + QLatin1Char('/') + QLatin1String(kCashCatalogueFile));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), file);
    // The second form starts from the same folder. Its list is read through the new form, because
    // workspace points to the controls of the first one.
    Form1& restarted = fixture.open();
    QCOMPARE(controlsOf(restarted).List4->Entries(), catalogue);
}

// Supplies a main with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(BundleAssemblyTest)
#include "tst_bundleassembly.moc"
