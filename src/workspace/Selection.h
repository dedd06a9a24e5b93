// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace quellmark {

class EntryList;

// The ways a handler finds the entry the user selected. A list holds one selection at most, so
// all of them address the same entry; each handler uses the scan its behaviour names, so that a
// list that ever held more than one selection would still act as each handler says.

// Ascending scan: the first selected index from 0 up, or -1 when nothing is selected.
int firstSelectedIndex(const EntryList& list);

// Descending scan: the last selected index at or below `from`, or -1 when there is none.
int lastSelectedIndex(const EntryList& list, int from);
int lastSelectedIndex(const EntryList& list);

} // namespace quellmark
