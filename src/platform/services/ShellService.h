// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quellmark {

// What became of an address handed to the desktop.
enum class OpenOutcome {
    Opened,
    // Not a web address the program lets reach the browser; nothing was handed on.
    Refused,
    // A web address, but the desktop could not open it (no browser, no opener).
    NotOpened,
};

// Hands addresses to the desktop, which opens them with their default handler without waiting.
class ShellService {
public:
    virtual ~ShellService() = default;
    // A site address from a list or a referral file.
    virtual OpenOutcome openAddress(const QString& address) = 0;
    // A file the program itself names, such as its help page.
    virtual void openLocalFile(const QString& path) = 0;
};

// Only web addresses may reach the browser: a list entry or referral line that names a local
// file, a .desktop launcher or another scheme would otherwise be run by the desktop. The address
// is read strictly, as http or https with a host and no user part, and the host the browser would
// visit must be the host the address names; a host name without a scheme is taken as http.
std::optional<QUrl> webAddressFor(const QString& address);

class DesktopShellService final : public ShellService {
public:
    OpenOutcome openAddress(const QString& address) override;
    void openLocalFile(const QString& path) override;
};

} // namespace quellmark
