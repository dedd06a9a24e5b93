// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Form1.h"

#include "app/DataFiles.h"
#include "bundle/BundleFiles.h"
#include "launch/ClipboardCopy.h"
#include "launch/PasswordClipboard.h"
#include "launch/ReferralLookup.h"
#include "launch/SiteLauncher.h"
#include "platform/controls/Descriptions.h"
#include "platform/controls/EnterPresses.h"
#include "platform/controls/Panels.h"
#include "platform/files/UserDataFolder.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "workspace/BundleAssembly.h"
#include "workspace/DetailsEditor.h"
#include "workspace/SiteEntry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

// The resource initialiser is declared at global scope; a static library needs it called once.
static void initialiseResources() {
    Q_INIT_RESOURCE(window_icon);
}

namespace quellmark {

Form1::Form1(QString programFolder, Services services, QWidget* parent)
    : QMainWindow(parent)
    , CDialog1(services.fileDialogs)
    , m_programFolder(std::move(programFolder))
    , m_services(services)
    , m_passwordClipboard(
          new PasswordClipboard(services.clipboard, services.passwordLifetime, this)) {
    initialiseResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quellmark"));
    setWindowIcon(QIcon(QStringLiteral(QUELLMARK_WINDOW_ICON)));
    CDialog1.Filter = QStringLiteral("Traffic Exchange Bundle (*.bundle)|*.bundle");

    createControls();
    createMenus();
    createWaitNotice();
    setTabOrder();
    m_panels = new Panels(centralWidget(), {Frame3, Frame1}, this);
    m_exchange = Workspace{&List1->entries(), &List2->entries(), &m_exchangeLogin,
                           [this](const QString& address) {
                               return AddReferer(address);
                           }};
    m_cash = Workspace{&List4->entries(), &List4->entries(), &m_cashLogin,
                       [this](const QString& address) {
                           return AddRefererCash(address);
                       }};
    connectHandlers();

    Form_Load();

    adjustSize();
    setFixedSize(size());
    // Over the middle of the controls, where the eye is when a request begins.
    keyringWait->adjustSize();
    keyringWait->move(centralWidget()->geometry().center() - keyringWait->rect().center());
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    Command9->setFocus(Qt::OtherFocusReason);
}

// A request still waiting is withdrawn with the window, and its end never told. Whoever owns the
// window deletes it only once the event loop has returned.
Form1::~Form1() = default;

void Form1::connectHandlers() {
    const std::pair<QPushButton*, void (Form1::*)()> clicks[] = {
        {Command1, &Form1::Command1_Click},   {Command2, &Form1::Command2_Click},
        {Command3, &Form1::Command3_Click},   {Command4, &Form1::Command4_Click},
        {Command5, &Form1::Command5_Click},   {Command6, &Form1::Command6_Click},
        {Command7, &Form1::Command7_Click},   {Command8, &Form1::Command8_Click},
        {Command9, &Form1::Command9_Click},   {Command10, &Form1::Command10_Click},
        {Command11, &Form1::Command11_Click}, {Command12, &Form1::Command12_Click},
        {Command13, &Form1::Command13_Click}, {Command14, &Form1::Command14_Click},
        {Command15, &Form1::Command15_Click}, {Command16, &Form1::Command16_Click},
        {Command17, &Form1::Command17_Click}, {Command18, &Form1::Command18_Click},
        {Command29, &Form1::Command29_Click}};
    for (const auto& [push, handler] : clicks)
        connect(push, &QPushButton::clicked, this,
                [this, handler = handler] { runHandler(handler); });
    connect(List2, &ListBox::DblClick, this, [this] { runHandler(&Form1::List2_DblClick); });
    connect(List4, &ListBox::DblClick, this, [this] { runHandler(&Form1::List4_DblClick); });
    connect(mnuLoadHelp, &QAction::triggered, this,
            [this] { runHandler(&Form1::mnuLoadHelp_Click); });
    connect(mnuDisclaimer, &QAction::triggered, this,
            [this] { runHandler(&Form1::mnuDisclaimer_Click); });
    connect(mnuQuit, &QAction::triggered, this, [this] { runHandler(&Form1::mnuQuit_Click); });
    // Qt lets assistive technology set the text of a line edit even while it is disabled; during a
    // wait the boxes keep what they held, as every other control does.
    for (QLineEdit* box : {Text1, Text2, Text4, Text5}) {
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            const auto kept = m_boxesDuringWait.find(box);
            if (m_waiting && kept != m_boxesDuringWait.end() && box->text() != kept->second)
                box->setText(kept->second);
        });
    }
    connect(keyringWaitCancel, &QPushButton::clicked, this, [this] {
        if (m_waiting)
            endWait(End::CancelledByUser);
    });
}

// ---- One request at a time -------------------------------------------------------------------

void Form1::runHandler(void (Form1::*handler)()) {
    // Assistive technology presses a button straight through its accessible action, whatever
    // modal dialog is up, so the guard lies here and not in the event delivery. Refused, not
    // queued: input replayed after a wait would act on what the request just changed.
    if (m_handling || m_quitting)
        return;
    m_handling = true;
    (this->*handler)();
    if (!m_waiting)
        endHandler();
}

void Form1::RequestMessages::MsgBox(const QString& prompt) {
    Form1& form = m_form;
    if (form.m_quitting)
        return;
    if (form.m_waiting || form.m_boxesUp > 0) {
        form.m_laterMessages << prompt;
        return;
    }
    const bool ownRequest = !form.m_handling;
    form.m_handling = true;
    ++form.m_boxesUp;
    m_shown.MsgBox(prompt);
    --form.m_boxesUp;
    if (ownRequest)
        form.endHandler();
}

void Form1::endHandler() {
    m_handling = false;
    if (m_quitRequested) {
        mnuQuit_Click();
        return;
    }
    // Each a request of its own, one after another; a request that one of them lets start first
    // (none can: its box holds the window) would show the rest when it ends.
    if (!m_laterMessages.isEmpty())
        m_messages.MsgBox(m_laterMessages.takeFirst());
}

void Form1::waitForUnlock(std::function<void(End)> then) {
    m_unlock = m_services.keys.requestUnlock([this](UnlockOutcome outcome) {
        endWait(outcome == UnlockOutcome::Unlocked      ? End::Unlocked
                : outcome == UnlockOutcome::ServiceGone ? End::ServiceGone
                                                        : End::StayedLocked);
    });
    if (!m_unlock) {
        then(End::StayedLocked);
        return;
    }
    m_afterWait = std::move(then);
    m_waiting = true;
    showWaiting(true);
}

void Form1::endWait(End end) {
    // Withdraws the request on our side only, if it still runs: a prompt already up stays the
    // user's to answer, and its end is not told here.
    m_unlock.reset();
    m_waiting = false;
    showWaiting(false);
    std::function<void(End)> then = std::move(m_afterWait);
    m_afterWait = nullptr;
    // A request cut short by the program's end reads and writes nothing, and says nothing.
    if (then && !m_quitRequested)
        then(end);
    endHandler();
}

void Form1::showWaiting(bool waiting) {
    // Disabled widgets take no mouse, keyboard or drop, and Qt refuses assistive technology's
    // actions on them; nothing sent meanwhile is held back to arrive later.
    m_boxesDuringWait.clear();
    if (waiting) {
        m_focusBeforeWait = QApplication::focusWidget();
        for (QLineEdit* box : {Text1, Text2, Text4, Text5})
            m_boxesDuringWait.emplace(box, box->text());
    }
    centralWidget()->setEnabled(!waiting);
    menuBar()->setEnabled(!waiting);
    keyringWait->setVisible(waiting);
    if (waiting) {
        keyringWait->raise();
        keyringWaitCancel->setFocus(Qt::OtherFocusReason);
    } else if (m_focusBeforeWait && m_focusBeforeWait->isEnabled()) {
        m_focusBeforeWait->setFocus(Qt::OtherFocusReason);
    }
}

void Form1::quitFromSignal() {
    if (m_quitting)
        return;
    if (!m_handling) {
        mnuQuit_Click();
        return;
    }
    m_quitRequested = true;
    if (m_waiting) {
        endWait(End::CancelledByUser);
        return;
    }
    // The handler waits in a dialog of its own; closing it lets the handler end, and the quit
    // follows from endHandler(). Closing the window under it instead would pull the window away
    // from a handler still running.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != this && top->isVisible() && top->isModal())
            top->close();
    }
}

// ---- Start-up and shutdown -----------------------------------------------------------------

QString Form1::AppPath() const {
    const QString folder = QDir::toNativeSeparators(m_programFolder);
    return folder.endsWith(QDir::separator()) ? folder : folder + QDir::separator();
}

void Form1::Form_Load() {
    DisableCloseButton(*this);
    Frame3->setVisible(false);
    Frame1->setVisible(false);
    // Filled in this order; a file that is missing or unreadable leaves its list empty and the
    // others still load. The user's own copies are looked for in their data folder, file by file.
    ListBox* const lists[] = {List1, List3, List4, List5};
    static_assert(std::size(lists) == std::size(kDataFiles));
    const QString ownFolder = userDataFolder();
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        LoadedDataFile file =
            loadDataFile(AppPath(), ownFolder, kDataFiles[i], ListBox::kMaxEntries);
        lists[i]->AddLines(std::move(file.lines));
        if (!file.problem.isEmpty())
            m_messages.MsgBox(file.problem);
    }
}

void Form1::createWaitNotice() {
    // A child of the window itself, not of its controls, so it stays enabled while they are not.
    keyringWait = new QFrame(this);
    keyringWait->setObjectName(QStringLiteral("keyringWait"));
    keyringWait->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    keyringWait->setAutoFillBackground(true);
    keyringWait->setAccessibleName(QStringLiteral("Waiting for your keyring"));
    keyringWaitText =
        new QLabel(QStringLiteral("Waiting for your keyring to be unlocked\u2026"), keyringWait);
    keyringWaitText->setObjectName(QStringLiteral("keyringWaitText"));
    keyringWaitCancel = new QPushButton(QStringLiteral("Cancel"), keyringWait);
    keyringWaitCancel->setObjectName(QStringLiteral("keyringWaitCancel"));
    pressOnEnter(keyringWaitCancel);
    auto* layout = new QHBoxLayout(keyringWait);
    layout->addWidget(keyringWaitText);
    layout->addWidget(keyringWaitCancel);
    keyringWait->setVisible(false);
}

void Form1::DisableCloseButton(QWidget& window) {
    QCoreApplication::processEvents();
    window.update();
    // No close box and no maximise box; closeEvent() turns away every other way of closing.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint;
    window.setWindowFlags(flags);
}

void Form1::mnuQuit_Click() {
    if (m_quitting)
        return;
    m_quitting = true;
    m_laterMessages.clear();
    // A password copied a moment ago would otherwise outlive the program on the clipboard. The
    // clear's wait is a nested loop: nothing may start in it, and the window stays until it ends.
    m_passwordClipboard->clearForQuit();
    m_unloading = true;
    close();
}

void Form1::closeEvent(QCloseEvent* event) {
    // Only "Quit" closes the window: the window manager's close, Alt+F4 and the like are refused.
    if (m_unloading)
        event->accept();
    else
        event->ignore();
}

// ---- Help and panels -----------------------------------------------------------------------

void Form1::mnuLoadHelp_Click() {
    // AppPath already ends in one separator, also at the root; the shell service turns the path
    // into a proper file address. The page ships with the program, so a page that cannot be
    // shown is a fault of the installation or the desktop, and the user hears of it.
    const QString page = AppPath() + QLatin1String("index.html");
    const QFileInfo file(page);
    if (!file.isFile() || !file.isReadable()) {
        m_messages.MsgBox(QStringLiteral("Cannot show the help page ") + page +
                          QStringLiteral(": it is not beside the program, or it cannot "
                                         "be read. Install Quellmark again."));
        return;
    }
    // The desktop may tell only later that nothing took the page; the window must still be there
    // to say so.
    const auto tellNotOpened = [this, page] {
        m_messages.MsgBox(QStringLiteral("Cannot show the help page ") + page +
                          QStringLiteral(": the desktop could not open it. Make sure a "
                                         "default web browser is set, then try again."));
    };
    if (!m_services.shell.openLocalFile(page, WhenNotOpened{this, tellNotOpened}))
        tellNotOpened();
}

void Form1::mnuDisclaimer_Click() {
    m_panels->show(Frame3);
}

void Form1::Command29_Click() {
    m_panels->hide(Frame3);
}

void Form1::Command10_Click() {
    m_panels->show(Frame1);
}

void Form1::Command11_Click() {
    m_panels->hide(Frame1);
}

// ---- Bundle assembly, pruning and login details ---------------------------------------------

namespace {

QString entryCount(int count) {
    if (count == 0)
        return QStringLiteral("no entries");
    return count == 1 ? QStringLiteral("1 entry") : QStringLiteral("%1 entries").arg(count);
}

QString holds(const ListBox& list) {
    return QStringLiteral("%1 holds %2.").arg(list.accessibleName(), entryCount(list.ListCount()));
}

} // namespace

void Form1::addToBundleHeard(const Workspace& workspace, const ListBox& shown) {
    const int before = workspace.bundle->ListCount();
    addToBundle(workspace, m_messages);
    const int after = workspace.bundle->ListCount();
    if (after > before)
        announce(this, QStringLiteral("%1 added. %2")
                           .arg(spokenForReaders(workspace.bundle->List(after - 1)), holds(shown)));
}

void Form1::deleteEntryHeard(const Workspace& workspace, const ListBox& shown) {
    const int before = workspace.bundle->ListCount();
    const QString selected = workspace.bundle->Text();
    deleteSelectedEntry(*workspace.bundle, m_messages);
    if (workspace.bundle->ListCount() < before)
        announce(this,
                 QStringLiteral("%1 deleted. %2").arg(spokenForReaders(selected), holds(shown)));
}

void Form1::clearHeard(const Workspace& workspace, const ListBox& shown) {
    const int before = workspace.bundle->ListCount();
    clearList(*workspace.bundle);
    if (before > 0)
        announce(this, QStringLiteral("%1 cleared.").arg(shown.accessibleName()));
}

void Form1::Command1_Click() {
    addToBundleHeard(m_exchange, *List2);
}

void Form1::Command9_Click() {
    deleteEntryHeard(m_exchange, *List2);
}

void Form1::Command15_Click() {
    deleteEntryHeard(m_cash, *List4);
}

void Form1::Command6_Click() {
    clearHeard(m_exchange, *List2);
}

void Form1::Command18_Click() {
    clearHeard(m_cash, *List4);
}

void Form1::Command3_Click() {
    addLoginDetails(m_exchange, m_messages);
}

void Form1::Command12_Click() {
    addLoginDetails(m_cash, m_messages);
}

// ---- Bundle files ----------------------------------------------------------------------------

void Form1::Command4_Click() {
    openBundle(*m_exchange.bundle, CDialog1, AppPath(), m_messages, m_services.keys, this);
}

void Form1::Command16_Click() {
    openBundle(*m_cash.bundle, CDialog1, AppPath(), m_messages, m_services.keys, this);
}

std::function<void()> Form1::redrawWindow() {
    return [this] {
        repaint();
    };
}

void Form1::Command5_Click() {
    saveBundle(*m_exchange.bundle, CDialog1, AppPath(), m_messages, redrawWindow(), m_services.keys,
               this);
}

void Form1::Command17_Click() {
    saveBundle(*m_cash.bundle, CDialog1, AppPath(), m_messages, redrawWindow(), m_services.keys,
               this);
}

// ---- Opening sites and copying login details -------------------------------------------------

QString Form1::BoxesLogin::username() const {
    return m_username->text();
}

QString Form1::BoxesLogin::password() const {
    return m_password->text();
}

void Form1::BoxesLogin::setUsername(const QString& text) {
    m_username->setText(text);
}

void Form1::BoxesLogin::setPassword(const QString& text) {
    m_password->setText(text);
}

QString Form1::AddReferer(const QString& address) const {
    return referralFor(*List3, address);
}

QString Form1::AddRefererCash(const QString& address) const {
    return referralFor(*List5, address);
}

void Form1::Command2_Click() {
    joinSelectedSites(m_exchange, m_services.shell, m_messages);
}

void Form1::List2_DblClick() {
    openSelectedBundleEntry(m_exchange, m_services.shell, m_messages);
}

void Form1::List4_DblClick() {
    openSelectedBundleEntry(m_cash, m_services.shell, m_messages);
}

void Form1::Command7_Click() {
    copyBoxToClipboard(m_exchange.login->username(), m_services.clipboard, m_messages);
}

void Form1::Command8_Click() {
    copyPasswordToClipboard(m_exchange.login->password(), *m_passwordClipboard, m_messages);
}

void Form1::Command13_Click() {
    copyBoxToClipboard(m_cash.login->username(), m_services.clipboard, m_messages);
}

void Form1::Command14_Click() {
    copyPasswordToClipboard(m_cash.login->password(), *m_passwordClipboard, m_messages);
}

} // namespace quellmark
