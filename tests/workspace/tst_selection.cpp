// SPDX-License-Identifier: GPL-3.0-or-later
// The three ways of finding the selected entry, on a real list selected by a real click.
#include "platform/controls/ListBox.h"
#include "support/Input.h"
#include "workspace/Selection.h"
#include "workspace/SiteEntry.h"

#include <QTest>
#include <memory>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Checks that the ascending scan, the descending scan and the list's own text agree on the
// selected row. The tests build a fresh visible list with shownList, select a row in it and
// compare the row numbers found, with -1 for no row. The middle sample carries a username and
// password, so on that row the full text differs from the masked one on display.
QStringList sampleEntries() {
    const QString detailed = QStringLiteral("http://b.example.net/") + kEntrySeparator +
                             QStringLiteral("user") + kEntrySeparator + QStringLiteral("pw");
    return {QStringLiteral("http://a.example.com/"), detailed,
            QStringLiteral("http://c.example.org/")};
}

// The caller owns the list, so it is destroyed at the end of the data row that made it and no
// selection carries over to the next.
std::unique_ptr<ListBox> shownList(const QStringList& entries) {
    auto list = std::make_unique<ListBox>();
    list->setDisplayFormatter(&maskedForDisplay);
    list->resize(320, 200);
    list->AddItems(entries);
    list->show();
    // A click needs a window that is on screen, hence the wait. QVERIFY cannot be used here
    // because it returns without a value, so a failure ends the whole test program through qFatal.
    if (!QTest::qWaitForWindowExposed(list.get()))
        qFatal("list not exposed");
    return list;
}

} // namespace

class SelectionTest final : public QObject {
    Q_OBJECT
private slots:
    void scansFindTheClickedEntry_data();
    void scansFindTheClickedEntry();
    void descendingScanStartsWhereAsked_data();
    void descendingScanStartsWhereAsked();
    void emptyListHasNoSelection();
};

void SelectionTest::scansFindTheClickedEntry_data() {
    QTest::addColumn<int>("clicked");
    QTest::newRow("nothing selected") << -1;
    QTest::newRow("first") << 0;
    QTest::newRow("entry with details") << 1;
    QTest::newRow("last") << 2;
}

void SelectionTest::scansFindTheClickedEntry() {
    QFETCH(int, clicked);
    const QStringList entries = sampleEntries();
    const auto list = shownList(entries);
    // With -1 the list is left as it was shown, so that row also checks that showing and filling a
    // list selects nothing.
    if (clicked >= 0)
        selectRow(list.get(), clicked);

    QCOMPARE(firstSelectedIndex(*list), clicked);
    QCOMPARE(lastSelectedIndex(*list), clicked);
    // The full text, never the masked one the list shows.
    QCOMPARE(list->Text(), clicked >= 0 ? entries.at(clicked) : QString());
}

void SelectionTest::descendingScanStartsWhereAsked_data() {
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("found");
    QTest::newRow("start above the selection") << 1 << 2 << 1;
    QTest::newRow("start at the selection") << 1 << 1 << 1;
    // The scan runs towards lower rows, so from row 0 it cannot reach the selected row 1.
    QTest::newRow("start below the selection") << 1 << 0 << -1;
    // Row 40 does not exist in a list of three; the scan must accept such a start and still find
    // row 2.
    QTest::newRow("start past the end") << 2 << 40 << 2;
    QTest::newRow("start before the first") << 0 << -1 << -1;
}

void SelectionTest::descendingScanStartsWhereAsked() {
    QFETCH(int, clicked);
    QFETCH(int, from);
    QFETCH(int, found);
    const auto list = shownList(sampleEntries());
    selectRow(list.get(), clicked);
    QCOMPARE(lastSelectedIndex(*list, from), found);
}

void SelectionTest::emptyListHasNoSelection() {
    const auto list = shownList({});
    QCOMPARE(firstSelectedIndex(*list), -1);
    QCOMPARE(lastSelectedIndex(*list), -1);
    QCOMPARE(list->Text(), QString());
}

QTEST_MAIN(SelectionTest)
#include "tst_selection.moc"
