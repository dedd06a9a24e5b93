// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard alone does all that the mouse does: Tab reaches every button in the layout's
// order, passing over what a shown panel hides, and Space or Enter presses it; Enter on a
// selected site opens it as a double-click does; the menus open from the keyboard, by Alt or F10;
// a panel takes the focus when it shows and gives it back when it hides, and a file dialog leaves
// the window active when it closes. Every key goes to the widget that has the focus, through the
// real window.
#include "app/DataFiles.h"
#include "platform/services/FileDialogService.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <functional>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

using Step = std::function<void(Form1&)>;

QString focusName() {
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QStringLiteral("(none)");
}

// The names the focus passes through, starting after the current one, until it comes back.
QStringList focusCycle(Qt::Key key) {
    const QString start = focusName();
    QStringList visited;
    for (int presses = 0; presses < 64; ++presses) {
        if (!pressKey(key))
            return visited << QStringLiteral("(focus lost)");
        if (focusName() == start)
            return visited;
        visited << focusName();
    }
    return visited << QStringLiteral("(no way back)");
}

Form1& openActive(FormFixture& fixture) {
    Form1& form = fixture.open();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the window did not become active");
    return form;
}

// The window's state after the steps, as a mouse or keyboard user leaves it.
struct Outcome {
    QStringList addresses;
    QStringList messages;
    QString username;
    QString password;
    QString selected;
    bool operator==(const Outcome&) const = default;
};

char* toString(const Outcome& outcome) {
    return qstrdup(qPrintable(QStringLiteral("addresses %1; messages %2; boxes '%3' '%4'; "
                                             "selected '%5'")
                                  .arg(outcome.addresses.join(QLatin1Char(' ')),
                                       outcome.messages.join(QLatin1Char('|')), outcome.username,
                                       outcome.password, outcome.selected)));
}

} // namespace

class KeyboardTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void tabFollowsTheLayoutsOrder_data();
    void tabFollowsTheLayoutsOrder();
    void keysPressEveryButton_data();
    void keysPressEveryButton();
    void heldEnterPressesOnce();
    void panelTakesTheFocusAndGivesItBack_data();
    void panelTakesTheFocusAndGivesItBack();
    void enteringAListLandsOnARow_data();
    void enteringAListLandsOnARow();
    void passingThroughListsSelectsNothing_data();
    void passingThroughListsSelectsNothing();
    void earnCashByKeyboardAlone();
    void enterDoesWhatADoubleClickDoes_data();
    void enterDoesWhatADoubleClickDoes();
    void enterOnTheCatalogueOpensNothing();
    void menuBarByKeyboard_data();
    void menuBarByKeyboard();
    void fileDialogGivesTheWindowBack_data();
    void fileDialogGivesTheWindowBack();
};

void KeyboardTest::tabFollowsTheLayoutsOrder_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("order");

    const Step earnCash = [](Form1& f) {
        click(controlsOf(f).Command10);
    };
    const Step disclaimer = [](Form1& f) {
        clickMenuBarCommand(f, controlsOf(f).mnuDisclaimer);
    };
    const Step hideCash = [](Form1& f) {
        click(controlsOf(f).Command11);
    };
    const Step hideDisclaimer = [](Form1& f) {
        click(controlsOf(f).Command29);
    };
    // From the control after the first one, which has the focus at start; frames, labels, the
    // disabled disclaimer, hidden controls and those wholly beneath a shown panel are passed over.
    const QStringList exchange{"Command8", "Command7", "Command6", "Command5",
                               "Command4", "Command3", "Text2",    "Text1",
                               "List2",    "Command2", "Command1", "List1"};
    // Join lies wholly beneath either panel; the bundle's Username box and its copy button
    // beneath the cash workspace.
    QStringList underDisclaimer = exchange;
    underDisclaimer.removeAll(QStringLiteral("Command2"));
    QStringList underCash = underDisclaimer;
    underCash.removeAll(QStringLiteral("Command7"));
    underCash.removeAll(QStringLiteral("Text1"));
    const QStringList cash{"Command11", "List4",     "Text4",     "Text5",
                           "Command12", "Command13", "Command14", "Command15",
                           "Command16", "Command17", "Command18"};
    QTest::newRow("at start") << QList<Step>{} << exchange + QStringList{"Command10"};
    QTest::newRow("cash workspace shown")
        << QList<Step>{earnCash} << underCash + QStringList{"Command10"} + cash;
    QTest::newRow("disclaimer shown")
        << QList<Step>{disclaimer} << underDisclaimer + QStringList{"Command29", "Command10"};
    // The disclaimer's Hide lies beneath the cash workspace too.
    QTest::newRow("both shown") << QList<Step>{disclaimer, earnCash}
                                << underCash + QStringList{"Command10"} + cash;
    QTest::newRow("cash workspace hidden again")
        << QList<Step>{earnCash, hideCash} << exchange + QStringList{"Command10"};
    QTest::newRow("cash hidden, disclaimer stays")
        << QList<Step>{disclaimer, earnCash, hideCash}
        << underDisclaimer + QStringList{"Command29", "Command10"};
    QTest::newRow("disclaimer hidden, cash stays")
        << QList<Step>{disclaimer, hideDisclaimer, earnCash}
        << underCash + QStringList{"Command10"} + cash;
}

void KeyboardTest::tabFollowsTheLayoutsOrder() {
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, order);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    for (const Step& step : steps)
        step(form);
    controlsOf(form).Command9->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focusName(), QStringLiteral("Command9"));

    QCOMPARE(focusCycle(Qt::Key_Tab), order);
    QStringList backwards = order;
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(focusCycle(Qt::Key_Backtab), backwards);
}

void KeyboardTest::keysPressEveryButton_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inCash");
    QTest::addColumn<bool>("inDisclaimer");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Space", Qt::Key_Space, {}},
                {"Return", Qt::Key_Return, {}},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    const auto add = [&](const char* name, bool inCash, bool inDisclaimer) {
        for (const auto& key : keys)
            QTest::addRow("%s, %s", name, key.name)
                << QString::fromLatin1(name) << inCash << inDisclaimer << int(key.key)
                << key.modifiers;
    };
    for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6",
                             "Command7", "Command8", "Command9", "Command10"})
        add(name, false, false);
    for (const char* name : {"Command11", "Command12", "Command13", "Command14", "Command15",
                             "Command16", "Command17", "Command18"})
        add(name, true, false);
    add("Command29", false, true);
}

void KeyboardTest::keysPressEveryButton() {
    QFETCH(QString, name);
    QFETCH(bool, inCash);
    QFETCH(bool, inDisclaimer);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    if (inCash)
        click(controlsOf(form).Command10);
    if (inDisclaimer)
        clickMenuBarCommand(form, controlsOf(form).mnuDisclaimer);
    auto* button = form.findChild<QPushButton*>(name);
    QVERIFY(button);

    QVERIFY2(tabTo(button) >= 0, qPrintable(name + QStringLiteral(" is not reached by Tab")));
    QSignalSpy pressed(button, &QPushButton::clicked);
    QVERIFY(pressKey(Qt::Key(key), modifiers));
    QCOMPARE(pressed.count(), 1);
}

// A held Enter repeats its key press; the button is pressed once, as Space presses it once.
void KeyboardTest::heldEnterPressesOnce() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    QVERIFY(tabTo(controlsOf(form).Command6) >= 0);
    QSignalSpy pressed(controlsOf(form).Command6, &QPushButton::clicked);
    QTest::sendKeyEvent(QTest::Press, controlsOf(form).Command6, Qt::Key_Return, QString(), {});
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(controlsOf(form).Command6, &again);
    }
    QTest::sendKeyEvent(QTest::Release, controlsOf(form).Command6, Qt::Key_Return, QString(), {});
    QCOMPARE(pressed.count(), 1);
    // Enter with a modifier is not a press.
    QVERIFY(pressKey(Qt::Key_Return, Qt::ControlModifier));
    QCOMPARE(pressed.count(), 1);
}

void KeyboardTest::panelTakesTheFocusAndGivesItBack_data() {
    QTest::addColumn<bool>("disclaimer"); // else the cash workspace
    QTest::addColumn<QString>("from");
    QTest::newRow("Earn Cash!") << false << QStringLiteral("Command10");
    QTest::newRow("Disclaimer, from the bundle list") << true << QStringLiteral("List2");
    QTest::newRow("Disclaimer, from Join") << true << QStringLiteral("Command2");
}

// Shown by the keyboard, a panel has the focus on its first control; its Hide gives the focus
// back to the control that had it before, also when that one lies beneath the panel.
void KeyboardTest::panelTakesTheFocusAndGivesItBack() {
    QFETCH(bool, disclaimer);
    QFETCH(QString, from);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    auto* opener = form.findChild<QWidget*>(from);
    QVERIFY(tabTo(opener) >= 0);
    QPushButton* hide = disclaimer ? controlsOf(form).Command29 : controlsOf(form).Command11;
    if (disclaimer) {
        QVERIFY(pressKey(Qt::Key_F10));
        QTRY_COMPARE(form.menuBar()->activeAction(), controlsOf(form).mnuHelp->menuAction());
        QTest::keyClick(form.menuBar(), Qt::Key_Right);
        QCOMPARE(form.menuBar()->activeAction(), controlsOf(form).mnuDisclaimer);
        QTest::keyClick(form.menuBar(), Qt::Key_Return);
    } else {
        QVERIFY(pressKey(Qt::Key_Return));
    }
    QTRY_COMPARE(focusName(), hide->objectName());
    QVERIFY(hide->parentWidget()->isVisible());
    // The focus stays there; the keyboard does not bring it back out from under the panel.
    QVERIFY(pressKey(Qt::Key_Return));
    QVERIFY(!hide->parentWidget()->isVisible());
    QTRY_COMPARE(focusName(), from);
}

void KeyboardTest::enteringAListLandsOnARow_data() {
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<Qt::Key>("enterBy");
    QTest::addColumn<int>("entered");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("selectedByKey");
    QTest::newRow("none selected, Tab, Space") << -1 << Qt::Key_Tab << 0 << Qt::Key_Space << 0;
    QTest::newRow("none selected, Shift+Tab, Space")
        << -1 << Qt::Key_Backtab << 0 << Qt::Key_Space << 0;
    QTest::newRow("none selected, Down") << -1 << Qt::Key_Tab << 0 << Qt::Key_Down << 1;
    QTest::newRow("none selected, End") << -1 << Qt::Key_Backtab << 0 << Qt::Key_End << 3;
    QTest::newRow("third selected, Down") << 2 << Qt::Key_Tab << 2 << Qt::Key_Down << 3;
    QTest::newRow("third selected, Up") << 2 << Qt::Key_Backtab << 2 << Qt::Key_Up << 1;
    QTest::newRow("third selected, Space") << 2 << Qt::Key_Tab << 2 << Qt::Key_Space << 2;
}

// Entered from the keyboard, a list is on the selected row, or on its first row with nothing
// selected; Space selects the row it is on, the arrow keys move on from it and select.
void KeyboardTest::enteringAListLandsOnARow() {
    QFETCH(int, selected);
    QFETCH(Qt::Key, enterBy);
    QFETCH(int, entered);
    QFETCH(Qt::Key, key);
    QFETCH(int, selectedByKey);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    ListBox* list = controlsOf(form).List2;
    const QStringList entries{"http://a.example.com/", "http://b.example.com/",
                              "http://c.example.com/", "http://d.example.com/"};
    list->AddItems(entries);
    if (selected >= 0)
        selectRow(list, selected);
    const QString before = list->Text();
    // From the control on either side of it.
    QWidget* from = enterBy == Qt::Key_Tab ? static_cast<QWidget*>(controlsOf(form).Text1)
                                           : controlsOf(form).Command2;
    from->setFocus(Qt::OtherFocusReason);
    QVERIFY(pressKey(enterBy));
    QCOMPARE(focusName(), QStringLiteral("List2"));
    QCOMPARE(list->currentIndex().row(), entered);
    QCOMPARE(list->Text(), before);
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), selected >= 0 ? 1 : 0);

    QVERIFY(pressKey(key));
    QCOMPARE(list->currentIndex().row(), selectedByKey);
    QCOMPARE(list->Text(), entries.at(selectedByKey));
    QCOMPARE(list->selectionModel()->selectedIndexes().size(), 1);
}

void KeyboardTest::passingThroughListsSelectsNothing_data() {
    QTest::addColumn<bool>("inCash");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    const QStringList none;
    QTest::newRow("Join, past the master list")
        << false << QStringLiteral("List1") << QStringLiteral("Command2")
        << QStringList{"Please highlight entry then click 'Join' button!"};
    QTest::newRow("Add -->, past the master list")
        << false << QStringLiteral("List1") << QStringLiteral("Command1") << none;
    QTest::newRow("Add, past the bundle")
        << false << QStringLiteral("List2") << QStringLiteral("Command3") << none;
    QTest::newRow("Delete entry, past the bundle")
        << false << QStringLiteral("List2") << QStringLiteral("Command9") << none;
    QTest::newRow("cash Delete entry, past its list")
        << true << QStringLiteral("List4") << QStringLiteral("Command15") << none;
    QTest::newRow("cash Add, past its list")
        << true << QStringLiteral("List4") << QStringLiteral("Command12") << none;
}

// From a fresh start, Tab once round the whole window and on to a button, then Enter: every list
// on the way was passed through, none was chosen from, so the button finds nothing selected, as
// it would have without the keyboard going by.
void KeyboardTest::passingThroughListsSelectsNothing() {
    QFETCH(bool, inCash);
    QFETCH(QString, list);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    FormFixture fixture;
    fixture.copyShippedData();
    Form1& form = openActive(fixture);
    const FormControls controls = controlsOf(form);
    controls.List2->AddItems({"http://a.example.com/", "http://b.example.com/"});
    for (QLineEdit* box : {controls.Text1, controls.Text2, controls.Text4, controls.Text5})
        box->setText(QStringLiteral("typed"));
    if (inCash) {
        QVERIFY(tabTo(controls.Command10) >= 0);
        QVERIFY(pressKey(Qt::Key_Return));
        QVERIFY(controls.Frame1->isVisible());
    }
    const QList<ListBox*> lists{controls.List1, controls.List2, controls.List4};
    QList<QStringList> entries;
    for (const ListBox* each : lists) {
        QVERIFY(each->ListCount() > 0);
        entries << each->Entries();
    }

    QVERIFY(focusCycle(Qt::Key_Tab).contains(list));
    auto* push = form.findChild<QPushButton*>(button);
    QVERIFY(tabTo(push) >= 0);
    QVERIFY(pressKey(Qt::Key_Return));

    QCOMPARE(fixture.messages.shown, messages);
    QVERIFY(fixture.shell.addresses.isEmpty());
    for (qsizetype i = 0; i < lists.size(); ++i) {
        QCOMPARE(lists.at(i)->Entries(), entries.at(i));
        QVERIFY2(!lists.at(i)->selectionModel()->hasSelection(),
                 qPrintable(lists.at(i)->objectName()));
    }
}

// The cash workspace opened and closed again with no mouse at all.
void KeyboardTest::earnCashByKeyboardAlone() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    QVERIFY(tabTo(controlsOf(form).Command10) >= 0);
    QVERIFY(pressKey(Qt::Key_Space));
    QVERIFY(controlsOf(form).Frame1->isVisible());
    QVERIFY(tabTo(controlsOf(form).Command11) >= 0);
    QVERIFY(pressKey(Qt::Key_Space));
    QVERIFY(!controlsOf(form).Frame1->isVisible());
}

void KeyboardTest::enterDoesWhatADoubleClickDoes_data() {
    QTest::addColumn<WorkspaceId>("workspace");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");

    const struct {
        const char* name;
        QString entry;
    } entries[] = {
        {"with details", QStringLiteral("http://www.surf.example.com/¬alice¬s3cret")},
        {"referral", QStringLiteral("http://www.surf.example.com/")},
    };
    for (const WorkspaceId workspace : {WorkspaceId::Exchange, WorkspaceId::Cash}) {
        const char* side = workspace == WorkspaceId::Cash ? "cash" : "exchange";
        for (const auto& entry : entries) {
            QTest::addRow("%s, %s, Return", side, entry.name)
                << workspace << entry.entry << int(Qt::Key_Return) << Qt::KeyboardModifiers();
            QTest::addRow("%s, %s, keypad Enter", side, entry.name)
                << workspace << entry.entry << int(Qt::Key_Enter)
                << Qt::KeyboardModifiers(Qt::KeypadModifier);
        }
    }
}

void KeyboardTest::enterDoesWhatADoubleClickDoes() {
    QFETCH(WorkspaceId, workspace);
    QFETCH(QString, entry);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    const QStringList entries{QStringLiteral("http://www.first.example.com/"), entry};
    // The same window twice: once opened with the mouse, once with the keyboard.
    const auto run = [&](const std::function<void(ListBox*)>& open) {
        FormFixture fixture;
        fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(entries));
        fixture.writeFile(QLatin1String(kExchangeReferralsFile),
                          crlfLines({"http://www.surf.example.com/?ref=exchange"}));
        fixture.writeFile(QLatin1String(kCashReferralsFile),
                          crlfLines({"http://www.surf.example.com/?ref=cash"}));
        Form1& form = openActive(fixture);
        controlsOf(form).List2->AddItems(entries);
        const WorkspaceControls side = showWorkspace(form, workspace);
        typeInto(side.username, QStringLiteral("earlier user"));
        open(side.bundle);
        return Outcome{fixture.shell.addresses, fixture.messages.shown, side.username->text(),
                       side.password->text(), side.bundle->Text()};
    };

    const Outcome byMouse = run([](ListBox* list) { doubleClickRow(list, 1); });
    const Outcome byKeyboard = run([&](ListBox* list) {
        QVERIFY(tabTo(list) >= 0);
        QVERIFY(pressKey(Qt::Key_End)); // the last entry
        QVERIFY(pressKey(Qt::Key(key), modifiers));
    });
    QCOMPARE(byKeyboard, byMouse);
    QCOMPARE(byKeyboard.selected, entry);
    // The mouse's outcome is the handler's, tested on its own elsewhere; it must open something or
    // say why not, or the comparison above would hold for a key that did nothing.
    QVERIFY(!byMouse.addresses.isEmpty() || !byMouse.messages.isEmpty());
}

// The catalogue has no double-click handler, so Enter on it opens nothing either.
void KeyboardTest::enterOnTheCatalogueOpensNothing() {
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile),
                      crlfLines({"http://www.first.example.com/", "http://www.surf.example.com/"}));
    Form1& form = openActive(fixture);
    QVERIFY(tabTo(controlsOf(form).List1) >= 0);
    // The focus enters on the first entry; Space selects it.
    QVERIFY(pressKey(Qt::Key_Space));
    QCOMPARE(controlsOf(form).List1->Text(), QStringLiteral("http://www.first.example.com/"));
    QVERIFY(pressKey(Qt::Key_Return));
    QVERIFY(pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QVERIFY(fixture.shell.addresses.isEmpty());
    QVERIFY(fixture.messages.shown.isEmpty());
    QVERIFY(controlsOf(form).Text1->text().isEmpty());
    QCOMPARE(controlsOf(form).List1->Text(), QStringLiteral("http://www.first.example.com/"));
}

void KeyboardTest::menuBarByKeyboard_data() {
    QTest::addColumn<bool>("byF10"); // else a lone Alt
    QTest::newRow("Alt") << false;
    QTest::newRow("F10") << true;
}

// Alt, or F10, gives the bar the keyboard with its first title highlighted; the arrows move along
// it and into the menus, Enter chooses, also "Disclaimer" on the bar itself, and Escape gives the
// focus back where it was.
void KeyboardTest::menuBarByKeyboard() {
    QFETCH(bool, byF10);
    FormFixture fixture;
    fixture.copyShippedData();
    Form1& form = openActive(fixture);
    QVERIFY(tabTo(controlsOf(form).Command6) >= 0);
    QWidget* before = QApplication::focusWidget();
    QMenuBar* bar = form.menuBar();
    const auto enterBar = [&] {
        if (byF10) {
            QVERIFY(pressKey(Qt::Key_F10));
        } else {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyPress(focused, Qt::Key_Alt);
            QTest::keyRelease(focused, Qt::Key_Alt);
        }
        QTRY_COMPARE(bar->activeAction(), controlsOf(form).mnuHelp->menuAction());
        QCOMPARE(QApplication::focusWidget(), bar);
    };

    // Along the bar and back, then out with Escape.
    enterBar();
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->activeAction(), controlsOf(form).mnuDisclaimer);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->activeAction(), controlsOf(form).mnuExit->menuAction());
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_VERIFY(controlsOf(form).mnuExit->isVisible());
    QTest::keyClick(controlsOf(form).mnuExit, Qt::Key_Escape);
    QTRY_VERIFY(!controlsOf(form).mnuExit->isVisible());
    QTest::keyClick(bar, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), before);
    QVERIFY(form.isVisible());

    // Into the first menu: Enter chooses "Load Help".
    enterBar();
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_VERIFY(controlsOf(form).mnuHelp->isVisible());
    QCOMPARE(controlsOf(form).mnuHelp->activeAction(), controlsOf(form).mnuLoadHelp);
    QTest::keyClick(controlsOf(form).mnuHelp, Qt::Key_Return);
    QTRY_VERIFY(!controlsOf(form).mnuHelp->isVisible());
    QCOMPARE(fixture.shell.localFiles.size(), 1);
    QVERIFY(fixture.shell.localFiles.first().endsWith(QLatin1String("index.html")));
    QTRY_COMPARE(QApplication::focusWidget(), before);

    // From the open menu, Right goes along the bar to "Disclaimer", which Enter runs.
    enterBar();
    QTest::keyClick(bar, Qt::Key_Down);
    QTRY_VERIFY(controlsOf(form).mnuHelp->isVisible());
    QTest::keyClick(controlsOf(form).mnuHelp, Qt::Key_Right);
    QTRY_COMPARE(bar->activeAction(), controlsOf(form).mnuDisclaimer);
    QCOMPARE(QApplication::focusWidget(), bar);
    QTest::keyClick(bar, Qt::Key_Return);
    QTRY_VERIFY(controlsOf(form).Frame3->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), controlsOf(form).Command29);
    QVERIFY(fixture.messages.shown.isEmpty());
}

void KeyboardTest::fileDialogGivesTheWindowBack_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("completions"); // the name's completions shown, else the list of types
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("open, Enter over the completions") << false << true << Qt::Key_Return;
    QTest::newRow("save, Enter over the completions") << true << true << Qt::Key_Return;
    QTest::newRow("open, Escape over the list of types") << false << false << Qt::Key_Escape;
}

// However a file dialog closes, with one of its pop-ups still open, the window it covered is
// active again with its focus where it was: else the keys reach the window while a screen reader
// is told nothing of it. The desktop's part is played as a window manager plays it: the window
// is given the keyboard the moment the dialog hides.
void KeyboardTest::fileDialogGivesTheWindowBack() {
    QFETCH(bool, save);
    QFETCH(bool, completions);
    QFETCH(Qt::Key, key);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile named(folder.filePath(QStringLiteral("job.bundle")));
    QVERIFY(named.open(QIODevice::WriteOnly));
    named.close();

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Another"), &window));
    auto* opener = new QPushButton(QStringLiteral("Open"), &window);
    layout->addWidget(opener);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    opener->setFocus(Qt::TabFocusReason);

    struct HandBack final : QObject {
        QWindow* to = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->isWindow()) {
                to->requestActivate();
                QCoreApplication::processEvents();
            }
            return false;
        }
    } handBack;
    handBack.to = window.windowHandle();

    bool popupOpen = false;
    QTimer script;
    script.setInterval(10);
    QObject::connect(&script, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isActiveWindow())
            return;
        script.stop();
        // Whatever the keys did, or a check that failed, the dialog ends: the test never hangs.
        const auto ending = qScopeGuard([dialog] {
            if (dialog->isVisible())
                dialog->reject();
        });
        dialog->installEventFilter(&handBack);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        if (completions) {
            // The folder is read in the background: the completions show once it has been.
            QTRY_VERIFY([&] {
                name->clear();
                QTest::keyClicks(name, QStringLiteral("job"));
                return QApplication::activePopupWidget() != nullptr;
            }());
        } else {
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            types->showPopup();
            QTRY_VERIFY(QApplication::activePopupWidget());
        }
        popupOpen = true;
        QTest::keyClick(name, key);
    });
    script.start();

    QtFileDialogService dialogs(&window);
    const FileDialogRequest request{
        QStringLiteral("Traffic Exchange Bundle (*.bundle)"), folder.path(), {}};
    const std::optional<QString> chosen =
        save ? dialogs.getSaveFileName(request) : dialogs.getOpenFileName(request);
    QVERIFY(popupOpen);
    QCOMPARE(chosen.has_value(), key == Qt::Key_Return);
    QTRY_VERIFY(window.isActiveWindow());
    QTRY_COMPARE(QApplication::focusWidget(), opener);
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
