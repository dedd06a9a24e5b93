// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "workspace/SiteEntry.h"

#include <QStringList>

namespace quellmark::testing {

// Lets tables write '|' for the separator, so each case reads at a glance.
inline QString entry(const QString& text) {
    QString copy = text;
    return copy.replace(QLatin1Char('|'), kEntrySeparator);
}

inline QStringList entries(const QStringList& texts) {
    QStringList out;
    for (const QString& text : texts)
        out << entry(text);
    return out;
}

} // namespace quellmark::testing
