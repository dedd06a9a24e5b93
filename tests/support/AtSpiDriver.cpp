// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/AtSpiDriver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace quellmark::testing {
namespace {

// Reading every object of the window over the bus takes a few seconds; a driver that hangs
// fails the test instead of hanging it.
constexpr int kDriverTimeoutMs = 120'000;

// Runs the driver script once with the given arguments and waits for it in a local event loop. It
// returns true only when the process ended normally with exit code 0, and its standard output is
// then in output. On false, error says why, and output has not been written.
bool runDriver(const QStringList& arguments, QByteArray& output, QString& error) {
    QProcess driver;
    // The system's Python, where Debian installs the AT-SPI bindings.
    driver.setProgram(QStringLiteral("/usr/bin/python3"));
    // The script path comes first, then its own arguments. The list goes to the process without a
    // shell, so names with blanks or quotes need no escaping.
    driver.setArguments(QStringList{QStringLiteral(QUELLMARK_ATSPI_DRIVER)} + arguments);
    QEventLoop loop;
    // Three things can end the wait: the process finishing, a process error, or the time limit.
    // The loop does not say which it was, so the process state is asked afterwards.
    QObject::connect(&driver, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&driver, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when this function returns
    // goes away with the loop instead of firing into a dead one.
    QTimer::singleShot(kDriverTimeoutMs, &loop, &QEventLoop::quit);
    driver.start();
    // The program must keep answering while the driver asks, so the wait runs its event loop.
    loop.exec();
    if (driver.state() != QProcess::NotRunning) {
        // The killed process is waited for here, so that the QProcess is not destroyed while its
        // child still runs.
        driver.kill();
        driver.waitForFinished();
        error = QStringLiteral("the AT-SPI driver did not finish in time");
        return false;
    }
    output = driver.readAllStandardOutput();
    // The exit status is asked first because the exit code means something only after a normal
    // exit. A driver that ends with code 2 gives "failed (2): " followed by what it wrote to
    // standard error.
    if (driver.exitStatus() != QProcess::NormalExit || driver.exitCode() != 0) {
        error = QStringLiteral("the AT-SPI driver failed (%1): %2")
                    .arg(driver.exitCode())
                    .arg(QString::fromUtf8(driver.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

// Turns a JSON array into a list of strings. A value that is missing or is no array gives an empty
// list, and an item that is no string gives an empty string in its place.
QStringList strings(const QJsonValue& value) {
    QStringList all;
    for (const QJsonValue& item : value.toArray())
        all << item.toString();
    return all;
}

} // namespace

// Has the driver list this process, found by its process id, and reads one JSON object from each
// output line. When the driver itself fails, tree keeps its old content; when a line cannot be
// read, tree holds the objects before that line.
bool readAccessibilityTree(QList<AccessibleObject>& tree, QString& error) {
    QByteArray output;
    if (!runDriver({QStringLiteral("tree"), QString::number(QCoreApplication::applicationPid())},
                   output, error))
        return false;
    tree.clear();
    // Output that ends in a line break splits into one empty piece more than it has lines, so
    // "a\nb\n" gives "a", "b" and "". Empty pieces are therefore skipped rather than reported.
    for (const QByteArray& line : output.split('\n')) {
        if (line.isEmpty())
            continue;
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Text that is not JSON, or JSON that is no object, also comes out as an empty object, so
        // this one test catches both.
        if (object.isEmpty()) {
            error = QStringLiteral("the AT-SPI driver wrote an unreadable line: ") +
                    QString::fromUtf8(line);
            return false;
        }
        tree.append(AccessibleObject{object.value(QLatin1String("path")).toString(),
                                     object.value(QLatin1String("role")).toString(),
                                     object.value(QLatin1String("name")).toString(),
                                     strings(object.value(QLatin1String("states"))),
                                     strings(object.value(QLatin1String("actions"))),
                                     object.value(QLatin1String("description")).toString()});
    }
    return true;
}

// Success is the driver's exit code alone; what it prints is dropped. For the name "Open" and the
// role "push button" the arguments are press, the process id, Open, push button.
bool pressOverAtSpi(const QString& name, const QString& role, QString& error) {
    QStringList arguments{QStringLiteral("press"),
                          QString::number(QCoreApplication::applicationPid()), name};
    // An empty role is left out altogether, so the driver gets one argument fewer instead of an
    // empty one.
    if (!role.isEmpty())
        arguments << role;
    QByteArray output;
    return runDriver(arguments, output, error);
}

// Unlike the tree, the whole output is parsed as a single JSON object. The role is passed on even
// when it is empty.
bool readTextOverAtSpi(const QString& name, const QString& role, QJsonObject& answer,
                       QString& error) {
    QByteArray output;
    if (!runDriver({QStringLiteral("text"), QString::number(QCoreApplication::applicationPid()),
                    name, role},
                   output, error))
        return false;
    answer = QJsonDocument::fromJson(output).object();
    if (answer.isEmpty()) {
        error = QStringLiteral("the AT-SPI driver wrote no answer: ") + QString::fromUtf8(output);
        return false;
    }
    return true;
}

// Ends a watcher that is still running, as after a start() or stop() that timed out, before the
// QProcess member is destroyed.
AtSpiWatch::~AtSpiWatch() {
    if (m_driver.state() != QProcess::NotRunning) {
        m_driver.kill();
        m_driver.waitForFinished();
    }
}

// Starts the watcher and keeps the event loop running until its first full line arrives, it ends,
// or the time limit passes. It must come before stop(), which reads the rest of the same process's
// output.
bool AtSpiWatch::start(QWidget* anyWidget, QString& error) {
    m_driver.setProgram(QStringLiteral("/usr/bin/python3"));
    m_driver.setArguments({QStringLiteral(QUELLMARK_ATSPI_DRIVER), QStringLiteral("watch"),
                           QString::number(QCoreApplication::applicationPid())});
    QEventLoop loop;
    // Output can arrive in pieces, so the wait ends only at a complete line. The loop is the
    // connection's context, so the lambda and the locals it refers to are not used once this
    // function has returned.
    QObject::connect(&m_driver, &QProcess::readyReadStandardOutput, &loop, [&] {
        if (m_driver.canReadLine())
            loop.quit();
    });
    QObject::connect(&m_driver, &QProcess::finished, &loop, &QEventLoop::quit);
    // Qt's bridge sends an event only once it has learnt that someone listens for it, so the
    // start mark is sent again until the watcher hears it.
    // The watcher reads the mark from the widget, so it stays until the watcher has seen it.
    const QString description = anyWidget->accessibleDescription();
    QTimer mark;
    QObject::connect(&mark, &QTimer::timeout, &loop, [&] {
        anyWidget->setAccessibleDescription(QStringLiteral("quellmark: start of watch"));
    });
    mark.start(100);
    QTimer::singleShot(kDriverTimeoutMs, &loop, &QEventLoop::quit);
    m_driver.start();
    loop.exec();
    mark.stop();
    anyWidget->setAccessibleDescription(description);
    // Reading the line here also takes "ready" out of the buffer, which leaves only events for
    // stop() to parse.
    if (!m_driver.canReadLine() || m_driver.readLine().trimmed() != "ready") {
        error = QStringLiteral("the AT-SPI watcher did not start: ") +
                QString::fromUtf8(m_driver.readAllStandardError()).trimmed();
        return false;
    }
    return true;
}

bool AtSpiWatch::stop(QWidget* anyWidget, QList<QJsonObject>& events, QString& error) {
    // Sent after everything watched, so it arrives after it too.
    const QString description = anyWidget->accessibleDescription();
    anyWidget->setAccessibleDescription(QStringLiteral("quellmark: end of watch"));
    QEventLoop loop;
    QObject::connect(&m_driver, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kDriverTimeoutMs, &loop, &QEventLoop::quit);
    // If the watcher has already ended, its finished signal will not come again, and waiting for
    // it would last the whole time limit.
    if (m_driver.state() != QProcess::NotRunning)
        loop.exec();
    // Put back only after the wait, because the watcher reads the mark from the widget itself.
    anyWidget->setAccessibleDescription(description);
    if (m_driver.state() != QProcess::NotRunning || m_driver.exitCode() != 0) {
        error = QStringLiteral("the AT-SPI watcher failed: ") +
                QString::fromUtf8(m_driver.readAllStandardError()).trimmed();
        return false;
    }
    events.clear();
    for (const QByteArray& line : m_driver.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            events.append(QJsonDocument::fromJson(line).object());
    return true;
}

} // namespace quellmark::testing
