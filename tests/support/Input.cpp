// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Input.h"

#include "platform/controls/ListBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace quellmark::testing {

// Drives widgets with synthetic mouse and key events from QTest, so that their own event handling
// runs; only selectEntry goes straight to the selection model. The row functions turn a row into a
// point in the list's viewport. The keyboard functions act on the application's focus widget,
// which tabTo moves by way of pressKey.
void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void selectEntry(ListBox& list, int row) {
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect);
}

void selectRow(ListBox* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    // Scroll first: visualRect depends on the scroll position, and a click outside the viewport
    // would miss the row.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

void doubleClickRow(ListBox* list, int row) {
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    // A real double-click: the press that selects, then the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void typeInto(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
}

bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return false;
    QTest::keyClick(focused, key, modifiers);
    return true;
}

int tabTo(const QWidget* target, int limit) {
    // The focus is checked before each press, so a target that already has it gives 0, and one two
    // stops away gives 2.
    for (int presses = 0; presses <= limit; ++presses) {
        if (QApplication::focusWidget() == target)
            return presses;
        if (!pressKey(Qt::Key_Tab))
            return -1;
    }
    return -1;
}

QByteArray crlfLines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toLatin1() + "\r\n"; // Latin-1 and Windows-1252 agree on the separator
    return bytes;
}

} // namespace quellmark::testing
