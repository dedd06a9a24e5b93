// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard alone does all that the mouse does: Tab reaches every button in the layout's
// order and Space presses it, Enter on a selected site opens it as a double-click does, and the
// menus open from the keyboard. Every key goes to the widget that has the focus, through the
// real window.
#include "app/DataFiles.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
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
    void spacePressesEveryButton_data();
    void spacePressesEveryButton();
    void earnCashByKeyboardAlone();
    void enterDoesWhatADoubleClickDoes_data();
    void enterDoesWhatADoubleClickDoes();
    void enterOnTheCatalogueOpensNothing();
    void f10OpensTheFirstMenu();
    void altReachesTheMenuBar();
};

void KeyboardTest::tabFollowsTheLayoutsOrder_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("order");

    const Step earnCash = [](Form1& f) {
        click(f.Command10);
    };
    const Step disclaimer = [](Form1& f) {
        clickMenuBarCommand(f, f.mnuDisclaimer);
    };
    // From the control after the first one, which has the focus at start; frames, labels, the
    // disabled disclaimer and hidden controls are passed over.
    const QStringList exchange{"Command8", "Command7", "Command6", "Command5",
                               "Command4", "Command3", "Text2",    "Text1",
                               "List2",    "Command2", "Command1", "List1"};
    const QStringList cash{"Command11", "List4",     "Text4",     "Text5",
                           "Command12", "Command13", "Command14", "Command15",
                           "Command16", "Command17", "Command18"};
    QTest::newRow("at start") << QList<Step>{} << exchange + QStringList{"Command10"};
    QTest::newRow("cash workspace shown")
        << QList<Step>{earnCash} << exchange + QStringList{"Command10"} + cash;
    QTest::newRow("disclaimer shown")
        << QList<Step>{disclaimer} << exchange + QStringList{"Command29", "Command10"};
    QTest::newRow("both shown") << QList<Step>{disclaimer, earnCash}
                                << exchange + QStringList{"Command29", "Command10"} + cash;
}

void KeyboardTest::tabFollowsTheLayoutsOrder() {
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, order);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    for (const Step& step : steps)
        step(form);
    form.Command9->setFocus(Qt::OtherFocusReason);
    QCOMPARE(focusName(), QStringLiteral("Command9"));

    QCOMPARE(focusCycle(Qt::Key_Tab), order);
    QStringList backwards = order;
    std::reverse(backwards.begin(), backwards.end());
    QCOMPARE(focusCycle(Qt::Key_Backtab), backwards);
}

void KeyboardTest::spacePressesEveryButton_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inCash");
    QTest::addColumn<bool>("inDisclaimer");
    for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6",
                             "Command7", "Command8", "Command9", "Command10"})
        QTest::newRow(name) << QString::fromLatin1(name) << false << false;
    for (const char* name : {"Command11", "Command12", "Command13", "Command14", "Command15",
                             "Command16", "Command17", "Command18"})
        QTest::newRow(name) << QString::fromLatin1(name) << true << false;
    QTest::newRow("Command29") << QStringLiteral("Command29") << false << true;
}

void KeyboardTest::spacePressesEveryButton() {
    QFETCH(QString, name);
    QFETCH(bool, inCash);
    QFETCH(bool, inDisclaimer);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    if (inCash)
        click(form.Command10);
    if (inDisclaimer)
        clickMenuBarCommand(form, form.mnuDisclaimer);
    auto* button = form.findChild<QPushButton*>(name);
    QVERIFY(button);

    QVERIFY2(tabTo(button) >= 0, qPrintable(name + QStringLiteral(" is not reached by Tab")));
    QSignalSpy pressed(button, &QPushButton::clicked);
    QVERIFY(pressKey(Qt::Key_Space));
    QCOMPARE(pressed.count(), 1);
}

// The cash workspace opened and closed again with no mouse at all.
void KeyboardTest::earnCashByKeyboardAlone() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    QVERIFY(tabTo(form.Command10) >= 0);
    QVERIFY(pressKey(Qt::Key_Space));
    QVERIFY(form.Frame1->isVisible());
    QVERIFY(tabTo(form.Command11) >= 0);
    QVERIFY(pressKey(Qt::Key_Space));
    QVERIFY(!form.Frame1->isVisible());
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
        form.List2->AddItems(entries);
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
    QVERIFY(tabTo(form.List1) >= 0);
    // The focus enters on the first entry; Space selects it.
    QVERIFY(pressKey(Qt::Key_Space));
    QCOMPARE(form.List1->Text(), QStringLiteral("http://www.first.example.com/"));
    QVERIFY(pressKey(Qt::Key_Return));
    QVERIFY(pressKey(Qt::Key_Enter, Qt::KeypadModifier));
    QVERIFY(fixture.shell.addresses.isEmpty());
    QVERIFY(fixture.messages.shown.isEmpty());
    QVERIFY(form.Text1->text().isEmpty());
    QCOMPARE(form.List1->Text(), QStringLiteral("http://www.first.example.com/"));
}

void KeyboardTest::f10OpensTheFirstMenu() {
    FormFixture fixture;
    fixture.copyShippedData();
    Form1& form = openActive(fixture);
    QVERIFY(pressKey(Qt::Key_F10));
    QTRY_VERIFY(form.mnuHelp->isVisible());
    // The menu opens with its first item ready: Enter chooses "Load Help".
    QTest::keyClick(form.mnuHelp, Qt::Key_Return);
    QTRY_VERIFY(!form.mnuHelp->isVisible());
    QCOMPARE(fixture.shell.localFiles.size(), 1);
    QVERIFY(fixture.shell.localFiles.first().endsWith(QLatin1String("index.html")));

    // From the open menu, Right goes along the bar to "Disclaimer", which Enter runs.
    QVERIFY(pressKey(Qt::Key_F10));
    QTRY_VERIFY(form.mnuHelp->isVisible());
    QTest::keyClick(form.mnuHelp, Qt::Key_Right);
    QTRY_COMPARE(form.menuBar()->activeAction(), form.mnuDisclaimer);
    QTest::keyClick(form.menuBar(), Qt::Key_Return);
    QTRY_VERIFY(form.Frame3->isVisible());
}

void KeyboardTest::altReachesTheMenuBar() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    QWidget* before = QApplication::focusWidget();
    // Alt pressed and let go alone highlights the bar's first title, as Qt's menu bar gives it.
    QTest::keyPress(before, Qt::Key_Alt);
    QTest::keyRelease(before, Qt::Key_Alt);
    QTRY_COMPARE(form.menuBar()->activeAction(), form.mnuHelp->menuAction());
    QTest::keyClick(form.menuBar(), Qt::Key_Right);
    QTest::keyClick(form.menuBar(), Qt::Key_Right);
    QCOMPARE(form.menuBar()->activeAction(), form.mnuExit->menuAction());
    QTest::keyClick(form.menuBar(), Qt::Key_Down);
    QTRY_VERIFY(form.mnuExit->isVisible());
    // Escape twice closes the menu and leaves the bar; the focus returns where it was.
    QTest::keyClick(form.mnuExit, Qt::Key_Escape);
    QTRY_VERIFY(!form.mnuExit->isVisible());
    QTest::keyClick(form.menuBar(), Qt::Key_Escape);
    QTRY_COMPARE(QApplication::focusWidget(), before);
    QVERIFY(form.isVisible());
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
