// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Services.h"
#include "keys/UserKeyStore.h"
#include "platform/controls/ListBox.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/FileDialogService.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"

namespace quellmark::bench {

// Selects an entry as a click would, without a click.
inline void select(ListBox& list, int row) {
    list.selectionModel()->setCurrentIndex(list.model()->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect);
}

// Services that do nothing, so a benchmark times the program's own work and never waits on a
// dialog, the desktop or the clipboard.
class SilentMessages final : public MessageService {
public:
    void MsgBox(const QString&) override {}
};

// Counts the prompts instead of showing them.
class CountingMessages final : public MessageService {
public:
    void MsgBox(const QString&) override { ++shown; }
    long shown = 0;
};

// Every dialog confirms the same file at once.
class ChosenFileDialogs final : public FileDialogService {
public:
    QString path;
    std::optional<QString> getOpenFileName(const FileDialogRequest&) override { return path; }
    std::optional<QString> getSaveFileName(const FileDialogRequest&) override { return path; }
};

class NoFileDialogs final : public FileDialogService {
public:
    std::optional<QString> getOpenFileName(const FileDialogRequest&) override { return {}; }
    std::optional<QString> getSaveFileName(const FileDialogRequest&) override { return {}; }
};

class NoShell final : public ShellService {
public:
    OpenOutcome openAddress(const QString&) override { return OpenOutcome::Opened; }
    bool openLocalFile(const QString&) override { return true; }
};

class NoClipboard final : public ClipboardService {
public:
    void Clear() override {}
    void SetText(const QString&) override {}
    QByteArray SetSecretText(const QString&) override { return {}; }
    bool HoldsSecretText(const QByteArray&) const override { return false; }
    void WithholdSecretText(const QByteArray&) override {}
    void WaitForClear() override {}
    bool ClearNeedsFreshInput() const override { return false; }
};

struct SilentServices {
    SilentMessages messages;
    NoFileDialogs fileDialogs;
    NoShell shell;
    NoClipboard clipboard;
    UserKeyStore keys;

    Services services() { return Services{messages, fileDialogs, shell, clipboard, keys}; }
};

} // namespace quellmark::bench
