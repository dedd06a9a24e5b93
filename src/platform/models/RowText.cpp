// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/models/RowText.h"

namespace quellmark {

RowHead rowHeadOf(QStringView entry) {
    if (entry.size() <= kRowCharacters)
        return RowHead{entry, false};
    QStringView head = entry.first(kRowCharacters);
    // A lone half of a pair would be drawn as a box of its own.
    if (head.back().isHighSurrogate())
        head.chop(1);
    return RowHead{head, true};
}

QString elidedRow(QStringView entry) {
    const RowHead row = rowHeadOf(entry);
    QString shown = row.text.toString();
    if (row.cut)
        shown += kRowEllipsis;
    return shown;
}

} // namespace quellmark
