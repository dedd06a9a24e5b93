// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"
#include "keys/UserKeyStore.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/FileDialogService.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "platform/system/Console.h"
#include "platform/system/ProcessHardening.h"
#include "platform/system/QuitRequests.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// What getopt-based tools return for a command line they do not accept.
constexpr int kUsageError = 2;

void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Qt's own command-line options, which QApplication takes out of the arguments once it is built.
// The command line is answered before that, so that --help and --version need no display; these
// are accepted there unseen and left for QApplication. With a value: the option takes one.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"name", true},
    {"title", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
};

// Answers --help and --version, and refuses every other argument: the program takes no files or
// options of its own, so anything else is a mistake that must not silently start the window.
// Returns the exit status when the program should stop here, nothing when it should run. Needs a
// QCoreApplication (the usage line names the program as started) but nothing graphical.
std::optional<int> answerCommandLine() {
    QCommandLineParser parser;
    // Qt's options are single-dash words (-platform offscreen); ours read the same either way.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Keep your traffic-exchange sites and their logins in one bundle."));
    // Our own help option rather than addHelpOption(): that one also offers --help-all, whose text
    // only process() can print, and process() leaves through exit() without unwinding.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    for (const QtOption& qtOption : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qtOption.name));
        if (qtOption.takesValue)
            option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    const QString helpText = parser.helpText();
    const auto refuse = [&helpText](const QString& reason) {
        print(stderr, QStringLiteral("quellmark: %1\n%2\n")
                          .arg(reason, helpText.section(QLatin1Char('\n'), 0, 0)));
        return kUsageError;
    };
    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(stray.constFirst()));
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        return 0;
    }
    if (parser.isSet(help)) {
        print(stdout, helpText);
        return 0;
    }
    return std::nullopt;
}

// The program's messages, until a quit signal has come: from then on none is shown.
class QuittingMessages final : public quellmark::MessageService {
public:
    QuittingMessages(quellmark::MessageService& shown, const bool& quitAsked)
        : m_shown(shown)
        , m_quitAsked(quitAsked) {}
    void MsgBox(const QString& prompt) override {
        if (!m_quitAsked)
            m_shown.MsgBox(prompt);
    }

private:
    quellmark::MessageService& m_shown;
    const bool& m_quitAsked;
};

} // namespace

int main(int argc, char* argv[]) {
    quellmark::hardenProcess();
    QCoreApplication::setApplicationName(QStringLiteral("Quellmark"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUELLMARK_VERSION));
    // The command line is answered by a plain core application, so that --help, --version and a
    // refusal work over ssh or on a console, where building the window's application would abort
    // for want of a display. With no arguments there is nothing to answer.
    if (argc > 1) {
        quellmark::useParentConsole();
        const QCoreApplication commandLine(argc, argv);
        if (const std::optional<int> status = answerCommandLine())
            return *status;
    }

    QApplication app(argc, argv);
    // The installed .desktop entry's id, so the desktop ties the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quellmark.Quellmark"));

    quellmark::QtMessageService shownMessages;
    quellmark::QtFileDialogService fileDialogs;
    quellmark::DesktopShellService shell;
    quellmark::QtClipboardService clipboard;
    quellmark::UserKeyStore keys;
    // Quit requests (signals, the session's end) count from here on, before the window exists and
    // while a start-up message is up: start-up is cut short (its box closed, the messages after it
    // left unsaid), then the program ends as Quit does.
    bool quitAsked = false;
    QuittingMessages messages(shownMessages, quitAsked);
    std::unique_ptr<quellmark::Form1> window;
    quellmark::QuitRequests quitRequests;
    QObject::connect(&quitRequests, &quellmark::QuitRequests::received, [&quitAsked, &window] {
        if (window) {
            window->quitFromSignal();
            return;
        }
        quitAsked = true;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->isModal())
                top->close();
        }
    });
    // Set once the window is whole: a signal during its start-up only marks the quit.
    window = std::make_unique<quellmark::Form1>(
        QCoreApplication::applicationDirPath(),
        quellmark::Services{messages, fileDialogs, shell, clipboard, keys});
    shownMessages.setParent(window.get());
    fileDialogs.setParent(window.get());
    if (quitAsked) {
        window->quitFromSignal();
        return 0;
    }
    window->show();
    // The window is deleted here, once the event loop has returned, never from inside a nested
    // loop that still uses it.
    return QApplication::exec();
}
