// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

// The folder that holds what is the user's own: <XDG data home>/quellmark, normally
// ~/.local/share/quellmark. The key file lives there, and so do the user's own copies of the data
// files, which nothing installed ever touches. Resolved at every call, so the program follows the
// environment it is asked from; empty when no absolute data home can be found. Under Qt's test
// mode it follows QStandardPaths, so tests never reach the real folder.
QString userDataFolder();

} // namespace quellmark
