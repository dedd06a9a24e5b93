// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark {

class MessageService;
class ShellService;
struct Workspace;

// "Join": every selected catalogue entry, whole and unchecked, through the workspace's referral
// list to the shell. With nothing selected the user is asked to highlight an entry, once. An
// address the shell refuses is told with the reason, one it cannot open as such; a long address
// is shortened in the middle for the message.
void joinSelectedSites(const Workspace& workspace, ShellService& shell, MessageService& messages);

// A double-click on a bundle entry. Only entries that begin with "http://" open. An entry with
// login details opens its plain site and puts its details into the boxes; one without empties
// the boxes and opens its referral line, or itself when the referral list has none. An address
// the shell refuses or cannot open is told as "Join" tells it; the boxes change all the same.
void openSelectedBundleEntry(const Workspace& workspace, ShellService& shell,
                             MessageService& messages);

} // namespace quellmark
