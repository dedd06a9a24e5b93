// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ClipboardMarks.h"

namespace quellmark::testing {

const QList<ExpectedMark>& expectedSecretMarks() {
    // Windows' registered formats for clipboard monitors, the clipboard history and the cloud
    // clipboard: the first says it by being there, the other two say "no" as a DWORD 0.
    static const QList<ExpectedMark> marks{
        {QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"), std::nullopt},
        {QStringLiteral("CanIncludeInClipboardHistory"), QByteArray(4, '\0')},
        {QStringLiteral("CanUploadToCloudClipboard"), QByteArray(4, '\0')}};
    return marks;
}

} // namespace quellmark::testing
