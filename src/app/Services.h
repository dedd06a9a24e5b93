// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace quellmark {

class ClipboardService;
class FileDialogService;
class KeyStore;
class MessageService;
class ShellService;

// The seams to everything modal or outside the process. The program passes the desktop's
// implementations; tests pass recorders.
struct Services {
    MessageService& messages;
    FileDialogService& fileDialogs;
    ShellService& shell;
    ClipboardService& clipboard;
    // Where bundle keys are found and kept: the keyring and the key file in the program.
    KeyStore& keys;
    // How long a copied password stays on the clipboard.
    std::chrono::milliseconds passwordLifetime{std::chrono::seconds(30)};
};

} // namespace quellmark
