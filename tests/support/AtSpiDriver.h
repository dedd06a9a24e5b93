// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

class QWidget;

namespace quellmark::testing {

// One object of this program's accessibility tree, as a screen reader receives it over the AT-SPI
// bus (tests/support/atspi_driver.py). Roles and states are AT-SPI's own names ("push button",
// "showing").
struct AccessibleObject {
    QString path; // child indices from the application down, joined by '/'
    QString role;
    QString name;
    QStringList states;
    QStringList actions;
    QString description;

    bool has(const char* state) const { return states.contains(QLatin1String(state)); }
    QString parentPath() const { return path.section(QLatin1Char('/'), 0, -2); }
};

// Both run the driver in a process of its own (the test must run under
// tests/support/atspi_session.sh) while this program's event loop keeps going, so the program
// answers the driver's questions as it answers a screen reader's. On failure they return false
// and say why in `error`.

// The whole tree of this program, parents before children.
bool readAccessibilityTree(QList<AccessibleObject>& tree, QString& error);

// Performs the first action ("Press" for a button) of the first showing object with that name
// (and that role, when one is given), as a screen reader's user does.
bool pressOverAtSpi(const QString& name, const QString& role, QString& error);

// What the first showing object with that name and role answers for its text: "count", "text",
// "caret", "selection" ([start, end]), "line" (the line at the caret) and "run" ([start, end] of
// the attribute run at the start).
bool readTextOverAtSpi(const QString& name, const QString& role, QJsonObject& answer,
                       QString& error);

// The events a screen reader hears from this program (text changes, focus changes, objects
// shown, changes of description) between start() and stop(), in order: "type", "role", "name",
// "detail", "child".
class AtSpiWatch final {
public:
    ~AtSpiWatch();
    // Returns once the watcher hears this program; `anyWidget` of it carries the start mark.
    bool start(QWidget* anyWidget, QString& error);
    // `anyWidget` of this program carries the end mark to the watcher: another one than the
    // start mark's, whose description nothing else changes meanwhile (the watcher reads the
    // mark from the widget, later than the event that told of it).
    bool stop(QWidget* anyWidget, QList<QJsonObject>& events, QString& error);

private:
    QProcess m_driver;
};

} // namespace quellmark::testing
