// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMainWindow;
class QMenu;

namespace quellmark::testing {

// Real mouse input on the window's menu bar: a command that sits on the bar itself, or an item
// of one of its menus (the menu is opened by clicking its title first).
void clickMenuBarCommand(QMainWindow& window, QAction* command);
void chooseMenuItem(QMainWindow& window, QMenu* menu, QAction* item);

} // namespace quellmark::testing
