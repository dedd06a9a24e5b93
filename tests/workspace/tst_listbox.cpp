// SPDX-License-Identifier: GPL-3.0-or-later
// The list box's members as the handlers rely on them, and the masked display.
#include "platform/controls/ListBox.h"
#include "platform/models/RowText.h"
#include "platform/text/LineSpans.h"
#include "support/Input.h"
#include "workspace/SiteEntry.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

// Drives a list box through its members and through key and mouse events, and checks what the
// members, the model's roles, the scroll bar and the accessibility interface then report. Qt Test
// runs the slots one after another, and each test builds its own list, so no state passes between
// them; a slot ending in _data fills the table that its namesake runs through row by row with
// QFETCH. Entries go in singly, as a batch or as lines read from a buffer, and must come back
// whole from the members, while the row's display and accessible texts may be masked or cut. Tests
// that need real layout or input show the window and wait until it is exposed.
class ListBoxTest final : public QObject {
    Q_OBJECT

private slots:
    void members() {
        ListBox list;
        QCOMPARE(list.ListCount(), 0);
        QVERIFY(list.Text().isEmpty());
        QVERIFY(list.AddItem("a"));
        QVERIFY(list.AddItem("b"));
        QVERIFY(list.AddItem("c"));
        QCOMPARE(list.ListCount(), 3);
        // Adding entries selects none of them, so Text, which gives the selected entry, is still
        // empty with three entries in the list.
        QVERIFY(!list.Selected(0) && !list.Selected(1) && !list.Selected(2));
        QVERIFY(list.Text().isEmpty());

        selectEntry(list, 1);
        QVERIFY(list.Selected(1));
        QCOMPARE(list.Text(), QStringLiteral("b"));
        selectEntry(list, 2);
        QVERIFY(!list.Selected(1)); // one selection at most
        QVERIFY(list.Selected(2));

        list.SetList(2, "C");
        QCOMPARE(list.List(2), QStringLiteral("C"));
        QVERIFY(list.Selected(2)); // replaced in place, still selected
        QCOMPARE(list.Text(), QStringLiteral("C"));

        list.RemoveItem(0);
        QCOMPARE(list.Entries(), (QStringList{"b", "C"}));
        QVERIFY(list.Selected(1)); // the selection moved up with its entry

        // Row 1 is still selected here, so the empty Text below shows that Clear drops the
        // selection along with the entries.
        list.Clear();
        QCOMPARE(list.ListCount(), 0);
        QVERIFY(list.Text().isEmpty());
    }

    // Fills the list to one below its limit, so that single additions land on both sides of the
    // boundary. AddItem answers whether the entry was taken, AddItems how many were.
    void holdsAtMost32767Entries() {
        ListBox list;
        QStringList many;
        for (int i = 0; i < ListBox::kMaxEntries - 1; ++i)
            many << QString::number(i);
        QCOMPARE(list.AddItems(many), ListBox::kMaxEntries - 1);
        QVERIFY(list.AddItem("last"));
        QVERIFY(!list.AddItem("one too many"));
        // A batch that finds no room is not an error: it reports 0 taken and leaves the count and
        // the last entry as they were.
        QCOMPARE(list.AddItems({"x", "y"}), 0);
        QCOMPARE(list.ListCount(), ListBox::kMaxEntries);
        QCOMPARE(list.List(ListBox::kMaxEntries - 1), QStringLiteral("last"));
    }

    // Lines read from files join whatever the list holds, in order, each kept exactly as read, up
    // to what the list can hold; entries rewritten in between keep their new text.
    void linesFromFilesJoinWhatTheListHolds() {
        // The buffer is gone once this returns, so the block handed to AddLines has to stand
        // without the device it was read from.
        const auto block = [](const QByteArray& bytes) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            return readLineBlock(buffer, ListBox::kMaxEntries);
        };
        ListBox list;
        QCOMPARE(list.AddLines(block("one\r\ntwo\r\n")), 2);
        list.AddItem(QStringLiteral("typed"));
        // The blanks around "four" must survive, and the byte 0xAC must become the character of
        // the same number. The blank after \xAC also ends the escape: an f directly behind it
        // would be read as a further hex digit.
        QCOMPARE(list.AddLines(block("three\r\n\xAC four \r\n")), 2);
        list.SetList(1, QStringLiteral("TWO"));
        // A last line without a line end still counts as a line, hence 1.
        QCOMPARE(list.AddLines(block("five")), 1);
        QCOMPARE(list.Entries(), (QStringList{"one", "TWO", "typed", "three",
                                              QChar(0xAC) + QStringLiteral(" four "), "five"}));

        // The list holds six entries by now, so of these kMaxEntries lines only the first
        // kMaxEntries - 6 fit. They are numbered from 0, which makes the last one taken number
        // kMaxEntries - 7.
        QByteArray many;
        for (int i = 0; i < ListBox::kMaxEntries; ++i)
            many += QByteArray::number(i) + "\r\n";
        QCOMPARE(list.AddLines(block(many)), ListBox::kMaxEntries - 6);
        QCOMPARE(list.ListCount(), ListBox::kMaxEntries);
        QCOMPARE(list.List(ListBox::kMaxEntries - 1), QString::number(ListBox::kMaxEntries - 7));
    }

    // The view sees every entry from the start: its scroll bar is true at once, and every member
    // and key reaches the last entry without scrolling first.
    void longListShowsEveryEntryAtOnce() {
        ListBox list;
        list.resize(200, 100);
        QStringList many;
        for (int i = 0; i < 5000; ++i)
            many << QStringLiteral("http://site%1.example.com/").arg(i);
        list.AddItems(many);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QCOMPARE(list.model()->rowCount(), 5000);
        const QScrollBar* bar = list.verticalScrollBar();
        // The bar counts in rows: its maximum is the number of rows above the last page, and its
        // page step the rows on that page. Together they make 5000 only if the view has laid out
        // every row, not just a first batch.
        QCOMPARE(bar->maximum() + bar->pageStep(), 5000);
        // The last entry is rewritten before its neighbour is removed, so "last" has to move from
        // row 4999 to row 4998 with its new text.
        list.SetList(4999, "last");
        list.RemoveItem(4998);
        QCOMPARE(list.model()->rowCount(), 4999);
        QCOMPARE(list.List(4998), QStringLiteral("last"));

        list.setFocus();
        // Home puts the current row at the top, so that End has to cross the whole list in one
        // step.
        QTest::keyClick(list.viewport(), Qt::Key_Home);
        QTest::keyClick(list.viewport(), Qt::Key_End);
        QCOMPARE(list.Text(), QStringLiteral("last"));
        QVERIFY(list.Selected(4998));

        list.AddItem("added");
        QCOMPARE(list.model()->rowCount(), 5000);
        selectEntry(list, 4999);
        QCOMPARE(list.Text(), QStringLiteral("added"));
    }

    void displayMasksThePasswordOnly() {
        ListBox list;
        list.setDisplayFormatter(&maskedForDisplay);
        const QChar n = kEntrySeparator;
        const QString entry = QStringLiteral("http://s.example.com/") + n + "user" + n + "pw";
        list.AddItem(entry);
        const QModelIndex index = list.model()->index(0, 0);
        const QString shown = QStringLiteral("http://s.example.com/") + n + "user" + n + "**";
        QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
        // With no spoken formatter set, the accessible text is the masked one, so a screen reader
        // does not read out the password either.
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(), shown);
        QCOMPARE(list.List(0), entry);
        selectEntry(list, 0);
        QCOMPARE(list.Text(), entry);

        // Read in words where the list has them; shown as before.
        list.setSpokenFormatter(&spokenForReaders);
        QCOMPARE(index.data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("http://s.example.com/, username user, password set"));
        QCOMPARE(index.data(Qt::DisplayRole).toString(), shown);
    }

    // Crosses the two ways an entry can come in with the two ways it can be shown, since the whole
    // entry must come back in all four cases.
    void longEntryIsWholeButItsRowIsNot_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<bool>("masked");
        QTest::newRow("typed, masked") << false << true;
        QTest::newRow("read from a file, masked") << true << true;
        QTest::newRow("typed, as it stands") << false << false;
        QTest::newRow("read from a file, as it stands") << true << false;
    }

    // A row shows and reads out the head of a long entry, cut where the row says so; every
    // member has the entry whole, however the list holds it.
    void longEntryIsWholeButItsRowIsNot() {
        QFETCH(bool, fromFile);
        QFETCH(bool, masked);
        const QString site = QStringLiteral("http://s.example.com/");
        const QString details = kEntrySeparator + QStringLiteral("alice") + kEntrySeparator;
        // Three mebibytes, 3145728 characters, so that a row which laid out or masked the whole
        // entry would differ plainly from the short head expected below.
        const QString password(3 * 1024 * 1024, QLatin1Char('Z'));
        const QString entry = site + details + password;
        ListBox list;
        if (masked) {
            list.setDisplayFormatter(&maskedForDisplay);
            list.setSpokenFormatter(&spokenForReaders);
        }
        if (fromFile) {
            QBuffer file;
            file.setData(crlfLines({entry, QStringLiteral("http://next.example.com/")}));
            file.open(QIODevice::ReadOnly);
            QCOMPARE(list.AddLines(readLineBlock(file, ListBox::kMaxEntries)), 2);
        } else {
            list.AddItems({entry, QStringLiteral("http://next.example.com/")});
        }

        QCOMPARE(list.List(0), entry);
        QCOMPARE(list.Entries(), (QStringList{entry, QStringLiteral("http://next.example.com/")}));
        selectEntry(list, 0);
        QCOMPARE(list.Text(), entry);
        const QModelIndex row = list.model()->index(0, 0);
        QCOMPARE(row.data(Qt::EditRole).toString(), entry);

        const QString head = site + details;
        // The cut counts characters of the shown row, not of the password: the site takes 21 and
        // the details 7, so kRowCharacters - 28 asterisks follow before the ellipsis. This needs
        // kRowCharacters to be at least the length of the head.
        const qsizetype passwordShown = kRowCharacters - head.size();
        const QString shown = masked
                                  ? head + QString(passwordShown, QLatin1Char('*')) + kRowEllipsis
                                  : entry.left(kRowCharacters) + kRowEllipsis;
        QCOMPARE(row.data(Qt::DisplayRole).toString(), shown);
        // The spoken form says only that a password is set, so its length does not matter and no
        // ellipsis follows; without a formatter the reader gets the same cut text as the row.
        QCOMPARE(row.data(Qt::AccessibleTextRole).toString(),
                 masked ? site + QStringLiteral(", username alice, password set") : shown);
        // A short entry is shown whole, without a mark.
        QCOMPARE(list.model()->index(1, 0).data().toString(),
                 QStringLiteral("http://next.example.com/"));
    }

    void doubleClickOnARowRaisesDblClick() {
        ListBox list;
        list.resize(200, 100);
        list.AddItem("http://a.example.com/");
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy spy(&list, &ListBox::DblClick);
        // The row's rectangle is known only once the list is laid out, hence the wait for exposure
        // before this.
        const QPoint at = list.visualRect(list.model()->index(0, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
        // The spy also saw the single click before it, so a count of 1 shows that a plain click
        // does not raise the signal.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(list.Text(), QStringLiteral("http://a.example.com/")); // the click selected it
    }

    void enterOnTheSelectedRowRaisesDblClick_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("select");
        QTest::addColumn<int>("raised");

        QTest::newRow("Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << true << 1;
        // Qt reports the keypad's Enter with KeypadModifier set, so a check for no modifiers at
        // all would wrongly turn this key away.
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << 1;
        // A Qt item view can make a row current on gaining focus without selecting it, so Enter
        // has to go by the selection and not by the current row.
        QTest::newRow("nothing selected")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers() << false << 0;
        // A chord with Enter is some other command, not the double-click's.
        QTest::newRow("Ctrl+Return")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 0;
        QTest::newRow("Space") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << true << 0;
    }

    void enterOnTheSelectedRowRaisesDblClick() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, select);
        QFETCH(int, raised);
        ListBox list;
        list.resize(200, 100);
        list.AddItems({"http://a.example.com/", "http://b.example.com/"});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setFocus();
        if (select) {
            QTest::keyClick(&list, Qt::Key_End); // as a keyboard user picks it
            QCOMPARE(list.Text(), QStringLiteral("http://b.example.com/"));
        }
        // Watching starts after the End key, so only what the tested key raises is counted.
        QSignalSpy spy(&list, &ListBox::DblClick);
        QTest::keyClick(&list, Qt::Key(key), modifiers);
        QCOMPARE(spy.count(), raised);
        // Enter opens the entry; it never moves or takes away the selection.
        if (select)
            QCOMPARE(list.Text(), QStringLiteral("http://b.example.com/"));
    }

    void heldEnterOpensOnce() {
        ListBox list;
        list.AddItem("http://a.example.com/");
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        selectEntry(list, 0);
        QSignalSpy spy(&list, &ListBox::DblClick);
        QTest::keyPress(&list, Qt::Key_Return);
        for (int i = 0; i < 3; ++i) {
            // The last argument marks the event as an auto-repeat, which is what a held key sends
            // after its first press. One press and three repeats must give one signal, not four.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                             true);
            QApplication::sendEvent(&list, &repeat);
        }
        QTest::keyRelease(&list, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
    }

    // Assistive technology judges whether a row is showing from where it lies; a hidden list
    // must not place its rows on screen.
    void rowsOfAHiddenListAreNotShowing() {
        // The panel stands on the stack and owns the list, and later the inner widget, as their
        // parent, so neither is deleted by hand.
        QWidget panel;
        panel.resize(300, 200);
        auto* list = new ListBox(&panel);
        list->setGeometry(10, 10, 200, 100);
        list->AddItems({"http://a.example.com/", "http://b.example.com/"});
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
        // The lambda below uses both pointers unchecked, so the test has to stop here if either is
        // null.
        QVERIFY(view && view->tableInterface());
        // Asks for the cell and its state afresh on each call, because the answer has to follow
        // the hiding and showing in between.
        const auto rowInvisible = [&](int row) {
            return view->tableInterface()->cellAt(row, 0)->state().invisible;
        };
        QVERIFY(!rowInvisible(0));
        QVERIFY(!rowInvisible(1));

        list->hide();
        QVERIFY(view->state().invisible);
        QVERIFY(rowInvisible(0));
        QVERIFY(rowInvisible(1));

        // Hidden with the panel that holds it: the list is still "shown" in its panel.
        list->show();
        auto* outer = new QWidget(&panel);
        outer->setGeometry(0, 0, 300, 200);
        // Changing the parent hides a widget, so the list needs its own show again. As outer is
        // not shown yet, that call only marks the list to appear together with outer.
        list->setParent(outer);
        list->show();
        outer->show();
        QVERIFY(!rowInvisible(0));
        outer->hide();
        // isHidden tells only whether the list itself was hidden, and stays false when an ancestor
        // is. A row state that relied on it would still call these rows showing.
        QVERIFY(!list->isHidden());
        QVERIFY(rowInvisible(0));
        QVERIFY(rowInvisible(1));
    }
};

// The list box is a widget and needs a QApplication, which this macro sets up and
// QTEST_GUILESS_MAIN would not.
QTEST_MAIN(ListBoxTest)
#include "tst_listbox.moc"
