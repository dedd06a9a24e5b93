// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/ClipboardCopy.h"

#include "launch/PasswordClipboard.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/MessageService.h"

#include <QLineEdit>

namespace quellmark {
namespace {

const QString kCopied = QStringLiteral("Added to clipboard!");

} // namespace

void copyBoxToClipboard(const QLineEdit& box, ClipboardService& clipboard,
                        MessageService& messages) {
    // Emptied first so that no other format of an earlier copy outlives this one.
    clipboard.Clear();
    clipboard.SetText(box.text());
    messages.MsgBox(kCopied);
}

void copyPasswordToClipboard(const QLineEdit& box, PasswordClipboard& clipboard,
                             MessageService& messages) {
    clipboard.copy(box.text());
    messages.MsgBox(kCopied);
}

} // namespace quellmark
