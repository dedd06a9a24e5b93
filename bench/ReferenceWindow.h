// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMainWindow>

// A window built with plain Qt and none of the program's code, with the same menu bar and the
// same number and kinds of controls as the program's window: the floor that the program's own
// start-up is measured against.
class ReferenceWindow final : public QMainWindow {
public:
    ReferenceWindow();
};
