// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's opener as the tests stand it in (StandInOpener.h):
//
//   stand_in_opener <folder> <ending> <address>
//
// notes the address in <folder>/opened, one a line, then ends as <ending> says: "succeeds",
// "fails" (as xdg-open does on a desktop with no handler), or "succeeds-once-released" and
// "fails-once-released", which wait until <folder>/release is there (or the folder is gone, so
// that no stand-in outlives its test).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 4)
        return 2;
    const QDir folder(arguments[1]);
    const QString ending = arguments[2];
    const QString address = arguments[3];
    QFile opened(folder.filePath(QStringLiteral("opened")));
    if (!opened.open(QIODevice::WriteOnly | QIODevice::Append) ||
        opened.write((address + QLatin1Char('\n')).toUtf8()) < 0)
        return 2;
    opened.close();
    if (ending.endsWith(QLatin1String("-once-released"))) {
        while (folder.exists() && !QFileInfo::exists(folder.filePath(QStringLiteral("release"))))
            QThread::msleep(50);
    }
    if (ending.startsWith(QLatin1String("fails"))) {
        std::fprintf(stderr, "xdg-open: no method available for opening '%s'\n",
                     qPrintable(address));
        return 3;
    }
    return 0;
}
