// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Services.h"
#include "bundle/BundleFiles.h"
#include "keys/KeyStore.h"
#include "platform/controls/ListBox.h"
#include "platform/services/CommonDialog.h"
#include "platform/services/MessageService.h"
#include "workspace/LoginBoxes.h"
#include "workspace/Workspace.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace quellmark {

class Form1;
class PasswordClipboard;
class Panels;

namespace testing {
struct FormControls;
FormControls controlsOf(Form1& form);
} // namespace testing

// The program's one window. Controls and handlers are named after the control and its event
// (Command9_Click, List2_DblClick), so that each handler reads as the behaviour it implements.
// The lists and boxes are the only data: nothing is kept elsewhere and nothing is saved without
// the user asking.
//
// One request at a time: from the moment a handler starts until it ends, no other handler starts,
// whatever the channel it is asked from (mouse, keyboard, menus, assistive technology); such a
// request is refused, never kept for later. A handler that waits for the keyring's unlock prompt
// has returned, and finishes when the wait ends; meanwhile the window's controls and menu bar are
// disabled and a notice of the window's own says what it waits for, with a Cancel. Quit is a
// request like the others, and the last: once it has begun nothing else starts. The window is
// not deleted by closing; its owner deletes it once the event loop has returned, so that no
// nested loop (a message box, a file dialog, the clipboard's wait) ever finds it gone.
class Form1 final : public QMainWindow, private KeyringWait {
    Q_OBJECT
public:
    // programFolder is where the data files and the help page lie; services are the seams to
    // everything modal or outside the process.
    Form1(QString programFolder, Services services, QWidget* parent = nullptr);
    ~Form1() override;

    // The program folder with exactly one separator at its end.
    QString AppPath() const;

    QString AddReferer(const QString& address) const;
    QString AddRefererCash(const QString& address) const;

    // For the signals that end a program (SIGTERM, SIGHUP, SIGINT): ends it as Quit does, with the
    // clipboard's clear. A request that waits is withdrawn first; a handler in a dialog of its own
    // has its dialogs closed and ends before the window closes. Once Quit has begun, from its menu
    // entry or a signal, a further signal changes nothing: Quit runs to its end, clipboard wait
    // and all.
    void quitFromSignal();

private:
    // Tests reach the controls by the object names they are given (their names here), and the
    // shared file dialog, which is no object and has no name, through the one function let in.
    friend testing::FormControls testing::controlsOf(Form1& form);

    // Controls, by their names in the window's layout.
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame6 = nullptr;
    QGroupBox* Frame7 = nullptr;
    QGroupBox* Frame8 = nullptr;
    ListBox* List1 = nullptr;
    ListBox* List2 = nullptr;
    ListBox* List3 = nullptr;
    ListBox* List4 = nullptr;
    ListBox* List5 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QPlainTextEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command10 = nullptr;
    QPushButton* Command11 = nullptr;
    QPushButton* Command12 = nullptr;
    QPushButton* Command13 = nullptr;
    QPushButton* Command14 = nullptr;
    QPushButton* Command15 = nullptr;
    QPushButton* Command16 = nullptr;
    QPushButton* Command17 = nullptr;
    QPushButton* Command18 = nullptr;
    QPushButton* Command29 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label22 = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuLoadHelp = nullptr;
    QAction* mnuDisclaimer = nullptr;
    QMenu* mnuExit = nullptr;
    QAction* mnuQuit = nullptr;
    CommonDialog CDialog1;
    // Shown while a request waits for the keyring's unlock prompt.
    QFrame* keyringWait = nullptr;
    QLabel* keyringWaitText = nullptr;
    QPushButton* keyringWaitCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void createMenus();
    // Fixed colours of the layout, made readable on the desktop's current palette.
    void applyColours();
    void setTabOrder();
    void connectHandlers();
    void Form_Load();
    void DisableCloseButton(QWidget& window);
    void createWaitNotice();

    // The bundle handlers of both workspaces, each telling a screen reader what became of the
    // list, by the name of the list box that shows it.
    void addToBundleHeard(const Workspace& workspace, const ListBox& shown);
    void deleteEntryHeard(const Workspace& workspace, const ListBox& shown);
    void clearHeard(const Workspace& workspace, const ListBox& shown);
    // What a save runs once its dialog has closed: the window drawn whole again at once.
    std::function<void()> redrawWindow();

    // The handlers, each named after its control and event. They are reached only through
    // runHandler, from the controls' connections: neither slots nor invokable, so that no
    // connection by name, no QMetaObject::invokeMethod and no caller outside starts one past the
    // one-request guard.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command8_Click();
    void Command9_Click();
    void Command10_Click();
    void Command11_Click();
    void Command12_Click();
    void Command13_Click();
    void Command14_Click();
    void Command15_Click();
    void Command16_Click();
    void Command17_Click();
    void Command18_Click();
    void Command29_Click();
    void List2_DblClick();
    void List4_DblClick();
    void mnuLoadHelp_Click();
    void mnuDisclaimer_Click();
    void mnuQuit_Click();

    // Every handler runs through here; see the class comment.
    void runHandler(void (Form1::*handler)());
    void endHandler();
    void waitForUnlock(std::function<void(End)> then) override;
    void endWait(End end);
    void showWaiting(bool waiting);

    // The window's messages. One that comes when no handler runs (the desktop telling, once its
    // opener has ended, that nothing took an address) is a request of its own while its box is up,
    // so nothing starts inside it and Quit cannot pull the window away from under it. One that
    // comes while a request waits for the keyring, or while another box is up, is not that
    // request's: it is shown once the request has ended, as a request of its own, so that a
    // wait's end never runs inside a box of another request. Once Quit has begun, none is shown.
    class RequestMessages final : public MessageService {
    public:
        RequestMessages(Form1& form, MessageService& shown)
            : m_form(form)
            , m_shown(shown) {}
        void MsgBox(const QString& prompt) override;

    private:
        Form1& m_form;
        MessageService& m_shown;
    };

    QString m_programFolder;
    Services m_services;
    RequestMessages m_messages{*this, m_services.messages};
    // The login boxes' text, read and written in the boxes themselves; the boxes are made after
    // this, so it reaches them through the window's own pointers.
    class BoxesLogin final : public LoginBoxes {
    public:
        BoxesLogin(QLineEdit*& username, QLineEdit*& password)
            : m_username(username)
            , m_password(password) {}
        QString username() const override;
        QString password() const override;
        void setUsername(const QString& text) override;
        void setPassword(const QString& text) override;

    private:
        QLineEdit*& m_username;
        QLineEdit*& m_password;
    };

    BoxesLogin m_exchangeLogin{Text1, Text2};
    BoxesLogin m_cashLogin{Text4, Text5};
    Workspace m_exchange;
    Workspace m_cash;
    PasswordClipboard* m_passwordClipboard;
    // The cash workspace and the disclaimer, over the other controls.
    Panels* m_panels = nullptr;
    bool m_unloading = false;
    // Quit has begun: nothing else starts, and a second Quit finds it under way.
    bool m_quitting = false;
    // Boxes of the window's own now up, one inside another only when something went wrong.
    int m_boxesUp = 0;
    // The desktop's messages that came while a request waited or another box was up.
    QStringList m_laterMessages;
    // A handler runs, or waits for the keyring.
    bool m_handling = false;
    bool m_waiting = false;
    // A signal asked the program to end while a handler ran; it ends once the handler has.
    bool m_quitRequested = false;
    std::unique_ptr<UnlockRequest> m_unlock;
    std::function<void(End)> m_afterWait;
    QPointer<QWidget> m_focusBeforeWait;
    std::map<QLineEdit*, QString> m_boxesDuringWait;
};

} // namespace quellmark
