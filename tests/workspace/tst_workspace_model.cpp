// SPDX-License-Identifier: GPL-3.0-or-later
// The bundle handlers over the workspace model alone: lists with their selections and the login
// boxes' text, with no window, no list box and no widget at all (the test runs without a GUI).
#include "platform/models/EntryList.h"
#include "platform/services/MessageService.h"
#include "workspace/BundleAssembly.h"
#include "workspace/DetailsEditor.h"
#include "workspace/LoginBoxes.h"
#include "workspace/Prompts.h"
#include "workspace/Selection.h"
#include "workspace/SiteEntry.h"
#include "workspace/Workspace.h"

#include <QTest>

using namespace quellmark;

namespace {

// Runs the add, delete and login-detail handlers and the selection scans directly on entry lists.
// A test fills the lists, sets the selection, passes them to the handler in a Workspace, and then
// compares entries, selected rows and recorded messages. Messages and Boxes replace the message
// service and the login boxes with plain strings, so what a handler says or changes can be read
// back afterwards.
const QString kSep(kEntrySeparator);

// Collects prompts in the order they arrive instead of showing them. Tests compare the whole list,
// so a surplus or repeated message fails as surely as a missing one.
class Messages final : public MessageService {
public:
    void MsgBox(const QString& prompt) override { shown << prompt; }
    QStringList shown;
};

// Holds the login text in two public strings. A test sets them directly before the handler runs
// and reads them afterwards to see whether the handler changed them.
class Boxes final : public LoginBoxes {
public:
    QString username() const override { return user; }
    QString password() const override { return pass; }
    void setUsername(const QString& text) override { user = text; }
    void setPassword(const QString& text) override { pass = text; }
    QString user;
    QString pass;
};

QStringList sites(int count, const QString& stem = QStringLiteral("http://b")) {
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QStringLiteral("%1%2.example/").arg(stem).arg(i);
    return all;
}

// The rows selected, from the selection itself.
QList<int> selectedRows(const EntryList& list) {
    QList<int> rows;
    // Rows are visited in ascending order, so the result can be compared directly with a sorted
    // list such as {1, 4}.
    for (int i = 0; i < list.ListCount(); ++i) {
        if (list.Selected(i))
            rows << i;
    }
    return rows;
}

} // namespace

class WorkspaceModelTest final : public QObject {
    Q_OBJECT
private slots:
    void addToBundle_data();
    void addToBundle();
    void addToBundleInOneList();
    void deleteEntry_data();
    void deleteEntry();
    void removalKeepsTheSelectionOnItsEntry();
    void loginDetails_data();
    void loginDetails();
    void scansOverSeveralSelections_data();
    void scansOverSeveralSelections();
};

void WorkspaceModelTest::addToBundle_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("bundleCount");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    QTest::newRow("nothing selected: silent") << -1 << 0 << false << none;
    QTest::newRow("into an empty bundle") << 2 << 0 << true << none;
    QTest::newRow("the fifth") << 0 << 4 << true << none;
    // Five entries are the limit: the row above goes from four to five without a message, and this
    // one must leave the five untouched and report it.
    QTest::newRow("a sixth is refused") << 1 << 5 << false << QStringList{kFiveEntriesAdded};
    // A bundle can already be over the limit, so the handler must refuse at five or more. A test
    // for exactly five would let an eighth entry in here.
    QTest::newRow("an opened file of seven") << 1 << 7 << false << QStringList{kFiveEntriesAdded};
}

void WorkspaceModelTest::addToBundle() {
    QFETCH(int, selected);
    QFETCH(int, bundleCount);
    QFETCH(bool, added);
    QFETCH(QStringList, messages);

    EntryList catalogue;
    EntryList bundle;
    // The catalogue uses another stem than the bundle, so the copied entry cannot be mistaken for
    // one that was already there.
    catalogue.AddItems(sites(3, QStringLiteral("http://c")));
    bundle.AddItems(sites(bundleCount));
    catalogue.SelectOnly(selected);
    // Row 0 is selected beforehand so that the last comparison can tell whether appending an entry
    // disturbs the bundle's selection.
    if (bundleCount > 0)
        bundle.SelectOnly(0);
    Boxes boxes;
    Messages shown;
    // The namespace must be spelled out: inside this class the bare name would find the test
    // method addToBundle and hide the handler.
    quellmark::addToBundle(Workspace{&catalogue, &bundle, &boxes, {}}, shown);

    QStringList expected = sites(bundleCount);
    if (added)
        expected << catalogue.List(selected);
    QCOMPARE(bundle.Entries(), expected);
    QCOMPARE(shown.shown, messages);
    // Neither list's selection moves.
    QCOMPARE(selectedRows(catalogue), selected < 0 ? QList<int>{} : QList<int>{selected});
    QCOMPARE(selectedRows(bundle), bundleCount > 0 ? QList<int>{0} : QList<int>{});
}

void WorkspaceModelTest::addToBundleInOneList() {
    // The cash workspace: the list is catalogue and bundle at once, and the copy goes to its end
    // while the original stays selected.
    EntryList list;
    list.AddItems(sites(3));
    list.SelectOnly(1);
    Boxes boxes;
    Messages shown;
    quellmark::addToBundle(Workspace{&list, &list, &boxes, {}}, shown);
    // Three entries become four, with the entry of row 1 repeated as row 3.
    QCOMPARE(list.Entries(), sites(3) << sites(3).at(1));
    QCOMPARE(selectedRows(list), QList<int>{1});
    QVERIFY(shown.shown.isEmpty());
}

void WorkspaceModelTest::deleteEntry_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QStringList>("messages");
    const QStringList all = sites(4);
    QTest::newRow("empty list") << 0 << -1 << QStringList{} << QStringList{kListEmpty};
    // Without a selection a filled list stays silent; the prompt belongs to the empty list alone.
    QTest::newRow("nothing selected") << 4 << -1 << all << QStringList{};
    QTest::newRow("first") << 4 << 0 << all.mid(1) << QStringList{};
    QTest::newRow("middle") << 4 << 2 << (all.mid(0, 2) << all.at(3)) << QStringList{};
    QTest::newRow("last") << 4 << 3 << all.mid(0, 3) << QStringList{};
}

void WorkspaceModelTest::deleteEntry() {
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(QStringList, remaining);
    QFETCH(QStringList, messages);

    EntryList list;
    list.AddItems(sites(count));
    list.SelectOnly(selected);
    Messages shown;
    deleteSelectedEntry(list, shown);
    QCOMPARE(list.Entries(), remaining);
    // Messages are compared before the second deletion below, because on an empty list that call
    // would report the empty list once more.
    QCOMPARE(shown.shown, messages);
    // The selection went with its entry: a second press takes nothing the user never picked.
    QCOMPARE(selectedRows(list), QList<int>{});
    QCOMPARE(list.Text(), QString());
    // With the selection gone, this second call must change nothing. If the selection had slipped
    // to a neighbouring row, that entry would now be lost.
    deleteSelectedEntry(list, shown);
    QCOMPARE(list.Entries(), remaining);

    // In the first data row the list is already empty, so clearing must also cope with having
    // nothing to remove.
    clearList(list);
    QCOMPARE(list.ListCount(), 0);
}

void WorkspaceModelTest::removalKeepsTheSelectionOnItsEntry() {
    // An entry removed above the selected one moves it up; the selection moves with it.
    EntryList list;
    list.AddItems(sites(4));
    list.SelectOnly(2);
    // Row 0 goes, so the selected entry moves from row 2 to row 1 with its text unchanged.
    list.RemoveItem(0);
    QCOMPARE(selectedRows(list), QList<int>{1});
    QCOMPARE(list.Text(), sites(4).at(2));
    // Qt keeps the current index apart from the selected rows, so both are checked.
    QCOMPARE(list.selection()->currentIndex().row(), 1);
    // Now the selected entry itself is removed while two others remain. QItemSelectionModel by
    // itself would move the current index to a neighbour, so the invalid index expected below has
    // to be brought about on purpose.
    list.RemoveItem(1);
    QCOMPARE(selectedRows(list), QList<int>{});
    QVERIFY(!list.selection()->currentIndex().isValid());
}

void WorkspaceModelTest::loginDetails_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("messages");
    const QString site = QStringLiteral("http://a.example/");
    const QString other = QStringLiteral("http://b.example/");
    const QString held = site + kSep + QStringLiteral("old") + kSep + QStringLiteral("was");
    const QString alice = QStringLiteral("alice");
    // The blanks at both ends are deliberate: the expected entries contain them too, so a handler
    // that trimmed the password would fail.
    const QString secret = QStringLiteral(" s3cret ");
    const QStringList two{site, other};

    // Three complaints could apply here, the empty list and both empty boxes. Just the first is
    // expected, which fixes the order of the checks.
    QTest::newRow("empty list, empty boxes: the list is told first")
        << QStringList{} << -1 << QString() << QString() << QStringList{}
        << QStringList{kListEmpty};
    QTest::newRow("no username") << two << 0 << QString() << secret << two
                                 << QStringList{kNoUsername};
    QTest::newRow("no password") << two << 0 << alice << QString() << two
                                 << QStringList{kNoPassword};
    // Both boxes are filled and the list has entries, so the missing selection is the sole reason
    // for doing nothing.
    QTest::newRow("nothing selected: silent")
        << two << -1 << alice << secret << two << QStringList{};
    // A separator inside a field would be read back as the start of the next one, so the handler
    // must refuse and leave the entry as it was.
    QTest::newRow("separator in the username")
        << two << 0 << alice + kSep << secret << two << QStringList{kSeparatorInDetails};
    QTest::newRow("separator in the password")
        << two << 1 << alice << kSep + secret << two << QStringList{kSeparatorInDetails};
    QTest::newRow("written as typed, in place")
        << two << 1 << alice << secret << QStringList{site, other + kSep + alice + kSep + secret}
        << QStringList{kDetailsAdded};
    // The entry already holds a username and password; the new ones must replace them and not be
    // appended after them.
    QTest::newRow("details replaced")
        << QStringList{held, other} << 0 << alice << secret
        << QStringList{site + kSep + alice + kSep + secret, other} << QStringList{kDetailsAdded};
}

void WorkspaceModelTest::loginDetails() {
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QStringList, after);
    QFETCH(QStringList, messages);

    EntryList bundle;
    bundle.AddItems(entries);
    bundle.SelectOnly(selected);
    Boxes boxes;
    boxes.user = username;
    boxes.pass = password;
    Messages shown;
    // The same list serves as catalogue and bundle, as in the cash workspace.
    addLoginDetails(Workspace{&bundle, &bundle, &boxes, {}}, shown);
    QCOMPARE(bundle.Entries(), after);
    QCOMPARE(shown.shown, messages);
    // The boxes keep their text; the entry keeps its place and its selection.
    QCOMPARE(boxes.user, username);
    QCOMPARE(boxes.pass, password);
    // Rewriting an entry must not drop its selection, so the user can correct the details and
    // press again without picking the row anew.
    QCOMPARE(selectedRows(bundle), selected < 0 ? QList<int>{} : QList<int>{selected});
}

void WorkspaceModelTest::scansOverSeveralSelections_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("lastFrom");
    QTest::newRow("none") << QList<int>{} << 5 << -1 << -1 << -1;
    QTest::newRow("one") << QList<int>{3} << 5 << 3 << 3 << 3;
    // The start affects just the last column: from row 2 downwards row 3 is out of reach, while
    // the two scans without a start still find it.
    QTest::newRow("one, above the start") << QList<int>{3} << 2 << 3 << 3 << -1;
    QTest::newRow("two: each scan from its own end") << QList<int>{1, 4} << 5 << 1 << 4 << 4;
    // From row 3 the scan passes 3 and 2 and stops at 1; the selected row 4 lies above the start
    // and is skipped.
    QTest::newRow("two, start between") << QList<int>{1, 4} << 3 << 1 << 4 << 1;
    // The list has six rows, so a start of 99 must behave like a start at the last row, 5.
    QTest::newRow("start past the end") << QList<int>{5} << 99 << 5 << 5 << 5;
}

void WorkspaceModelTest::scansOverSeveralSelections() {
    // The view lets a user select one entry; a list that held more would still be scanned as
    // each handler says.
    QFETCH(QList<int>, selected);
    QFETCH(int, from);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, lastFrom);

    EntryList list;
    list.AddItems(sites(6));
    // The Select flag adds a row to those already selected, which is how the list comes to hold
    // two at once.
    for (int row : selected)
        list.selection()->select(list.model()->index(row), QItemSelectionModel::Select);
    QCOMPARE(firstSelectedIndex(list), first);
    QCOMPARE(lastSelectedIndex(list), last);
    QCOMPARE(lastSelectedIndex(list, from), lastFrom);
}

// The selection model belongs to Qt's core module, so these tests need no GUI application.
QTEST_GUILESS_MAIN(WorkspaceModelTest)
#include "tst_workspace_model.moc"
