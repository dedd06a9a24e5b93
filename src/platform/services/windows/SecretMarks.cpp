// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/SecretMarks.h"

namespace quellmark {

const std::vector<ClipboardMark>& secretClipboardMarks() {
    // Windows' own registered clipboard formats: the first keeps the copy from clipboard
    // monitors (whatever it holds), the other two, each a DWORD 0, from the clipboard history
    // (Win+V) and from the cloud clipboard that syncs it to the user's other devices. Qt offers a
    // MIME name as a registered clipboard format of that very name.
    const QByteArray zero(4, '\0');
    static const std::vector<ClipboardMark> marks{
        {QStringLiteral("ExcludeClipboardContentFromMonitorProcessing"), zero},
        {QStringLiteral("CanIncludeInClipboardHistory"), zero},
        {QStringLiteral("CanUploadToCloudClipboard"), zero}};
    return marks;
}

} // namespace quellmark
