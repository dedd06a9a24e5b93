// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/PasswordClipboard.h"

#include "platform/services/ClipboardService.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace quellmark {
namespace {

// Input that the desktop numbers, so that a clear sent after it counts as newer than the copy.
// A held key's repeats are made up inside the program and carry no new number.
bool isFreshInput(const QEvent& event) {
    if (!event.spontaneous())
        return false;
    switch (event.type()) {
    case QEvent::KeyPress:
        return !static_cast<const QKeyEvent&>(event).isAutoRepeat();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        return true;
    default:
        return false;
    }
}

} // namespace

PasswordClipboard::PasswordClipboard(ClipboardService& clipboard,
                                     std::chrono::milliseconds lifetime, QObject* parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_expiry(new QTimer(this)) {
    m_expiry->setObjectName(QStringLiteral("passwordExpiry"));
    m_expiry->setSingleShot(true);
    m_expiry->setInterval(lifetime);
    connect(m_expiry, &QTimer::timeout, this, &PasswordClipboard::expire);
    // Activation alone is not enough: the desktop numbers it, but Qt's Wayland client keeps the
    // number of the last key or button press and sends that with a clear, so a clear right
    // after an activation counts as no newer than the copy and is refused.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

PasswordClipboard::~PasswordClipboard() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void PasswordClipboard::copy(const QString& password) {
    // Emptied first so that no other format of an earlier copy outlives this one.
    m_clipboard.Clear();
    m_token = m_clipboard.SetSecretText(password);
    m_inputSinceCopy = false;
    m_clearPending = false;
    m_expiry->start();
}

bool PasswordClipboard::clearIfStillHeld() {
    m_expiry->stop();
    const bool held = m_token && m_clipboard.HoldsSecretText(*m_token);
    if (held)
        m_clipboard.Clear();
    m_token.reset();
    m_clearPending = false;
    return held;
}

void PasswordClipboard::clearForQuit() {
    if (clearIfStillHeld())
        m_clipboard.WaitForClear();
}

void PasswordClipboard::expire() {
    const bool clearTakes =
        !m_clipboard.ClearNeedsFreshInput() ||
        (QGuiApplication::applicationState() == Qt::ApplicationActive && m_inputSinceCopy);
    if (clearTakes || !m_token || !m_clipboard.HoldsSecretText(*m_token)) {
        clearIfStillHeld();
        return;
    }
    m_clipboard.WithholdSecretText(*m_token);
    m_clearPending = true;
}

void PasswordClipboard::freshInput() {
    if (!m_token)
        return;
    m_inputSinceCopy = true;
    if (m_clearPending)
        clearIfStillHeld();
}

bool PasswordClipboard::eventFilter(QObject* watched, QEvent* event) {
    // Each input reaches the filter once for every object it passes on its way; the first is
    // the one that counts, and the rest find nothing left to do.
    if (m_token && isFreshInput(*event))
        freshInput();
    return QObject::eventFilter(watched, event);
}

} // namespace quellmark
