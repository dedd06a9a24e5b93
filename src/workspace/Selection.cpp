// SPDX-License-Identifier: GPL-3.0-or-later
#include "workspace/Selection.h"

#include "platform/models/EntryList.h"

#include <algorithm>

namespace quellmark {

// Both scans ask the list about one index at a time and answer -1 when no entry is selected.
int firstSelectedIndex(const EntryList& list) {
    // The bound is read once, before the walk.
    const int count = list.ListCount();
    for (int i = 0; i < count; ++i) {
        if (list.Selected(i))
            return i;
    }
    return -1;
}

int lastSelectedIndex(const EntryList& list, int from) {
    // A start past the end is clamped to the last entry; an empty list or a `from` of -1 skips the
    // loop.
    for (int i = std::min(from, list.ListCount() - 1); i >= 0; --i) {
        if (list.Selected(i))
            return i;
    }
    return -1;
}

int lastSelectedIndex(const EntryList& list) {
    return lastSelectedIndex(list, list.ListCount() - 1);
}

} // namespace quellmark
