// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>
#include <optional>

namespace quellmark::testing {

// How long a test waits for a program of its own to answer before it gives up on it.
inline constexpr int kProbePatience = 30'000;

// Runs the event loop until `condition` holds or `limit` milliseconds have passed; false then.
bool waitUntil(const std::function<bool()>& condition, int limit = kProbePatience);

// A program of the test's, talking the probe line protocol (ProbeLines.h) on its standard
// streams: the test sends it a line, and reads the lines it says, each once, in order.
class ProbeClient final {
public:
    ProbeClient(const QString& program, const QProcessEnvironment& environment);
    ~ProbeClient();
    ProbeClient(const ProbeClient&) = delete;
    ProbeClient& operator=(const ProbeClient&) = delete;

    void send(const QByteArray& line);
    // Waits for the next line that equals `line` (or starts with it), past those already taken;
    // nothing when the program ends or the limit passes first.
    std::optional<QByteArray> waitFor(const QByteArray& line, int limit = kProbePatience);
    // As the program last said: the desktop's focus is on one of its windows.
    bool isActive();
    bool waitForExit();
#ifndef Q_OS_WIN
    // Sends a signal, as a session's end or `kill` does. Windows has none to send: its session
    // asks a program's window instead.
    bool signal(int number);
#endif
    // 0 only for a program that returned 0 by itself, not one that a signal ended.
    int exitStatus() const;
    QByteArrayList lines();

private:
    void collect();

    QProcess m_process;
    QByteArray m_pending;
    QByteArrayList m_lines;
    qsizetype m_next = 0;
};

} // namespace quellmark::testing
