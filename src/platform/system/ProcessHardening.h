// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark {

// Keys and decrypted bundles pass through this process's memory: no crash dump may carry them, no
// other process of the same user may read that memory, and no library may be loaded from the
// folder the program was started in. Called first thing in main(); a step the system refuses is
// skipped, since the program works the same without it.
void hardenProcess();

} // namespace quellmark
