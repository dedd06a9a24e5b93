// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that end a program (a session's end, a service manager's stop, `kill`, Ctrl+C in a
// terminal) end the window as Quit does, on a real X display (Xvfb): the password copied from it
// leaves the clipboard, the program ends by itself with status 0 rather than being cut off by
// the signal. tests/launch/tst_wayland_clipboard does the same on mutter. A signal counts from the
// program's start: one that comes while a start-up message is up ends the program too.
#include "app/DataFiles.h"
#include "support/ProbeClient.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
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
    void signalDuringAStartUpMessageEndsTheProgram();

private:
    // Whether a window of this title is on the display.
    bool windowTitled(const QString& title) const;

    QProcess m_server;
    QProcessEnvironment m_environment;
};

void QuitSignalTest::initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("Xvfb is not installed");
        QSKIP("Xvfb is not installed");
    }
    // The server picks a free display and names it on the descriptor it is given. It must not
    // reset when a case's last client leaves: a program that connects during the reset is
    // refused, and would end before its first window.
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1280x1024x24")});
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

bool QuitSignalTest::windowTitled(const QString& title) const {
    QProcess tree;
    tree.setProcessEnvironment(m_environment);
    tree.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
    if (!tree.waitForFinished(kProbePatience))
        return false;
    return tree.readAllStandardOutput().contains('"' + title.toUtf8() + '"');
}

// The user's own copy of a list is a folder, so start-up tells it in a box before the window is
// there; the signal that comes meanwhile closes the box, and the program ends, as Quit does.
void QuitSignalTest::signalDuringAStartUpMessageEndsTheProgram() {
    if (QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            QFAIL("xwininfo is not installed");
        QSKIP("xwininfo is not installed");
    }
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString dataHome = home.filePath(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(dataHome + QStringLiteral("/quellmark/") +
                          QLatin1String(quellmark::kExchangeCatalogueFile)));
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // No keyring: nothing here needs one.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/dev/null/no-session-bus"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(QUELLMARK_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());
    const auto stop = qScopeGuard([&program] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
    });
    // The box is the program's only window until start-up has ended.
    QVERIFY(waitUntil([&] {
        return windowTitled(QStringLiteral("Quellmark")) || program.state() == QProcess::NotRunning;
    }));
    QCOMPARE(program.state(), QProcess::Running);

    QCOMPARE(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    QVERIFY2(program.waitForFinished(kProbePatience), "the signal did not end the program");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(QuitSignalTest)
#include "tst_quit_signal.moc"
