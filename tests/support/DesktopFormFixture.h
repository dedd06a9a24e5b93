// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Form1.h"
#include "platform/services/ClipboardService.h"
#include "platform/services/ShellService.h"
#include "support/FormFixture.h"
#include "support/StandInOpener.h"

#include <chrono>
#include <memory>
#include <optional>

namespace quellmark::testing {

// A real Form1 whose shell and clipboard are the ones the program ships with, for tests of what
// actually reaches the desktop and the clipboard. Messages and dialogs are still recorded, and
// the desktop's opener is a stand-in that ends as told: no browser ever starts.
class DesktopFormFixture final {
public:
    explicit DesktopFormFixture(StandInOpener::Ending opening = StandInOpener::Ending::Succeeds);
    ~DesktopFormFixture();

    void writeFile(const QString& name, const QByteArray& bytes) const;
    Form1& open();
    Form1& form() { return *m_form; }
    RecordingMessages& messages() { return m_folder.messages; }

    StandInOpener opener;
    DesktopShellService shell;
    QtClipboardService clipboard;
    // How long a copied password stays, for windows opened from now on; the program's own
    // lifetime when empty.
    std::optional<std::chrono::milliseconds> passwordLifetime;

private:
    FormFixture m_folder; // the program folder and the message and dialog recorders
    std::unique_ptr<Form1> m_form;
};

} // namespace quellmark::testing
