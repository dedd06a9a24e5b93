// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProbeClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace quellmark::testing {

// Runs a helper program and reads its output by polling. Waiting goes through waitUntil, which
// keeps the test's own events flowing, and collect() turns raw output into the line list that
// waitFor, isActive and lines share. The condition is tested before the deadline, so even a limit
// of 0 gets one check.
bool waitUntil(const std::function<bool()>& condition, int limit) {
    const QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents returns at once when nothing is pending, so the sleep keeps this from
        // spinning.
        QThread::msleep(20);
    }
    return true;
}

ProbeClient::ProbeClient(const QString& program, const QProcessEnvironment& environment) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {});
}

ProbeClient::~ProbeClient() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(kProbePatience);
    }
}

void ProbeClient::send(const QByteArray& line) {
    m_process.write(line + '\n');
    m_process.waitForBytesWritten(kProbePatience);
}

std::optional<QByteArray> ProbeClient::waitFor(const QByteArray& line, int limit) {
    std::optional<QByteArray> found;
    waitUntil(
        [&] {
            collect();
            // Lines passed over are used up too: after "active", "done", waiting for "done" leaves
            // m_next at 2, and a later wait for "active" needs a new one.
            for (; m_next < m_lines.size(); ++m_next) {
                if (m_lines[m_next].startsWith(line)) {
                    found = m_lines[m_next++];
                    return true;
                }
            }
            // Ends the wait early with `found` still empty.
            return m_process.state() == QProcess::NotRunning;
        },
        limit);
    return found;
}

bool ProbeClient::isActive() {
    collect();
    // Searches backwards through all lines, whatever waitFor has already taken.
    for (qsizetype i = m_lines.size() - 1; i >= 0; --i) {
        if (m_lines[i] == "active" || m_lines[i] == "inactive")
            return m_lines[i] == "active";
    }
    return false;
}

bool ProbeClient::waitForExit() {
    return waitUntil([&] { return m_process.state() == QProcess::NotRunning; });
}

#ifndef Q_OS_WIN
bool ProbeClient::signal(int number) {
    // The process id is 0 when nothing runs, and kill with 0 would signal the test's own process
    // group.
    return m_process.processId() > 0 &&
           ::kill(static_cast<pid_t>(m_process.processId()), number) == 0;
}
#endif

int ProbeClient::exitStatus() const {
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QByteArrayList ProbeClient::lines() {
    collect();
    return m_lines;
}

void ProbeClient::collect() {
    m_pending += m_process.readAllStandardOutput();
    // An unfinished line stays in m_pending until its newline arrives in a later read.
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        QByteArray line = m_pending.left(end);
        // A program's standard output on Windows ends its lines in CR LF.
        if (line.endsWith('\r'))
            line.chop(1);
        m_lines << line;
        m_pending.remove(0, end + 1);
    }
}

} // namespace quellmark::testing
