// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QTemporaryDir>

namespace quellmark::testing {

// Stands in for the desktop's opener (xdg-open): a program of the tests' (stand_in_opener.cpp)
// that notes each address it is handed, one a line, then ends as told. No browser ever starts.
class StandInOpener final {
public:
    enum class Ending {
        Succeeds,  // a handler took the address
        Fails,     // no handler: exit status 3 and xdg-open's complaint, as on a desktop with no
                   // browser
        NeverEnds, // a browser run in the foreground: ends, successfully, only once released
        FailsOnceReleased, // runs until released, then ends as Fails does
    };
    explicit StandInOpener(Ending ending = Ending::Succeeds);
    ~StandInOpener();

    // The program and its arguments, for DesktopShellService.
    QStringList program() const;
    // The addresses handed on so far, exactly as received.
    QStringList opened() const;
    // Lets every opener that waits for it, running or to come, end.
    void release();

private:
    QTemporaryDir m_dir;
    QString m_ending;
};

} // namespace quellmark::testing
