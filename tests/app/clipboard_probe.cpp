// SPDX-License-Identifier: GPL-3.0-or-later
// The real window with the program's own clipboard, run natively on a compositor for the
// clipboard tests. Its password box holds "s3cret" and the password's "c" button has the focus,
// so a Space pressed through the compositor copies it; Ctrl+Q chooses Quit. It reports on stdout
// what the test waits for ("ready", "active", "inactive", "key" for each key pressed in it,
// "message: ...", "expired", "quit") and takes "expire" on stdin: the password's time runs out
// now, and "copy": the "c" button is pressed, where no key can be typed. SIGTERM, SIGHUP and
// SIGINT reach the window as they do in the program; each says "signal" as it arrives and
// "handled: window shown" or "handled: window closed" once the window has handled it, and Quit's
// wait for the desktop to take the clear says "clear-wait" as it begins and "clear-waited" as it
// ends.
#include "app/Form1.h"
#include "keys/UserKeyStore.h"
#include "platform/services/ClipboardService.h"
#include "platform/system/QuitRequests.h"
#include "support/FormControls.h"
#include "support/ProbeLines.h"
#include "support/Recorders.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace quellmark;
using quellmark::testing::say;

namespace {

class PrintingMessages final : public MessageService {
public:
    void MsgBox(const QString& prompt) override { say("message: " + prompt.toUtf8()); }
};

// The system clipboard, telling when Quit waits for it.
class ReportingClipboard final : public ClipboardService {
public:
    void Clear() override { m_clipboard.Clear(); }
    void SetText(const QString& text) override { m_clipboard.SetText(text); }
    QByteArray SetSecretText(const QString& text) override {
        return m_clipboard.SetSecretText(text);
    }
    bool HoldsSecretText(const QByteArray& token) const override {
        return m_clipboard.HoldsSecretText(token);
    }
    void WithholdSecretText(const QByteArray& token) override {
        m_clipboard.WithholdSecretText(token);
    }
    void WaitForClear() override {
        say("clear-wait");
        m_clipboard.WaitForClear();
        say("clear-waited");
    }
    bool ClearNeedsFreshInput() const override { return m_clipboard.ClearNeedsFreshInput(); }

private:
    QtClipboardService m_clipboard;
};

class KeyReporter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key passes through the filter once for each object on its way; the window is first.
        if (event->type() == QEvent::KeyPress && event->spontaneous() && watched->isWindowType())
            say("key");
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    PrintingMessages messages;
    testing::ScriptedFileDialogs fileDialogs;
    testing::RecordingShell shell;
    ReportingClipboard clipboard;
    UserKeyStore keyStore;
    // Long enough never to run out by itself: the test says when.
    Form1 form(folder.path(),
               {messages, fileDialogs, shell, clipboard, keyStore, std::chrono::hours(1)});
    quellmark::testing::controlsOf(form).mnuQuit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quellmark::testing::controlsOf(form).Text2->setText(QStringLiteral("s3cret"));

    QObject::connect(&app, &QGuiApplication::applicationStateChanged,
                     [](Qt::ApplicationState state) {
                         say(state == Qt::ApplicationActive ? "active" : "inactive");
                     });
    auto* expiry = form.findChild<QTimer*>(QStringLiteral("passwordExpiry"));
    const auto lifetime = expiry->intervalAsDuration();
    // Runs after the program's own handler, which connected first.
    QObject::connect(expiry, &QTimer::timeout, [expiry, lifetime] {
        expiry->setInterval(lifetime);
        say("expired");
    });
    const testing::StdinLines commands([&](const QByteArray& line) {
        if (line == "expire" && expiry->isActive())
            expiry->start(0);
        if (line == "copy")
            quellmark::testing::controlsOf(form).Command8->click();
    });

    QuitRequests quitSignals;
    QObject::connect(&quitSignals, &QuitRequests::received, [] { say("signal"); });
    QObject::connect(&quitSignals, &QuitRequests::received, &form, &Form1::quitFromSignal);
    QObject::connect(&quitSignals, &QuitRequests::received, &form, [&form] {
        say(form.isVisible() ? "handled: window shown" : "handled: window closed");
    });

    KeyReporter keys;
    app.installEventFilter(&keys);

    form.show();
    quellmark::testing::controlsOf(form).Command8->setFocus(Qt::OtherFocusReason);
    QTimer::singleShot(0, [] { say("ready"); });
    const int status = QApplication::exec();
    say("quit");
    return status;
}
