// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace quellmark {

// A clipboard format offered beside a copied password, by which the system and the clipboard
// managers that read it know not to keep, show or pass it on.
struct ClipboardMark {
    QString format;
    QByteArray value;
};

// The marks this system's clipboard managers read. The first one is the one a foreign copy is
// checked for.
const std::vector<ClipboardMark>& secretClipboardMarks();

} // namespace quellmark
