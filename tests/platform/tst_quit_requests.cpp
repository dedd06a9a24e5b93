// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that end a program arrive as one quit request on the event loop; a signal the
// program was started to ignore (nohup, `trap '' HUP`) stays ignored, during and after, while the
// others still arrive.
#include "platform/system/QuitRequests.h"

#include <QSignalSpy>
#include <QTest>
#include <csignal>

using namespace quellmark;

namespace {

bool isIgnored(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

class QuitRequestsTest final : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void signalArrivesAsOneRequest_data();
    void signalArrivesAsOneRequest();
    void signalIgnoredAtStartStaysIgnored_data();
    void signalIgnoredAtStartStaysIgnored();
};

void QuitRequestsTest::cleanup() {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        std::signal(signal, SIG_DFL);
}

void QuitRequestsTest::signalArrivesAsOneRequest_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void QuitRequestsTest::signalArrivesAsOneRequest() {
    QFETCH(int, signal);
    QuitRequests requests;
    QVERIFY(requests.isListening());
    QSignalSpy received(&requests, &QuitRequests::received);
    // Two before the loop comes round are one request.
    std::raise(signal);
    std::raise(signal);
    QTRY_COMPARE(received.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(received.count(), 1);
}

void QuitRequestsTest::signalIgnoredAtStartStaysIgnored_data() {
    QTest::addColumn<int>("ignored");
    QTest::addColumn<int>("other");
    QTest::newRow("nohup: SIGHUP") << SIGHUP << SIGTERM;
    QTest::newRow("trap '' TERM") << SIGTERM << SIGINT;
    QTest::newRow("trap '' INT") << SIGINT << SIGHUP;
}

void QuitRequestsTest::signalIgnoredAtStartStaysIgnored() {
    QFETCH(int, ignored);
    QFETCH(int, other);
    std::signal(ignored, SIG_IGN);
    {
        QuitRequests requests;
        QVERIFY(requests.isListening());
        QVERIFY(isIgnored(ignored));
        QSignalSpy received(&requests, &QuitRequests::received);
        std::raise(ignored);
        QCoreApplication::processEvents();
        QCOMPARE(received.count(), 0);
        // The others are still listened for, so the ignored one was passed over, not lost with
        // them.
        std::raise(other);
        QTRY_COMPARE(received.count(), 1);
    }
    QVERIFY(isIgnored(ignored));
    QVERIFY(!isIgnored(other));
}

QTEST_GUILESS_MAIN(QuitRequestsTest)
#include "tst_quit_requests.moc"
