// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

namespace quellmark {

class ClipboardService;

// A password copied to the clipboard is marked secret and taken away again after a while, or when
// the program quits, but only while the clipboard still holds that very copy: whatever the user
// copied since is theirs and stays. The copy is recognised by its token alone; the password is
// not kept.
//
// Where the desktop lets only a window that is active, and has had input since the copy, empty
// the clipboard (GNOME on Wayland), a clear at any other moment would be refused, and giving up
// the copy then leaves the desktop's own snapshot of the text on offer. So when the time runs out
// at such a moment, the copy stays on offer but hands out nothing, and the clear follows at the
// window's next key or button press, or at Quit.
class PasswordClipboard final : public QObject {
    Q_OBJECT
public:
    // The timer that takes a copy away is a child named "passwordExpiry".
    PasswordClipboard(ClipboardService& clipboard, std::chrono::milliseconds lifetime,
                      QObject* parent = nullptr);
    ~PasswordClipboard() override;

    // Replaces whatever the clipboard holds; the lifetime runs from this copy, so a later copy
    // gets its full time too.
    void copy(const QString& password);
    // Empties the clipboard if it still holds the last copy; forgets the copy either way.
    // Answers whether it emptied the clipboard.
    bool clearIfStillHeld();
    // The same when the program is about to end: the clear reaches the desktop before it does.
    void clearForQuit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void expire();
    void freshInput();

    ClipboardService& m_clipboard;
    QTimer* m_expiry;
    std::optional<QByteArray> m_token;
    bool m_inputSinceCopy = false;
    bool m_clearPending = false;
};

} // namespace quellmark
