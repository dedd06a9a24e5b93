// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// What a file or folder of the user's own must be, in the system's terms, for a message that asks
// the user to mend one. Each completes "it must ...".
QString ownerOnlyFileRule();
QString ownerOnlyFolderRule();

} // namespace quellmark
