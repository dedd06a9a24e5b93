// SPDX-License-Identifier: GPL-3.0-or-later
// The site lists as a user and assistive technology meet them: what a row says, how many rows
// there are, and a selection that the user moves but never loses.
#include "app/DataFiles.h"
#include "platform/models/RowText.h"
#include "platform/text/Cp1252.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "workspace/SiteEntry.h"

#include <QAccessible>
#include <QGroupBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

const QString kPassword = QStringLiteral("s3cretPW");

QString withDetails(const QString& site) {
    return site + kEntrySeparator + QStringLiteral("alice") + kEntrySeparator + kPassword;
}

// Fills the three site lists the way the program does (data files and Add -->), each with two
// entries that carry a password, and returns the one named.
ListBox* openWithPasswords(FormFixture& fixture, const QString& name) {
    const QStringList entries{withDetails(QStringLiteral("http://a.example.com/")),
                              QStringLiteral("http://b.example.com/"),
                              withDetails(QStringLiteral("http://c.example.com/"))};
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines(entries));
    fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(entries));
    Form1& form = fixture.open();
    controlsOf(form).Frame1->show();
    for (const int row : {0, 1, 2}) {
        selectRow(controlsOf(form).List1, row);
        click(controlsOf(form).Command1);
    }
    if (name == QLatin1String("List1"))
        return controlsOf(form).List1;
    if (name == QLatin1String("List2"))
        return controlsOf(form).List2;
    return controlsOf(form).List4;
}

// Every text the accessibility interface offers for an object.
QStringList accessibleTexts(QAccessibleInterface* object) {
    QStringList texts;
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
        texts << object->text(kind);
    return texts;
}

} // namespace

class ListRowsTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void rowsReadOutWhatTheyShow_data();
    void rowsReadOutWhatTheyShow();
    void longListIsWholeFromTheFirstPaint();
    void longEntryRowShowsItsHeadOnly();
    void rowHeadOverfillsEveryList_data();
    void rowHeadOverfillsEveryList();
    void selectionIsMovedNeverEmptied_data();
    void selectionIsMovedNeverEmptied();
};

void ListRowsTest::rowsReadOutWhatTheyShow_data() {
    QTest::addColumn<QString>("list");
    for (const char* list : {"List1", "List2", "List4"})
        QTest::newRow(list) << QString::fromLatin1(list);
}

void ListRowsTest::rowsReadOutWhatTheyShow() {
    QFETCH(QString, list);
    FormFixture fixture;
    ListBox* shown = openWithPasswords(fixture, list);
    QCOMPARE(shown->ListCount(), 3);
    selectRow(shown, 2);

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(view && view->tableInterface());
    QCOMPARE(view->tableInterface()->rowCount(), 3);
    for (const QString& text : accessibleTexts(view))
        QVERIFY2(!text.contains(kPassword), qPrintable(text));
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* cell = view->tableInterface()->cellAt(row, 0);
        QVERIFY(cell);
        // Read in words: the site, the username, whether a password is set; never the password.
        QCOMPARE(cell->text(QAccessible::Name), spokenForReaders(shown->List(row)));
        for (const QString& text : accessibleTexts(cell))
            QVERIFY2(!text.contains(kPassword), qPrintable(text));
    }
    // The members still see the entry whole.
    QCOMPARE(shown->Text(), withDetails(QStringLiteral("http://c.example.com/")));
}

// Assistive technology counts every entry, and the scroll bar tells the list's true length
// before the user has scrolled at all.
void ListRowsTest::longListIsWholeFromTheFirstPaint() {
    constexpr int kEntries = 30001;
    QStringList lines;
    for (int i = 0; i < kEntries; ++i)
        lines << QStringLiteral("http://site%1.example.com/").arg(i);
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines(lines));
    Form1& form = fixture.open();

    QCOMPARE(controlsOf(form).List1->ListCount(), kEntries);
    const QScrollBar* bar = controlsOf(form).List1->verticalScrollBar();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(bar->maximum() + bar->pageStep(), kEntries);

    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(controlsOf(form).List1);
    QVERIFY(view && view->tableInterface());
    QCOMPARE(view->tableInterface()->rowCount(), kEntries);
    QCOMPARE(view->childCount(), kEntries);
    QAccessibleInterface* last = view->tableInterface()->cellAt(kEntries - 1, 0);
    QVERIFY(last);
    QCOMPARE(last->text(QAccessible::Name), lines.last());
}

// A bundle entry of megabytes opens whole; its row shows and reads out only its head, and a
// click on it selects the whole entry.
void ListRowsTest::longEntryRowShowsItsHeadOnly() {
    const QString site = QStringLiteral("http://long.example.com/");
    const QString entry = site + kEntrySeparator + QStringLiteral("alice") + kEntrySeparator +
                          QString(2 * 1024 * 1024, QLatin1Char('Z'));
    FormFixture fixture;
    const QString file = fixture.folder() + QStringLiteral("/long.bundle");
    writeBytes(file, crlfLines({entry, QStringLiteral("http://b.example.com/")}));
    Form1& form = fixture.open();
    ListBox* bundle = controlsOf(form).List2;
    fixture.fileDialogs.queueFile(file);
    click(controlsOf(form).Command4);
    QCOMPARE(fixture.messages.shown, QStringList{});
    QCOMPARE(bundle->ListCount(), 2);
    selectRow(bundle, 0);
    QCOMPARE(bundle->Text(), entry);

    const QString shown = bundle->model()->index(0, 0).data().toString();
    QCOMPARE(shown.size(), kRowCharacters + 1);
    QVERIFY(shown.startsWith(site + kEntrySeparator + QStringLiteral("alice") + kEntrySeparator +
                             QStringLiteral("****")));
    QVERIFY(shown.endsWith(kRowEllipsis));
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(bundle);
    QVERIFY(view && view->tableInterface());
    QAccessibleInterface* cell = view->tableInterface()->cellAt(0, 0);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name),
             site + QStringLiteral(", username alice, password set"));
    for (QAccessibleInterface* object : {view, cell}) {
        for (const QString& text : accessibleTexts(object))
            QVERIFY2(!text.contains(QLatin1Char('Z')), qPrintable(text.left(80)));
    }
}

void ListRowsTest::rowHeadOverfillsEveryList_data() {
    QTest::addColumn<QString>("list");
    for (const char* list : {"List1", "List2", "List4"})
        QTest::newRow(list) << QString::fromLatin1(list);
}

// A row's head reaches past the list's edge even in the narrowest character that takes any
// room, so a row cut at the head looks, up to the edge, as the whole entry would.
void ListRowsTest::rowHeadOverfillsEveryList() {
    QFETCH(QString, list);
    FormFixture fixture;
    Form1& form = fixture.open();
    auto* shown = form.findChild<ListBox*>(list);
    QVERIFY(shown);
    const QFontMetricsF metrics(shown->font());
    QString characters;
    for (int byte = 0x20; byte <= 0xFF; ++byte)
        characters += decodeCp1252(QByteArray(1, char(byte)));
    characters += QChar(0x200A); // the hair space, narrowest of the spaces a box can take
    qreal narrowest = std::numeric_limits<qreal>::max();
    for (const QChar character : std::as_const(characters)) {
        const qreal advance = metrics.horizontalAdvance(character);
        if (advance > 0)
            narrowest = std::min(narrowest, advance);
    }
    QVERIFY2(narrowest * kRowCharacters > shown->viewport()->width(),
             qPrintable(QStringLiteral("%1 px").arg(narrowest)));
}

void ListRowsTest::selectionIsMovedNeverEmptied_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("blankArea"); // else a Ctrl+click on the selected entry
    for (const char* list : {"List1", "List2", "List4"}) {
        QTest::addRow("%s: click below the entries", list) << QString::fromLatin1(list) << true;
        QTest::addRow("%s: ctrl+click on the selected entry", list)
            << QString::fromLatin1(list) << false;
    }
}

void ListRowsTest::selectionIsMovedNeverEmptied() {
    QFETCH(QString, list);
    QFETCH(bool, blankArea);
    FormFixture fixture;
    ListBox* shown = openWithPasswords(fixture, list);
    selectRow(shown, 0);
    selectRow(shown, 1);
    QVERIFY(shown->Selected(1));

    QWidget* viewport = shown->viewport();
    if (blankArea) {
        const QPoint below(viewport->width() / 2, viewport->height() - 2);
        QVERIFY(!shown->indexAt(below).isValid());
        QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    } else {
        const QPoint onSelected = shown->visualRect(shown->model()->index(1, 0)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, onSelected);
    }

    QVERIFY(shown->Selected(1));
    QCOMPARE(shown->Text(), QStringLiteral("http://b.example.com/"));
    // Moving it still works.
    selectRow(shown, 2);
    QVERIFY(shown->Selected(2) && !shown->Selected(1));
    if (list == QLatin1String("List1")) {
        // "Join" finds the entry the user still sees highlighted.
        click(controlsOf(fixture.form()).Command2);
        QVERIFY(fixture.messages.shown.isEmpty());
        QCOMPARE(fixture.shell.addresses.size(), 1);
    }
}

QTEST_MAIN(ListRowsTest)
#include "tst_list_rows.moc"
