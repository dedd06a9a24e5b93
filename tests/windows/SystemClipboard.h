// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace quellmark::testing {

// The Windows clipboard as any other program reads it: through the system, by format.
struct ClipboardContents {
    // Every format on offer, in the order offered: a registered format by its registered name,
    // a standard one as "#<number>".
    QStringList formats;
    // What each registered format holds.
    QMap<QString, QByteArray> registered;
    // The Unicode text, when there is any.
    std::optional<QString> text;
};

// Opens the clipboard (waiting while another program has it open), reads everything on offer and
// closes it again; nothing when it could not be opened in time.
std::optional<ClipboardContents> readSystemClipboard();

} // namespace quellmark::testing
