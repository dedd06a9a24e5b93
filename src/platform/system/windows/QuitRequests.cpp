// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/QuitRequests.h"

#include <QGuiApplication>
#include <QSessionManager>

namespace quellmark {

// Windows asks every top-level window whether the session may end (WM_QUERYENDSESSION); Qt answers
// it through commitDataRequest(), from inside that message, before the session goes on to end the
// process. Quit runs there, so the clipboard is cleared while the program still may.
struct QuitRequests::Listener {
    QMetaObject::Connection connection;
};

QuitRequests::QuitRequests(QObject* parent)
    : QObject(parent) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    m_listener = new Listener;
    m_listener->connection = connect(application, &QGuiApplication::commitDataRequest, this,
                                     [this](QSessionManager&) { emit received(); });
    m_listening = true;
}

QuitRequests::~QuitRequests() {
    if (m_listener)
        disconnect(m_listener->connection);
    delete m_listener;
}

} // namespace quellmark
