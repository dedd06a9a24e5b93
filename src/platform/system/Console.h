// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark {

// Makes what the program prints reach the console it was started from. A Windows program with a
// window has no console of its own, so --help and --version would print nowhere: it attaches to
// the console of whoever started it, unless its output already goes somewhere (a pipe or a
// file). On Linux the terminal is there already.
void useParentConsole();

} // namespace quellmark
