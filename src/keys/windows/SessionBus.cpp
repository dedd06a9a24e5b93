// SPDX-License-Identifier: GPL-3.0-or-later
#include "keys/SessionBus.h"

namespace quellmark {

// Windows keeps the bundle key under its own data protection and has no session bus to reach a
// keyring through.
SessionBus configuredSessionBus() {
    return {};
}

} // namespace quellmark
