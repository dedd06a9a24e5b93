// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace quellmark {
class CommonDialog;
class Form1;
class ListBox;
} // namespace quellmark

namespace quellmark::testing {

// The window's controls as tests reach them: each by its name in the layout, found by the
// object name the window gives it, so that the window keeps them to itself.
struct FormControls {
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QGroupBox* Frame3;
    QGroupBox* Frame6;
    QGroupBox* Frame7;
    QGroupBox* Frame8;
    ListBox* List1;
    ListBox* List2;
    ListBox* List3;
    ListBox* List4;
    ListBox* List5;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QPlainTextEdit* Text3;
    QLineEdit* Text4;
    QLineEdit* Text5;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command5;
    QPushButton* Command6;
    QPushButton* Command7;
    QPushButton* Command8;
    QPushButton* Command9;
    QPushButton* Command10;
    QPushButton* Command11;
    QPushButton* Command12;
    QPushButton* Command13;
    QPushButton* Command14;
    QPushButton* Command15;
    QPushButton* Command16;
    QPushButton* Command17;
    QPushButton* Command18;
    QPushButton* Command29;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;
    QLabel* Label14;
    QLabel* Label22;
    QMenu* mnuHelp;
    QAction* mnuLoadHelp;
    QAction* mnuDisclaimer;
    QMenu* mnuExit;
    QAction* mnuQuit;
    // The notice shown while a request waits for the keyring.
    QFrame* keyringWait;
    QLabel* keyringWaitText;
    QPushButton* keyringWaitCancel;
    // The file dialog every open and save shares. It is no object of its own, so it has no name
    // to be found by: it is the one thing here the window hands over itself.
    CommonDialog* CDialog1;
};

// Every control above, or a fatal error naming the first one the window lacks, has twice, or has
// as something else. The lookup walks the whole window, so a timed loop takes it once, before.
FormControls controlsOf(Form1& form);

} // namespace quellmark::testing
