// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Console.h"

#include <cstdio>
#include <windows.h>

namespace quellmark {
namespace {

// A handle alone is not enough: GetFileType also gives FILE_TYPE_UNKNOWN when it fails, so an
// invalid handle counts as nowhere.
bool goesSomewhere(DWORD stream) {
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

void useParentConsole() {
    // Both streams are tested before AttachConsole, which can itself change the standard handles.
    const bool out = goesSomewhere(STD_OUTPUT_HANDLE);
    const bool err = goesSomewhere(STD_ERROR_HANDLE);
    if ((out && err) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    // With `--help > file`, stdout keeps the file and only stderr is reopened on the console.
    if (!out)
        std::freopen("CONOUT$", "w", stdout);
    if (!err)
        std::freopen("CONOUT$", "w", stderr);
}

} // namespace quellmark
