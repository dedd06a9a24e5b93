// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// Why a step on a file failed, in the system's own words (errno's on Linux, Win32's on Windows):
// what every file step of the platform returns beside its value, in an Expected.
struct FileFailure {
    QString reason;
    // Only from a replace: the new file had already taken the old one's place when the rename
    // could not be made lasting. The file holds the new bytes, but whether its name survives a
    // crash is not known.
    bool replaced = false;
};

} // namespace quellmark
