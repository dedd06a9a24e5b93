// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/BundleAssembly.h"

#include "platform/models/EntryList.h"
#include "platform/services/MessageService.h"
#include "workspace/Prompts.h"
#include "workspace/Selection.h"
#include "workspace/Workspace.h"

namespace quellmark {

void addToBundle(const Workspace& workspace, MessageService& messages) {
    const int selected = firstSelectedIndex(*workspace.catalogue);
    if (selected < 0)
        return;
    if (workspace.bundle->ListCount() < kBundleLimit)
        workspace.bundle->AddItem(workspace.catalogue->List(selected));
    else
        messages.MsgBox(kFiveEntriesAdded);
}

void deleteSelectedEntry(EntryList& list, MessageService& messages) {
    if (list.ListCount() == 0) {
        messages.MsgBox(kListEmpty);
        return;
    }
    // Every entry selected when the walk reaches it goes; the walk carries on below a removal,
    // so an entry that moved up into a visited place is never looked at twice.
    for (int i = lastSelectedIndex(list); i >= 0; i = lastSelectedIndex(list, i - 1))
        list.RemoveItem(i);
}

void clearList(EntryList& list) {
    list.Clear();
}

} // namespace quellmark
