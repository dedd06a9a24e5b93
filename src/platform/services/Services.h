#pragma once

namespace quellmark {

class ClipboardService;
class FileDialogService;
class MessageService;
class ShellService;

// The seams to everything modal or outside the process. The program passes the desktop's
// implementations; tests pass recorders.
struct Services {
    MessageService& messages;
    FileDialogService& fileDialogs;
    ShellService& shell;
    ClipboardService& clipboard;
};

} // namespace quellmark
