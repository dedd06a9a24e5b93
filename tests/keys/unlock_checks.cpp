// SPDX-License-Identifier: GPL-3.0-or-later
// The keyring's unlock itself, without the window, against a real gnome-keyring-daemon and the
// scripted prompter. Run only by the keyring tests, inside the session that keyring_session.sh
// makes with "not-unlocked+prompter", over a login keyring made with $QUELLMARK_KEYRING_PASSWORD;
// each case leaves that keyring locked for the next.

#include "keyring_contents.h"
#include "keys/BoundedCall.h"
#include "keys/GLibHandles.h"
#include "keys/KeyringUnlock.h"
#include "keys/SecretServiceStore.h"

#include <atomic>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <unistd.h>
#include <vector>

// After GLib's headers, which name struct members after Qt's keywords.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Long enough for a daemon to start or a prompt to come up on a loaded machine.
constexpr int kPatienceMs = 30000;

// What the descriptors of this process are open on, in order: an eventfd or a socket that is left
// behind shows as one line more. Sockets and pipes are named by kind, not by inode, since the
// bus connection may be another one than before.
QStringList openDescriptors() {
    QStringList targets;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[PATH_MAX];
        const ssize_t size =
            ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (size <= 0)
            continue; // the listing's own descriptor, closed by now
        QString kind = QString::fromLocal8Bit(target, size);
        kind.remove(QRegularExpression(QStringLiteral(":\\[[0-9]+\\]$")));
        targets << kind;
    }
    targets.sort();
    return targets;
}

int threadCount() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task"))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                                .size());
}

QByteArray password() {
    return qgetenv("QUELLMARK_KEYRING_PASSWORD");
}

// A keyring daemon for the bus, its keyrings locked, as one that starts with the session.
bool startKeyringDaemon() {
    QProcess daemon;
    daemon.setStandardInputFile(QProcess::nullDevice());
    daemon.setStandardOutputFile(QProcess::nullDevice());
    daemon.start(QStringLiteral("gnome-keyring-daemon"),
                 {QStringLiteral("--daemonize"), QStringLiteral("--components=secrets")});
    return daemon.waitForFinished(kPatienceMs) && daemon.exitCode() == 0 &&
           QTest::qWaitFor([] { return secretServiceOwner() != 0; }, kPatienceMs);
}

// One request's ends, as the main thread's event loop tells them.
struct Told {
    std::vector<UnlockResult> results;
    std::function<void()> then;
    std::function<void(UnlockResult)> callback() {
        return [this](UnlockResult result) {
            results.push_back(std::move(result));
            if (then)
                then();
        };
    }
};

// Opened by one thread, waited for by another.
class Latch final {
public:
    void open() {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    bool wait() {
        std::unique_lock lock(m_mutex);
        return m_opened.wait_for(lock, std::chrono::milliseconds(kPatienceMs),
                                 [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

// Whether the keyring gate lets a call through, which it does once the unlock's worker has ended.
bool keyringCallsGoThrough() {
    return runWithin([] {}, [] {}, std::chrono::milliseconds(kPatienceMs));
}

} // namespace

class UnlockChecks final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void descriptorsStayTheSame();
    void joinAtTheWorkersEnd_data();
    void joinAtTheWorkersEnd();
    void boundNeverDeniesAShownPrompt();

private:
    glib::ObjectPtr<GDBusConnection> m_bus;
};

void UnlockChecks::initTestCase() {
    // Never anyone's real keyring: only the bus that keyring_session.sh made for this run.
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus.isEmpty() || bus != qgetenv("QUELLMARK_PRIVATE_BUS"))
        QFAIL("run through keyring_session.sh only");
    QVERIFY(!password().isEmpty());
    QVERIFY(secretServiceOwner() != 0);
    // The session bus connection is shared by everyone in the process, and is closed once nobody
    // holds it: held here throughout, it is open after every unlock, whoever else let it go.
    m_bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    QVERIFY(m_bus);
}

void UnlockChecks::init() {
    if (secretServiceOwner() == 0)
        QVERIFY(startKeyringDaemon());
    QVERIFY(lockKeyring());
}

// A case that failed may leave its prompt up and its worker waiting: the next starts afresh.
void UnlockChecks::cleanup() {
    setUnlockSeams({});
    if (promptOpen())
        answerPrompt(nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(keyringCallsGoThrough(), kPatienceMs);
}

enum class Ending { Answered, Cancelled, ServiceGone };

// Five unlocks, each ending another way and the service's end among them, the first ending as
// the service does: whatever the first one set up for good (the bus connection, the daemon
// started again), every later one gives back all it took.
void UnlockChecks::descriptorsStayTheSame() {
    const std::vector<Ending> endings{Ending::ServiceGone, Ending::Answered, Ending::Cancelled,
                                      Ending::ServiceGone, Ending::Answered};
    QStringList afterOne;
    for (std::size_t cycle = 0; cycle < endings.size(); ++cycle) {
        QVERIFY(lockKeyring());
        const int threadsBefore = threadCount();
        Told told;
        std::unique_ptr<UnlockRequest> request =
            requestKeyringUnlock(told.callback(), kKeyringCallBound);
        QVERIFY(request);
        QTRY_VERIFY_WITH_TIMEOUT(promptOpen(), kPatienceMs);
        UnlockOutcome expected = UnlockOutcome::Unlocked;
        switch (endings[cycle]) {
        case Ending::Answered:
            QVERIFY(answerPrompt(password().constData()));
            break;
        case Ending::Cancelled:
            QVERIFY(answerPrompt(nullptr));
            expected = UnlockOutcome::StayedLocked;
            break;
        case Ending::ServiceGone:
            QVERIFY(endSecretService());
            expected = UnlockOutcome::ServiceGone;
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(told.results.size(), std::size_t(1), kPatienceMs);
        QCOMPARE(told.results.front().outcome, expected);
        request.reset();
        // The unlock's worker has ended, and all it held has been let go.
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, kPatienceMs);
        if (endings[cycle] == Ending::ServiceGone)
            QVERIFY(startKeyringDaemon());
        if (cycle == 0)
            afterOne = openDescriptors();
        else
            QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(), afterOne, 5000);
    }
}

void UnlockChecks::joinAtTheWorkersEnd_data() {
    QTest::addColumn<bool>("endsFirst");
    QTest::newRow("the unlock ends as the request joins") << true;
    QTest::newRow("the unlock ends after the request has joined") << false;
}

// A save waits for the prompt, the user presses the window's Cancel (the prompt stays up, nobody
// waits for it), and a new request joins that prompt just as the user answers it: the unlock ends
// between the moment the request saw the prompt up and the moment it joins. The request is told
// how it ended all the same (unlocked: a fresh look finds nothing locked), as it is when the
// unlock ends after it has joined.
void UnlockChecks::joinAtTheWorkersEnd() {
    QFETCH(bool, endsFirst);
    Told first;
    std::unique_ptr<UnlockRequest> withdrawn =
        requestKeyringUnlock(first.callback(), kKeyringCallBound);
    QVERIFY(withdrawn);
    QTRY_VERIFY_WITH_TIMEOUT(promptOpen(), kPatienceMs);
    QVERIFY(keyringPromptOpen());
    withdrawn.reset();
    QVERIFY(keyringPromptOpen());

    bool answered = false;
    bool ended = false;
    if (endsFirst) {
        setUnlockSeams({[&] {
                            answered = answerPrompt(password().constData());
                            ended =
                                QTest::qWaitFor([] { return !keyringPromptOpen(); }, kPatienceMs);
                        },
                        nullptr});
    }
    Told joiner;
    std::unique_ptr<UnlockRequest> joined =
        requestKeyringUnlock(joiner.callback(), kKeyringCallBound);
    setUnlockSeams({});
    QVERIFY(joined);
    if (endsFirst) {
        QVERIFY(answered);
        QVERIFY(ended);
    } else {
        QVERIFY(answerPrompt(password().constData()));
    }
    QTRY_COMPARE_WITH_TIMEOUT(joiner.results.size(), std::size_t(1), kPatienceMs);
    QCOMPARE(joiner.results.front().outcome, UnlockOutcome::Unlocked);
    QVERIFY(first.results.empty());
}

// The bound passes just as libsecret asks for the prompt: the worker is held there until the
// request has been told that no prompt came. The prompt is then never shown: nobody is asked
// for a password that no request waits for, and the worker ends.
void UnlockChecks::boundNeverDeniesAShownPrompt() {
    Latch told;
    std::atomic<bool> asked{false};
    setUnlockSeams({nullptr, [&] {
                        asked = true;
                        told.wait();
                    }});
    Told request;
    request.then = [&told] {
        told.open();
    };
    std::unique_ptr<UnlockRequest> waiting =
        requestKeyringUnlock(request.callback(), kKeyringCallBound);
    QVERIFY(waiting);
    QTRY_COMPARE_WITH_TIMEOUT(request.results.size(), std::size_t(1), kPatienceMs);
    QCOMPARE(request.results.front().outcome, UnlockOutcome::StayedLocked);
    QVERIFY2(request.results.front().cause.starts_with("no prompt within"),
             request.results.front().cause.c_str());
    QTRY_VERIFY_WITH_TIMEOUT(keyringCallsGoThrough(), kPatienceMs);
    QVERIFY(asked);
    QVERIFY(!promptOpen());
}

QTEST_GUILESS_MAIN(UnlockChecks)
#include "unlock_checks.moc"
