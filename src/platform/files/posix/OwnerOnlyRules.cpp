// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/OwnerOnlyRules.h"

namespace quellmark {

// States the owner-only rules in POSIX terms, as phrases without a full stop; the code only words
// them and checks nothing on the disk.
QString ownerOnlyFileRule() {
    return QStringLiteral("belong to you, be readable by you alone (mode 600), have no second "
                          "name (hard link)");
}

QString ownerOnlyFolderRule() {
    return QStringLiteral("be a folder of its own (not a symbolic link), belong to you and be "
                          "open to you alone (mode 700)");
}

} // namespace quellmark
