// SPDX-License-Identifier: GPL-3.0-or-later
// A copied password on GNOME under Wayland: the real window with the program's own clipboard,
// run natively on Debian's mutter (headless, on a private session bus), typed on through
// mutter's remote desktop interface, and read by other programs as a user's would read it.
//
// mutter takes a clipboard change only from the focused window, and only with the number of an
// input newer than the copy's; when the program gives its copy up otherwise, mutter offers its
// own snapshot of the text in its place, without the secret mark.
#include "support/ProbeClient.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace quellmark::testing;

namespace {

const QByteArray kPassword = QByteArrayLiteral("s3cret");
const QString kHint = QStringLiteral("x-kde-passwordManagerHint");
const QString kDisplay = QStringLiteral("quellmark-test");
const QString kRemoteDesktop = QStringLiteral("org.gnome.Mutter.RemoteDesktop");

// Linux input key codes, as mutter's remote desktop takes them.
constexpr quint32 kKeyLeftCtrl = 29;
constexpr quint32 kKeyLeftShift = 42;
constexpr quint32 kKeyQ = 16;
constexpr quint32 kKeySpace = 57;

// What another program finds on the clipboard.
struct Offer {
    QStringList formats; // empty: the clipboard holds nothing
    QByteArray text;
};

// A GNOME desktop of its own: mutter as a headless Wayland compositor on a private session bus,
// with a keyboard that the test types on.
class Desktop final {
public:
    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop() {
        m_session.reset();
        if (m_connection)
            QDBusConnection::disconnectFromBus(m_connection->name());
        if (m_mutter.state() != QProcess::NotRunning)
            resume();
        for (QProcess* process : {&m_mutter, &m_bus}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                if (!process->waitForFinished(kProbePatience)) {
                    process->kill();
                    process->waitForFinished(kProbePatience);
                }
            }
        }
    }

    // Empty when the desktop is up; otherwise what went wrong.
    QString start() {
        const QString runtime = m_dir.filePath(QStringLiteral("run"));
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), S_IRWXU);
        m_environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                             m_dir.filePath(QStringLiteral("home/.config")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"),
                             m_dir.filePath(QStringLiteral("home/.local/share")));
        m_environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (qEnvironmentVariableIsSet(name))
                m_environment.insert(QLatin1String(name), qEnvironmentVariable(name));
        }

        m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_bus.setProcessEnvironment(m_environment);
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--config-file=" QUELLMARK_DESKTOP_BUS_CONFIG),
                     QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray address;
        waitUntil([&] {
            address += m_bus.readAllStandardOutput();
            return address.contains('\n') || m_bus.state() == QProcess::NotRunning;
        });
        address = address.trimmed();
        if (address.isEmpty())
            return QStringLiteral("the session bus did not start");
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                             QString::fromUtf8(address));
        m_connection = QDBusConnection::connectToBus(QString::fromUtf8(address),
                                                     QStringLiteral("quellmark-desktop"));
        if (!m_connection->isConnected())
            return QStringLiteral("cannot reach the session bus");

        m_mutter.setProcessEnvironment(m_environment);
        // mutter tells a great deal about the machine it misses; only a failed run needs it.
        m_mutter.setStandardOutputFile(m_dir.filePath(QStringLiteral("mutter.log")));
        m_mutter.setStandardErrorFile(m_dir.filePath(QStringLiteral("mutter.log")));
        m_mutter.start(QStringLiteral("mutter"),
                       {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                        QStringLiteral("--no-x11"), QStringLiteral("--wayland-display=") + kDisplay,
                        QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800")});
        const bool up = waitUntil([&] {
            return m_mutter.state() == QProcess::NotRunning ||
                   (QFile::exists(runtime + QLatin1Char('/') + kDisplay) &&
                    m_connection->interface()->isServiceRegistered(kRemoteDesktop));
        });
        if (!up || m_mutter.state() == QProcess::NotRunning)
            return QStringLiteral("mutter did not come up: ") + mutterLog();

        QDBusInterface remoteDesktop(kRemoteDesktop,
                                     QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                     kRemoteDesktop, *m_connection);
        const QDBusReply<QDBusObjectPath> session =
            remoteDesktop.call(QStringLiteral("CreateSession"));
        if (!session.isValid())
            return QStringLiteral("no remote desktop session: ") + session.error().message();
        m_session = std::make_unique<QDBusInterface>(kRemoteDesktop, session.value().path(),
                                                     kRemoteDesktop + QStringLiteral(".Session"),
                                                     *m_connection);
        const QDBusMessage started = m_session->call(QStringLiteral("Start"));
        if (started.type() == QDBusMessage::ErrorMessage)
            return QStringLiteral("the remote desktop session did not start: ") +
                   started.errorMessage();
        // The seat gets its keyboard with the first key; programs see it from then on.
        if (!tap(kKeyLeftShift) || !waitUntil([&] { return seatHasKeyboard(); }))
            return QStringLiteral("the seat has no keyboard");
        return {};
    }

    QProcessEnvironment clientEnvironment() const {
        QProcessEnvironment environment = m_environment;
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), kDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        environment.insert(QStringLiteral("QT_WAYLAND_DISABLE_WINDOWDECORATION"),
                           QStringLiteral("1"));
        // Qt's Wayland plugin leaves its clipboard and display objects to the end of the
        // process; the program's own code is checked for leaks by the offscreen tests.
        if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               environment.value(QStringLiteral("ASAN_OPTIONS")) +
                                   QStringLiteral(":detect_leaks=0"));
        return environment;
    }

    bool key(quint32 code, bool down) {
        const QDBusMessage answer =
            m_session->call(QStringLiteral("NotifyKeyboardKeycode"), code, down);
        return answer.type() != QDBusMessage::ErrorMessage;
    }
    bool tap(quint32 code) { return key(code, true) && key(code, false); }
    // Stops mutter for a while, as a compositor that is slow to answer does, and lets it go on.
    bool pause() { return ::kill(static_cast<pid_t>(m_mutter.processId()), SIGSTOP) == 0; }
    bool resume() { return ::kill(static_cast<pid_t>(m_mutter.processId()), SIGCONT) == 0; }
    bool chord(quint32 modifier, quint32 code) {
        return key(modifier, true) && tap(code) && key(modifier, false);
    }

    // Reads the clipboard as wl-paste does: it takes the focus for a moment, then hands it back.
    Offer paste() const {
        Offer offer;
        const QByteArray types = wlPaste({QStringLiteral("--list-types")});
        for (const QByteArray& type : types.split('\n')) {
            if (!type.isEmpty())
                offer.formats << QString::fromUtf8(type);
        }
        for (const QString& format : offer.formats) {
            if (format.startsWith(QLatin1String("text/plain"))) {
                offer.text =
                    wlPaste({QStringLiteral("--no-newline"), QStringLiteral("--type"), format});
                break;
            }
        }
        return offer;
    }

    QString mutterLog() const {
        QFile log(m_dir.filePath(QStringLiteral("mutter.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

private:
    QByteArray wlPaste(const QStringList& arguments, QByteArray* errors = nullptr) const {
        QProcess process;
        process.setProcessEnvironment(clientEnvironment());
        process.start(QStringLiteral("wl-paste"), arguments);
        process.waitForFinished(kProbePatience);
        if (errors)
            *errors = process.readAllStandardError();
        return process.exitCode() == 0 ? process.readAllStandardOutput() : QByteArray();
    }
    bool seatHasKeyboard() const {
        QByteArray errors;
        wlPaste({QStringLiteral("--list-types")}, &errors);
        return !errors.contains("no keyboard");
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    QProcess m_bus;
    QProcess m_mutter;
    std::optional<QDBusConnection> m_connection;
    std::unique_ptr<QDBusInterface> m_session;
};

QByteArray describe(const Offer& offer) {
    return offer.formats.isEmpty()
               ? QByteArray("nothing")
               : offer.formats.join(QLatin1Char(',')).toUtf8() + " / \"" + offer.text + '"';
}

// Our copy, still on offer but handing out nothing.
bool isWithheld(const Offer& offer) {
    return offer.formats.contains(kHint) && offer.text.isEmpty();
}

// The reader's answer to "read": "offer: <formats> text: <hex>" or "offer: none".
Offer parseReading(const QByteArray& line) {
    Offer offer;
    if (line == "offer: none")
        return offer;
    const qsizetype text = line.indexOf(" text: ");
    for (const QByteArray& format : line.mid(7, text - 7).split(','))
        offer.formats << QString::fromUtf8(format);
    offer.text = QByteArray::fromHex(line.mid(text + 7));
    return offer;
}

} // namespace

#define VERIFY_STEP(step) QVERIFY2((step), #step)

class WaylandClipboardTest final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void expiresWhileAnotherWindowHasTheFocus();
    void expiresInTheActiveWindowAfterInput();
    void expiresInTheActiveWindowWithoutInput();
    void quitTakesThePasswordAway_data();
    void quitTakesThePasswordAway();
    void anotherProgramsCopyStays();
    void secondSignalLeavesQuitsWaitWhole();

private:
    // The window, active, its password just copied by a Space on its "c" button.
    ProbeClient& startAndCopy();
    ProbeClient& startReader();
    // Reads until the clipboard holds nothing; false if the limit passes first or the password
    // shows up on the way.
    bool waitForEmptyClipboard();
    // Types into the window until it answers with `answer`: a key sent while the desktop is
    // still handing the focus back from wl-paste reaches nobody.
    bool typeIntoProbe(const std::function<bool()>& type, const QByteArray& answer);
    void quitProbe();

    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<ProbeClient> m_probe;
    std::unique_ptr<ProbeClient> m_reader;
};

void WaylandClipboardTest::init() {
    const bool ci = !qEnvironmentVariableIsEmpty("CI");
    for (const char* tool : {"mutter", "dbus-daemon", "wl-paste"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            const QString why = QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
            if (ci)
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
    }
    m_desktop = std::make_unique<Desktop>();
    const QString failure = m_desktop->start();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void WaylandClipboardTest::cleanup() {
    if (QTest::currentTestFailed() && m_desktop) {
        qWarning().noquote() << "mutter said:\n" << m_desktop->mutterLog();
        if (m_probe)
            qWarning() << "the window said:" << m_probe->lines();
        if (m_reader)
            qWarning() << "the other program said:" << m_reader->lines();
    }
    m_reader.reset();
    m_probe.reset();
    m_desktop.reset();
}

ProbeClient& WaylandClipboardTest::startAndCopy() {
    m_probe = std::make_unique<ProbeClient>(QStringLiteral(QUELLMARK_CLIPBOARD_PROBE),
                                            m_desktop->clientEnvironment());
    if (!m_probe->waitFor("ready") || !m_probe->waitFor("active"))
        qFatal("the window did not come up");
    m_desktop->tap(kKeySpace);
    if (!m_probe->waitFor("message: Added to clipboard!"))
        qFatal("the password was not copied");
    return *m_probe;
}

ProbeClient& WaylandClipboardTest::startReader() {
    m_reader = std::make_unique<ProbeClient>(QStringLiteral(QUELLMARK_CLIPBOARD_READER),
                                             m_desktop->clientEnvironment());
    return *m_reader;
}

bool WaylandClipboardTest::waitForEmptyClipboard() {
    Offer offer;
    const bool emptied = waitUntil([&] {
        offer = m_desktop->paste();
        return offer.formats.isEmpty() || offer.text.contains(kPassword);
    });
    if (!emptied || !offer.formats.isEmpty())
        qWarning("still on the clipboard: %s", describe(offer).constData());
    return emptied && offer.formats.isEmpty();
}

bool WaylandClipboardTest::typeIntoProbe(const std::function<bool()>& type,
                                         const QByteArray& answer) {
    return waitUntil([&] {
        return waitUntil([&] { return m_probe->isActive(); }) && type() &&
               m_probe->waitFor(answer, 2'000);
    });
}

void WaylandClipboardTest::quitProbe() {
    QVERIFY(typeIntoProbe([&] { return m_desktop->chord(kKeyLeftCtrl, kKeyQ); }, "quit"));
    QVERIFY(m_probe->waitForExit());
}

// The user copies the password and goes to the browser; the time runs out there.
void WaylandClipboardTest::expiresWhileAnotherWindowHasTheFocus() {
    ProbeClient& probe = startAndCopy();
    ProbeClient& reader = startReader();
    VERIFY_STEP(reader.waitFor("active"));
    VERIFY_STEP(probe.waitFor("inactive"));

    probe.send("expire");
    VERIFY_STEP(probe.waitFor("expired"));
    // The reader's first look at this copy: Qt keeps what a program read of a copy.
    reader.send("read");
    const std::optional<QByteArray> after = reader.waitFor("offer:");
    QVERIFY(after);
    // Not given up, which would put mutter's unmarked snapshot in its place: still ours, empty.
    QVERIFY2(isWithheld(parseReading(*after)), after->constData());

    // Back in the window: its first key clears for real, and nothing comes back.
    reader.send("hide");
    VERIFY_STEP(probe.waitFor("active"));
    VERIFY_STEP(typeIntoProbe([&] { return m_desktop->tap(kKeyLeftShift); }, "key"));
    QVERIFY(waitForEmptyClipboard());
    quitProbe();
    QCOMPARE(describe(m_desktop->paste()), QByteArray("nothing"));
}

void WaylandClipboardTest::expiresInTheActiveWindowAfterInput() {
    ProbeClient& probe = startAndCopy();
    VERIFY_STEP(typeIntoProbe([&] { return m_desktop->tap(kKeyLeftShift); }, "key"));

    probe.send("expire");
    VERIFY_STEP(probe.waitFor("expired"));
    // Taken at once: no further input comes.
    QVERIFY(waitForEmptyClipboard());
    quitProbe();
    QCOMPARE(describe(m_desktop->paste()), QByteArray("nothing"));
}

// The user copies and does nothing in the window: mutter would refuse a clear now.
void WaylandClipboardTest::expiresInTheActiveWindowWithoutInput() {
    ProbeClient& probe = startAndCopy();

    probe.send("expire");
    VERIFY_STEP(probe.waitFor("expired"));
    const Offer pending = m_desktop->paste();
    QVERIFY2(isWithheld(pending), describe(pending).constData());
    // Taking the focus and giving it back, as wl-paste just did, is no input: still withheld.
    const Offer still = m_desktop->paste();
    QVERIFY2(isWithheld(still), describe(still).constData());

    VERIFY_STEP(typeIntoProbe([&] { return m_desktop->tap(kKeyLeftShift); }, "key"));
    QVERIFY(waitForEmptyClipboard());
}

void WaylandClipboardTest::quitTakesThePasswordAway_data() {
    QTest::addColumn<bool>("expired");
    QTest::addColumn<int>("signal");
    QTest::newRow("while its time lasts") << false << 0;
    QTest::newRow("while its clear waits") << true << 0;
    // A session's end or `kill` ends the program as Quit does. mutter takes a clear only from a
    // window with input since the copy, so the user typed in it once more before the signal;
    // without that no program can clear, and mutter keeps the snapshot it took at the copy.
    QTest::newRow("SIGTERM while its time lasts") << false << int(SIGTERM);
    QTest::newRow("SIGHUP while its time lasts") << false << int(SIGHUP);
}

void WaylandClipboardTest::quitTakesThePasswordAway() {
    QFETCH(bool, expired);
    QFETCH(int, signal);
    ProbeClient& probe = startAndCopy();
    if (expired) {
        probe.send("expire");
        VERIFY_STEP(probe.waitFor("expired"));
    } else {
        const Offer copied = m_desktop->paste();
        QCOMPARE(copied.text, kPassword);
        QVERIFY2(copied.formats.contains(kHint), describe(copied).constData());
    }

    if (signal != 0) {
        VERIFY_STEP(typeIntoProbe([&] { return m_desktop->tap(kKeyLeftShift); }, "key"));
        QVERIFY(probe.signal(signal));
        QVERIFY(probe.waitForExit());
        QVERIFY(probe.waitFor("quit"));
        QCOMPARE(probe.exitStatus(), 0);
    } else {
        quitProbe();
    }
    // Gone with the program, and mutter has no snapshot to put back.
    QCOMPARE(describe(m_desktop->paste()), QByteArray("nothing"));
}

void WaylandClipboardTest::anotherProgramsCopyStays() {
    ProbeClient& probe = startAndCopy();
    ProbeClient& reader = startReader();
    VERIFY_STEP(reader.waitFor("active"));
    m_desktop->tap(kKeyLeftShift);
    VERIFY_STEP(reader.waitFor("key"));
    reader.send("copy theirs");
    VERIFY_STEP(reader.waitFor("copied"));

    probe.send("expire");
    VERIFY_STEP(probe.waitFor("expired"));
    reader.send("hide");
    VERIFY_STEP(probe.waitFor("active"));
    VERIFY_STEP(typeIntoProbe([&] { return m_desktop->tap(kKeyLeftShift); }, "key"));
    quitProbe();

    const Offer kept = m_desktop->paste();
    QCOMPARE(kept.text, QByteArray("theirs"));
    QVERIFY2(!kept.formats.contains(kHint), describe(kept).constData());
}

// Ctrl+C pressed twice, or a session's end after a stop: the second signal comes while Quit waits
// for mutter to take the clear, which mutter is slow to do. It changes nothing: the one Quit waits
// on, the program ends by itself, and mutter, having taken the clear, has no snapshot to offer.
void WaylandClipboardTest::secondSignalLeavesQuitsWaitWhole() {
    ProbeClient& probe = startAndCopy();
    VERIFY_STEP(typeIntoProbe([&] { return m_desktop->tap(kKeyLeftShift); }, "key"));
    QVERIFY(m_desktop->pause());
    auto resumed = qScopeGuard([this] { m_desktop->resume(); });
    QVERIFY(probe.signal(SIGTERM));
    VERIFY_STEP(probe.waitFor("signal"));
    VERIFY_STEP(probe.waitFor("clear-wait"));
    QVERIFY(probe.signal(SIGINT));
    VERIFY_STEP(probe.waitFor("signal"));
    // Handled inside the first Quit's wait, which goes on, and the window with it.
    QCOMPARE(probe.waitFor("handled:"), std::optional<QByteArray>("handled: window shown"));
    QVERIFY(m_desktop->resume());
    resumed.dismiss();
    // Only now, after the second signal, does the wait end.
    VERIFY_STEP(probe.waitFor("clear-waited"));
    QVERIFY(probe.waitForExit());
    QVERIFY(probe.waitFor("quit"));
    QCOMPARE(probe.exitStatus(), 0);
    QCOMPARE(describe(m_desktop->paste()), QByteArray("nothing"));
}

QTEST_GUILESS_MAIN(WaylandClipboardTest)
#include "tst_wayland_clipboard.moc"
