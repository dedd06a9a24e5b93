// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/ClipboardCopy.h"

#include "launch/PasswordClipboard.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/MessageService.h"

namespace quellmark {
namespace {

const QString kCopied = QStringLiteral("Added to clipboard!");

} // namespace

void copyBoxToClipboard(const QString& text, ClipboardService& clipboard,
                        MessageService& messages) {
    // Emptied first so that no other format of an earlier copy outlives this one.
    clipboard.Clear();
    clipboard.SetText(text);
    messages.MsgBox(kCopied);
}

void copyPasswordToClipboard(const QString& password, PasswordClipboard& clipboard,
                             MessageService& messages) {
    clipboard.copy(password);
    messages.MsgBox(kCopied);
}

} // namespace quellmark
