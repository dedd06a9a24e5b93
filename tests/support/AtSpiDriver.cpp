// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AtSpiDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>

namespace quellmark::testing {
namespace {

// Reading every object of the window over the bus takes a few seconds; a driver that hangs
// fails the test instead of hanging it.
constexpr int kDriverTimeoutMs = 120'000;

bool runDriver(const QStringList& arguments, QByteArray& output, QString& error) {
    QProcess driver;
    // The system's Python, where Debian installs the AT-SPI bindings.
    driver.setProgram(QStringLiteral("/usr/bin/python3"));
    driver.setArguments(QStringList{QStringLiteral(QUELLMARK_ATSPI_DRIVER)} + arguments);
    QEventLoop loop;
    QObject::connect(&driver, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&driver, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(kDriverTimeoutMs, &loop, &QEventLoop::quit);
    driver.start();
    // The program must keep answering while the driver asks, so the wait runs its event loop.
    loop.exec();
    if (driver.state() != QProcess::NotRunning) {
        driver.kill();
        driver.waitForFinished();
        error = QStringLiteral("the AT-SPI driver did not finish in time");
        return false;
    }
    output = driver.readAllStandardOutput();
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0) {
        error = QStringLiteral("the AT-SPI driver failed (%1): %2")
                    .arg(driver.exitCode())
                    .arg(QString::fromUtf8(driver.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

QStringList strings(const QJsonValue& value) {
    QStringList all;
    for (const QJsonValue& item : value.toArray())
        all << item.toString();
    return all;
}

} // namespace

bool readAccessibilityTree(QList<AccessibleObject>& tree, QString& error) {
    QByteArray output;
    if (!runDriver({QStringLiteral("tree"), QString::number(QCoreApplication::applicationPid())},
                   output, error))
        return false;
    tree.clear();
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.isEmpty()) {
            error = QStringLiteral("the AT-SPI driver wrote an unreadable line: ") +
                    QString::fromUtf8(line);
            return false;
        }
        tree.append(AccessibleObject{object.value(QLatin1String("path")).toString(),
                                     object.value(QLatin1String("role")).toString(),
                                     object.value(QLatin1String("name")).toString(),
                                     strings(object.value(QLatin1String("states"))),
                                     strings(object.value(QLatin1String("actions")))});
    }
    return true;
}

bool pressOverAtSpi(const QString& name, const QString& role, QString& error) {
    QStringList arguments{QStringLiteral("press"),
                          QString::number(QCoreApplication::applicationPid()), name};
    if (!role.isEmpty())
        arguments << role;
    QByteArray output;
    return runDriver(arguments, output, error);
}

} // namespace quellmark::testing
