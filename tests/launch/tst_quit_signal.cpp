// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that end a program (a session's end, a service manager's stop, `kill`, Ctrl+C in a
// terminal) end the window as Quit does, on a real X display (Xvfb): the password copied from it
// leaves the clipboard, the program ends by itself with status 0 rather than being cut off by
// the signal. tests/launch/tst_wayland_clipboard does the same on mutter.
#include "support/ProbeClient.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <memory>

using namespace quellmark::testing;

class QuitSignalTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void signalEndsTheProgramAsQuitDoes_data();
    void signalEndsTheProgramAsQuitDoes();

private:
    QProcess m_server;
    QProcessEnvironment m_environment;
};

void QuitSignalTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("Xvfb is not installed");
        QSKIP("Xvfb is not installed");
    }
    // The server picks a free display and names it on the descriptor it is given.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24")});
    QByteArray display;
    QVERIFY(waitUntil([&] {
        display += m_server.readAllStandardOutput();
        return display.contains('\n') || m_server.state() == QProcess::NotRunning;
    }));
    QVERIFY2(display.trimmed().toInt() >= 0 && !display.trimmed().isEmpty(), display.constData());
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("DISPLAY"),
                         QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
}

void QuitSignalTest::cleanupTestCase() {
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished(kProbePatience);
    }
}

void QuitSignalTest::signalEndsTheProgramAsQuitDoes_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void QuitSignalTest::signalEndsTheProgramAsQuitDoes() {
    QFETCH(int, signal);
    ProbeClient window(QStringLiteral(QUELLMARK_CLIPBOARD_PROBE), m_environment);
    QVERIFY(window.waitFor("ready"));
    window.send("copy");
    QVERIFY(window.waitFor("message: Added to clipboard!"));
    ProbeClient reader(QStringLiteral(QUELLMARK_CLIPBOARD_READER), m_environment);
    reader.send("read");
    const std::optional<QByteArray> copied = reader.waitFor("offer:");
    QVERIFY(copied);
    QVERIFY2(copied->endsWith(" text: " + QByteArrayLiteral("s3cret").toHex()),
             copied->constData());

    QVERIFY(window.signal(signal));
    QVERIFY(window.waitForExit());
    QVERIFY(window.waitFor("quit"));
    QCOMPARE(window.exitStatus(), 0);
    reader.send("read");
    QCOMPARE(reader.waitFor("offer:"), std::optional<QByteArray>("offer: none"));
}

QTEST_GUILESS_MAIN(QuitSignalTest)
#include "tst_quit_signal.moc"
