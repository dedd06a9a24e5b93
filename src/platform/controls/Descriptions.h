// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace quellmark {

// A control's accessible description is the hint shown beside it, so a screen reader reads the
// hint with the control.
void describeWith(QWidget* control, const QString& hint);

// Tells a screen reader the outcome of what `control` just did: it becomes the control's
// description, which a screen reader speaks at once when the control has the focus, and the
// hint comes back once the focus leaves.
void tellResult(QWidget* control, const QString& result);

} // namespace quellmark
