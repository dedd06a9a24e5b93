// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windows/WindowsHost.h"

#include <windows.h>

namespace quellmark::testing {

bool runsUnderWine() {
    // Wine's ntdll exports its own version; Windows' has no such function.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace quellmark::testing
