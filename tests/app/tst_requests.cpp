// SPDX-License-Identifier: GPL-3.0-or-later
// One request at a time, through the real window: a save or an open that waits for the keyring's
// unlock prompt shows the wait, takes no input meanwhile (nothing of it arrives afterwards), works
// on the file and entries chosen when it began, and ends in one message for each way a wait ends.
// No handler starts inside another, also while one shows a message; and the signals that end a
// program end it as Quit does. The keyring here is a scripted store, so that each ending comes
// exactly when the test says; tests/keys does the same against a real keyring and prompt.
#include "app/Form1.h"
#include "keys/BundleKey.h"
#include "platform/system/QuitRequests.h"
#include "support/FormControls.h"
#include "support/Input.h"
#include "support/Recorders.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <functional>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// One key, behind a keyring that stays locked until the test unlocks it through an answered
// request. Requests end only when the test says.
class ScriptedKeyring final : public KeyStore {
public:
    ScriptedKeyring()
        : m_key(*BundleKey::generate()) {}

    KeyResult findKey(const KeyId& id) override {
        if (locked)
            return unexpected(KeyFailure::UnlockNeeded);
        if (id != m_key.id())
            return unexpected(KeyFailure::NotHeld);
        return copy();
    }
    KeyForSavesResult keyForNewSaves() override {
        if (locked)
            return unexpected(KeyFailure::UnlockNeeded);
        return KeyForSaves{*BundleKey::fromBytes(m_key.bytes(), kBundleKeyBytes)};
    }

    std::unique_ptr<UnlockRequest> requestUnlock(std::function<void(UnlockOutcome)> done) override {
        ++requests;
        m_done = std::move(done);
        return std::make_unique<Request>(*this);
    }

    bool waiting() const { return static_cast<bool>(m_done); }
    // As the event loop delivers a request's end.
    void end(UnlockOutcome outcome) {
        if (outcome == UnlockOutcome::Unlocked)
            locked = false;
        std::function<void(UnlockOutcome)> done = std::move(m_done);
        m_done = nullptr;
        done(outcome);
    }

    bool locked = true;
    int requests = 0;
    int withdrawn = 0;

private:
    class Request final : public UnlockRequest {
    public:
        explicit Request(ScriptedKeyring& keyring)
            : m_keyring(keyring) {}
        ~Request() override {
            if (m_keyring.m_done) {
                ++m_keyring.withdrawn;
                m_keyring.m_done = nullptr;
            }
        }

    private:
        ScriptedKeyring& m_keyring;
    };

    KeyResult copy() const { return *BundleKey::fromBytes(m_key.bytes(), kBundleKeyBytes); }

    BundleKey m_key;
    std::function<void(UnlockOutcome)> m_done;
};

// Runs `during` inside the next message box, as a modal box's own event loop would let input in.
// Notes how deep boxes went: a box shown inside another is one that is not its own.
class MessagesWithInput final : public MessageService {
public:
    void MsgBox(const QString& prompt) override {
        shown << prompt;
        ++m_depth;
        deepest = std::max(deepest, m_depth);
        if (std::function<void()> now = std::exchange(during, nullptr))
            now();
        --m_depth;
    }
    QStringList shown;
    std::function<void()> during;
    int deepest = 0;

private:
    int m_depth = 0;
};

// The desktop's opener, which tells only later, when the test says, that nothing took a file.
class LateShell final : public ShellService {
public:
    OpenOutcome openAddress(const QString&, const WhenNotOpened& notOpened) override {
        m_notOpened = notOpened;
        return OpenOutcome::Opened;
    }
    bool openLocalFile(const QString&, const WhenNotOpened& notOpened) override {
        m_notOpened = notOpened;
        return true;
    }
    // As the opener's end arrives from the event loop.
    void tellNotOpened() {
        const WhenNotOpened notOpened = std::exchange(m_notOpened, {});
        if (notOpened.context && notOpened.tell)
            notOpened.tell();
    }

private:
    WhenNotOpened m_notOpened;
};

// The system clipboard's part in Quit: the wait for the desktop to take the clear is a nested
// loop, in which `during` runs.
class ClipboardWithAWait final : public ClipboardService {
public:
    void Clear() override {
        ++clears;
        m_held = false;
    }
    void SetText(const QString&) override { m_held = false; }
    QByteArray SetSecretText(const QString&) override {
        m_held = true;
        return QByteArrayLiteral("token");
    }
    bool HoldsSecretText(const QByteArray&) const override { return m_held; }
    void WithholdSecretText(const QByteArray&) override {}
    void WaitForClear() override {
        ++waits;
        if (std::function<void()> now = std::exchange(during, nullptr))
            now();
    }
    bool ClearNeedsFreshInput() const override { return false; }
    int clears = 0;
    int waits = 0;
    std::function<void()> during;

private:
    bool m_held = false;
};

const QStringList kEntries{QStringLiteral("A"), QStringLiteral("B\u00ACu\u00ACp"),
                           QStringLiteral("C")};

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(UnlockOutcome)

class Requests final : public QObject {
    Q_OBJECT

public:
    Requests() { QStandardPaths::setTestModeEnabled(true); }

private slots:
    void init();
    void cleanup();
    void saveWaitsAndWritesWhatWasChosen_data();
    void saveWaitsAndWritesWhatWasChosen();
    void openWaitsAndTakesNoInputMeanwhile_data();
    void openWaitsAndTakesNoInputMeanwhile();
    void cancelWithdrawsTheRequest();
    void quitDuringAWaitIsRefused();
    void noHandlerStartsInsideAnother();
    void handlersHaveNoWayInButTheGuard();
    void signalDuringAWaitCancelsAndQuits();
    void signalWhenIdleQuits();
    void signalDuringAHandlerQuitsOnceItEnds();
    void quitSignalsReachTheEventLoop();
    void quitIsOneRequest_data();
    void quitIsOneRequest();
    void desktopMessageDuringAWaitComesAfterIt_data();
    void desktopMessageDuringAWaitComesAfterIt();

private:
    Form1& open();
    void fill(const QStringList& entries);
    // A file of the entries, protected with the scripted key.
    void saveUnlocked(const QString& path, const QStringList& entries);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessagesWithInput> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<RecordingShell> m_shell;
    std::unique_ptr<RecordingClipboard> m_clipboard;
    std::unique_ptr<ScriptedKeyring> m_keys;
    std::unique_ptr<Form1> m_form;
};

void Requests::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages = std::make_unique<MessagesWithInput>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    m_shell = std::make_unique<RecordingShell>();
    m_clipboard = std::make_unique<RecordingClipboard>();
    m_keys = std::make_unique<ScriptedKeyring>();
}

void Requests::cleanup() {
    m_form.reset();
}

Form1& Requests::open() {
    m_form = std::make_unique<Form1>(
        m_dir->path(), Services{*m_messages, *m_dialogs, *m_shell, *m_clipboard, *m_keys});
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        qFatal("window not exposed");
    return *m_form;
}

void Requests::fill(const QStringList& entries) {
    controlsOf(*m_form).List2->Clear();
    controlsOf(*m_form).List2->AddItems(entries);
}

void Requests::saveUnlocked(const QString& path, const QStringList& entries) {
    m_keys->locked = false;
    fill(entries);
    m_dialogs->queueFile(path);
    click(controlsOf(*m_form).Command5);
    m_keys->locked = true;
    m_messages->shown.clear();
}

// The window while it waits: its controls and menus take nothing; its own notice and Cancel do.
#define EXPECT_WAITING(form, yes)                                                                  \
    do {                                                                                           \
        QCOMPARE((form).centralWidget()->isEnabled(), !(yes));                                     \
        QCOMPARE((form).menuBar()->isEnabled(), !(yes));                                           \
        QCOMPARE(controlsOf(form).keyringWait->isVisible(), (yes));                                \
    } while (false)

void Requests::saveWaitsAndWritesWhatWasChosen_data() {
    QTest::addColumn<UnlockOutcome>("outcome");
    QTest::addColumn<QString>("told");
    QTest::newRow("unlocked") << UnlockOutcome::Unlocked << QStringLiteral(" saved!");
    QTest::newRow("stayed locked")
        << UnlockOutcome::StayedLocked << QStringLiteral("Unlock your keyring and save again");
    QTest::newRow("service gone") << UnlockOutcome::ServiceGone
                                  << QStringLiteral("your keyring went away");
}

// While the save waits, the list changes and another request sets the shared dialog's file name:
// the save still writes the entries it began with, to the file its own dialog picked, and no
// other file.
void Requests::saveWaitsAndWritesWhatWasChosen() {
    QFETCH(UnlockOutcome, outcome);
    QFETCH(QString, told);
    Form1& form = open();
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.bundle"));
    const QString other = m_dir->filePath(QStringLiteral("other.bundle"));
    saveUnlocked(other, {QStringLiteral("other's own")});
    const QByteArray otherBefore = readAll(other);
    QVERIFY(!otherBefore.isEmpty());

    fill(kEntries);
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command5);
    QCOMPARE(m_keys->requests, 1);
    EXPECT_WAITING(form, true);
    QCOMPARE(controlsOf(form).keyringWaitText->text(),
             QStringLiteral("Waiting for your keyring to be unlocked\u2026"));
    QVERIFY(controlsOf(form).keyringWaitCancel->isEnabled());
    QCOMPARE(m_messages->shown, QStringList());

    controlsOf(form).List2->Clear();
    controlsOf(form).List2->AddItem(QStringLiteral("added while waiting"));
    controlsOf(form).CDialog1->FileName = other;
    m_keys->end(outcome);

    EXPECT_WAITING(form, false);
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY2(m_messages->shown.front().contains(chosen) && m_messages->shown.front().contains(told),
             qPrintable(m_messages->shown.front()));
    QCOMPARE(readAll(other), otherBefore);
    if (outcome != UnlockOutcome::Unlocked) {
        QVERIFY(!QFile::exists(chosen));
        return;
    }
    // What was written is what the list held when the save began.
    fill({QStringLiteral("before")});
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command4);
    QCOMPARE(controlsOf(form).List2->Entries(), kEntries);
}

void Requests::openWaitsAndTakesNoInputMeanwhile_data() {
    QTest::addColumn<UnlockOutcome>("outcome");
    QTest::addColumn<QString>("told");
    QTest::newRow("unlocked") << UnlockOutcome::Unlocked << QString();
    QTest::newRow("stayed locked")
        << UnlockOutcome::StayedLocked << QStringLiteral("Unlock your keyring and open");
    QTest::newRow("service gone") << UnlockOutcome::ServiceGone
                                  << QStringLiteral("your keyring went away");
}

// Clicks and keys given while the open waits are refused, and none of them arrives afterwards: a
// "Clear bundle" clicked meanwhile does not empty what the open then loads.
void Requests::openWaitsAndTakesNoInputMeanwhile() {
    QFETCH(UnlockOutcome, outcome);
    QFETCH(QString, told);
    Form1& form = open();
    const QString bundle = m_dir->filePath(QStringLiteral("saved.bundle"));
    saveUnlocked(bundle, kEntries);

    fill({QStringLiteral("before")});
    m_dialogs->queueFile(bundle);
    click(controlsOf(form).Command4);
    EXPECT_WAITING(form, true);
    for (QPushButton* push : {controlsOf(form).Command6, controlsOf(form).Command9,
                              controlsOf(form).Command4, controlsOf(form).Command5})
        QTest::mouseClick(push, Qt::LeftButton);
    QTest::keyClick(controlsOf(form).Text1, Qt::Key_X);
    QCOMPARE(controlsOf(form).List2->Entries(), QStringList{QStringLiteral("before")});
    QCOMPARE(m_dialogs->shown.size(), 2u);

    m_keys->end(outcome);
    QCoreApplication::processEvents();
    EXPECT_WAITING(form, false);
    QCOMPARE(controlsOf(form).List2->Entries(),
             outcome == UnlockOutcome::Unlocked ? kEntries : QStringList{QStringLiteral("before")});
    QCOMPARE(controlsOf(form).Text1->text(), QString());
    QCOMPARE(m_dialogs->shown.size(), 2u);
    if (told.isEmpty()) {
        QCOMPARE(m_messages->shown, QStringList());
    } else {
        QCOMPARE(m_messages->shown.size(), 1);
        QVERIFY2(m_messages->shown.front().startsWith(QStringLiteral("Cannot open ") + bundle) &&
                     m_messages->shown.front().contains(told),
                 qPrintable(m_messages->shown.front()));
    }
    // The window takes input again.
    click(controlsOf(form).Command6);
    QCOMPARE(controlsOf(form).List2->ListCount(), 0);
}

void Requests::cancelWithdrawsTheRequest() {
    Form1& form = open();
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.bundle"));
    fill(kEntries);
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command5);
    EXPECT_WAITING(form, true);

    click(controlsOf(form).keyringWaitCancel);
    QCOMPARE(m_keys->withdrawn, 1);
    QVERIFY(!m_keys->waiting());
    EXPECT_WAITING(form, false);
    QCOMPARE(m_messages->shown,
             QStringList{QStringLiteral("You cancelled the wait for your keyring: ") + chosen +
                         QStringLiteral(" was not saved, and nothing was changed.")});
    QVERIFY(!QFile::exists(chosen));
    // The next request asks again.
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command5);
    QCOMPARE(m_keys->requests, 2);
}

// Quit reaches a handler through its menu entry even while the menu bar is disabled (assistive
// technology triggers the entry itself): it is refused, and the wait goes on to its end.
void Requests::quitDuringAWaitIsRefused() {
    Form1& form = open();
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.bundle"));
    fill(kEntries);
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command5);
    controlsOf(form).mnuQuit->trigger();
    controlsOf(form).mnuDisclaimer->trigger();
    QVERIFY(form.isVisible());
    QVERIFY(!controlsOf(form).Frame3->isVisible());
    QVERIFY(m_keys->waiting());

    m_keys->end(UnlockOutcome::Unlocked);
    QCOMPARE(m_messages->shown,
             QStringList{QStringLiteral("File ") + chosen + QStringLiteral(" saved!")});
    QVERIFY(form.isVisible());
}

// A handler's message box lets input in through its own event loop, and assistive technology
// presses a button of the window whatever dialog is up: no handler starts inside another, Quit
// included, and nothing of it runs later.
void Requests::noHandlerStartsInsideAnother() {
    Form1& form = open();
    controlsOf(form).List2->Clear();
    m_dialogs->queueFile(m_dir->filePath(QStringLiteral("any.bundle")));
    m_messages->during = [&form] {
        controlsOf(form).Command4->click();
        controlsOf(form).Command10->click();
        controlsOf(form).mnuQuit->trigger();
    };
    click(controlsOf(form).Command5);
    QCOMPARE(m_messages->shown, QStringList{QStringLiteral("Nothing to save!")});
    QCOMPARE(m_dialogs->shown.size(), 0u);
    QVERIFY(!controlsOf(form).Frame1->isVisible());
    QVERIFY(form.isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(m_dialogs->shown.size(), 0u);
    QVERIFY(form.isVisible());
    // Once the handler has ended, the window takes requests again.
    click(controlsOf(form).Command10);
    QVERIFY(controlsOf(form).Frame1->isVisible());
}

// The controls' connections are the only way to a handler, and they go through the guard: the
// window offers nothing by name (no slot, no invokable method) that a connection by name or
// QMetaObject::invokeMethod, say from a plug-in or a test, would start a handler through.
void Requests::handlersHaveNoWayInButTheGuard() {
    const QMetaObject& window = Form1::staticMetaObject;
    QStringList byName;
    for (int i = window.methodOffset(); i < window.methodCount(); ++i)
        byName << QString::fromLatin1(window.method(i).methodSignature());
    QCOMPARE(byName, QStringList());

    // Asked by name while a request waits, nothing starts.
    Form1& form = open();
    fill(kEntries);
    m_dialogs->queueFile(m_dir->filePath(QStringLiteral("chosen.bundle")));
    click(controlsOf(form).Command5);
    QVERIFY(m_keys->waiting());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No such method")));
    QVERIFY(!QMetaObject::invokeMethod(&form, "Command6_Click"));
    QCOMPARE(controlsOf(form).List2->Entries(), kEntries);
    m_keys->end(UnlockOutcome::StayedLocked);
}

// A session's end during a wait withdraws the request, says nothing, writes nothing, and quits
// with the clipboard's clear.
void Requests::signalDuringAWaitCancelsAndQuits() {
    Form1& form = open();
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.bundle"));
    controlsOf(form).Text2->setText(QStringLiteral("pw"));
    click(controlsOf(form).Command8);
    const QStringList copied = m_clipboard->calls;
    QCOMPARE(copied.last(), QStringLiteral("secret:pw"));
    fill(kEntries);
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command5);
    QVERIFY(m_keys->waiting());
    const QStringList told = m_messages->shown;

    form.quitFromSignal();
    QCOMPARE(m_keys->withdrawn, 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(m_messages->shown, told);
    QVERIFY(!QFile::exists(chosen));
    QCOMPARE(m_clipboard->calls, copied + QStringList{QStringLiteral("clear")});
}

void Requests::signalWhenIdleQuits() {
    Form1& form = open();
    form.quitFromSignal();
    QVERIFY(!form.isVisible());
}

// A signal that arrives while a handler shows its message (a modal box's own event loop) does not
// pull the window away from under the handler: the window closes once the handler has ended.
void Requests::signalDuringAHandlerQuitsOnceItEnds() {
    Form1& form = open();
    controlsOf(form).List2->Clear();
    bool shownWhileHandling = false;
    m_messages->during = [&form, &shownWhileHandling] {
        form.quitFromSignal();
        shownWhileHandling = form.isVisible();
    };
    click(controlsOf(form).Command5);
    QVERIFY(shownWhileHandling);
    QCOMPARE(m_messages->shown, QStringList{QStringLiteral("Nothing to save!")});
    QVERIFY(!form.isVisible());
}

// The handler only writes to a pipe; received() comes from the event loop, and the process lives
// on to quit in its own time.
void Requests::quitSignalsReachTheEventLoop() {
#ifdef Q_OS_WIN
    QSKIP("Windows sends no signals: its session's end comes as a window message, which "
          "tests/windows sends to the real window");
#else
    QuitRequests quitSignals;
    QVERIFY(quitSignals.isListening());
    QSignalSpy received(&quitSignals, &QuitRequests::received);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const int before = received.count();
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(received.count(), before);
        QTRY_COMPARE(received.count(), before + 1);
    }
#endif
}

void Requests::quitIsOneRequest_data() {
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("Quit from its menu entry") << false;
    QTest::newRow("Quit from a signal") << true;
}

// Quit's wait for the clipboard's clear is a nested loop. A second signal in it, Quit's menu entry,
// a button or a late message of the desktop change nothing: the one Quit goes on, the window stays
// until the wait is over, and closes once.
void Requests::quitIsOneRequest() {
    QFETCH(bool, bySignal);
    ClipboardWithAWait clipboard;
    LateShell shell;
    m_form = std::make_unique<Form1>(m_dir->path(),
                                     Services{*m_messages, *m_dialogs, shell, clipboard, *m_keys});
    Form1& form = *m_form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFile page(m_dir->filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    controlsOf(form).Text2->setText(QStringLiteral("pw"));
    click(controlsOf(form).Command8);
    controlsOf(form).mnuLoadHelp->trigger();
    QCOMPARE(m_messages->shown, QStringList{QStringLiteral("Added to clipboard!")});
    const int clearsBefore = clipboard.clears;

    int closes = 0;
    class CloseCounter final : public QObject {
    public:
        explicit CloseCounter(int& closes)
            : m_closes(closes) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close && event->isAccepted())
                ++m_closes;
            return false;
        }

    private:
        int& m_closes;
    } counter(closes);
    form.installEventFilter(&counter);
    bool shownThroughout = false;
    clipboard.during = [&] {
        form.quitFromSignal();
        controlsOf(form).mnuQuit->trigger();
        controlsOf(form).Command10->click();
        shell.tellNotOpened();
        // Deferred deletions run in a nested loop that was entered after they were asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        shownThroughout = form.isVisible();
    };
    if (bySignal)
        form.quitFromSignal();
    else
        controlsOf(form).mnuQuit->trigger();

    QVERIFY(shownThroughout);
    QCOMPARE(clipboard.waits, 1);
    QCOMPARE(clipboard.clears, clearsBefore + 1);
    QVERIFY(!controlsOf(form).Frame1->isVisible());
    QVERIFY(!form.isVisible());
    QCOMPARE(m_messages->shown, QStringList{QStringLiteral("Added to clipboard!")});
    QCoreApplication::processEvents();
    QCOMPARE(closes, 1);
    form.removeEventFilter(&counter);
}

void Requests::desktopMessageDuringAWaitComesAfterIt_data() {
    QTest::addColumn<bool>("duringTheSavesBox");
    QTest::newRow("while the save waits") << false;
    QTest::newRow("while the save's own box is up") << true;
}

// The desktop says that nothing took the help page while a save waits for the keyring, or while
// the save's own box is up. Its box comes once the save has ended, as a request of its own, never
// inside the save's; the save is written once; a quit signal in that box ends the program.
void Requests::desktopMessageDuringAWaitComesAfterIt() {
    QFETCH(bool, duringTheSavesBox);
    LateShell shell;
    m_form = std::make_unique<Form1>(
        m_dir->path(), Services{*m_messages, *m_dialogs, shell, *m_clipboard, *m_keys});
    Form1& form = *m_form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QFile page(m_dir->filePath(QStringLiteral("index.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.close();
    controlsOf(form).mnuLoadHelp->trigger();
    const QString chosen = m_dir->filePath(QStringLiteral("chosen.bundle"));
    fill(kEntries);
    m_dialogs->queueFile(chosen);
    click(controlsOf(form).Command5);
    QVERIFY(m_keys->waiting());

    if (duringTheSavesBox) {
        m_messages->during = [&] {
            shell.tellNotOpened();
            QCOMPARE(m_messages->shown.size(), 1);
            // The next box, the desktop's own, ends the program.
            m_messages->during = [&form] {
                form.quitFromSignal();
            };
        };
    } else {
        shell.tellNotOpened();
        QCOMPARE(m_messages->shown, QStringList());
        QVERIFY(controlsOf(form).keyringWait->isVisible());
        m_messages->during = [&] {
            QCOMPARE(m_messages->shown.size(), 1);
            m_messages->during = [&form] {
                form.quitFromSignal();
            };
        };
    }
    m_keys->end(UnlockOutcome::Unlocked);

    QCOMPARE(m_messages->shown.size(), 2);
    QCOMPARE(m_messages->shown[0], QStringLiteral("File ") + chosen + QStringLiteral(" saved!"));
    QVERIFY2(m_messages->shown[1].startsWith(QStringLiteral("Cannot show the help page ")),
             qPrintable(m_messages->shown[1]));
    QCOMPARE(m_messages->deepest, 1);
    QVERIFY(QFile::exists(chosen));
    QVERIFY(!form.isVisible());
}

QTEST_MAIN(Requests)
#include "tst_requests.moc"
