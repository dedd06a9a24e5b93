// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BundleFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quellmark::testing {
namespace {

QString testKeyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/quellmark");
}

} // namespace

// Windows finds the user's folders through the user's profile, never through a variable: the key
// folder stays where Qt's test mode puts it, and a home of its own is made by putting whatever
// lies there aside (the home before this one) until this home ends.
ScopedHome::ScopedHome() {
    if (!m_home.isValid())
        qFatal("cannot make a temporary home");
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = testKeyFolder();
    if (QFileInfo::exists(folder)) {
        if (!QDir().rename(folder, m_home.filePath(QStringLiteral("earlier"))))
            qFatal("cannot put the key folder %s aside", qPrintable(folder));
        m_putAside = true;
    }
}

ScopedHome::~ScopedHome() {
    const QString folder = testKeyFolder();
    const QFileInfo left(folder);
    if (left.isDir() && !left.isSymLink() && !left.isJunction())
        QDir(folder).removeRecursively();
    else
        QFile::remove(folder);
    if (m_putAside && !QDir().rename(m_home.filePath(QStringLiteral("earlier")), folder))
        qWarning("cannot bring the key folder %s back", qPrintable(folder));
}

QString ScopedHome::keyFolder() const {
    return testKeyFolder();
}

} // namespace quellmark::testing
