// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace quellmark {

// Frames (group boxes) as a screen reader should read them: a frame is named by its own caption
// or accessible name alone, so a frame without a caption inside another is not announced with
// the outer frame's caption; and a control that the program never shows is not among a frame's
// children at all. Installing it twice is harmless; it takes effect for frames that assistive
// technology has not yet asked about.
void installFrameAccessibility();

// Marks a control that stays hidden for the whole run: the frame holding it does not offer it to
// assistive technology.
void neverShownToReaders(QWidget* control);

} // namespace quellmark
