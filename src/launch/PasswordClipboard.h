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
    static constexpr std::chrono::milliseconds kDefaultLifetime{30000};

    explicit PasswordClipboard(ClipboardService& clipboard, QObject* parent = nullptr);

    // Replaces whatever the clipboard holds; the lifetime runs from this copy, so a later copy
    // gets its full time too.
    void copy(const QString& password);
    // Empties the clipboard if it still holds the last copy; forgets the copy either way.
    void clearIfStillHeld();

    std::chrono::milliseconds lifetime() const { return m_lifetime; }
    // For copies made from now on.
    void setLifetime(std::chrono::milliseconds lifetime) { m_lifetime = lifetime; }
    // A copy is on its way out.
    bool isPending() const { return m_expiry.isActive(); }

private:
    ClipboardService& m_clipboard;
    QTimer m_expiry;
    std::chrono::milliseconds m_lifetime = kDefaultLifetime;
    std::optional<QString> m_copied;
};

} // namespace quellmark
