// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StandInOpener.h"

#include <QFile>

namespace quellmark::testing {

StandInOpener::StandInOpener(Ending ending) {
    switch (ending) {
    case Ending::Succeeds:
        m_ending = QStringLiteral("succeeds");
        break;
    case Ending::Fails:
        m_ending = QStringLiteral("fails");
        break;
    case Ending::NeverEnds:
        m_ending = QStringLiteral("succeeds-once-released");
        break;
    case Ending::FailsOnceReleased:
        m_ending = QStringLiteral("fails-once-released");
        break;
    }
}

StandInOpener::~StandInOpener() {
    // Runs before m_dir is destroyed, so the flag still has a folder to go in.
    release();
}

QStringList StandInOpener::program() const {
    return {QStringLiteral(QUELLMARK_STAND_IN_OPENER), m_dir.path(), m_ending};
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
