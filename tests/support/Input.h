// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

class QAbstractButton;
class QLineEdit;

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

// Lines as the data files hold them: Windows-1252, each ended by CR LF.
QByteArray crlfLines(const QStringList& lines);

} // namespace quellmark::testing
