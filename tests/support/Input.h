// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>
#include <Qt>

class QAbstractButton;
class QLineEdit;
class QWidget;

namespace quellmark {
class ListBox;
}

namespace quellmark::testing {

// Real input, as a user gives it.
void click(QAbstractButton* button);
void selectRow(ListBox* list, int row);
// Selects an entry without a click, for lists that are not on screen.
void selectEntry(ListBox& list, int row);
void doubleClickRow(ListBox* list, int row);
void typeInto(QLineEdit* box, const QString& text);

// A key pressed and released on whatever has the keyboard focus, as a keyboard user gives it.
// False, with nothing sent, when no widget has the focus.
bool pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Presses Tab until `target` has the focus, at most `limit` times; the number of presses it
// took, or -1 when the focus never got there.
int tabTo(const QWidget* target, int limit = 64);

// Lines as the data files hold them: Windows-1252, each ended by CR LF.
QByteArray crlfLines(const QStringList& lines);

} // namespace quellmark::testing
