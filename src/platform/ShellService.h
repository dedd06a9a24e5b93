#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quellmark {

// Hands addresses to the desktop, which opens them with their default handler without waiting.
// Like the shell call it replaces, it reports nothing: a failure passes silently.
class ShellService {
public:
    virtual ~ShellService() = default;
    // A site address from a list or a referral file.
    virtual void openAddress(const QString& address) = 0;
    // A file the program itself names, such as its help page.
    virtual void openLocalFile(const QString& path) = 0;
};

// Only web addresses may reach the browser: a list entry or referral line that names a local
// file, a .desktop launcher or another scheme would otherwise be run by the desktop.
std::optional<QUrl> webAddressFor(const QString& address);

class DesktopShellService final : public ShellService {
public:
    void openAddress(const QString& address) override;
    void openLocalFile(const QString& path) override;
};

} // namespace quellmark
