// SPDX-License-Identifier: GPL-3.0-or-later
// Which session bus this session is set up to use, as GLib finds it: only a session with none
// counts as having no keyring, so a bus that is set up but gone must never read as none, and what
// GLib passes over must not read as a bus.

#include "keys/SessionBus.h"
#include "support/DeadSocket.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Sets a variable for the test's length, or unsets it, and puts it back afterwards.
class ScopedVariable final {
public:
    ScopedVariable(const char* name, std::optional<QByteArray> value)
        : m_name(name) {
        if (qEnvironmentVariableIsSet(name))
            m_previous = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable() {
        if (m_previous)
            qputenv(m_name, *m_previous);
        else
            qunsetenv(m_name);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

enum class AtBus { Nothing, Socket, File };

} // namespace

Q_DECLARE_METATYPE(AtBus)
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class SessionBusTest final : public QObject {
    Q_OBJECT

private slots:
    void configured_data();
    void configured();
};

void SessionBusTest::configured_data() {
    QTest::addColumn<std::optional<QByteArray>>("address");
    // Whether XDG_RUNTIME_DIR names the folder; without it, the bus is looked for in the cache
    // folder, as GLib does.
    QTest::addColumn<bool>("runtimeFolder");
    QTest::addColumn<AtBus>("atBus");
    QTest::addColumn<bool>("configured");
    // "@bus" stands for the bus socket's path.
    QTest::addColumn<QString>("where");

    const std::optional<QByteArray> unset;
    const QByteArray gone("unix:path=/nonexistent/quellmark-ended-bus");
    QTest::newRow("an address, whether or not a bus answers there")
        << std::optional(gone) << true << AtBus::Nothing << true << QString::fromLatin1(gone);
    QTest::newRow("an empty address, whatever the runtime folder holds")
        << std::optional(QByteArray()) << true << AtBus::Socket << false << QString();
    QTest::newRow("no address, a socket in the runtime folder")
        << unset << true << AtBus::Socket << true << QStringLiteral("@bus");
    QTest::newRow("no address, a socket in the cache folder without a runtime folder")
        << unset << false << AtBus::Socket << true << QStringLiteral("@bus");
    QTest::newRow("no address, a file that is no socket")
        << unset << true << AtBus::File << false << QString();
    QTest::newRow("no address, nothing") << unset << true << AtBus::Nothing << false << QString();
}

void SessionBusTest::configured() {
    QFETCH(std::optional<QByteArray>, address);
    QFETCH(bool, runtimeFolder);
    QFETCH(AtBus, atBus);
    QFETCH(bool, configured);
    QFETCH(QString, where);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const QString cache = dir.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(cache));
    const QString bus = (runtimeFolder ? runtime : cache) + QStringLiteral("/bus");
    switch (atBus) {
    case AtBus::Nothing:
        break;
    case AtBus::Socket:
        QVERIFY(leaveDeadSocket(bus));
        break;
    case AtBus::File: {
        QFile file(bus);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    }
    const ScopedVariable addressVariable("DBUS_SESSION_BUS_ADDRESS", address);
    const ScopedVariable runtimeVariable("XDG_RUNTIME_DIR",
                                         runtimeFolder ? std::optional(QFile::encodeName(runtime))
                                                       : std::nullopt);
    const ScopedVariable cacheVariable("XDG_CACHE_HOME", QFile::encodeName(cache));

    const SessionBus found = configuredSessionBus();
    QCOMPARE(found.configured, configured);
    QCOMPARE(found.where, where.replace(QStringLiteral("@bus"), bus));
}

QTEST_GUILESS_MAIN(SessionBusTest)
#include "tst_session_bus.moc"
