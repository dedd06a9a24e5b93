// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/DetailsEditor.h"

#include "platform/models/EntryList.h"
#include "platform/services/MessageService.h"
#include "workspace/LoginBoxes.h"
#include "workspace/Prompts.h"
#include "workspace/Selection.h"
#include "workspace/SiteEntry.h"
#include "workspace/Workspace.h"

namespace quellmark {

void addLoginDetails(const Workspace& workspace, MessageService& messages) {
    EntryList& bundle = *workspace.bundle;
    const QString username = workspace.login->username();
    const QString password = workspace.login->password();
    if (bundle.ListCount() == 0) {
        messages.MsgBox(kListEmpty);
        return;
    }
    if (username.isEmpty()) {
        messages.MsgBox(kNoUsername);
        return;
    }
    if (password.isEmpty()) {
        messages.MsgBox(kNoPassword);
        return;
    }
    // Nothing selected is no request at all, and stays silent whatever the boxes hold.
    const int selected = firstSelectedIndex(bundle);
    if (selected < 0)
        return;
    // An entry has no way to quote the separator: written as typed, the details would read back
    // with the username cut short and the password lost.
    if (username.contains(kEntrySeparator) || password.contains(kEntrySeparator)) {
        messages.MsgBox(kSeparatorInDetails);
        return;
    }
    bundle.SetList(selected, writeSiteEntry(bundle.List(selected), username, password));
    messages.MsgBox(kDetailsAdded);
}

} // namespace quellmark
