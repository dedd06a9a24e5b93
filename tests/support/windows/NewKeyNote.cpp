// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BundleFixtures.h"

namespace quellmark::testing {

QString newKeyNote() {
    return {};
}

} // namespace quellmark::testing
