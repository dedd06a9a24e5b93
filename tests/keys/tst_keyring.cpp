// SPDX-License-Identifier: GPL-3.0-or-later
// Bundle keys in a real Secret Service (gnome-keyring-daemon on a private session bus) and in the
// key file, through the real window: which store a save uses, that a file opens from whichever
// store holds its key, that a locked keyring is unlocked through the desktop's own prompt, and
// that no locked, refusing or hung keyring ever leads to a new key.

#include "support/DeadSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using quellmark::testing::leaveDeadSocket;

namespace {

// The keyring in each state a user's session can find it in.
enum class Session {
    NoBus,         // no session bus set up at all: no address, no bus in the runtime folder
    NoService,     // a session bus with no Secret Service on it
    Unlocked,      // unlocked with the login password
    WrongPassword, // the keyring daemon given another password: its keyrings stay locked
    NotUnlocked,   // the keyring daemon given no password
    Silent,        // a service that owns the name and never answers
    // With the desktop's keyring prompter, which the probe answers: the keyring daemon given no
    // password, or unlocked at login.
    NotUnlockedWithPrompter,
    UnlockedWithPrompter,
    // The same, not unlocked, with the window on an X display and the accessibility bus running,
    // as whenever a screen reader or another assistive technology runs.
    NotUnlockedWithPrompterAndAssistiveTechnology,
    // The keyring unlocked on its bus, and the program started with the address of a bus that has
    // ended (a terminal multiplexer after the user logged in again, su or sudo).
    EndedBusAddress,
    // The same, the program given no address, and a socket at $XDG_RUNTIME_DIR/bus that nobody
    // listens on any more: the user's bus crashed.
    CrashedUserBus,
};

#ifdef QUELLMARK_SCRIPTED_PROMPTER
constexpr const char* kScriptedPrompter = QUELLMARK_SCRIPTED_PROMPTER;
#else
constexpr const char* kScriptedPrompter = nullptr;
#endif
#ifdef QUELLMARK_ACCESSIBLE_ACTIONS
constexpr const char* kAccessibleActions = QUELLMARK_ACCESSIBLE_ACTIONS;
#else
constexpr const char* kAccessibleActions = nullptr;
#endif

// Cases that answer a prompt need the scripted prompter, which needs gcr's development files: a
// machine without them skips those cases, and CI, which installs them, fails instead.
#define REQUIRE_SCRIPTED_PROMPTER()                                                                \
    do {                                                                                           \
        if (!kScriptedPrompter) {                                                                  \
            if (qEnvironmentVariableIsSet("CI"))                                                   \
                QFAIL("the scripted prompter was not built: gcr's development files are missing"); \
            QSKIP("the scripted prompter was not built: gcr's development files are missing");     \
        }                                                                                          \
    } while (false)

const QString kPassword = QStringLiteral("correct horse battery");
const QString kLabel = QStringLiteral("Quellmark bundle key");
const QStringList kEntries{QStringLiteral("A"), QStringLiteral("B\u00ACu\u00ACp"),
                           QStringLiteral("C")};
const QStringList kBefore{QStringLiteral("before")};
// Far beyond the store's own bound of a few seconds, and below the 25 seconds that a D-Bus call
// waits by itself: an action that took this long was not cut short by the store.
constexpr qint64 kLongerThanAnyBoundedWait = 20000;

struct ActionOutput {
    QString action;
    QStringList lines;
    qint64 elapsedMs = -1;

    QStringList withPrefix(const QString& prefix) const {
        QStringList found;
        for (const QString& line : lines) {
            if (line.startsWith(prefix))
                found << line.mid(prefix.size());
        }
        return found;
    }
    QStringList messages() const { return withPrefix(QStringLiteral("message: ")); }
    QStringList entries() const { return withPrefix(QStringLiteral("entry: ")); }
    QStringList keyring() const { return withPrefix(QStringLiteral("keyring: ")); }
    QStringList keyFile() const { return withPrefix(QStringLiteral("keyfile: ")); }
    QStringList promptsAnswered() const { return withPrefix(QStringLiteral("prompts-answered: ")); }
};

struct ProbeRun {
    bool finished = false;
    int exitCode = -1;
    QString errors;
    QString output;
    QList<ActionOutput> actions;
};

// One user's home across several sessions: the key file and gnome-keyring's keyrings live in it.
class KeyringUser final {
public:
    KeyringUser() {
        if (!m_dir.isValid() || !QDir().mkpath(home()) || !QDir().mkpath(bundles()))
            qFatal("cannot make a temporary home");
    }

    // As QT_LOGGING_RULES for the sessions to come.
    QString loggingRules = QStringLiteral("qt.qpa.*=false");

    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString bundle(const QString& name) const { return bundles() + QLatin1Char('/') + name; }
    QString keyFile() const {
        return home() + QStringLiteral("/.qttest/share/quellmark/bundle.key");
    }

    ProbeRun run(Session session, const QStringList& actions) {
        return runCommand(session,
                          QStringList{QStringLiteral(QUELLMARK_KEYRING_PROBE), home()} + actions);
    }

    // Any command in the session, as the probe is run; its output stays in `output`.
    ProbeRun runCommand(Session session, QStringList command) {
        // A runtime folder of its own for every session, as a fresh login has.
        const QString runtime = m_dir.filePath(QStringLiteral("run-%1").arg(++m_sessions));
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), S_IRWXU);

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
        for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
            if (qEnvironmentVariableIsSet(name))
                env.insert(QLatin1String(name), qEnvironmentVariable(name));
        }
        env.insert(QStringLiteral("QUELLMARK_KEYRING_PASSWORD"),
                   session == Session::WrongPassword ? QStringLiteral("another password")
                                                     : kPassword);
        env.insert(QStringLiteral("QUELLMARK_SILENT_SERVICE"),
                   QStringLiteral(QUELLMARK_SILENT_SERVICE));
        if (kScriptedPrompter)
            env.insert(QStringLiteral("QUELLMARK_SCRIPTED_PROMPTER"),
                       QString::fromLocal8Bit(kScriptedPrompter));
        const bool accessible = session == Session::NotUnlockedWithPrompterAndAssistiveTechnology;
        if (accessible) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
            if (kAccessibleActions)
                env.insert(QStringLiteral("QUELLMARK_ACCESSIBLE_ACTIONS"),
                           QString::fromLocal8Bit(kAccessibleActions));
        }

        // The bus the command is told of, as the probe checks it: none but the session's own.
        const QString userBus = QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
        if (session == Session::EndedBusAddress) {
            const QString ended =
                QStringLiteral("unix:path=") + runtime + QStringLiteral("/ended-bus");
            command = QStringList{QStringLiteral("env"),
                                  QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + ended,
                                  QStringLiteral("QUELLMARK_PRIVATE_BUS=") + ended} +
                      command;
        } else if (session == Session::CrashedUserBus) {
            if (!leaveDeadSocket(runtime + QStringLiteral("/bus")))
                qFatal("cannot leave a dead socket behind");
            command = QStringList{QStringLiteral("env"), QStringLiteral("-u"),
                                  QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                                  QStringLiteral("QUELLMARK_PRIVATE_BUS=") + userBus} +
                      command;
        }
        QProcess process;
        if (session == Session::NoBus) {
            env.insert(QStringLiteral("QUELLMARK_PRIVATE_BUS"), userBus);
            process.setProgram(command.first());
            process.setArguments(command.mid(1));
        } else {
            const QStringList busSession =
                QStringList{QStringLiteral("dbus-run-session"),
                            QStringLiteral("--config-file=" QUELLMARK_KEYRING_BUS_CONFIG),
                            QStringLiteral("--"),
                            QStringLiteral("sh"),
                            QStringLiteral(QUELLMARK_KEYRING_SESSION),
                            stateName(session)} +
                command;
            if (accessible) {
                process.setProgram(QStringLiteral("xvfb-run"));
                process.setArguments(QStringList{QStringLiteral("-a"), QStringLiteral("-s"),
                                                 QStringLiteral("-screen 0 1280x1024x24")} +
                                     busSession);
            } else {
                process.setProgram(busSession.first());
                process.setArguments(busSession.mid(1));
            }
        }
        process.setProcessEnvironment(env);
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();

        ProbeRun result;
        result.finished = process.waitForFinished(180000);
        if (!result.finished) {
            process.kill();
            process.waitForFinished();
        }
        result.exitCode = process.exitCode();
        result.errors = QString::fromUtf8(process.readAllStandardError());
        result.output = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString& line : result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QStringLiteral("== "))) {
                result.actions.append(ActionOutput{line.mid(3), {}, -1});
            } else if (!result.actions.isEmpty()) {
                if (line.startsWith(QStringLiteral("elapsed-ms: ")))
                    result.actions.back().elapsedMs = line.mid(12).toLongLong();
                else
                    result.actions.back().lines << line;
            }
        }
        return result;
    }

private:
    static QString stateName(Session session) {
        switch (session) {
        case Session::NoBus:
            break;
        case Session::NoService:
            return QStringLiteral("absent");
        case Session::Unlocked:
        case Session::WrongPassword:
            return QStringLiteral("unlocked");
        case Session::NotUnlocked:
            return QStringLiteral("not-unlocked");
        case Session::Silent:
            return QStringLiteral("silent");
        case Session::NotUnlockedWithPrompter:
            return QStringLiteral("not-unlocked+prompter");
        case Session::UnlockedWithPrompter:
            return QStringLiteral("unlocked+prompter");
        case Session::EndedBusAddress:
        case Session::CrashedUserBus:
            return QStringLiteral("unlocked");
        case Session::NotUnlockedWithPrompterAndAssistiveTechnology:
            return QStringLiteral("not-unlocked+prompter+a11y");
        }
        return {};
    }
    QString bundles() const { return m_dir.filePath(QStringLiteral("bundles")); }

    QTemporaryDir m_dir;
    int m_sessions = 0;
};

// The key id that a protected file names: after the first line (19 bytes of signature, the version
// digit, CR LF) and the algorithm byte.
QString keyIdOf(const QString& bundle) {
    QFile file(bundle);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(no file)");
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 39 || bytes[0] != '\0')
        return QStringLiteral("(not protected)");
    return QString::fromLatin1(bytes.mid(23, 16).toHex());
}

QString itemHolding(const QString& keyId) {
    return keyId + QStringLiteral(" holds-its-key ") + kLabel;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(Session)

// Each check stops the test with the probe's own words when it ran into trouble.
#define RUN(var, user, session, ...)                                                               \
    const ProbeRun var = (user).run(session, QStringList{__VA_ARGS__});                            \
    QVERIFY2(var.finished&& var.exitCode == 0, qPrintable(var.errors));                            \
    QVERIFY2(!var.actions.isEmpty(), qPrintable(var.errors))

#define EXPECT_SAVED(output, file)                                                                 \
    QCOMPARE((output).messages(),                                                                  \
             QStringList{QStringLiteral("File ") + (file) + QStringLiteral(" saved!")})

// Saved under a key made for it just then, in the key file, which the message names.
#define EXPECT_SAVED_WITH_NEW_KEY_FILE(output, file, keyFile)                                      \
    do {                                                                                           \
        const QStringList shown = (output).messages();                                             \
        QCOMPARE(shown.size(), 1);                                                                 \
        QVERIFY2(                                                                                  \
            shown.front().startsWith(                                                              \
                QStringLiteral("File ") + (file) +                                                 \
                QStringLiteral(" saved! A new bundle key was made and kept in the key file ") +    \
                (keyFile) + QLatin1Char(',')),                                                     \
            qPrintable(shown.front()));                                                            \
    } while (false)

// One message that names the file and says, in these words among others, why.
#define EXPECT_TOLD(output, start, words)                                                          \
    do {                                                                                           \
        const QStringList shown = (output).messages();                                             \
        QCOMPARE(shown.size(), 1);                                                                 \
        QVERIFY2(shown.front().startsWith(start) && shown.front().contains(words),                 \
                 qPrintable(shown.front()));                                                       \
    } while (false)

#define EXPECT_NOT_SAVED(output, file, words)                                                      \
    do {                                                                                           \
        EXPECT_TOLD(output, QStringLiteral("Cannot save ") + (file) + QStringLiteral(": "),        \
                    words);                                                                        \
        QVERIFY(!QFile::exists(file));                                                             \
    } while (false)

#define EXPECT_OPENED(output)                                                                      \
    do {                                                                                           \
        QCOMPARE((output).entries(), kEntries);                                                    \
        QCOMPARE((output).messages(), QStringList());                                              \
    } while (false)

#define EXPECT_NOT_OPENED(output, file, words)                                                     \
    do {                                                                                           \
        QCOMPARE((output).entries(), kBefore);                                                     \
        EXPECT_TOLD(output, QStringLiteral("Cannot open ") + (file) + QStringLiteral(": "),        \
                    words);                                                                        \
    } while (false)

class Keyring final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTripThroughTheKeyring();
    void keyFileBundleOpensOnceAKeyringAppears();
    void keyFileWithoutAKeyring_data();
    void keyFileWithoutAKeyring();
    void eachStoreOpensItsOwnFiles();
    void undecidedKeyringSavesWithTheKeyFile_data();
    void undecidedKeyringSavesWithTheKeyFile();
    void noNewKeyWhileOneMayExist_data();
    void noNewKeyWhileOneMayExist();
    void keyRemovedFromTheKeyring();
    void keyringKeyOutOfThisSessionsReach_data();
    void keyringKeyOutOfThisSessionsReach();
    void sessionBusOutOfReach_data();
    void sessionBusOutOfReach();
    void lockedKeyringIsUnlockedByTheDesktop_data();
    void lockedKeyringIsUnlockedByTheDesktop();
    void withdrawingLeavesThePromptToTheUser_data();
    void withdrawingLeavesThePromptToTheUser();
    void desktopMessageDuringAWaitComesAfterIt();
    void failuresAreWrittenWhenAskedFor_data();
    void failuresAreWrittenWhenAskedFor();
    void assistiveTechnologyChangesNothingDuringAWait_data();
    void assistiveTechnologyChangesNothingDuringAWait();
    void unlockOnItsOwn_data();
    void unlockOnItsOwn();
};

void Keyring::initTestCase() {
    for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
}

void Keyring::roundTripThroughTheKeyring() {
    KeyringUser user;
    const QString first = user.bundle(QStringLiteral("first.bundle"));
    const QString second = user.bundle(QStringLiteral("second.bundle"));

    RUN(saved, user, Session::Unlocked, QStringLiteral("save"), first, QStringLiteral("keys"));
    EXPECT_SAVED(saved.actions[0], first);
    const QString key = keyIdOf(first);
    QCOMPARE(saved.actions[1].keyring(), QStringList{itemHolding(key)});
    QCOMPARE(saved.actions[1].keyFile(), QStringList{QStringLiteral("none")});

    // A later login: the daemon reads the keyring back from the disk.
    RUN(later, user, Session::Unlocked, QStringLiteral("open"), first, QStringLiteral("save"),
        second, QStringLiteral("keys"));
    EXPECT_OPENED(later.actions[0]);
    EXPECT_SAVED(later.actions[1], second);
    QCOMPARE(keyIdOf(second), key);
    QCOMPARE(later.actions[2].keyring(), QStringList{itemHolding(key)});
    QCOMPARE(later.actions[2].keyFile(), QStringList{QStringLiteral("none")});
}

void Keyring::keyFileBundleOpensOnceAKeyringAppears() {
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));

    RUN(before, user, Session::NoBus, QStringLiteral("save"), old);
    EXPECT_SAVED_WITH_NEW_KEY_FILE(before.actions[0], old, user.keyFile());
    const QString key = keyIdOf(old);

    // The keyring takes the key file's key rather than a new one: one key for old and new files.
    RUN(after, user, Session::Unlocked, QStringLiteral("open"), old, QStringLiteral("save"), fresh,
        QStringLiteral("keys"));
    EXPECT_OPENED(after.actions[0]);
    EXPECT_SAVED(after.actions[1], fresh);
    QCOMPARE(keyIdOf(fresh), key);
    QCOMPARE(after.actions[2].keyring(), QStringList{itemHolding(key)});
    QCOMPARE(after.actions[2].keyFile(), QStringList{key});

    // The keyring alone now opens both.
    QVERIFY(QFile::remove(user.keyFile()));
    RUN(keyringOnly, user, Session::Unlocked, QStringLiteral("open"), old, QStringLiteral("open"),
        fresh, QStringLiteral("keys"));
    EXPECT_OPENED(keyringOnly.actions[0]);
    EXPECT_OPENED(keyringOnly.actions[1]);
    QCOMPARE(keyringOnly.actions[2].keyFile(), QStringList{QStringLiteral("none")});
}

void Keyring::keyFileWithoutAKeyring_data() {
    QTest::addColumn<Session>("session");
    QTest::newRow("no session bus") << Session::NoBus;
    QTest::newRow("a session bus without a Secret Service") << Session::NoService;
}

void Keyring::keyFileWithoutAKeyring() {
    QFETCH(Session, session);
    KeyringUser user;
    const QString first = user.bundle(QStringLiteral("first.bundle"));
    const QString second = user.bundle(QStringLiteral("second.bundle"));

    RUN(run, user, session, QStringLiteral("save"), first, QStringLiteral("save"), second,
        QStringLiteral("open"), first, QStringLiteral("keys"));
    // The first save says that it made a key, and where; the next one uses that key, and says
    // nothing more.
    EXPECT_SAVED_WITH_NEW_KEY_FILE(run.actions[0], first, user.keyFile());
    EXPECT_SAVED(run.actions[1], second);
    EXPECT_OPENED(run.actions[2]);
    QCOMPARE(keyIdOf(second), keyIdOf(first));
    QCOMPARE(run.actions[3].keyring(), QStringList{QStringLiteral("unreachable")});
    QCOMPARE(run.actions[3].keyFile(), QStringList{keyIdOf(first)});
}

// A session without a bus makes a key file though the keyring holds a key out of its reach, and
// says so, naming the file; once both can be reached, each file opens with its own key and new
// saves use the keyring's.
void Keyring::eachStoreOpensItsOwnFiles() {
    KeyringUser user;
    const QString inKeyring = user.bundle(QStringLiteral("keyring.bundle"));
    const QString inKeyFile = user.bundle(QStringLiteral("keyfile.bundle"));
    const QString later = user.bundle(QStringLiteral("later.bundle"));

    RUN(desktop, user, Session::Unlocked, QStringLiteral("save"), inKeyring);
    EXPECT_SAVED(desktop.actions[0], inKeyring);
    RUN(console, user, Session::NoBus, QStringLiteral("save"), inKeyFile);
    EXPECT_SAVED_WITH_NEW_KEY_FILE(console.actions[0], inKeyFile, user.keyFile());
    const QString keyringKey = keyIdOf(inKeyring);
    const QString fileKey = keyIdOf(inKeyFile);
    QVERIFY(keyringKey != fileKey);

    RUN(both, user, Session::Unlocked, QStringLiteral("open"), inKeyring, QStringLiteral("open"),
        inKeyFile, QStringLiteral("save"), later, QStringLiteral("keys"));
    EXPECT_OPENED(both.actions[0]);
    EXPECT_OPENED(both.actions[1]);
    EXPECT_SAVED(both.actions[2], later);
    QCOMPARE(keyIdOf(later), keyringKey);
    QCOMPARE(both.actions[3].keyring(), QStringList{itemHolding(keyringKey)});
    QCOMPARE(both.actions[3].keyFile(), QStringList{fileKey});
}

void Keyring::undecidedKeyringSavesWithTheKeyFile_data() {
    QTest::addColumn<Session>("session");
    QTest::newRow("keyring never answers") << Session::Silent;
    QTest::newRow("keyring not unlocked") << Session::NotUnlocked;
    // The key file gives a key, so nothing needs the keyring: the user is not asked.
    QTest::newRow("keyring not unlocked, a prompter at hand") << Session::NotUnlockedWithPrompter;
    QTest::newRow("a bus that has ended in front of the keyring") << Session::EndedBusAddress;
}

// A keyring that cannot say whether it holds a key still lets the key that exists be used.
void Keyring::undecidedKeyringSavesWithTheKeyFile() {
    QFETCH(Session, session);
    const bool prompter = session == Session::NotUnlockedWithPrompter;
    if (prompter && !kScriptedPrompter) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the scripted prompter was not built: gcr's development files are missing");
        QSKIP("the scripted prompter was not built: gcr's development files are missing");
    }
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));

    RUN(before, user, Session::NoBus, QStringLiteral("save"), old);
    EXPECT_SAVED_WITH_NEW_KEY_FILE(before.actions[0], old, user.keyFile());
    // A login keyring on the disk, with no bundle key in it, that the next session finds locked.
    RUN(keyringMade, user, Session::Unlocked, QStringLiteral("keys"));
    QCOMPARE(keyringMade.actions[0].keyring(), QStringList());

    // A prompt, had one been shown, would be answered, and the save would wait for the answer.
    const QStringList answers =
        prompter ? QStringList{QStringLiteral("answer"), kPassword} : QStringList();
    RUN(undecided, user, session,
        answers + QStringList{QStringLiteral("open"), old, QStringLiteral("save"), fresh});
    EXPECT_OPENED(undecided.actions[0]);
    EXPECT_SAVED(undecided.actions[1], fresh);
    QCOMPARE(keyIdOf(fresh), keyIdOf(old));
    QCOMPARE(undecided.actions[0].promptsAnswered(), QStringList{QStringLiteral("0")});
    QCOMPARE(undecided.actions[1].promptsAnswered(), QStringList{QStringLiteral("0")});
}

enum class KeyAt { Keyring, RefusedKeyFile };
Q_DECLARE_METATYPE(KeyAt)

void Keyring::noNewKeyWhileOneMayExist_data() {
    QTest::addColumn<KeyAt>("keyAt");
    QTest::addColumn<Session>("session");
    QTest::addColumn<QStringList>("firstActions");
    QTest::newRow("keyring not unlocked at login")
        << KeyAt::Keyring << Session::NotUnlocked << QStringList();
    QTest::newRow("keyring unlocked with another password")
        << KeyAt::Keyring << Session::WrongPassword << QStringList();
    QTest::newRow("keyring locked while the program runs")
        << KeyAt::Keyring << Session::Unlocked << QStringList{QStringLiteral("lock")};
    QTest::newRow("keyring that never answers")
        << KeyAt::Keyring << Session::Silent << QStringList();
    QTest::newRow("empty keyring, key file readable by others")
        << KeyAt::RefusedKeyFile << Session::Unlocked << QStringList();
}

// The file cannot be opened, the list stays as it was, and the save fails rather than making a
// key; afterwards both stores hold exactly what they held before.
void Keyring::noNewKeyWhileOneMayExist() {
    QFETCH(KeyAt, keyAt);
    QFETCH(Session, session);
    QFETCH(QStringList, firstActions);
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));

    RUN(before, user, keyAt == KeyAt::Keyring ? Session::Unlocked : Session::NoBus,
        QStringLiteral("save"), old);
    if (keyAt == KeyAt::Keyring)
        EXPECT_SAVED(before.actions[0], old);
    else
        EXPECT_SAVED_WITH_NEW_KEY_FILE(before.actions[0], old, user.keyFile());
    const QString key = keyIdOf(old);
    QByteArray keyFileBytes;
    if (keyAt == KeyAt::RefusedKeyFile) {
        keyFileBytes = readAll(user.keyFile());
        QVERIFY(QFile::setPermissions(user.keyFile(), QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
    }

    RUN(blocked, user, session,
        firstActions + QStringList{QStringLiteral("open"), old, QStringLiteral("save"), fresh});
    const ActionOutput& opened = blocked.actions[firstActions.size()];
    const ActionOutput& saved = blocked.actions[firstActions.size() + 1];
    if (keyAt == KeyAt::Keyring) {
        EXPECT_NOT_OPENED(opened, old, QStringLiteral("Unlock your keyring"));
        EXPECT_NOT_SAVED(saved, fresh, QStringLiteral("Unlock your keyring and save again"));
    } else {
        EXPECT_NOT_OPENED(opened, old, QStringLiteral("the key file ") + user.keyFile());
        EXPECT_NOT_SAVED(saved, fresh, QStringLiteral("the key file ") + user.keyFile());
    }
    QVERIFY2(opened.elapsedMs < kLongerThanAnyBoundedWait,
             qPrintable(QString::number(opened.elapsedMs)));
    QVERIFY2(saved.elapsedMs < kLongerThanAnyBoundedWait,
             qPrintable(QString::number(saved.elapsedMs)));

    RUN(after, user, Session::Unlocked, QStringLiteral("keys"));
    if (keyAt == KeyAt::Keyring) {
        QCOMPARE(after.actions[0].keyring(), QStringList{itemHolding(key)});
        QCOMPARE(after.actions[0].keyFile(), QStringList{QStringLiteral("none")});
    } else {
        QCOMPARE(after.actions[0].keyring(), QStringList());
        QCOMPARE(readAll(user.keyFile()), keyFileBytes);
    }
}

void Keyring::keyRemovedFromTheKeyring() {
    KeyringUser user;
    const QString bundle = user.bundle(QStringLiteral("saved.bundle"));
    RUN(before, user, Session::Unlocked, QStringLiteral("save"), bundle);
    EXPECT_SAVED(before.actions[0], bundle);

    RUN(after, user, Session::Unlocked, QStringLiteral("remove-keys"), QStringLiteral("open"),
        bundle, QStringLiteral("keys"));
    QCOMPARE(after.actions[0].lines, QStringList{QStringLiteral("removed")});
    EXPECT_NOT_OPENED(after.actions[1], bundle, QStringLiteral("this account does not hold"));
    QCOMPARE(after.actions[2].keyring(), QStringList());
    QCOMPARE(after.actions[2].keyFile(), QStringList{QStringLiteral("none")});
}

void Keyring::keyringKeyOutOfThisSessionsReach_data() {
    QTest::addColumn<Session>("session");
    QTest::newRow("no session bus") << Session::NoBus;
    QTest::newRow("a session bus without a Secret Service") << Session::NoService;
}

// A session that cannot reach the keyring cannot know whether the account holds the key, and says
// so, rather than that the account does not hold it.
void Keyring::keyringKeyOutOfThisSessionsReach() {
    QFETCH(Session, session);
    KeyringUser user;
    const QString bundle = user.bundle(QStringLiteral("saved.bundle"));
    RUN(desktop, user, Session::Unlocked, QStringLiteral("save"), bundle);
    EXPECT_SAVED(desktop.actions[0], bundle);

    RUN(console, user, session, QStringLiteral("open"), bundle);
    EXPECT_NOT_OPENED(console.actions[0], bundle,
                      QStringLiteral("may be in a keyring that this session cannot reach"));
    QVERIFY(!console.actions[0].messages().front().contains(QStringLiteral("does not hold")));
}

void Keyring::sessionBusOutOfReach_data() {
    QTest::addColumn<Session>("session");
    QTest::newRow("an address whose bus has ended") << Session::EndedBusAddress;
    QTest::newRow("the user's bus socket, left by a bus that crashed") << Session::CrashedUserBus;
}

// The keyring is there, unlocked and holding the user's key, but the program was started with a
// session bus that cannot be reached. That is no session without a keyring: the bundle saved with
// the keyring's key does not open, a save makes no key file, each says what to do, at once, and
// afterwards both stores hold what they held before.
void Keyring::sessionBusOutOfReach() {
    QFETCH(Session, session);
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));
    RUN(before, user, Session::Unlocked, QStringLiteral("save"), old);
    EXPECT_SAVED(before.actions[0], old);
    const QString key = keyIdOf(old);

    RUN(cut, user, session, QStringLiteral("open"), old, QStringLiteral("save"), fresh);
    const QString what = QStringLiteral("does not answer, so the bundle key in your keyring is out "
                                        "of reach. Nothing was changed.");
    EXPECT_NOT_OPENED(cut.actions[0], old, what);
    EXPECT_NOT_SAVED(cut.actions[1], fresh, what);
    QVERIFY2(cut.actions[1].messages().front().contains(
                 QStringLiteral("start Quellmark from your desktop session, or log in again, then "
                                "save again.")),
             qPrintable(cut.actions[1].messages().front()));
    for (const ActionOutput& action : cut.actions)
        QVERIFY2(action.elapsedMs < kLongerThanAnyBoundedWait,
                 qPrintable(QString::number(action.elapsedMs)));

    RUN(after, user, Session::Unlocked, QStringLiteral("keys"));
    QCOMPARE(after.actions[0].keyring(), QStringList{itemHolding(key)});
    QCOMPARE(after.actions[0].keyFile(), QStringList{QStringLiteral("none")});
}

enum class Answer { Password, Cancel, WrongThenCancel, CancelWait, EndService };
Q_DECLARE_METATYPE(Answer)

void Keyring::lockedKeyringIsUnlockedByTheDesktop_data() {
    QTest::addColumn<Session>("session");
    QTest::addColumn<QStringList>("firstActions");
    QTest::addColumn<QString>("action");
    QTest::addColumn<Answer>("answer");

    const Session atLogin = Session::NotUnlockedWithPrompter;
    const QStringList none;
    const QString open = QStringLiteral("open");
    const QString save = QStringLiteral("save");
    QTest::newRow("open, prompt answered") << atLogin << none << open << Answer::Password;
    QTest::newRow("open, prompt cancelled") << atLogin << none << open << Answer::Cancel;
    QTest::newRow("save, prompt answered") << atLogin << none << save << Answer::Password;
    QTest::newRow("save, prompt cancelled") << atLogin << none << save << Answer::Cancel;
    QTest::newRow("save, a wrong password, then cancelled")
        << atLogin << none << save << Answer::WrongThenCancel;
    QTest::newRow("open, the window's Cancel") << atLogin << none << open << Answer::CancelWait;
    QTest::newRow("save, the window's Cancel") << atLogin << none << save << Answer::CancelWait;
    QTest::newRow("open, the keyring's service ends")
        << atLogin << none << open << Answer::EndService;
    QTest::newRow("save, the keyring's service ends")
        << atLogin << none << save << Answer::EndService;
    QTest::newRow("keyring locked while the program runs, save, prompt answered")
        << Session::UnlockedWithPrompter << QStringList{QStringLiteral("lock")} << save
        << Answer::Password;
}

// The keyring holds the key of an older bundle and is locked. Opening that bundle, or saving a new
// one, asks the desktop's prompter to unlock the keyring; the probe answers the prompt from a timer
// of the window's own thread, and only after the bound on calls that need no user has passed, so
// an answer shows that the window went on handling events while the prompt waited, and that the
// wait was not cut short. Answered: the keyring's key opens or protects the bundle. Cancelled: the
// message of a locked keyring, the list and the disk as they were, and no new key anywhere. The
// window's own Cancel leaves the prompt up and says that the user cancelled; a service that ends
// while its prompt is open ends the wait with a message of its own. Whatever the ending, the
// window showed that it waited, and takes input again afterwards.
void Keyring::lockedKeyringIsUnlockedByTheDesktop() {
    QFETCH(Session, session);
    QFETCH(QStringList, firstActions);
    QFETCH(QString, action);
    QFETCH(Answer, answer);
    REQUIRE_SCRIPTED_PROMPTER();
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));
    RUN(before, user, Session::Unlocked, QStringLiteral("save"), old);
    EXPECT_SAVED(before.actions[0], old);
    const QString key = keyIdOf(old);

    QStringList answers;
    switch (answer) {
    case Answer::Password:
        answers = QStringList{QStringLiteral("answer"), kPassword};
        break;
    case Answer::Cancel:
        answers = QStringList{QStringLiteral("cancel-prompt")};
        break;
    case Answer::WrongThenCancel:
        answers = QStringList{QStringLiteral("answer"), QStringLiteral("not the password"),
                              QStringLiteral("cancel-prompt")};
        break;
    case Answer::CancelWait:
        answers = QStringList{QStringLiteral("cancel-wait")};
        break;
    case Answer::EndService:
        answers = QStringList{QStringLiteral("end-service")};
        break;
    }
    const QString file = action == QLatin1String("open") ? old : fresh;
    RUN(locked, user, session, firstActions + answers + QStringList{action, file});
    const ActionOutput& done = locked.actions[firstActions.size()];
    QCOMPARE(done.promptsAnswered(),
             QStringList{QString::number(answer == Answer::WrongThenCancel ? 2 : 1)});
    QCOMPARE(done.withPrefix(QStringLiteral("waited: ")), QStringList{QStringLiteral("yes")});
    QCOMPARE(done.withPrefix(QStringLiteral("controls: ")), QStringList{QStringLiteral("enabled")});
    const QString verb =
        action == QLatin1String("open") ? QStringLiteral("opened") : QStringLiteral("saved");
    if (answer == Answer::CancelWait) {
        QCOMPARE(done.withPrefix(QStringLiteral("prompt: ")), QStringList{QStringLiteral("open")});
        QCOMPARE(done.messages(),
                 QStringList{QStringLiteral("You cancelled the wait for your keyring: ") + file +
                             QStringLiteral(" was not ") + verb +
                             QStringLiteral(", and nothing was changed.")});
        if (action == QLatin1String("open"))
            QCOMPARE(done.entries(), kBefore);
        else
            QVERIFY(!QFile::exists(fresh));
    } else if (answer == Answer::EndService) {
        const QString start = (action == QLatin1String("open") ? QStringLiteral("Cannot open ")
                                                               : QStringLiteral("Cannot save ")) +
                              file + QStringLiteral(": ");
        EXPECT_TOLD(done, start, QStringLiteral("your keyring went away"));
        // Told at once, not after some long timeout of the bus.
        QVERIFY2(done.elapsedMs < kLongerThanAnyBoundedWait,
                 qPrintable(QString::number(done.elapsedMs)));
        if (action == QLatin1String("open"))
            QCOMPARE(done.entries(), kBefore);
        else
            QVERIFY(!QFile::exists(fresh));
    } else if (answer == Answer::Password && action == QLatin1String("open")) {
        EXPECT_OPENED(done);
    } else if (answer == Answer::Password) {
        EXPECT_SAVED(done, fresh);
        QCOMPARE(keyIdOf(fresh), key);
    } else if (action == QLatin1String("open")) {
        EXPECT_NOT_OPENED(done, old, QStringLiteral("Unlock your keyring"));
    } else {
        EXPECT_NOT_SAVED(done, fresh, QStringLiteral("Unlock your keyring and save again"));
    }

    RUN(after, user, Session::Unlocked, QStringLiteral("keys"));
    QCOMPARE(after.actions[0].keyring(), QStringList{itemHolding(key)});
    QCOMPARE(after.actions[0].keyFile(), QStringList{QStringLiteral("none")});
}

void Keyring::withdrawingLeavesThePromptToTheUser_data() {
    QTest::addColumn<QString>("withdraw");
    QTest::newRow("the window's Cancel") << QStringLiteral("cancel-wait");
    QTest::newRow("a quit signal") << QStringLiteral("quit-signal");
}

// A save waits for the prompt, and the user withdraws it: the window's Cancel, or a quit signal
// that ends the program (which is then started again on the same session bus). The keyring daemon
// that showed the prompt is told nothing, so it is still there, still the session's Secret Service,
// and the next save goes through once the prompt is answered: the one left open, which the next
// save waits on rather than asking again, or after a quit, the daemon's next.
void Keyring::withdrawingLeavesThePromptToTheUser() {
    QFETCH(QString, withdraw);
    REQUIRE_SCRIPTED_PROMPTER();
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString withdrawn = user.bundle(QStringLiteral("withdrawn.bundle"));
    const QString next = user.bundle(QStringLiteral("next.bundle"));
    RUN(before, user, Session::Unlocked, QStringLiteral("save"), old);
    EXPECT_SAVED(before.actions[0], old);
    const QString key = keyIdOf(old);

    RUN(run, user, Session::NotUnlockedWithPrompter, withdraw, QStringLiteral("save"), withdrawn,
        QStringLiteral("answer"), kPassword, QStringLiteral("save"), next,
        QStringLiteral("service"), QStringLiteral("keys"));
    QCOMPARE(run.actions.size(), 4);
    const ActionOutput& first = run.actions[0];
    QCOMPARE(first.withPrefix(QStringLiteral("waited: ")), QStringList{QStringLiteral("yes")});
    QVERIFY(!QFile::exists(withdrawn));
    if (withdraw == QLatin1String("cancel-wait")) {
        QCOMPARE(first.withPrefix(QStringLiteral("prompt: ")), QStringList{QStringLiteral("open")});
        QCOMPARE(first.messages(),
                 QStringList{QStringLiteral("You cancelled the wait for your keyring: ") +
                             withdrawn +
                             QStringLiteral(" was not saved, and nothing was changed.")});
    } else {
        QVERIFY(first.lines.contains(QStringLiteral("window: closed")));
        QCOMPARE(first.messages(), QStringList());
    }

    const ActionOutput& again = run.actions[1];
    EXPECT_SAVED(again, next);
    QCOMPARE(keyIdOf(next), key);
    QCOMPARE(again.promptsAnswered(), QStringList{QStringLiteral("1")});
    QCOMPARE(run.actions[2].lines, QStringList{QStringLiteral("service: same")});
    QCOMPARE(run.actions[3].keyring(), QStringList{itemHolding(key)});
    QCOMPARE(run.actions[3].keyFile(), QStringList{QStringLiteral("none")});
}

// Help was asked for on a desktop without a browser; the opener says so (exit status 3) while a
// save waits for the keyring's prompt. Its box does not come up inside the wait: the prompt is
// answered, the save is written and says so in a box of its own, and only then comes the
// desktop's box, as a request of its own. A quit signal while it is up ends the program.
void Keyring::desktopMessageDuringAWaitComesAfterIt() {
    REQUIRE_SCRIPTED_PROMPTER();
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));
    RUN(before, user, Session::Unlocked, QStringLiteral("save"), old);
    EXPECT_SAVED(before.actions[0], old);

    RUN(run, user, Session::NotUnlockedWithPrompter, QStringLiteral("load-help"),
        QStringLiteral("release-opener"), QStringLiteral("answer"), kPassword,
        QStringLiteral("quit-signal-in-box"), QStringLiteral("save"), fresh);
    QCOMPARE(run.actions.size(), 2);
    QCOMPARE(run.actions[0].lines, QStringList{QStringLiteral("opener: running")});
    const ActionOutput& saved = run.actions[1];
    QVERIFY2(saved.lines.contains(QStringLiteral("opener: ended during the wait")),
             qPrintable(saved.lines.join(QLatin1Char('\n'))));
    QCOMPARE(saved.promptsAnswered(), QStringList{QStringLiteral("1")});
    const QStringList shown = saved.messages();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0], QStringLiteral("File ") + fresh + QStringLiteral(" saved!"));
    QVERIFY2(shown[1].startsWith(QStringLiteral("Cannot show the help page ")),
             qPrintable(shown[1]));
    QCOMPARE(saved.withPrefix(QStringLiteral("boxes-deepest: ")), QStringList{QStringLiteral("1")});
    QVERIFY(saved.lines.contains(QStringLiteral("window: closed")));
    QCOMPARE(keyIdOf(fresh), keyIdOf(old));
}

void Keyring::failuresAreWrittenWhenAskedFor_data() {
    QTest::addColumn<Session>("session");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("cause");
    const QString noService =
        QStringLiteral("looking for the key for new saves: opening the Secret Service: "
                       "g-dbus-error-quark: ");
    const QString silent =
        QStringLiteral("looking for the key for new saves: no answer within 3000 ms");
    QTest::newRow("no Secret Service, asked") << Session::NoService << true << noService;
    QTest::newRow("no Secret Service, not asked") << Session::NoService << false << noService;
    QTest::newRow("a keyring that never answers, asked") << Session::Silent << true << silent;
    QTest::newRow("a keyring that never answers, not asked") << Session::Silent << false << silent;
}

// Why the keyring failed (its error's domain and message, or the bound that ran out) is written to
// the "quellmark.keyring" log when the user turns it on, and only then; the message is the same.
void Keyring::failuresAreWrittenWhenAskedFor() {
    QFETCH(Session, session);
    QFETCH(bool, asked);
    QFETCH(QString, cause);
    KeyringUser user;
    if (asked)
        user.loggingRules += QStringLiteral(";quellmark.keyring.debug=true");
    const QString bundle = user.bundle(QStringLiteral("saved.bundle"));
    RUN(run, user, session, QStringLiteral("save"), bundle);
    QCOMPARE(run.actions[0].messages().size(), 1);
    QCOMPARE(run.errors.contains(cause), asked);
}

void Keyring::assistiveTechnologyChangesNothingDuringAWait_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("while a save waits") << QStringLiteral("save");
    QTest::newRow("while an open waits") << QStringLiteral("open");
}

// While a save or an open waits for the prompt, a screen reader or automation tool presses every
// button and menu entry of the window (Open, Save, Clear and Quit among them), sets the text of
// every box and selects rows, over the real accessibility bus. None of it takes effect, then or
// after the wait: the request ends as the prompt's answer says, to the file chosen first; no other
// file is touched, no dialog opens, no box, list or panel changes, and the window stays.
void Keyring::assistiveTechnologyChangesNothingDuringAWait() {
    QFETCH(QString, action);
    if (!kScriptedPrompter || !kAccessibleActions) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("the scripted prompter was not built or the accessibility client cannot run: "
                  "gcr's development files or the AT-SPI bindings for Python are missing");
        QSKIP("the scripted prompter was not built or the accessibility client cannot run");
    }
    for (const char* tool : {"xvfb-run", "xauth"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
    }
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        QSKIP("at-spi2-core is not installed");
    KeyringUser user;
    const QString old = user.bundle(QStringLiteral("old.bundle"));
    const QString fresh = user.bundle(QStringLiteral("new.bundle"));
    RUN(before, user, Session::Unlocked, QStringLiteral("save"), old);
    EXPECT_SAVED(before.actions[0], old);
    const QByteArray oldBytes = readAll(old);

    const QString file = action == QLatin1String("open") ? old : fresh;
    RUN(pressed, user, Session::NotUnlockedWithPrompterAndAssistiveTechnology,
        QStringLiteral("press-all"), QStringLiteral("answer"), kPassword, action, file);
    const ActionOutput& done = pressed.actions[0];
    const QStringList presses = done.withPrefix(QStringLiteral("pressed: "));
    // The presses did reach the window: its menu entries, boxes and rows are all on the bus.
    for (const QString& reached :
         {QStringLiteral("menu item 'Quit' Press"), QStringLiteral("menu item 'Load Help' Press"),
          QStringLiteral("password text 'Password:' set-text")})
        QVERIFY2(presses.contains(reached), qPrintable(presses.join(QLatin1Char('\n'))));
    QCOMPARE(done.withPrefix(QStringLiteral("presser: ")), QStringList());
    QCOMPARE(done.promptsAnswered(), QStringList{QStringLiteral("1")});
    QCOMPARE(done.withPrefix(QStringLiteral("waited: ")), QStringList{QStringLiteral("yes")});
    QCOMPARE(done.withPrefix(QStringLiteral("boxes-meanwhile: ")),
             QStringList{QStringLiteral("|||")});
    const QStringList unchanged{QStringLiteral("controls: enabled"),
                                QStringLiteral("dialogs-shown: 1"),
                                QStringLiteral("boxes: |||"),
                                QStringLiteral("selected: 0"),
                                QStringLiteral("panels: hidden hidden"),
                                QStringLiteral("window: shown"),
                                QStringLiteral("shell: 0"),
                                QStringLiteral("clipboard: 0")};
    for (const QString& line : unchanged)
        QVERIFY2(done.lines.contains(line), qPrintable(done.lines.join(QLatin1Char('\n'))));
    if (action == QLatin1String("open")) {
        EXPECT_OPENED(done);
    } else {
        EXPECT_SAVED(done, fresh);
    }
    QCOMPARE(readAll(old), oldBytes);
}

void Keyring::unlockOnItsOwn_data() {
    QTest::addColumn<QString>("check");
    QTest::newRow("five unlocks leave nothing behind") << QStringLiteral("descriptorsStayTheSame");
    QTest::newRow("a request joins as the unlock ends") << QStringLiteral("joinAtTheWorkersEnd");
    QTest::newRow("the bound passes as the prompt is asked for")
        << QStringLiteral("boundNeverDeniesAShownPrompt");
}

// The unlock itself, without the window (keyring_unlock_checks, over a login keyring that this
// user's first session made): what it leaves in the process, and the moments where a request and
// the unlock's worker meet, placed exactly by the unlock's seams.
void Keyring::unlockOnItsOwn() {
    QFETCH(QString, check);
    REQUIRE_SCRIPTED_PROMPTER();
    KeyringUser user;
    RUN(made, user, Session::Unlocked, QStringLiteral("keys"));
    const ProbeRun checks =
        user.runCommand(Session::NotUnlockedWithPrompter,
                        QStringList{QStringLiteral(QUELLMARK_UNLOCK_CHECKS), check});
    QVERIFY2(checks.finished && checks.exitCode == 0,
             qPrintable(checks.output + QLatin1Char('\n') + checks.errors));
}

QTEST_MAIN(Keyring)
#include "tst_keyring.moc"
