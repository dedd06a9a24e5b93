// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader reads it: its accessibility tree over the real AT-SPI bus, read by
// a client in another process. Run under tests/support/atspi_session.sh.
#include "app/DataFiles.h"
#include "support/AtSpiDriver.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"
#include "workspace/SiteEntry.h"

#include <QApplication>
#include <QGroupBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

const QStringList kCatalogue{"http://www.master1.example.com/", "http://www.master2.example.com/"};
const QStringList kCash{"http://www.cash1.example.com/", "http://www.cash2.example.com/",
                        "http://www.cash3.example.com/"};
// The referral lines carry a mark of their own, so any trace of them in the tree shows.
const QStringList kExchangeReferrals{"http://www.master1.example.com/?referral-exchange"};
const QStringList kCashReferrals{"http://www.cash1.example.com/?referral-cash"};

QString describe(const AccessibleObject& object) {
    return QStringLiteral("%1 %2 '%3' [%4]")
        .arg(object.path, object.role, object.name, object.states.join(QLatin1Char(',')));
}

QList<AccessibleObject> childrenOf(const QList<AccessibleObject>& tree,
                                   const AccessibleObject& parent) {
    QList<AccessibleObject> children;
    for (const AccessibleObject& object : tree)
        if (object.parentPath() == parent.path && object.path != parent.path)
            children << object;
    return children;
}

const AccessibleObject* find(const QList<AccessibleObject>& tree, const QString& role,
                             const QString& name) {
    for (const AccessibleObject& object : tree)
        if (object.role == role && object.name == name)
            return &object;
    return nullptr;
}

} // namespace

class ScreenReaderTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void neverShownListsAreNotRead();
    void rowsShowOnlyWhileTheirListShows();
    void framesWithoutCaptionBorrowNoName();
    void everyControlHasANameThatSaysWhatItDoes();
    void aButtonIsPressedOverTheBus();
    void passwordIsHeardAsMasks();
    void filledBoxIsReadWhole();
    void enteringAListSpeaksItsRow();
    void rowsFollowTheList();
    void addingIsHeard();

private:
    // The tree as the screen reader has it now; fails the test when it cannot be read.
    QList<AccessibleObject> read();
    // The events a screen reader hears while `steps` run.
    QList<QJsonObject> heard(const std::function<void()>& steps);
    // The window has the keyboard, as the desktop gives it (the virtual screen has no window
    // manager to do so).
    void activate() {
        m_form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form));
    }
    QJsonObject textOf(const QString& name, const QString& role);

    FormFixture m_fixture;
    Form1* m_form = nullptr;
};

void ScreenReaderTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    m_fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines(kCatalogue));
    m_fixture.writeFile(QLatin1String(kExchangeReferralsFile), crlfLines(kExchangeReferrals));
    m_fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(kCash));
    m_fixture.writeFile(QLatin1String(kCashReferralsFile), crlfLines(kCashReferrals));
    m_form = &m_fixture.open();
}

QList<AccessibleObject> ScreenReaderTest::read() {
    QList<AccessibleObject> tree;
    QString error;
    if (!readAccessibilityTree(tree, error))
        qFatal("%s", qPrintable(error));
    return tree;
}

// The referral lists are read by the lookup and never shown: a screen reader never meets them,
// nor any of their lines, before or after both panels have been open.
void ScreenReaderTest::neverShownListsAreNotRead() {
    for (const bool panelsShown : {false, true}) {
        if (panelsShown) {
            clickMenuBarCommand(*m_form, controlsOf(*m_form).mnuDisclaimer);
            click(controlsOf(*m_form).Command10);
        }
        const QList<AccessibleObject> tree = read();
        QStringList lists;
        for (const AccessibleObject& object : tree) {
            QVERIFY2(!object.name.contains(QLatin1String("?referral-")),
                     qPrintable(describe(object)));
            if (object.role == QLatin1String("list"))
                lists << object.name;
        }
        QCOMPARE(lists, QStringList({"Master list", "Bundle", "Earn Cash sites"}));
    }
    click(controlsOf(*m_form).Command11);
    click(controlsOf(*m_form).Command29);
}

// A list in a hidden panel is not showing, and neither is any of its rows; once the panel is
// shown, they are.
void ScreenReaderTest::rowsShowOnlyWhileTheirListShows() {
    const auto check = [this](const QString& listName, bool showing, int rows) {
        const QList<AccessibleObject> tree = read();
        const AccessibleObject* list = find(tree, QStringLiteral("list"), listName);
        QVERIFY(list);
        QCOMPARE(list->has("showing"), showing);
        const QList<AccessibleObject> items = childrenOf(tree, *list);
        QCOMPARE(items.size(), rows);
        for (const AccessibleObject& item : items) {
            QVERIFY2(item.has("showing") == showing && item.has("visible") == showing,
                     qPrintable(describe(item)));
        }
    };
    check(QStringLiteral("Master list"), true, int(kCatalogue.size()));
    check(QStringLiteral("Earn Cash sites"), false, int(kCash.size()));
    click(controlsOf(*m_form).Command10);
    check(QStringLiteral("Earn Cash sites"), true, int(kCash.size()));
    click(controlsOf(*m_form).Command11);
    check(QStringLiteral("Earn Cash sites"), false, int(kCash.size()));
}

// A frame is named by its own caption; one without a caption has no name, not its outer frame's.
void ScreenReaderTest::framesWithoutCaptionBorrowNoName() {
    const QList<AccessibleObject> tree = read();
    const auto frameHolding = [&tree](const QString& button) -> QString {
        const AccessibleObject* push = find(tree, QStringLiteral("push button"), button);
        if (!push)
            return QStringLiteral("(no such button)");
        for (const AccessibleObject& object : tree)
            if (object.path == push->parentPath())
                return object.role + QLatin1Char(' ') + QLatin1Char('\'') + object.name +
                       QLatin1Char('\'');
        return QStringLiteral("(no parent)");
    };
    QCOMPARE(frameHolding(QStringLiteral("Open bundle")), QStringLiteral("panel ''"));
    QCOMPARE(frameHolding(QStringLiteral("Open")), QStringLiteral("panel ''"));
    QCOMPARE(frameHolding(QStringLiteral("Join")), QStringLiteral("panel 'Master list:'"));
    QCOMPARE(frameHolding(QStringLiteral("Delete entry")), QStringLiteral("panel 'Bundle:'"));
    QCOMPARE(frameHolding(QStringLiteral("Earn Cash!")), QStringLiteral("panel 'Master list:'"));
    QCOMPARE(frameHolding(QStringLiteral("Add")), QStringLiteral("panel 'Bundle:'"));

    QStringList frames;
    for (const AccessibleObject& object : tree)
        if (object.role == QLatin1String("panel"))
            frames << object.name;
    frames.sort();
    // The disclaimer's frame has no caption on screen; it is named for a screen reader.
    QCOMPARE(frames, QStringList({"", "", "Bundle:", "Disclaimer", "Earn Cash:", "Master list:"}));
}

void ScreenReaderTest::everyControlHasANameThatSaysWhatItDoes() {
    const QList<AccessibleObject> tree = read();
    // Containers that a screen reader passes through without a word.
    // Frames are panels, named by their caption where they have one (above).
    const QStringList containers{"application", "frame",    "filler",
                                 "panel",       "menu bar", "scroll bar"};
    QStringList copyButtons;
    for (const AccessibleObject& object : tree) {
        if (containers.contains(object.role))
            continue;
        QVERIFY2(!object.name.trimmed().isEmpty(), qPrintable(describe(object)));
        if (object.role == QLatin1String("push button") && object.name.startsWith("Copy "))
            copyButtons << object.name;
    }
    // The "c" buttons say what they copy.
    QVERIFY(!find(tree, QStringLiteral("push button"), QStringLiteral("c")));
    copyButtons.sort();
    QCOMPARE(copyButtons,
             QStringList({"Copy password", "Copy password", "Copy username", "Copy username"}));
    // The boxes say what they hold, the lists what they list.
    for (const auto& [role, name] : {std::pair{"text", "Username:"},
                                     {"password text", "Password:"},
                                     {"list", "Master list"},
                                     {"list", "Bundle"},
                                     {"list", "Earn Cash sites"}})
        QVERIFY2(find(tree, QLatin1String(role), QLatin1String(name)), name);
}

// What a screen reader's user does to press a button reaches its handler.
void ScreenReaderTest::aButtonIsPressedOverTheBus() {
    QString error;
    QVERIFY2(pressOverAtSpi(QStringLiteral("Earn Cash!"), QStringLiteral("push button"), error),
             qPrintable(error));
    QTRY_VERIFY(controlsOf(*m_form).Frame1->isVisible());
    QVERIFY2(pressOverAtSpi(QStringLiteral("Hide"), QStringLiteral("push button"), error),
             qPrintable(error));
    QTRY_VERIFY(!controlsOf(*m_form).Frame1->isVisible());
}

QList<QJsonObject> ScreenReaderTest::heard(const std::function<void()>& steps) {
    QString error;
    AtSpiWatch watch;
    if (!watch.start(m_form->centralWidget(), error))
        qFatal("%s", qPrintable(error));
    steps();
    QList<QJsonObject> events;
    if (!watch.stop(m_form, events, error))
        qFatal("%s", qPrintable(error));
    return events;
}

QJsonObject ScreenReaderTest::textOf(const QString& name, const QString& role) {
    QJsonObject answer;
    QString error;
    if (!readTextOverAtSpi(name, role, answer, error))
        qFatal("%s", qPrintable(error));
    return answer;
}

// Written, deleted and read back, the password reaches the bus as one '*' a character: a screen
// reader can tell how many, never which. (The box is edited as typing edits it, through its own
// members, so that no key is lost to a window that the virtual screen has not yet activated.)
void ScreenReaderTest::passwordIsHeardAsMasks() {
    const QString password = QStringLiteral("Secr3t!x");
    controlsOf(*m_form).Text2->clear();
    const QList<QJsonObject> events = heard([&] {
        for (const QChar c : password)
            controlsOf(*m_form).Text2->insert(QString(c));
        controlsOf(*m_form).Text2->backspace();
        controlsOf(*m_form).Text2->cursorBackward(false, 2);
        controlsOf(*m_form).Text2->del();
    });
    QString inserted;
    QString removed;
    for (const QJsonObject& event : events) {
        const QString detail = event.value(QLatin1String("detail")).toString();
        const QString type = event.value(QLatin1String("type")).toString();
        for (const QChar c : password)
            QVERIFY2(!detail.contains(c), qPrintable(type + QLatin1Char(' ') + detail));
        if (event.value(QLatin1String("role")).toString() != QLatin1String("password text"))
            continue;
        if (type == QLatin1String("object:text-changed:insert"))
            inserted += detail;
        else if (type == QLatin1String("object:text-changed:delete"))
            removed += detail;
    }
    QCOMPARE(inserted, QStringLiteral("********"));
    QCOMPARE(removed, QStringLiteral("**"));

    const QJsonObject text = textOf(QStringLiteral("Password:"), QStringLiteral("password text"));
    QCOMPARE(text.value(QLatin1String("count")).toInt(), 6);
    QCOMPARE(text.value(QLatin1String("text")).toString(), QStringLiteral("******"));
    QCOMPARE(text.value(QLatin1String("line")).toString(), QStringLiteral("******"));
    QCOMPARE(controlsOf(*m_form).Text2->text(), QStringLiteral("Secr3!"));
}

// A filled box with its text selected, as Tab leaves it, is read whole: its line, its selection
// and its one run of attributes (by which a screen reader reads it) hold every character.
void ScreenReaderTest::filledBoxIsReadWhole() {
    controlsOf(*m_form).Text1->setText(QStringLiteral("alice"));
    controlsOf(*m_form).Text1->selectAll();
    const QJsonObject text = textOf(QStringLiteral("Username:"), QStringLiteral("text"));
    QCOMPARE(text.value(QLatin1String("text")).toString(), QStringLiteral("alice"));
    QCOMPARE(text.value(QLatin1String("line")).toString(), QStringLiteral("alice"));
    QCOMPARE(text.value(QLatin1String("selection")).toArray(), QJsonArray({0, 5}));
    QCOMPARE(text.value(QLatin1String("run")).toArray(), QJsonArray({0, 5}));
}

// Tab into the bundle list: the last focus a screen reader hears of is its row, read in words,
// and the row is not selected until Space selects it.
void ScreenReaderTest::enteringAListSpeaksItsRow() {
    activate();
    const QString entry = QStringLiteral("http://www.master1.example.com/") + kEntrySeparator +
                          QStringLiteral("alice") + kEntrySeparator + QStringLiteral("pw123456");
    controlsOf(*m_form).List2->Clear();
    controlsOf(*m_form).List2->AddItem(entry);
    controlsOf(*m_form).Text1->setFocus(Qt::OtherFocusReason);
    QVERIFY(QTest::qWaitFor([this] { return controlsOf(*m_form).Text1->hasFocus(); }));
    const QList<QJsonObject> events = heard([this] {
        QTest::keyClick(controlsOf(*m_form).Text1, Qt::Key_Tab);
        QVERIFY(QTest::qWaitFor(
            [this] { return controlsOf(*m_form).List2->currentIndex().isValid(); }));
        // The row's own focus event follows the list's once the event loop runs.
        QCoreApplication::processEvents();
    });
    QJsonObject lastFocused;
    for (const QJsonObject& event : events)
        if (event.value(QLatin1String("type")).toString() ==
                QLatin1String("object:state-changed:focused") &&
            event.value(QLatin1String("child")).toInt() == 1)
            lastFocused = event;
    QCOMPARE(lastFocused.value(QLatin1String("role")).toString(), QStringLiteral("list item"));
    QCOMPARE(lastFocused.value(QLatin1String("name")).toString(),
             QStringLiteral("http://www.master1.example.com/, username alice, password set"));
    for (const QJsonObject& event : events)
        QVERIFY(!event.value(QLatin1String("name")).toString().contains(QLatin1String("pw123")));

    const auto bundleRow = [this] {
        const QList<AccessibleObject> tree = read();
        const AccessibleObject* list = find(tree, QStringLiteral("list"), QStringLiteral("Bundle"));
        const QList<AccessibleObject> rows =
            list ? childrenOf(tree, *list) : QList<AccessibleObject>{};
        return rows.size() == 1 ? rows.first() : AccessibleObject{};
    };
    AccessibleObject row = bundleRow();
    QVERIFY2(row.has("focused") && row.has("selectable") && !row.has("selected"),
             qPrintable(describe(row)));
    QTest::keyClick(controlsOf(*m_form).List2, Qt::Key_Space);
    row = bundleRow();
    QVERIFY2(row.has("focused") && row.has("selected"), qPrintable(describe(row)));
}

// Rows removed and added under a screen reader that has read them: each row still reads as
// what it holds.
void ScreenReaderTest::rowsFollowTheList() {
    const auto rowNames = [this] {
        const QList<AccessibleObject> tree = read();
        const AccessibleObject* list = find(tree, QStringLiteral("list"), QStringLiteral("Bundle"));
        QStringList names;
        if (list)
            for (const AccessibleObject& row : childrenOf(tree, *list))
                names << row.name;
        return names;
    };
    controlsOf(*m_form).List2->Clear();
    controlsOf(*m_form).List2->AddItems(
        {"http://one.example.com/", "http://two.example.com/", "http://three.example.com/"});
    QCOMPARE(rowNames(), controlsOf(*m_form).List2->Entries());
    controlsOf(*m_form).List2->RemoveItem(0);
    controlsOf(*m_form).List2->AddItem(QStringLiteral("http://four.example.com/"));
    controlsOf(*m_form).List2->RemoveItem(1);
    QCOMPARE(rowNames(), controlsOf(*m_form).List2->Entries());
    QCOMPARE(controlsOf(*m_form).List2->Entries(),
             QStringList({"http://two.example.com/", "http://four.example.com/"}));
}

// Add --> leaves the focus where it was; what it did is told by a notice that shows (that Qt
// sends its showing is tested in tests/app/reader_events.cpp), which the bus offers as a showing
// notification named with what happened.
void ScreenReaderTest::addingIsHeard() {
    activate();
    controlsOf(*m_form).List2->Clear();
    selectRow(controlsOf(*m_form).List1, 1);
    controlsOf(*m_form).Command1->setFocus(Qt::TabFocusReason);
    QVERIFY(QTest::qWaitFor([this] { return controlsOf(*m_form).Command1->hasFocus(); }));
    QTest::keyClick(controlsOf(*m_form).Command1, Qt::Key_Return);
    QCOMPARE(controlsOf(*m_form).List2->ListCount(), 1);
    QStringList notices;
    for (const AccessibleObject& object : read())
        if (object.role == QLatin1String("notification") && object.has("showing"))
            notices << object.name;
    QCOMPARE(notices, QStringList{"http://www.master2.example.com/ added. Bundle holds 1 entry."});
    QCOMPARE(QApplication::focusWidget(), controlsOf(*m_form).Command1);
}

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader.moc"
