// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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

} // namespace quellmark::testing
