// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;

namespace quellmark {

class ClipboardService;
class MessageService;
class PasswordClipboard;

// Puts the box's text on the clipboard exactly as it stands -- what was typed, and an empty text
// too -- as the clipboard's only content, then tells the user. For a username box.
void copyBoxToClipboard(const QLineEdit& box, ClipboardService& clipboard,
                        MessageService& messages);

// The same for a password box, whose text leaves the clipboard again after the password
// clipboard's lifetime.
void copyPasswordToClipboard(const QLineEdit& box, PasswordClipboard& clipboard,
                             MessageService& messages);

} // namespace quellmark
