// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark {

// Text boxes as assistive technology reads them.
//
// A box that hides what is typed (password echo) gives assistive technology one '*' for every
// character it holds, and nothing else: in what it answers (its value, its text, the text around
// an offset, its selection) and in the change events it sends as the user types, deletes or the
// program sets its text. Qt itself puts the real characters in those events and answers with no
// text at all, so a screen reader would speak the password as it is typed and could not tell
// whether the box is filled. The box on screen is unchanged.
//
// Every box also answers for its whole text as one run of attributes; Qt's own answer (an empty
// run at each offset) makes a screen reader drop the last character when it reads the box.
//
// Install it before the first text box is made (installing again is harmless). It comes before
// Qt's own interface for every QLineEdit, and passes every other event on unchanged, to the
// update handler that was installed before it, if any.
void installLineEditAccessibility();

// The text that assistive technology is given for a password box holding `text`.
inline constexpr char16_t kReaderMask = u'*';

} // namespace quellmark
