// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark {

class EntryList;
class MessageService;
struct Workspace;

// "Add -->" takes a catalogue site into the bundle only while the bundle holds fewer than this.
// Opening a bundle file may bring in more; the button then refuses until the count is below.
inline constexpr int kBundleLimit = 5;

// Appends the first selected catalogue entry, unchanged, to the end of the bundle. Nothing
// selected: nothing happens and nothing is said. No selection changes in either list.
void addToBundle(const Workspace& workspace, MessageService& messages);

// Removes the selected entry; on an empty list says so, with nothing selected does nothing.
void deleteSelectedEntry(EntryList& list, MessageService& messages);

// Empties the list at once, without a question.
void clearList(EntryList& list);

} // namespace quellmark
