// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StandInOpener.h"

#include <QFile>

namespace quellmark::testing {

// Writes a small shell script into a temporary folder and talks to it through files there. The
// script appends its address to "opened", which opened() reads back, and the waiting endings poll
// for "release", which release() creates. That file stays, so openers started later end without
// waiting.
StandInOpener::StandInOpener(Ending ending) {
    QString ends;
    switch (ending) {
    case Ending::Succeeds:
        ends = QStringLiteral("exit 0\n");
        break;
    case Ending::Fails:
        ends = QStringLiteral("echo \"xdg-open: no method available for opening '$1'\" >&2\n"
                              "exit 3\n");
        break;
    case Ending::NeverEnds:
    case Ending::FailsOnceReleased:
        // Also ends once the folder is gone, so that no stand-in outlives its test.
        ends =
            QStringLiteral("while [ -d \"$dir\" ] && [ ! -e \"$dir/release\" ]; do\n"
                           "    sleep 0.05\n"
                           "done\n") +
            (ending == Ending::NeverEnds ? QStringLiteral("exit 0\n") : QStringLiteral("exit 3\n"));
        break;
    }
    QFile script(m_dir.filePath(QStringLiteral("opener")));
    if (!script.open(QIODevice::WriteOnly))
        qFatal("cannot write the stand-in opener");
    // The address is noted before the ending runs, so opened() can see it while the script still
    // waits. arg fills only %1; the %s is left for printf.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "dir='%1'\n"
                                "printf '%s\\n' \"$1\" >> \"$dir/opened\"\n")
                     .arg(m_dir.path())
                     .toUtf8() +
                 ends.toUtf8());
    // Closed before use, because Linux refuses to execute a file that is still open for writing.
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

StandInOpener::~StandInOpener() {
    release();
}

QStringList StandInOpener::program() const {
    return {m_dir.filePath(QStringLiteral("opener"))};
}

QStringList StandInOpener::opened() const {
    QFile log(m_dir.filePath(QStringLiteral("opened")));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
    // "a\nb\n" splits into "a", "b" and an empty string.
    lines.removeLast(); // after the last line's end
    return lines;
}

void StandInOpener::release() {
    QFile flag(m_dir.filePath(QStringLiteral("release")));
    flag.open(QIODevice::WriteOnly);
}

} // namespace quellmark::testing
