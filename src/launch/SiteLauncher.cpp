// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/SiteLauncher.h"

#include "platform/models/EntryList.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "workspace/LoginBoxes.h"
#include "workspace/SiteEntry.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QLocale>

namespace quellmark {
namespace {

// A message shows at most this much of an address: enough to recognise it, never a wall of text.
constexpr qsizetype kShownAddressLength = 200;

// Long addresses are shortened in the middle, where they tell least: the start names the site,
// and the end often holds the referral id.
QString shortened(const QString& address) {
    if (address.size() <= kShownAddressLength)
        return address;
    qsizetype head = (kShownAddressLength - 1) / 2;
    qsizetype tail = kShownAddressLength - 1 - head;
    // Never half a character beyond the basic plane.
    if (address[head - 1].isHighSurrogate())
        --head;
    if (address[address.size() - tail].isLowSurrogate())
        --tail;
    return address.first(head) + QChar(0x2026) + address.last(tail);
}

QString reasonFor(const AddressRefusal& refusal) {
    const QString limit = QLocale(QLocale::English).toString(kMaxAddressLength);
    switch (refusal.fault) {
    case AddressFault::Empty:
        break;
    case AddressFault::TooLong:
        return QStringLiteral("It is longer than %1 characters, longer than web sites accept.")
            .arg(limit);
    case AddressFault::TooLongWhenSent:
        return QStringLiteral("Encoded as a browser sends it, it is longer than %1 characters, "
                              "longer than web sites accept.")
            .arg(limit);
    case AddressFault::NotWeb:
        return QStringLiteral("It is not a web address: only addresses that begin with http:// "
                              "or https://, and site names such as www.example.com, are opened.");
    case AddressFault::NoSite:
        return QStringLiteral("It names no site: the site name must follow http:// or https://.");
    case AddressFault::UserPart:
        return QStringLiteral("It has a user name or password and an @ before the site name, "
                              "which can make one site look like another.");
    case AddressFault::BlankInSiteName:
        return QStringLiteral("The site name contains a blank.");
    case AddressFault::LineBreakInSiteName:
        return QStringLiteral("A line break or tab splits the site name: two lines are not one "
                              "site.");
    case AddressFault::BadSiteName:
        return QStringLiteral("The site name holds characters or a form that no site name may "
                              "have, so a browser would not open it.");
    case AddressFault::NumericSiteName:
        return QStringLiteral("The site name ends in a number, so a browser reads it as a numeric "
                              "address such as 192.0.2.7, and it is not a valid one.");
    case AddressFault::SiteRewritten:
        return QStringLiteral("The site name is not written plainly: a browser would go to ") +
               shortened(refusal.visitedHost) + QStringLiteral(".");
    case AddressFault::BadPort:
        return QStringLiteral("The port after the site name is not a number from 0 to 65535.");
    case AddressFault::Backslash:
        return QStringLiteral("It holds a backslash, which a browser reads as a slash: write / "
                              "instead.");
    }
    return {};
}

// Where the address that went nowhere came from, so the user knows what to mend.
enum class Source { Entry, ReferralLine };

void tellNotOpened(const QString& address, MessageService& messages) {
    messages.MsgBox(QStringLiteral("The desktop could not open: ") + shortened(address) +
                    QStringLiteral("\n\nMake sure a default web browser is set, then try "
                                   "again."));
}

// One message for an address that went nowhere, naming it, why, and what the user can do.
void tellUnopened(const QString& address, const OpenOutcome& outcome, Source source,
                  MessageService& messages) {
    switch (outcome.kind) {
    case OpenOutcome::Opened:
        return;
    case OpenOutcome::Refused:
        if (outcome.refusal->fault == AddressFault::Empty) {
            messages.MsgBox(QStringLiteral("Not opened: the entry is empty.\n\nSelect an entry "
                                           "that holds a web address, then try again."));
            return;
        }
        messages.MsgBox(QStringLiteral("Not opened: ") + shortened(address) +
                        QStringLiteral("\n\n") + reasonFor(*outcome.refusal) +
                        (source == Source::Entry
                             ? QStringLiteral(" Check the entry.")
                             : QStringLiteral(" It is the referral line for the entry: check "
                                              "that line in the referral file.")));
        return;
    case OpenOutcome::NotOpened:
        tellNotOpened(address, messages);
        return;
    }
}

// The desktop's opener may report only after the handler has returned that nothing took the
// address; the bundle list is the context, so nothing is told once it is gone with its window.
WhenNotOpened laterTell(const Workspace& workspace, const QString& address,
                        MessageService& messages) {
    return {workspace.bundle, [address, &messages] {
                tellNotOpened(address, messages);
            }};
}

// The entry's text through the referral list to the shell; whatever went nowhere is told.
void openThroughReferral(const Workspace& workspace, const QString& text, ShellService& shell,
                         MessageService& messages) {
    const QString address = workspace.addReferer(text);
    tellUnopened(address, shell.openAddress(address, laterTell(workspace, address, messages)),
                 address == text ? Source::Entry : Source::ReferralLine, messages);
}

} // namespace

void joinSelectedSites(const Workspace& workspace, ShellService& shell, MessageService& messages) {
    const EntryList& catalogue = *workspace.catalogue;
    bool found = false;
    // The whole list is scanned even after a hit; a list holds one selection, so one press opens
    // one site at most.
    for (int i = 0; i < catalogue.ListCount(); ++i) {
        if (!catalogue.Selected(i))
            continue;
        found = true;
        openThroughReferral(workspace, catalogue.Text(), shell, messages);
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
    // Exactly this prefix, in these letters, on the entry as it stands: secure, capitalised and
    // indented addresses are left alone. Blanks around the address are dropped only later, on the
    // way to the browser.
    if (!text.startsWith(QLatin1String("http://"), Qt::CaseSensitive))
        return;

    const SiteEntry entry = readSiteEntry(text);
    if (entry.hasDetails()) {
        // The plain site, not the referral link: the user already has an account there.
        const OpenOutcome outcome =
            shell.openAddress(entry.site, laterTell(workspace, entry.site, messages));
        if (!entry.username->isEmpty())
            workspace.login->setUsername(*entry.username);
        if (entry.password && !entry.password->isEmpty())
            workspace.login->setPassword(*entry.password);
        // Told once the boxes hold the details, which the user may still want.
        tellUnopened(entry.site, outcome, Source::Entry, messages);
        return;
    }

    workspace.login->setUsername(QString());
    workspace.login->setPassword(QString());
    openThroughReferral(workspace, text, shell, messages);
}

} // namespace quellmark
