// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark::testing {

// Whether this Windows is Wine, which proves less than Windows in places: its access lists come
// from Unix modes, its data protection is not bound to the user's logon.
bool runsUnderWine();

} // namespace quellmark::testing
