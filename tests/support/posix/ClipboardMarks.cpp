// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ClipboardMarks.h"

namespace quellmark::testing {

const QList<ExpectedMark>& expectedSecretMarks() {
    // KDE's Klipper, and the clipboard managers that follow it, keep no copy so marked.
    static const QList<ExpectedMark> marks{
        {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
    return marks;
}

} // namespace quellmark::testing
