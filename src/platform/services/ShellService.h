// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/services/WebAddress.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QProcess;

namespace quellmark {

// What became of an address handed to the desktop.
struct OpenOutcome {
    enum Kind {
        // Handed to the desktop; whether it opened may be told later (WhenNotOpened).
        Opened,
        // Not a web address the program lets reach the browser; nothing was handed on.
        Refused,
        // A web address, but the desktop could not take it at all.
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

// The desktop's opener tells only when it ends whether it found a handler, long after the handler
// that started it has returned. `tell` runs then, on the GUI thread, at most once, and never once
// `context` (the window that asked) is gone.
struct WhenNotOpened {
    QPointer<QObject> context;
    std::function<void()> tell;
};

// Hands addresses to the desktop, which opens them with their default handler without waiting.
class ShellService {
public:
    virtual ~ShellService() = default;
    // A site address from a list or a referral file.
    virtual OpenOutcome openAddress(const QString& address, const WhenNotOpened& notOpened) = 0;
    // A file the program itself names, such as its help page; false when the desktop could not
    // take it at all.
    virtual bool openLocalFile(const QString& path, const WhenNotOpened& notOpened) = 0;
};

// Only web addresses may reach the browser: a list entry or referral line that names a local
// file, a .desktop launcher or another scheme would otherwise be run by the desktop. Each address
// is read as a browser reads it and held to the program's policy (readWebAddress); the opener gets
// exactly the address a browser would load.
class DesktopShellService final : public ShellService {
public:
    // `opener` is the program that opens an address with the desktop's default handler, and the
    // arguments that go before the address; empty for Qt's own way (QDesktopServices).
    explicit DesktopShellService(QStringList opener = desktopOpener());
    ~DesktopShellService() override;
    DesktopShellService(const DesktopShellService&) = delete;
    DesktopShellService& operator=(const DesktopShellService&) = delete;

    // This system's opener. On Linux xdg-open, whose exit status says whether a handler took the
    // address; inside a Flatpak sandbox the desktop is reached through its portal, as Qt does it.
    // On Windows none: Qt hands the address to the shell's default handler (ShellExecuteW) and
    // says whether it was taken.
    static QStringList desktopOpener();

    OpenOutcome openAddress(const QString& address, const WhenNotOpened& notOpened) override;
    bool openLocalFile(const QString& path, const WhenNotOpened& notOpened) override;

    // Openers started and not yet ended: a browser that xdg-open runs in the foreground keeps its
    // opener running for as long as the browser runs.
    qsizetype runningOpeners() const { return m_running.size(); }

private:
    bool open(const QByteArray& encodedUrl, const WhenNotOpened& notOpened);

    QStringList m_opener;
    // Parent of every opener the service started, so that those ended and not yet deleted go
    // with the service.
    QObject m_processes;
    QList<QProcess*> m_running;
};

} // namespace quellmark
