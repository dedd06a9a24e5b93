// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told as the user works the window by keyboard: the events Qt sends to
// assistive technology, recorded in the process where the platform's bridge would take them. Qt
// sends them only while assistive technology listens, so this runs under
// tests/support/atspi_session.sh.
// No password character is ever in them; entering a list tells its row; every change of what is
// shown ends with the focus moved or the focused control's description telling what happened.
#include "app/DataFiles.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"
#include "workspace/SiteEntry.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

struct Told {
    QAccessible::Event type;
    QPointer<QObject> object;
    int child;
    QString text; // inserted or removed text, or the new description
};

QList<Told> told;

void record(QAccessibleEvent* event) {
    QString text;
    switch (event->type()) {
    case QAccessible::TextInserted:
        text = static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        text = static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        text = static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved() +
               static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
        break;
    case QAccessible::DescriptionChanged:
        if (auto* widget = qobject_cast<QWidget*>(event->object()))
            text = widget->accessibleDescription();
        break;
    default:
        break;
    }
    told.append({event->type(), event->object(), event->child(), text});
}

const QString kPassword = QStringLiteral("Secr3t!x");

Form1& openActive(FormFixture& fixture) {
    Form1& form = fixture.open();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window was not shown");
    // As the desktop gives it the keyboard (the virtual screen has no window manager to).
    form.activateWindow();
    if (!QTest::qWaitForWindowActive(&form))
        qFatal("the window did not become active");
    return form;
}

// The last focus a screen reader was told of: the object, and the child within it (-1: itself).
std::pair<QObject*, int> lastFocus() {
    for (auto it = told.crbegin(); it != told.crend(); ++it)
        if (it->type == QAccessible::Focus)
            return {it->object.data(), it->child};
    return {nullptr, -2};
}

QString spokenRow(ListBox* list, int row) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QAccessibleInterface* cell = view ? view->child(row) : nullptr;
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("(no row %1)").arg(row);
}

QString withDetails(const QString& site) {
    return site + kEntrySeparator + QStringLiteral("alice") + kEntrySeparator + kPassword;
}

} // namespace

class ReaderEventsTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { told.clear(); }
    void typedPasswordIsMasked();
    void everyTextEventIsMasked_data();
    void everyTextEventIsMasked();
    void enteringAListTellsItsRow_data();
    void enteringAListTellsItsRow();
    void enteringABoxTellsTheFocusFirst_data();
    void enteringABoxTellsTheFocusFirst();
    void rowsAreReadInWords();
    void resultsAreTold_data();
    void resultsAreTold();
    void panelsMoveTheFocus();
    void hintsDescribeTheirControls();
};

void ReaderEventsTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    // Before any window: the window's own handler passes every event on to this one.
    QAccessible::installUpdateHandler(&record);
}

// Typed, the password reaches a screen reader as masks, one a character; the username as typed.
void ReaderEventsTest::typedPasswordIsMasked() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    click(controlsOf(form).Command10);
    for (QLineEdit* box : {controlsOf(form).Text1, controlsOf(form).Text2, controlsOf(form).Text4,
                           controlsOf(form).Text5}) {
        box->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(box, kPassword);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Delete);
    }
    const QString asTyped = kPassword + kPassword.right(1) + kPassword.left(1);
    for (QLineEdit* box : {controlsOf(form).Text1, controlsOf(form).Text2, controlsOf(form).Text4,
                           controlsOf(form).Text5}) {
        QString sent;
        for (const Told& event : std::as_const(told))
            if (event.object == box)
                sent += event.text;
        if (box->echoMode() == QLineEdit::Normal)
            QCOMPARE(sent, asTyped);
        else
            QCOMPARE(sent, QString(asTyped.size(), QLatin1Char('*')));
    }
    // Nothing else the window sent holds it either.
    for (const Told& event : std::as_const(told))
        if (event.object != controlsOf(form).Text1 && event.object != controlsOf(form).Text4)
            QVERIFY2(!event.text.contains(QLatin1String("Secr3t")), qPrintable(event.text));
}

void ReaderEventsTest::everyTextEventIsMasked_data() {
    QTest::addColumn<bool>("password");
    QTest::newRow("password box") << true;
    QTest::newRow("plain box") << false;
}

// Typed, a character taken back, a piece selected and typed over, set and cleared by the
// program: a password box's every event holds as many masks as characters, a plain box's the
// characters themselves.
void ReaderEventsTest::everyTextEventIsMasked() {
    QFETCH(bool, password);
    QLineEdit box;
    if (password)
        box.setEchoMode(QLineEdit::Password);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClicks(&box, kPassword);
    QTest::keyClick(&box, Qt::Key_Backspace);
    box.setSelection(1, 2);
    QTest::keyClicks(&box, QStringLiteral("Zq"));
    box.setText(QStringLiteral("an0ther"));
    box.clear();

    QString sent;
    for (const Told& event : std::as_const(told)) {
        if (event.object != &box)
            continue;
        sent += event.text;
        if (password)
            QCOMPARE(event.text, QString(event.text.size(), QLatin1Char('*')));
    }
    // Typed: the password and "Zq"; removed: "x", "ec"; set: "an0ther" over "SZqr3t!",
    // cleared: "an0ther".
    const QString plain = kPassword + QStringLiteral("x") + QStringLiteral("ec") +
                          QStringLiteral("Zq") + QStringLiteral("SZqr3t!an0ther") +
                          QStringLiteral("an0ther");
    if (password)
        QCOMPARE(sent.size(), plain.size());
    else
        QCOMPARE(sent, plain);
}

void ReaderEventsTest::enteringAListTellsItsRow_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("row");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("selectedByKey");
    const QStringList three{withDetails(QStringLiteral("http://a.example.com/")),
                            QStringLiteral("http://b.example.com/"),
                            QStringLiteral("http://c.example.com/")};
    QTest::newRow("a lone row, Space")
        << QStringList{three.first()} << -1 << 0 << Qt::Key_Space << 0;
    QTest::newRow("none selected: the first, Space") << three << -1 << 0 << Qt::Key_Space << 0;
    QTest::newRow("none selected: the first, Down") << three << -1 << 0 << Qt::Key_Down << 1;
    QTest::newRow("the selected one, Down") << three << 1 << 1 << Qt::Key_Down << 2;
}

// Entering a list tells its row, and whether that row is selected: entering selects nothing. The
// key that selects tells the row it selects, now selected.
void ReaderEventsTest::enteringAListTellsItsRow() {
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(int, row);
    QFETCH(Qt::Key, key);
    QFETCH(int, selectedByKey);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    ListBox* list = controlsOf(form).List2;
    list->AddItems(entries);
    if (selected >= 0)
        selectRow(list, selected);
    controlsOf(form).Text1->setFocus(Qt::OtherFocusReason);
    told.clear();

    QVERIFY(pressKey(Qt::Key_Tab));
    QCOMPARE(QApplication::focusWidget(), list);
    // The row is told after the list, so it is what a screen reader says last.
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(list), row));
    QCOMPARE(spokenRow(list, row), spokenForReaders(entries.at(row)));
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
    QVERIFY(view);
    QCOMPARE(view->indexOfChild(view->focusChild()), row);
    QAccessible::State state = view->child(row)->state();
    QVERIFY(state.focused && state.selectable);
    QCOMPARE(bool(state.selected), selected == row);

    told.clear();
    QVERIFY(pressKey(key));
    if (selectedByKey != row)
        QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(list), selectedByKey));
    QCOMPARE(view->indexOfChild(view->focusChild()), selectedByKey);
    state = view->child(selectedByKey)->state();
    QVERIFY(state.focused && state.selected);
}

void ReaderEventsTest::enteringABoxTellsTheFocusFirst_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("filled");
    QTest::newRow("Shift+Tab from a selected row")
        << QStringLiteral("List2") << true << QStringLiteral("Text1") << QString();
    QTest::newRow("Tab, filled") << QStringLiteral("Text2") << false << QStringLiteral("Text1")
                                 << QStringLiteral("alice");
    QTest::newRow("into the password box")
        << QStringLiteral("Text1") << true << QStringLiteral("Text2") << kPassword;
}

// A box reached by Tab is told to have the focus before anything of its caret or selection: a
// screen reader that hears of the caret first takes the focus as already there and never reads
// the box's name and text.
void ReaderEventsTest::enteringABoxTellsTheFocusFirst() {
    QFETCH(QString, from);
    QFETCH(bool, backwards);
    QFETCH(QString, box);
    QFETCH(QString, filled);
    FormFixture fixture;
    Form1& form = openActive(fixture);
    controlsOf(form).List2->AddItems({QStringLiteral("http://a.example.com/")});
    selectRow(controlsOf(form).List2, 0);
    auto* entered = form.findChild<QLineEdit*>(box);
    entered->setText(filled);
    form.findChild<QWidget*>(from)->setFocus(Qt::OtherFocusReason);
    told.clear();

    QVERIFY(pressKey(backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                     backwards ? Qt::ShiftModifier : Qt::NoModifier));
    QCOMPARE(QApplication::focusWidget(), entered);
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(entered), -1));
    for (const Told& event : std::as_const(told)) {
        if (event.object != entered)
            continue;
        QVERIFY2(event.type == QAccessible::Focus,
                 qPrintable(QStringLiteral("event %1 before the focus").arg(int(event.type))));
        break;
    }
    // Typed on, the box tells its caret again.
    told.clear();
    QTest::keyClick(entered, Qt::Key_End);
    QTest::keyClick(entered, Qt::Key_A);
    QVERIFY(std::any_of(told.cbegin(), told.cend(), [entered](const Told& event) {
        return event.object == entered && event.type == QAccessible::TextCaretMoved;
    }));
}

// A row with details is read in words, with no symbol names and no password; on screen it stays
// as it was.
void ReaderEventsTest::rowsAreReadInWords() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    const QString entry = withDetails(QStringLiteral("http://site.example.com/"));
    controlsOf(form).List2->AddItems({entry, QStringLiteral("http://bare.example.com/")});
    QCOMPARE(spokenRow(controlsOf(form).List2, 0),
             QStringLiteral("http://site.example.com/, username alice, password set"));
    QCOMPARE(spokenRow(controlsOf(form).List2, 1), QStringLiteral("http://bare.example.com/"));
    QCOMPARE(controlsOf(form).List2->model()->index(0, 0).data().toString(),
             maskedForDisplay(entry));
}

void ReaderEventsTest::resultsAreTold_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("inCash");
    QTest::addColumn<QString>("result");
    QTest::newRow("Add -->") << QStringLiteral("Command1") << false
                             << QStringLiteral(
                                    "http://c.example.com/ added. Bundle holds 3 entries.");
    QTest::newRow("Delete entry")
        << QStringLiteral("Command9") << false
        << QStringLiteral("http://a.example.com/, username alice, password set deleted. "
                          "Bundle holds 1 entry.");
    QTest::newRow("Clear bundle") << QStringLiteral("Command6") << false
                                  << QStringLiteral("Bundle cleared.");
    QTest::newRow("cash Delete entry")
        << QStringLiteral("Command15") << true
        << QStringLiteral("http://a.example.com/, username alice, password set deleted. "
                          "Earn Cash sites holds 1 entry.");
    QTest::newRow("cash Clear") << QStringLiteral("Command18") << true
                                << QStringLiteral("Earn Cash sites cleared.");
}

// Pressed from the keyboard, a button that changes a list has a notice tell what became of it:
// a screen reader speaks a notice as it shows. The focus stays on the button, which still reads
// its hint.
void ReaderEventsTest::resultsAreTold() {
    QFETCH(QString, button);
    QFETCH(bool, inCash);
    QFETCH(QString, result);
    const QStringList bundle{withDetails(QStringLiteral("http://a.example.com/")),
                             QStringLiteral("http://b.example.com/")};
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile),
                      crlfLines({"http://c.example.com/", "http://d.example.com/"}));
    fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(bundle));
    Form1& form = openActive(fixture);
    controlsOf(form).List2->AddItems(bundle);
    // The row a keyboard user leaves selected: the first bundle row, the first catalogue row.
    selectRow(controlsOf(form).List2, 0);
    selectRow(controlsOf(form).List1, 0);
    if (inCash) {
        click(controlsOf(form).Command10);
        selectRow(controlsOf(form).List4, 0);
    }
    auto* push = form.findChild<QPushButton*>(button);
    QVERIFY(tabTo(push) >= 0);
    const QString hint = push->accessibleDescription();
    told.clear();

    QVERIFY(pressKey(Qt::Key_Return));
    QCOMPARE(QApplication::focusWidget(), push);
    QCOMPARE(push->accessibleDescription(), hint);
    QStringList notices;
    for (const Told& event : std::as_const(told)) {
        if (event.type != QAccessible::ObjectShow || !event.object)
            continue;
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(event.object);
        if (shown && shown->role() == QAccessible::Notification)
            notices << shown->text(QAccessible::Name);
    }
    QCOMPARE(notices, QStringList{result});
    // What the password was is never told.
    for (const Told& event : std::as_const(told))
        QVERIFY2(!event.text.contains(kPassword), qPrintable(event.text));
}

// Showing a panel puts the focus on its first control, and the disclaimer's is read with the
// disclaimer; hiding it puts the focus back, each a focus event a screen reader speaks.
void ReaderEventsTest::panelsMoveTheFocus() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    QVERIFY(tabTo(controlsOf(form).Command10) >= 0);
    told.clear();
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(controlsOf(form).Command11), -1));
    QCOMPARE(controlsOf(form).Frame1->accessibleDescription(), controlsOf(form).Label9->text());
    QVERIFY(pressKey(Qt::Key_Return));
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(controlsOf(form).Command10), -1));

    // F10 puts the focus on the bar's first entry, and a screen reader is told so.
    told.clear();
    QVERIFY(pressKey(Qt::Key_F10));
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(form.menuBar()), 0));
    QVERIFY(pressKey(Qt::Key_Escape));
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(controlsOf(form).Command10), -1));

    clickMenuBarCommand(form, controlsOf(form).mnuDisclaimer);
    QTRY_COMPARE(lastFocus(), std::pair(static_cast<QObject*>(controlsOf(form).Command29), -1));
    QAccessibleInterface* hide = QAccessible::queryAccessibleInterface(controlsOf(form).Command29);
    QCOMPARE(hide->text(QAccessible::Description), controlsOf(form).Text3->toPlainText().trimmed());
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(controlsOf(form).Frame3);
    QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Disclaimer"));
    // The disclaimer itself still cannot be changed, selected or given the focus.
    QVERIFY(!controlsOf(form).Text3->isEnabled() && controlsOf(form).Text3->isReadOnly());
    QCOMPARE(controlsOf(form).Text3->focusPolicy(), Qt::NoFocus);
}

// Each hint on screen is the description of what it is about.
void ReaderEventsTest::hintsDescribeTheirControls() {
    FormFixture fixture;
    Form1& form = openActive(fixture);
    const std::pair<QWidget*, QLabel*> hints[] = {
        {controlsOf(form).Command1, controlsOf(form).Label1},
        {controlsOf(form).Command2, controlsOf(form).Label2},
        {controlsOf(form).Frame7, controlsOf(form).Label3},
        {controlsOf(form).List2, controlsOf(form).Label6},
        {controlsOf(form).Command3, controlsOf(form).Label7},
        {controlsOf(form).Command9, controlsOf(form).Label8},
        {controlsOf(form).Command5, controlsOf(form).Label22},
        {controlsOf(form).Command17, controlsOf(form).Label22},
        {controlsOf(form).Frame1, controlsOf(form).Label9},
        {controlsOf(form).List4, controlsOf(form).Label13},
        {controlsOf(form).Command12, controlsOf(form).Label12},
        {controlsOf(form).Command15, controlsOf(form).Label14}};
    for (const auto& [control, hint] : hints) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        QCOMPARE(read->text(QAccessible::Description), hint->text());
    }
}

QTEST_MAIN(ReaderEventsTest)
#include "reader_events.moc"
