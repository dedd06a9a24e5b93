// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/ProcessHardening.h"

#include <sys/prctl.h>

namespace quellmark {

void hardenProcess() {
    // Not dumpable: no core file, and ptrace by the same user's other processes is refused.
    ::prctl(PR_SET_DUMPABLE, 0);
}

} // namespace quellmark
