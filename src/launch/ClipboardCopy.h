// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

class ClipboardService;
class MessageService;
class PasswordClipboard;

// Puts a box's text on the clipboard exactly as it stands -- what was typed, and an empty text
// too -- as the clipboard's only content, then tells the user. For a username box.
void copyBoxToClipboard(const QString& text, ClipboardService& clipboard, MessageService& messages);

// The same for a password box, whose text leaves the clipboard again after the password
// clipboard's lifetime.
void copyPasswordToClipboard(const QString& password, PasswordClipboard& clipboard,
                             MessageService& messages);

} // namespace quellmark
