#include "launch/SiteLauncher.h"

#include "launch/ReferralLookup.h"
#include "platform/ListBox.h"
#include "platform/MessageService.h"
#include "platform/ShellService.h"
#include "workspace/SiteEntry.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace quellmark {

void joinSelectedSites(const Workspace& workspace, ShellService& shell, MessageService& messages) {
    const ListBox& catalogue = *workspace.catalogue;
    bool found = false;
    // The whole list is scanned even after a hit; a list holds one selection, so one press opens
    // one site at most.
    for (int i = 0; i < catalogue.ListCount(); ++i) {
        if (!catalogue.Selected(i))
            continue;
        found = true;
        shell.openAddress(referralFor(*workspace.referrals, catalogue.Text()));
    }
    if (!found)
        messages.MsgBox(QStringLiteral("Please highlight entry then click 'Join' button!"));
}

void openSelectedBundleEntry(const Workspace& workspace, ShellService& shell) {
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
        shell.openAddress(entry.site);
        if (!entry.username->isEmpty())
            workspace.username->setText(*entry.username);
        if (entry.password && !entry.password->isEmpty())
            workspace.password->setText(*entry.password);
        return;
    }

    workspace.username->setText(QString());
    workspace.password->setText(QString());
    shell.openAddress(referralFor(*workspace.referrals, text));
}

} // namespace quellmark
