// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/Recorders.h"

namespace quellmark::testing {

// Answers open and save dialogs alike from one first-in, first-out queue of scripted replies.
std::optional<QString> ScriptedFileDialogs::getOpenFileName(const FileDialogRequest& request) {
    return answer(false, request);
}

std::optional<QString> ScriptedFileDialogs::getSaveFileName(const FileDialogRequest& request) {
    return answer(true, request);
}

std::optional<QString> ScriptedFileDialogs::answer(bool save, const FileDialogRequest& request) {
    // Recorded before the queue is consulted, so cancelled dialogs count too. With one queued
    // path, the first dialog gets it and the second a cancel.
    shown.push_back(Shown{save, request});
    if (m_answers.empty())
        return std::nullopt; // an unscripted dialog is cancelled
    const Answer next = m_answers.front();
    m_answers.pop_front();
    if (next.cancel)
        return std::nullopt;
    return next.path;
}

} // namespace quellmark::testing
