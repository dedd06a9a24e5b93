#include "app/Form1.h"
#include "platform/ClipboardService.h"
#include "platform/FileDialogService.h"
#include "platform/MessageService.h"
#include "platform/ShellService.h"

#include <QApplication>
#include <sys/prctl.h>

int main(int argc, char* argv[]) {
    // Keys and decrypted bundles pass through this process's memory: no core dump may carry them,
    // and no other process of the same user may attach to read them.
    ::prctl(PR_SET_DUMPABLE, 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    QApplication::setApplicationVersion(QStringLiteral(QUELLMARK_VERSION));
    // The installed .desktop entry's id, so the desktop ties the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quellmark.Quellmark"));

    quellmark::QtMessageService messages;
    quellmark::QtFileDialogService fileDialogs;
    quellmark::DesktopShellService shell;
    quellmark::QtClipboardService clipboard;
    auto* window = new quellmark::Form1(QCoreApplication::applicationDirPath(),
                                        {messages, fileDialogs, shell, clipboard});
    window->setAttribute(Qt::WA_DeleteOnClose);
    messages.setParent(window);
    fileDialogs.setParent(window);
    window->show();
    return QApplication::exec();
}
