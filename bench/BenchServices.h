// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Services.h"
#include "keys/UserKeyStore.h"
#include "support/Input.h"
#include "support/Recorders.h"

namespace quellmark::bench {

// The test support's recorders stand in for the desktop, so a benchmark times the program's own
// work and never waits on a dialog, the desktop or the clipboard. An unscripted dialog is
// cancelled.
struct SilentServices {
    testing::RecordingMessages messages;
    testing::ScriptedFileDialogs fileDialogs;
    testing::RecordingShell shell;
    testing::RecordingClipboard clipboard;
    UserKeyStore keys;

    Services services() { return Services{messages, fileDialogs, shell, clipboard, keys}; }
};

} // namespace quellmark::bench
