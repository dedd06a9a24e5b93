// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/SiteLauncher.h"

#include "platform/controls/ListBox.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "workspace/SiteEntry.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace quellmark {
namespace {

// One message for an address that went nowhere, naming it and what the user can do.
void tellUnopened(const QString& address, OpenOutcome outcome, MessageService& messages) {
    switch (outcome) {
    case OpenOutcome::Opened:
        return;
    case OpenOutcome::Refused:
        messages.MsgBox(QStringLiteral("Not opened: ") + address +
                        QStringLiteral("\n\nOnly a web address (http:// or https://) that names "
                                       "its site plainly, with no user name before an @, is "
                                       "handed to the browser. Check the entry."));
        return;
    case OpenOutcome::NotOpened:
        messages.MsgBox(QStringLiteral("The desktop could not open: ") + address +
                        QStringLiteral("\n\nMake sure a default web browser is set, then try "
                                       "again."));
        return;
    }
}

void openAndTell(const QString& address, ShellService& shell, MessageService& messages) {
    tellUnopened(address, shell.openAddress(address), messages);
}

} // namespace

void joinSelectedSites(const Workspace& workspace, ShellService& shell, MessageService& messages) {
    const ListBox& catalogue = *workspace.catalogue;
    bool found = false;
    // The whole list is scanned even after a hit; a list holds one selection, so one press opens
    // one site at most.
    for (int i = 0; i < catalogue.ListCount(); ++i) {
        if (!catalogue.Selected(i))
            continue;
        found = true;
        openAndTell(workspace.addReferer(catalogue.Text()), shell, messages);
    }
    if (!found)
        messages.MsgBox(QStringLiteral("Please highlight entry then click 'Join' button!"));
}

void openSelectedBundleEntry(const Workspace& workspace, ShellService& shell,
                             MessageService& messages) {
    // Events already queued (a click that changed the selection, say) run first, so the entry
    // read below is the one the user sees selected.
    QCoreApplication::processEvents();

    const QString text = workspace.bundle->Text();
    // Exactly this prefix, in these letters: secure and capitalised addresses are left alone.
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseSensitive))
        return;

    const SiteEntry entry = readSiteEntry(text);
    if (entry.hasDetails()) {
        // The plain site, not the referral link: the user already has an account there.
        const OpenOutcome outcome = shell.openAddress(entry.site);
        if (!entry.username->isEmpty())
            workspace.username->setText(*entry.username);
        if (entry.password && !entry.password->isEmpty())
            workspace.password->setText(*entry.password);
        // Told once the boxes hold the details, which the user may still want.
        tellUnopened(entry.site, outcome, messages);
        return;
    }

    workspace.username->setText(QString());
    workspace.password->setText(QString());
    openAndTell(workspace.addReferer(text), shell, messages);
}

} // namespace quellmark
