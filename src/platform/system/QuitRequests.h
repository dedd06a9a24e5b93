// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace quellmark {

// The system's ways of asking a program to end, outside its window: on Linux the signals by which
// a desktop's session, a service manager or `kill` end a program (SIGTERM, SIGHUP, SIGINT); on
// Windows the end of the user's session (log off, shut down). Each arrives as received() on the
// event loop, where the program may do what ending takes (the clipboard's clear above all). A
// signal the program was started to ignore (`nohup`, `trap '' HUP`) stays ignored. One instance at
// a time; its end gives the system's defaults back.
class QuitRequests final : public QObject {
    Q_OBJECT
public:
    explicit QuitRequests(QObject* parent = nullptr);
    ~QuitRequests() override;

    QuitRequests(const QuitRequests&) = delete;
    QuitRequests& operator=(const QuitRequests&) = delete;

    // False when the requests could not be listened for; the system's default action (ending the
    // program at once) then stays.
    bool isListening() const { return m_listening; }

signals:
    void received();

private:
    struct Listener;
    Listener* m_listener = nullptr;
    bool m_listening = false;
};

} // namespace quellmark
