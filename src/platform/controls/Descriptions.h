// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace quellmark {

// A control's accessible description is the hint shown beside it, so a screen reader reads the
// hint with the control.
void describeWith(QWidget* control, const QString& hint);

// Tells a screen reader what just happened where nothing else tells it (the focus stays where it
// was, and no box opens): a notice of the window's own, drawn nowhere, shows with `message` as
// its name, and a screen reader speaks a notice as it shows. (Qt 6.4 tells a changed name or
// description without the new text, so a screen reader cannot speak those.)
// The window's notice is made with the window, so that assistive technology knows it before its
// first message.
void makeNotice(QWidget* window);
void announce(QWidget* window, const QString& message);

} // namespace quellmark
