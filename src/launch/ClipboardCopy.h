#pragma once

class QLineEdit;

namespace quellmark {

class ClipboardService;
class MessageService;

// Puts the box's text on the clipboard exactly as it stands -- what was typed, even in a masked
// box, and an empty text too -- as the clipboard's only content, then tells the user.
void copyBoxToClipboard(const QLineEdit& box, ClipboardService& clipboard,
                        MessageService& messages);

} // namespace quellmark
