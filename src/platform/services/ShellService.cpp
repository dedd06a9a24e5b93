// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>
#include <memory>

namespace quellmark {

DesktopShellService::DesktopShellService(QStringList opener)
    : m_opener(std::move(opener)) {}

DesktopShellService::~DesktopShellService() {
    // An opener still running is left to run: it may be the user's browser, started in the
    // foreground, which must outlive the window. Its end concerns no one any more, and deleting
    // its QProcess would kill it, so the object is kept, within reach, until the program ends.
    static QList<QProcess*> leftRunning;
    for (QProcess* process : std::as_const(m_running)) {
        process->disconnect();
        process->setParent(nullptr);
        leftRunning << process;
    }
}

OpenOutcome DesktopShellService::openAddress(const QString& address,
                                             const WhenNotOpened& notOpened) {
    const Expected<QString, AddressRefusal> href = readWebAddress(address);
    if (!href)
        return href.error();
    return open(href->toLatin1(), notOpened) ? OpenOutcome::Opened : OpenOutcome::NotOpened;
}

bool DesktopShellService::openLocalFile(const QString& path, const WhenNotOpened& notOpened) {
    return open(QUrl::fromLocalFile(path).toEncoded(), notOpened);
}

bool DesktopShellService::open(const QByteArray& encodedUrl, const WhenNotOpened& notOpened) {
    if (m_opener.isEmpty()) {
        // QUrl cannot carry every address as it is (a stray "%" makes it invalid or escaped):
        // what it cannot carry exactly is not sent at all, rather than sent somewhere else.
        const QUrl url = QUrl::fromEncoded(encodedUrl, QUrl::StrictMode);
        if (!url.isValid() || url.toEncoded() != encodedUrl)
            return false;
        return QDesktopServices::openUrl(url);
    }

    auto* process = new QProcess(&m_processes);
    m_running << process;
    // The opener's complaints ("no method available") go where the program's own would.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto told = std::make_shared<bool>(false);
    const auto end = [this, process, told, notOpened](bool failed) {
        if (*told)
            return;
        *told = true;
        m_running.removeOne(process);
        process->deleteLater();
        // Queued, so that a failure found at once is still told after the handler that asked has
        // finished its own steps.
        if (failed && notOpened.context && notOpened.tell)
            QMetaObject::invokeMethod(notOpened.context, notOpened.tell, Qt::QueuedConnection);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [end](int exitCode, QProcess::ExitStatus status) {
                         end(status != QProcess::NormalExit || exitCode != 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [end](QProcess::ProcessError e) {
        // A crash is also reported as finished; only a failed start ends here alone.
        if (e == QProcess::FailedToStart)
            end(true);
    });
    QStringList arguments = m_opener.sliced(1);
    arguments << QString::fromLatin1(encodedUrl);
    process->start(m_opener.first(), arguments);
    return true;
}

} // namespace quellmark
