// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Form1.h"
#include "keys/UserKeyStore.h"
#include "support/Input.h"
#include "support/Recorders.h"
#include "support/WorkspaceControls.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>

namespace quellmark::testing {

// A program folder of its own with the data files a test gives it, and a real Form1 on it whose
// message box, file dialog, shell and clipboard are recorders.
class FormFixture final {
public:
    FormFixture();
    ~FormFixture();

    QString folder() const { return m_folder.path(); }
    void writeFile(const QString& name, const QByteArray& bytes) const;
    // The sample data files and help page that ship with the program.
    void copyShippedData() const;

    // Builds (and shows) the window, which loads the data files present at that moment.
    Form1& open();
    // The same, for a program that lies in another folder (the folder need not be writable).
    Form1& openIn(const QString& programFolder);
    Form1& form() { return *m_form; }

    RecordingMessages messages;
    ScriptedFileDialogs fileDialogs;
    RecordingShell shell;
    RecordingClipboard clipboard;
    // The user's real key store; tests keep it away from the real key through XDG test mode
    // and a session bus of their own.
    UserKeyStore keys;
    // How long a copied password stays, for windows opened from now on; the program's own
    // lifetime when empty.
    std::optional<std::chrono::milliseconds> passwordLifetime;

private:
    QTemporaryDir m_folder;
    std::unique_ptr<Form1> m_form;
};

} // namespace quellmark::testing
