// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark::testing {

// Whether `path` is the user's alone, as the program makes its private files and folders: empty
// when it is, else what is wrong, in the system's own terms (a mode, an access list's entry).
// A folder may be listed and entered by the user; a file holds nothing executable.
QString ownerOnlyFault(const QString& path);

} // namespace quellmark::testing
