// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/services/WebAddress.h"

#include <QString>
#include <optional>

namespace quellmark {

// What became of an address handed to the desktop.
struct OpenOutcome {
    enum Kind {
        Opened,
        // Not a web address the program lets reach the browser; nothing was handed on.
        Refused,
        // A web address, but the desktop could not open it (no browser, no opener).
        NotOpened,
    };
    // Opened or NotOpened.
    OpenOutcome(Kind kind)
        : kind(kind) {}
    OpenOutcome(AddressRefusal why)
        : kind(Refused)
        , refusal(std::move(why)) {}

    Kind kind;
    std::optional<AddressRefusal> refusal; // exactly when Refused
};

// Hands addresses to the desktop, which opens them with their default handler without waiting.
class ShellService {
public:
    virtual ~ShellService() = default;
    // A site address from a list or a referral file.
    virtual OpenOutcome openAddress(const QString& address) = 0;
    // A file the program itself names, such as its help page; false when the desktop could not
    // open it.
    virtual bool openLocalFile(const QString& path) = 0;
};

// Only web addresses may reach the browser: a list entry or referral line that names a local
// file, a .desktop launcher or another scheme would otherwise be run by the desktop. Each address
// is read as a browser reads it and held to the program's policy (readWebAddress).
class DesktopShellService final : public ShellService {
public:
    OpenOutcome openAddress(const QString& address) override;
    bool openLocalFile(const QString& path) override;
};

} // namespace quellmark
