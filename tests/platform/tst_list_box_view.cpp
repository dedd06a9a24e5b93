// SPDX-License-Identifier: GPL-3.0-or-later
// The list box is a view over its entries and their selection, not a copy: what the handlers
// change in the entries is on screen at once, and what the user clicks is what they read.
#include "platform/controls/ListBox.h"
#include "support/Input.h"

#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

class ListBoxViewTest final : public QObject {
    Q_OBJECT
private slots:
    void viewAndEntriesAreOneList();
};

void ListBoxViewTest::viewAndEntriesAreOneList() {
    ListBox list;
    list.resize(240, 160);
    EntryList& entries = list.entries();
    entries.AddItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QCOMPARE(list.model(), entries.model());
    QCOMPARE(list.selectionModel(), entries.selection());

    // The user's click is the entries' selection.
    selectRow(&list, 1);
    QVERIFY(entries.Selected(1));
    QCOMPARE(entries.Text(), QStringLiteral("b"));

    // A selection made on the entries is the row the view shows selected and is on.
    entries.SelectOnly(2);
    QCOMPARE(list.selectionModel()->selectedRows(), QModelIndexList{list.model()->index(2, 0)});
    QCOMPARE(list.currentIndex().row(), 2);

    // Entries changed in the model are the rows on screen; a removed selected row leaves the view
    // with nothing selected and on no row, rather than on a neighbour that the next key would
    // select.
    entries.SetList(0, QStringLiteral("a2"));
    QCOMPARE(list.model()->index(0, 0).data().toString(), QStringLiteral("a2"));
    entries.RemoveItem(2);
    QCOMPARE(list.model()->rowCount(), 2);
    QVERIFY(!list.selectionModel()->hasSelection());
    QVERIFY(!list.currentIndex().isValid());
    QCOMPARE(list.Text(), QString());
}

QTEST_MAIN(ListBoxViewTest)
#include "tst_list_box_view.moc"
