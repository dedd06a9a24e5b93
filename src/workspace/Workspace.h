#pragma once

class QLineEdit;

namespace quellmark {

class ListBox;

// The controls that play each role in one workspace. The twin handlers of the two workspaces
// run one implementation over this table; in the cash workspace one list is both catalogue and
// bundle.
struct Workspace {
    ListBox* catalogue;
    ListBox* bundle;
    ListBox* referrals;
    QLineEdit* username;
    QLineEdit* password;
};

} // namespace quellmark
