// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAbstractButton;

namespace quellmark {

// Enter and the keypad's Enter press the button that has the keyboard focus, as Space does.
// Qt gives Enter to a button only when it is a dialog's default, which also changes its look; a
// held key presses it once, not once per repeat.
void pressOnEnter(QAbstractButton* button);

} // namespace quellmark
