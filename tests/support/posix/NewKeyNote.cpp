// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleMessages.h"
#include "support/BundleFixtures.h"

namespace quellmark::testing {

// Builds the note from the program's own message, with one space in front.
QString newKeyNote() {
    return QLatin1Char(' ') + newKeyFileMessage();
}

} // namespace quellmark::testing
