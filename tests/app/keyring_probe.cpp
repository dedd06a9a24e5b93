// SPDX-License-Identifier: GPL-3.0-or-later
// Saves and opens bundles through the real window on a private session bus, and reports what the
// user saw and what the keyring and the key file hold. Run only by the keyring tests, through
// keyring_session.sh (or, for a session without a bus or one whose bus is gone, with
// QUELLMARK_PRIVATE_BUS set to the address that the probe is to find).
//
//   keyring_probe <home> <action>...
//
//   save <file>    saves the entries A, B¬u¬p and C through "Save bundle"
//   open <file>    puts the entry "before" in the list, then opens the file through "Open bundle"
//   keys           what the keyring and the key file hold
//   remove-keys    deletes the bundle keys from the keyring
//   lock           locks the keyring
//   answer <pw>    the next keyring prompt is answered with this password
//   cancel-prompt  the next keyring prompt is cancelled
//   cancel-wait    while the next prompt is shown, the window's own Cancel is pressed; prints
//                  "prompt: open" or "prompt: closed" as the prompter shows it once the window's
//                  wait has ended
//   quit-signal    while the next prompt is shown, the probe sends itself SIGTERM, which reaches
//                  the window as in the program; once the action has ended, the probe starts
//                  itself again with the actions that are left, as the user starts the program
//                  again: its bus connection ends with the old process image
//   end-service    while the next prompt is shown, the Secret Service's process is killed
//   service        "service: same" while the process that owned the Secret Service's name when
//                  the session began ($QUELLMARK_SECRET_SERVICE_PID) still owns it, "service:
//                  gone" when nobody does, "service: replaced" otherwise
//   load-help      "Load Help" through the desktop's own shell service, on a stand-in opener
//                  that fails (exit status 3) once released; the window then shows its messages
//                  in real message boxes, which the probe's timer accepts as the user would, and
//                  file actions also print "boxes-deepest: <n>", how many boxes were ever up one
//                  inside another
//   release-opener while the next prompt is shown, the stand-in opener is released; prints
//                  "opener: ended during the wait" once it has ended and its end has been handled
//                  while the window still waits
//   quit-signal-in-box  the probe sends itself SIGTERM while a box of the desktop's ("Cannot
//                  show the help page...") is up, instead of accepting it
//   press-all      while the next prompt is shown, the AT-SPI driver $QUELLMARK_ACCESSIBLE_ACTIONS
//                  works every control of the window but the notice's Cancel over the bus;
//                  prints "pressed: <what>" for each, then the prompt is left to the next answer
//                  (needs a platform with an accessibility bridge: QT_QPA_PLATFORM=xcb)
//
// Each action prints "== <action>", its output lines, and "elapsed-ms: <n>"; save and open also
// print "prompts-answered: <n>", "waited: yes" when the window showed that it waits for the
// keyring, and "controls: enabled" or "controls: disabled" once the action has ended, then what
// else the window shows: "dialogs-shown: <n>" in all, "boxes: <Text1>|<Text2>|<Text4>|<Text5>",
// "selected: <count>" rows in all lists, "panels: <Frame1 shown> <Frame3 shown>", "window:
// shown" or "window: closed", "shell: <n>" addresses handed out, "clipboard: <n>" calls. Prompts
// are answered through scripted_prompter, from a timer of the window's own thread: a prompt is
// answered only while that thread goes on handling events, and only once the keyring's bound on
// calls that need no user has passed, so that a prompt cut short by that bound is never answered in
// time.

#include "keyring_contents.h"
#include "keys/BundleKey.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "platform/system/QuitRequests.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/StandInOpener.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <deque>
#include <unistd.h>
#include <vector>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

void print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
}

// Past the keyring's bound of three seconds on calls that need no user.
constexpr qint64 kAnswerAfterMs = 4000;

QString keyFileLine() {
    QFile file(QDir::homePath() + QStringLiteral("/.qttest/share/quellmark/bundle.key"));
    if (!file.exists())
        return QStringLiteral("keyfile: none");
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("keyfile: unreadable");
    const QByteArray bytes = file.readAll();
    const std::optional<BundleKey> key =
        BundleKey::fromBytes(reinterpret_cast<const unsigned char*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()));
    if (!key)
        return QStringLiteral("keyfile: not-a-key");
    return QStringLiteral("keyfile: ") +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(key->id().data()),
                                          static_cast<qsizetype>(key->id().size()))
                                   .toHex());
}

// The window's messages in real message boxes, recorded as the fixture records them, with how
// deep they went: a box inside another is one shown in a request that is not its own.
class BoxMessages final : public MessageService {
public:
    explicit BoxMessages(RecordingMessages& record)
        : m_record(record) {}
    void MsgBox(const QString& prompt) override {
        m_record.MsgBox(prompt);
        deepest = std::max(deepest, ++m_depth);
        m_shown.MsgBox(prompt);
        --m_depth;
    }
    int deepest = 0;

private:
    RecordingMessages& m_record;
    QtMessageService m_shown;
    int m_depth = 0;
};

// Whether this process has children left that the event loop has not yet seen end.
bool hasChildren() {
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly) && !children.readAll().trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <home> <action>...\n", argv[0]);
        return 2;
    }
    // Never anyone's real keyring: only the bus that keyring_session.sh made for this run, or the
    // bus, gone or never there, that the test named. Without an address, the bus is the one in
    // the runtime folder, which the test made for this run too.
    const QByteArray bus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                               ? qgetenv("DBUS_SESSION_BUS_ADDRESS")
                               : "unix:path=" + qgetenv("XDG_RUNTIME_DIR") + "/bus";
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") || bus.isEmpty() ||
        bus != qgetenv("QUELLMARK_PRIVATE_BUS")) {
        std::fprintf(stderr, "%s: run through keyring_session.sh only\n", argv[0]);
        return 2;
    }
    qputenv("HOME", argv[1]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);

    FormFixture fixture;
    // With "load-help", the desktop's own shell service on a stand-in opener, and real boxes.
    const bool desktop = std::any_of(argv + 2, argv + argc, [](const char* arg) {
        return QLatin1String(arg) == QLatin1String("load-help");
    });
    std::unique_ptr<StandInOpener> opener;
    std::unique_ptr<DesktopShellService> desktopShell;
    std::unique_ptr<BoxMessages> boxes;
    std::unique_ptr<Form1> desktopForm;
    if (desktop) {
        fixture.copyShippedData();
        opener = std::make_unique<StandInOpener>(StandInOpener::Ending::FailsOnceReleased);
        desktopShell = std::make_unique<DesktopShellService>(opener->program());
        boxes = std::make_unique<BoxMessages>(fixture.messages);
        desktopForm = std::make_unique<Form1>(
            fixture.folder(),
            Services{*boxes, fixture.fileDialogs, *desktopShell, fixture.clipboard, fixture.keys});
        desktopForm->show();
        if (!QTest::qWaitForWindowExposed(desktopForm.get()))
            qFatal("window not exposed");
    }
    Form1& form = desktop ? *desktopForm : fixture.open();
    QuitRequests quitSignals;
    QObject::connect(&quitSignals, &QuitRequests::received, &form, &Form1::quitFromSignal);
    bool startAgain = false;
    // The answers for the prompts to come.
    enum class Reply {
        Password,
        CancelPrompt,
        CancelWait,
        QuitSignal,
        EndService,
        PressAll,
        ReleaseOpener,
        QuitSignalInBox
    };
    struct Answer {
        Reply reply;
        QString password;
    };
    std::deque<Answer> answers;
    for (int i = 2; i < argc; ++i) {
        const QString action = QString::fromLocal8Bit(argv[i]);
        if (action == QLatin1String("answer")) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "answer needs a password\n");
                return 2;
            }
            answers.push_back({Reply::Password, QString::fromLocal8Bit(argv[++i])});
            continue;
        }
        if (action == QLatin1String("cancel-prompt")) {
            answers.push_back({Reply::CancelPrompt, {}});
            continue;
        }
        if (action == QLatin1String("cancel-wait")) {
            answers.push_back({Reply::CancelWait, {}});
            continue;
        }
        if (action == QLatin1String("quit-signal")) {
            answers.push_back({Reply::QuitSignal, {}});
            continue;
        }
        if (action == QLatin1String("release-opener")) {
            answers.push_back({Reply::ReleaseOpener, {}});
            continue;
        }
        if (action == QLatin1String("quit-signal-in-box")) {
            answers.push_back({Reply::QuitSignalInBox, {}});
            continue;
        }
        if (action == QLatin1String("end-service")) {
            answers.push_back({Reply::EndService, {}});
            continue;
        }
        if (action == QLatin1String("press-all")) {
            answers.push_back({Reply::PressAll, {}});
            continue;
        }
        const bool takesFile = action == QLatin1String("save") || action == QLatin1String("open");
        if (takesFile && i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a file\n", argv[i]);
            return 2;
        }
        const QString file = takesFile ? QString::fromLocal8Bit(argv[++i]) : QString();
        print(QStringLiteral("== ") + action);
        const qsizetype messagesBefore = fixture.messages.shown.size();
        QElapsedTimer timer;
        timer.start();
        int answered = 0;
        QTimer prompter;
        prompter.setInterval(20);
        bool waited = false;
        QStringList replies;
        QObject::connect(&prompter, &QTimer::timeout, [&] {
            waited = waited || controlsOf(form).keyringWait->isVisible();
            // A box is read and closed as the user would, or the program is ended under it.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                if (!answers.empty() && answers.front().reply == Reply::QuitSignalInBox &&
                    box->text().startsWith(QStringLiteral("Cannot show the help page"))) {
                    answers.pop_front();
                    ::kill(::getpid(), SIGTERM);
                } else if (box->isVisible()) {
                    box->accept();
                }
                return;
            }
            if (answers.empty() || timer.elapsed() < kAnswerAfterMs)
                return;
            const Answer next = answers.front();
            bool done = false;
            switch (next.reply) {
            case Reply::Password:
                done = answerPrompt(next.password.toUtf8().constData());
                break;
            case Reply::CancelPrompt:
                done = answerPrompt(nullptr);
                break;
            case Reply::CancelWait:
                if (promptOpen() && controlsOf(form).keyringWaitCancel->isVisible()) {
                    click(controlsOf(form).keyringWaitCancel);
                    replies << (promptOpen() ? QStringLiteral("prompt: open")
                                             : QStringLiteral("prompt: closed"));
                    done = true;
                }
                break;
            case Reply::QuitSignal:
                if (promptOpen() && controlsOf(form).keyringWait->isVisible()) {
                    ::kill(::getpid(), SIGTERM);
                    startAgain = true;
                    done = true;
                }
                break;
            case Reply::EndService:
                done = promptOpen() && endSecretService();
                break;
            case Reply::ReleaseOpener:
                if (opener && promptOpen() && controlsOf(form).keyringWait->isVisible()) {
                    prompter.stop();
                    const qsizetype told = fixture.messages.shown.size();
                    opener->release();
                    const bool ended = QTest::qWaitFor([] { return !hasChildren(); }, 30000);
                    // Its end is told through a queued call.
                    QCoreApplication::processEvents();
                    if (ended && controlsOf(form).keyringWait->isVisible() &&
                        fixture.messages.shown.size() == told)
                        replies << QStringLiteral("opener: ended during the wait");
                    answers.pop_front();
                    prompter.start();
                }
                return;
            case Reply::QuitSignalInBox:
                return;
            case Reply::PressAll:
                if (promptOpen() && controlsOf(form).keyringWait->isVisible()) {
                    prompter.stop();
                    QProcess presser;
                    presser.start(qEnvironmentVariable("QUELLMARK_ACCESSIBLE_ACTIONS"),
                                  {QStringLiteral("work-all"),
                                   QString::number(QCoreApplication::applicationPid()),
                                   controlsOf(form).keyringWaitCancel->text()});
                    // The window answers the bus while the presser works it.
                    if (!QTest::qWaitFor([&] { return presser.state() == QProcess::NotRunning; },
                                         60000))
                        presser.kill();
                    const QString said = QString::fromUtf8(presser.readAllStandardOutput());
                    for (const QString& line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                        replies << QStringLiteral("pressed: ") + line;
                    replies << QStringLiteral("boxes-meanwhile: ") +
                                   controlsOf(form).Text1->text() + QLatin1Char('|') +
                                   controlsOf(form).Text2->text() + QLatin1Char('|') +
                                   controlsOf(form).Text4->text() + QLatin1Char('|') +
                                   controlsOf(form).Text5->text();
                    if (presser.exitStatus() != QProcess::NormalExit || presser.exitCode() != 0)
                        replies << QStringLiteral("presser: failed ") +
                                       QString::fromUtf8(presser.readAllStandardError());
                    answers.pop_front();
                    prompter.start();
                }
                return;
            }
            if (done) {
                answers.pop_front();
                ++answered;
            }
        });
        if (takesFile)
            prompter.start();

        if (action == QLatin1String("save")) {
            controlsOf(form).List2->Clear();
            for (const QString& entry :
                 {QStringLiteral("A"), QStringLiteral("B\u00ACu\u00ACp"), QStringLiteral("C")})
                controlsOf(form).List2->AddItem(entry);
            fixture.fileDialogs.queueFile(file);
            click(controlsOf(form).Command5);
            waited = controlsOf(form).keyringWait->isVisible();
            if (!QTest::qWaitFor([&] { return !controlsOf(form).keyringWait->isVisible(); },
                                 120000))
                print(QStringLiteral("wait: did not end"));
        } else if (action == QLatin1String("open")) {
            controlsOf(form).List2->Clear();
            controlsOf(form).List2->AddItem(QStringLiteral("before"));
            fixture.fileDialogs.queueFile(file);
            click(controlsOf(form).Command4);
            waited = controlsOf(form).keyringWait->isVisible();
            if (!QTest::qWaitFor([&] { return !controlsOf(form).keyringWait->isVisible(); },
                                 120000))
                print(QStringLiteral("wait: did not end"));
            for (const QString& entry : controlsOf(form).List2->Entries())
                print(QStringLiteral("entry: ") + entry);
        } else if (action == QLatin1String("keys")) {
            for (const std::string& item : keyringItems())
                print(QStringLiteral("keyring: ") + QString::fromStdString(item));
            print(keyFileLine());
        } else if (action == QLatin1String("remove-keys")) {
            print(removeKeyringItems() ? QStringLiteral("removed") : QStringLiteral("not removed"));
        } else if (action == QLatin1String("load-help")) {
            controlsOf(form).mnuLoadHelp->trigger();
            print(QTest::qWaitFor([&] { return !opener->opened().isEmpty(); }, 30000)
                      ? QStringLiteral("opener: running")
                      : QStringLiteral("opener: not started"));
        } else if (action == QLatin1String("service")) {
            const unsigned owner = secretServiceOwner();
            print(owner == 0 ? QStringLiteral("service: gone")
                  : QString::number(owner) == qEnvironmentVariable("QUELLMARK_SECRET_SERVICE_PID")
                      ? QStringLiteral("service: same")
                      : QStringLiteral("service: replaced"));
        } else if (action == QLatin1String("lock")) {
            print(lockKeyring() ? QStringLiteral("locked") : QStringLiteral("not locked"));
        } else {
            std::fprintf(stderr, "unknown action %s\n", argv[i]);
            return 2;
        }

        const qint64 elapsed = timer.elapsed();
        if (takesFile) {
            prompter.stop();
            print(QStringLiteral("prompts-answered: ") + QString::number(answered));
            for (const QString& reply : replies)
                print(reply);
            if (waited)
                print(QStringLiteral("waited: yes"));
            print(form.centralWidget()->isEnabled() && form.menuBar()->isEnabled()
                      ? QStringLiteral("controls: enabled")
                      : QStringLiteral("controls: disabled"));
            print(QStringLiteral("dialogs-shown: ") +
                  QString::number(fixture.fileDialogs.shown.size()));
            print(QStringLiteral("boxes: ") + controlsOf(form).Text1->text() + QLatin1Char('|') +
                  controlsOf(form).Text2->text() + QLatin1Char('|') +
                  controlsOf(form).Text4->text() + QLatin1Char('|') +
                  controlsOf(form).Text5->text());
            int selected = 0;
            for (ListBox* list :
                 {controlsOf(form).List1, controlsOf(form).List2, controlsOf(form).List3,
                  controlsOf(form).List4, controlsOf(form).List5}) {
                for (int row = 0; row < list->ListCount(); ++row)
                    selected += list->Selected(row) ? 1 : 0;
            }
            print(QStringLiteral("selected: ") + QString::number(selected));
            print(QStringLiteral("panels: ") +
                  (controlsOf(form).Frame1->isVisible() ? QStringLiteral("shown ")
                                                        : QStringLiteral("hidden ")) +
                  (controlsOf(form).Frame3->isVisible() ? QStringLiteral("shown")
                                                        : QStringLiteral("hidden")));
            print(form.isVisible() ? QStringLiteral("window: shown")
                                   : QStringLiteral("window: closed"));
            print(QStringLiteral("shell: ") + QString::number(fixture.shell.addresses.size() +
                                                              fixture.shell.localFiles.size()));
            print(QStringLiteral("clipboard: ") + QString::number(fixture.clipboard.calls.size()));
            if (boxes)
                print(QStringLiteral("boxes-deepest: ") + QString::number(boxes->deepest));
        }
        for (qsizetype m = messagesBefore; m < fixture.messages.shown.size(); ++m)
            print(QStringLiteral("message: ") + fixture.messages.shown[m]);
        print(QStringLiteral("elapsed-ms: ") + QString::number(elapsed));
        if (startAgain) {
            std::fflush(stdout);
            const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
            std::vector<char*> again{const_cast<char*>(self.constData()), argv[1]};
            for (int rest = i + 1; rest < argc; ++rest)
                again.push_back(argv[rest]);
            again.push_back(nullptr);
            ::execv(self.constData(), again.data());
            std::fprintf(stderr, "cannot start again\n");
            return 1;
        }
    }
    std::fflush(stdout);
    return 0;
}
