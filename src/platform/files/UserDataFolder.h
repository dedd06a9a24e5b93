// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// The folder that holds what is the user's own: <XDG data home>/quellmark on Linux, normally
// ~/.local/share/quellmark; %APPDATA%\Quellmark on Windows. The user's own copies of the data
// files live there, which nothing installed ever touches. Resolved at every call, so the program
// follows the environment it is asked from; empty when no absolute folder can be found. Under
// Qt's test mode it follows QStandardPaths, so tests never reach the real folder.
QString userDataFolder();

// The folder that holds the user's bundle key. On Linux the same folder. On Windows the local,
// not the roaming, application data (%LOCALAPPDATA%\Quellmark): the key there is protected for
// this account on this computer, and a copy that roams to another would only fail there.
QString userKeyFolder();

} // namespace quellmark
