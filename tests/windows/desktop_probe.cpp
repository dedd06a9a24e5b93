// SPDX-License-Identifier: GPL-3.0-or-later
// The real window on Windows' own platform, with the program's own clipboard and its quit
// requests wired as the program wires them, for the tests that look at it from another process.
// Its password box holds QUELLMARK_PROBE_PASSWORD; once the window is shown the password's copy
// button is pressed. The password stays as long as the program lets it, or
// QUELLMARK_PROBE_LIFETIME_MS when that is set. It reports on stdout "window <handle>" (the
// window's HWND, in decimal) once shown, "copied", "expired" when the password's time has run
// out, "session end" when a quit request arrives, then "window closed" or "window shown" once the
// window has handled it, and "quit" when the event loop has ended.
#include "app/Form1.h"
#include "keys/UserKeyStore.h"
#include "platform/services/ClipboardService.h"
#include "platform/system/QuitRequests.h"
#include "support/FormControls.h"
#include "support/ProbeLines.h"
#include "support/Recorders.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>

using namespace quellmark;
using quellmark::testing::controlsOf;
using quellmark::testing::say;

namespace {

class PrintingMessages final : public MessageService {
public:
    void MsgBox(const QString& prompt) override { say("message: " + prompt.toUtf8()); }
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QTemporaryDir folder;
    PrintingMessages messages;
    testing::ScriptedFileDialogs fileDialogs;
    testing::RecordingShell shell;
    QtClipboardService clipboard;
    UserKeyStore keys;
    Services services{messages, fileDialogs, shell, clipboard, keys};
    if (qEnvironmentVariableIsSet("QUELLMARK_PROBE_LIFETIME_MS"))
        services.passwordLifetime =
            std::chrono::milliseconds(qEnvironmentVariableIntValue("QUELLMARK_PROBE_LIFETIME_MS"));
    Form1 form(folder.path(), services);
    controlsOf(form).Text2->setText(qEnvironmentVariable("QUELLMARK_PROBE_PASSWORD"));

    // As the program connects them: a quit request is Quit.
    QuitRequests quitRequests;
    QObject::connect(&quitRequests, &QuitRequests::received, [] { say("session end"); });
    QObject::connect(&quitRequests, &QuitRequests::received, &form, &Form1::quitFromSignal);
    QObject::connect(&quitRequests, &QuitRequests::received, &form,
                     [&form] { say(form.isVisible() ? "window shown" : "window closed"); });
    // Runs after the program's own handler, which connected first.
    auto* expiry = form.findChild<QTimer*>(QStringLiteral("passwordExpiry"));
    QObject::connect(expiry, &QTimer::timeout, [] { say("expired"); });

    form.show();
    QTimer::singleShot(0, &form, [&form] {
        say("window " + QByteArray::number(quintptr(form.winId())));
        controlsOf(form).Command8->click();
        say("copied");
    });
    const int status = QApplication::exec();
    say("quit");
    return status;
}
