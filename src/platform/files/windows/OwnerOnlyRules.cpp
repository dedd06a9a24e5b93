// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OwnerOnlyRules.h"

namespace quellmark {

// Words the ownership rules for files and folders as phrases without subject or full stop, to be
// read after something like "it must".
QString ownerOnlyFileRule() {
    return QStringLiteral("belong to you, be a file of its own on this computer's disk (not a "
                          "link or a junction) with no second name (hard link)");
}

QString ownerOnlyFolderRule() {
    return QStringLiteral("be a folder of its own (not a link or a junction) and belong to you");
}

} // namespace quellmark
