// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quellmark {

class MessageService;
struct Workspace;

// "Add" beside the username and password boxes: writes the boxes' text, exactly as typed, into
// the selected bundle entry in place, replacing any details it held. The boxes keep their text.
// The request is checked first and only the first failing check is reported; nothing selected
// ends without a word.
void addLoginDetails(const Workspace& workspace, MessageService& messages);

} // namespace quellmark
