// SPDX-License-Identifier: GPL-3.0-or-later
// The window as a screen reader reads it: its accessibility tree over the real AT-SPI bus, read by
// a client in another process. Run under tests/support/atspi_session.sh.
#include "app/DataFiles.h"
#include "support/AtSpiDriver.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"

#include <QApplication>
#include <QGroupBox>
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

private:
    // The tree as the screen reader has it now; fails the test when it cannot be read.
    QList<AccessibleObject> read();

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
            clickMenuBarCommand(*m_form, m_form->mnuDisclaimer);
            click(m_form->Command10);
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
    click(m_form->Command11);
    click(m_form->Command29);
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
    click(m_form->Command10);
    check(QStringLiteral("Earn Cash sites"), true, int(kCash.size()));
    click(m_form->Command11);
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
    QCOMPARE(frames, QStringList({"", "", "", "Bundle:", "Earn Cash:", "Master list:"}));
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
    QTRY_VERIFY(m_form->Frame1->isVisible());
    QVERIFY2(pressOverAtSpi(QStringLiteral("Hide"), QStringLiteral("push button"), error),
             qPrintable(error));
    QTRY_VERIFY(!m_form->Frame1->isVisible());
}

QTEST_MAIN(ScreenReaderTest)
#include "screen_reader.moc"
