// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark::testing {

// Leaves a socket file at `path` that nobody listens on, as a bus that crashed or ended leaves
// behind: connecting to it is refused. False when it could not be made.
bool leaveDeadSocket(const QString& path);

} // namespace quellmark::testing
