// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace quellmark {

// The signals by which a desktop's session, a service manager or `kill` end a program: SIGTERM,
// SIGHUP and SIGINT. Their handler only writes a byte to a pipe; the event loop reads it and
// emits received(), where the program may do what ending takes (the clipboard's clear above all),
// which nothing may do inside a signal handler. One instance at a time; its end gives the signals
// back their default action.
class QuitSignals final : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // False when the pipe or the handlers could not be set up; the signals then keep their
    // default action, and end the program at once.
    bool isListening() const { return m_notifier != nullptr; }

signals:
    void received();

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace quellmark
