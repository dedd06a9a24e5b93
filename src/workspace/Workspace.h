// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

namespace quellmark {

class EntryList;
class LoginBoxes;

// One workspace as its handlers work on it: the lists that play each role, with their
// selections, and the login boxes' text. The twin handlers of the two workspaces run one
// implementation over this; in the cash workspace one list is both catalogue and bundle. The
// window binds its list boxes and text boxes to it; nothing here is a widget.
struct Workspace {
    EntryList* catalogue;
    EntryList* bundle;
    LoginBoxes* login;
    // The window's referral member for this workspace (AddReferer, AddRefererCash): the address
    // to open in place of a site without login details.
    std::function<QString(const QString&)> addReferer;
};

} // namespace quellmark
