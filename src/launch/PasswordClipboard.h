// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace quellmark {

class ClipboardService;

// A password copied to the clipboard is marked secret and taken away again after a while, or when
// the program quits, but only while the clipboard still holds that very copy: whatever the user
// copied since is theirs and stays.
class PasswordClipboard final : public QObject {
    Q_OBJECT
public:
    // The timer that takes a copy away is a child named "passwordExpiry".
    PasswordClipboard(ClipboardService& clipboard, std::chrono::milliseconds lifetime,
                      QObject* parent = nullptr);

    // Replaces whatever the clipboard holds; the lifetime runs from this copy, so a later copy
    // gets its full time too.
    void copy(const QString& password);
    // Empties the clipboard if it still holds the last copy; forgets the copy either way.
    void clearIfStillHeld();

private:
    ClipboardService& m_clipboard;
    QTimer* m_expiry;
    std::optional<QString> m_copied;
};

} // namespace quellmark
