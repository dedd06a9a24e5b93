// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/MenuInput.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace quellmark::testing {

// Finds where an action is drawn on the menu bar or in an open menu and clicks the centre of that
// spot, ending the test run when the action has no place there.
void clickMenuBarCommand(QMainWindow& window, QAction* command) {
    QMenuBar* bar = window.menuBar();
    const QRect place = bar->actionGeometry(command);
    if (place.isEmpty())
        qFatal("the command is not on the menu bar");
    QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
}

void chooseMenuItem(QMainWindow& window, QMenu* menu, QAction* item) {
    clickMenuBarCommand(window, menu->menuAction());
    // The popup must be on screen before its item is clicked.
    if (!QTest::qWaitForWindowExposed(menu))
        qFatal("the menu did not open");
    const QRect place = menu->actionGeometry(item);
    if (place.isEmpty())
        qFatal("the item is not in the menu");
    QTest::mouseClick(menu, Qt::LeftButton, {}, place.center());
}

} // namespace quellmark::testing
