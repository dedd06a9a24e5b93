// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BundleFixtures.h"

#include <QFile>
#include <QStandardPaths>

namespace quellmark::testing {

// Points HOME at a temporary folder and blanks the session bus address until the destructor puts
// back the values saved here. Qt's test mode stays on afterwards.
ScopedHome::ScopedHome()
    : m_previousHome(qgetenv("HOME")) {
    if (!m_home.isValid())
        qFatal("cannot make a temporary home");
    // Left empty when unset, so the destructor can tell unset from blank.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        m_previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray(""));
}

ScopedHome::~ScopedHome() {
    qputenv("HOME", m_previousHome);
    if (m_previousBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *m_previousBus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// Qt's test mode moves the generic data folder to .qttest/share under HOME.
QString ScopedHome::keyFolder() const {
    return m_home.path() + QStringLiteral("/.qttest/share/quellmark");
}

} // namespace quellmark::testing
