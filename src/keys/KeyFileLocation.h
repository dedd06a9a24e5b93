// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// Where the user's bundle key file lives: bundle.key in the user's key folder (on Linux
// ~/.local/share/quellmark, where it serves sessions without a keyring; on Windows
// %LOCALAPPDATA%\Quellmark, protected by the system for the user's account). Resolved at every
// call, so it follows the environment it is asked from; empty when there is no such folder.
QString keyFilePath();
// Its name within the folder.
inline constexpr char kKeyFileName[] = "bundle.key";
// The folder that holds it.
QString keyFolderPath();

} // namespace quellmark
