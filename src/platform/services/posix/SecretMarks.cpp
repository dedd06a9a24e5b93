// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/SecretMarks.h"

namespace quellmark {

const std::vector<ClipboardMark>& secretClipboardMarks() {
    // The mark that KDE's Klipper, and the clipboard managers that follow it, read as "do not
    // keep".
    static const std::vector<ClipboardMark> marks{
        {QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
    return marks;
}

} // namespace quellmark
