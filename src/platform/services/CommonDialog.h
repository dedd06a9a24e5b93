// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/services/FileDialogService.h"

#include <QString>

namespace quellmark {

// The one file dialog shared by every open and save of both workspaces: what the user confirmed
// last is offered again by the next dialog, in either workspace.
class CommonDialog final {
public:
    // In the classic "Description|pattern" form.
    QString Filter;
    QString InitDir;
    bool CancelError = false;
    QString FileName;

    explicit CommonDialog(FileDialogService& service);

    // True when the user confirmed a file; FileName then holds its full path. On cancel FileName
    // keeps what it held. The open dialog offers every file after the Filter's types.
    bool ShowOpen();
    bool ShowSave();

private:
    FileDialogRequest request() const;
    FileDialogService& m_service;
};

// "Traffic Exchange Bundle (*.bundle)|*.bundle" becomes "Traffic Exchange Bundle (*.bundle)".
QString qtNameFilter(const QString& classicFilter);

} // namespace quellmark
