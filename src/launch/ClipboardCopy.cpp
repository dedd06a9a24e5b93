#include "launch/ClipboardCopy.h"

#include "platform/ClipboardService.h"
#include "platform/MessageService.h"

#include <QLineEdit>

namespace quellmark {

void copyBoxToClipboard(const QLineEdit& box, ClipboardService& clipboard,
                        MessageService& messages) {
    // Emptied first so that no other format of an earlier copy outlives this one.
    clipboard.Clear();
    clipboard.SetText(box.text());
    messages.MsgBox(QStringLiteral("Added to clipboard!"));
}

} // namespace quellmark
