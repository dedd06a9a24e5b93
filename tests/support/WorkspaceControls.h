// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLineEdit>
#include <QMetaType>
#include <QPushButton>

namespace quellmark {
class Form1;
class ListBox;
} // namespace quellmark

namespace quellmark::testing {

// The two workspaces, as every test names them.
enum class WorkspaceId { Exchange, Cash };

// Every control of one workspace by the part it plays, named here once for all window tests. The
// cash list is both catalogue and bundle; only the exchange workspace has "Add -->" and "Join".
struct WorkspaceControls {
    ListBox* catalogue;
    ListBox* bundle;
    ListBox* referrals;
    QLineEdit* username;
    QLineEdit* password;
    QPushButton* addToBundle; // null in the cash workspace
    QPushButton* join;        // null in the cash workspace
    QPushButton* addDetails;
    QPushButton* deleteEntry;
    QPushButton* clear;
    QPushButton* open;
    QPushButton* save;
    QPushButton* copyUsername;
    QPushButton* copyPassword;
};

WorkspaceControls controlsOf(Form1& form, WorkspaceId workspace);

// Brings the workspace's controls on screen as a user does: the cash panel through "Earn Cash!".
WorkspaceControls showWorkspace(Form1& form, WorkspaceId workspace);

} // namespace quellmark::testing

Q_DECLARE_METATYPE(quellmark::testing::WorkspaceId)
