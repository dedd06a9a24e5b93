// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/QuitRequests.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace quellmark {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Read end and write end; the handler sees only the write end.
int g_pipe[2] = {-1, -1};

void onQuitSignal(int) {
    // Only async-signal-safe calls here. A full pipe already holds a wake-up, which is enough.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

void closePipe() {
    for (int& end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

// Whoever started the program asked it to ignore this signal (nohup, `trap '' HUP`): that is the
// user's wish, and a program that takes the signal over would end when the terminal closes.
bool ignoredAtStart(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

// The signals this instance took over, to give back their default action at its end.
struct QuitRequests::Listener {
    QSocketNotifier* notifier = nullptr;
    std::vector<int> taken;
};

QuitRequests::QuitRequests(QObject* parent)
    : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto listener = std::make_unique<Listener>();
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the event loop's poll wakes on the pipe instead.
    action.sa_flags = SA_RESTART;
    for (const int signal : kQuitSignals) {
        if (ignoredAtStart(signal))
            continue;
        if (::sigaction(signal, &action, nullptr) != 0) {
            for (const int set : listener->taken)
                std::signal(set, SIG_DFL);
            closePipe();
            return;
        }
        listener->taken.push_back(signal);
    }
    listener->notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(listener->notifier, &QSocketNotifier::activated, this, [this] {
        // Several signals before the loop came round are one request to quit.
        char bytes[64];
        while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
        }
        emit received();
    });
    m_listener = listener.release();
    m_listening = true;
}

QuitRequests::~QuitRequests() {
    if (!m_listener)
        return;
    for (const int signal : m_listener->taken)
        std::signal(signal, SIG_DFL);
    delete m_listener->notifier;
    delete m_listener;
    closePipe();
}

} // namespace quellmark
