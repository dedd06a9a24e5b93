// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace quellmark::testing {

// The line protocol between a test and a program it runs: what the program reports goes out on
// stdout a line at a time, flushed at once, and what the test tells it comes in on stdin.
inline void say(const QByteArray& line) {
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Hands each whole line that arrives on stdin to `handle`, on the GUI thread, until stdin ends.
class StdinLines final : public QObject {
public:
    explicit StdinLines(std::function<void(const QByteArray&)> handle)
        : m_handle(std::move(handle))
        , m_notifier(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &StdinLines::readAvailable);
    }

private:
    void readAvailable() {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            m_notifier.setEnabled(false);
            return;
        }
        m_pending.append(chunk, got);
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            const QByteArray line = m_pending.left(end);
            m_pending.remove(0, end + 1);
            m_handle(line);
        }
    }

    std::function<void(const QByteArray&)> m_handle;
    QSocketNotifier m_notifier;
    QByteArray m_pending;
};

} // namespace quellmark::testing
