// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Console.h"

namespace quellmark {

void useParentConsole() {}

} // namespace quellmark
