// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/PasswordClipboard.h"

#include "platform/services/ClipboardService.h"

namespace quellmark {

PasswordClipboard::PasswordClipboard(ClipboardService& clipboard,
                                     std::chrono::milliseconds lifetime, QObject* parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_expiry(new QTimer(this)) {
    m_expiry->setObjectName(QStringLiteral("passwordExpiry"));
    m_expiry->setSingleShot(true);
    m_expiry->setInterval(lifetime);
    connect(m_expiry, &QTimer::timeout, this, &PasswordClipboard::clearIfStillHeld);
}

void PasswordClipboard::copy(const QString& password) {
    // Emptied first so that no other format of an earlier copy outlives this one.
    m_clipboard.Clear();
    m_clipboard.SetSecretText(password);
    m_copied = password;
    m_expiry->start();
}

void PasswordClipboard::clearIfStillHeld() {
    m_expiry->stop();
    if (m_copied && m_clipboard.HoldsSecretText(*m_copied))
        m_clipboard.Clear();
    m_copied.reset();
}

} // namespace quellmark
