// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

class QLineEdit;

namespace quellmark {

class ListBox;

// The controls that play each role in one workspace. The twin handlers of the two workspaces
// run one implementation over this table; in the cash workspace one list is both catalogue and
// bundle.
struct Workspace {
    ListBox* catalogue;
    ListBox* bundle;
    QLineEdit* username;
    QLineEdit* password;
    // The window's referral member for this workspace (AddReferer, AddRefererCash): the address
    // to open in place of a site without login details.
    std::function<QString(const QString&)> addReferer;
};

} // namespace quellmark
