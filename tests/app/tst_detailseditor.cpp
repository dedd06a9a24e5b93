// SPDX-License-Identifier: GPL-3.0-or-later
// The two "Add" buttons beside the username and password boxes, driven through the real window:
// real rows clicked, real typing, real button clicks.
#include "app/DataFiles.h"
#include "support/EntryText.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "workspace/Selection.h"
#include "workspace/SiteEntry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

const QString kListEmpty = QStringLiteral("List empty!");
const QString kNoUsername = QStringLiteral("No username!");
const QString kNoPassword = QStringLiteral("No password!");
const QString kDetailsAdded = QStringLiteral("Details added!");
const QString kSeparatorRefused = QStringLiteral("Username and password cannot contain '¬'!");

// Both workspaces hold entries of their own; the exchange bundle is filled as an opened bundle
// file fills it, the cash list from its catalogue file. The cash workspace is brought in front
// only when it is the one under test, so the exchange controls stay within reach otherwise.
Form1& openWith(FormFixture& fixture, WorkspaceId side, const QStringList& bundle,
                const QStringList& other = {}) {
    // `bundle` goes to the workspace under test and `other` to its counterpart: with side Cash,
    // bundle {"A"} and other {"B"}, the cash list gets A and the exchange list gets B.
    const QStringList& cash = side == WorkspaceId::Cash ? bundle : other;
    const QStringList& exchange = side == WorkspaceId::Exchange ? bundle : other;
    // The cash list comes from this file, so it has to be written before the window opens; the
    // exchange list is filled through its control and so has to wait until the window exists.
    fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(cash));
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItems(exchange);
    if (side == WorkspaceId::Cash)
        click(controlsOf(form).Command10);
    return form;
}

// What a handler of the other workspace must leave exactly as it was.
struct Snapshot {
    QStringList entries;
    int selected;
    QString username;
    QString password;

    static Snapshot of(const WorkspaceControls& c) {
        return {c.bundle->Entries(), firstSelectedIndex(*c.bundle), c.username->text(),
                c.password->text()};
    }
    bool operator==(const Snapshot&) const = default;
};

} // namespace

class DetailsEditorTest final : public QObject {
    Q_OBJECT
private slots:
    void addDetails_data();
    void addDetails();
    void catalogueSelectionIsNotABundleSelection();
    void workspacesLeaveEachOtherAlone_data();
    void workspacesLeaveEachOtherAlone();
    void listShowsPasswordMasked_data();
    void listShowsPasswordMasked();
};

// A row gives the list, the entry to click and the text of both boxes, then the list and the
// messages expected after the button. A `clicked` of -1 means that no entry is selected, and the
// same number is expected back from firstSelectedIndex afterwards.
void DetailsEditorTest::addDetails_data() {
    QTest::addColumn<WorkspaceId>("side");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("messages");

    // The '|' in these texts stands for the separator that entry() and entries() put in its place,
    // so the second entry has a site, a username and a password while the others have a site
    // alone.
    const QStringList three = entries({QStringLiteral("http://one.example.com/"),
                                       QStringLiteral("http://two.example.com/|old|pw"),
                                       QStringLiteral("http://three.example.com/")});
    const QString u = QStringLiteral("u");
    const QString p = QStringLiteral("p");
    const QString none;
    const QStringList added{kDetailsAdded};
    // Builds the expected list from a copy of `three` with one entry exchanged: with(1, text)
    // leaves entries 0 and 2 as they were, so a row also fails if a neighbour is touched.
    auto with = [&](int index, const QString& text) {
        QStringList changed = three;
        changed[index] = entry(text);
        return changed;
    };

    for (const WorkspaceId side : {WorkspaceId::Exchange, WorkspaceId::Cash}) {
        const char* name = side == WorkspaceId::Exchange ? "exchange" : "cash";
        // Streams the side as the first column and hands the row back, so the caller's << goes on
        // with `before`. The side's name in front keeps the tags of the two rounds apart, as in
        // "cash: site alone".
        auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s: %s", name, what) << side;
        };
        // The checks, in their order; only the first failing one speaks.
        row("empty list, empty boxes")
            << QStringList() << -1 << none << none << QStringList() << QStringList{kListEmpty};
        row("empty list, boxes filled")
            << QStringList() << -1 << u << p << QStringList() << QStringList{kListEmpty};
        row("both boxes empty") << three << 0 << none << none << three << QStringList{kNoUsername};
        row("password only") << three << 0 << none << p << three << QStringList{kNoUsername};
        row("username only") << three << 0 << u << none << three << QStringList{kNoPassword};
        row("nothing selected") << three << -1 << u << p << three << QStringList();
        // Rewriting the selected entry in place.
        row("site alone") << three << 0 << u << p
                          << with(0, QStringLiteral("http://one.example.com/|u|p")) << added;
        row("old details replaced")
            << three << 1 << QStringLiteral("u2") << QStringLiteral("p2")
            << with(1, QStringLiteral("http://two.example.com/|u2|p2")) << added;
        row("last entry") << three << 2 << u << p
                          << with(2, QStringLiteral("http://three.example.com/|u|p")) << added;
        // Just the piece before the first separator survives: S|a|b|c becomes S|u|p, with the
        // third detail gone as well.
        row("extra pieces dropped") << entries({QStringLiteral("S|a|b|c")}) << 0 << u << p
                                    << entries({QStringLiteral("S|u|p")}) << added;
        // An entry that begins with a separator has an empty site, which still counts as its first
        // piece: |x becomes |u|p and not x|u|p.
        row("empty site") << entries({QStringLiteral("|x")}) << 0 << u << p
                          << entries({QStringLiteral("|u|p")}) << added;
        // A box counts as empty when it has no characters at all; a single blank passes the check
        // and is stored untrimmed as the middle piece.
        row("blank username kept") << entries({QStringLiteral("S")}) << 0 << QStringLiteral(" ")
                                   << p << entries({QStringLiteral("S| |p")}) << added;
        row("blanks inside kept") << entries({QStringLiteral("S")}) << 0
                                  << QStringLiteral("John Smith") << QStringLiteral("  ")
                                  << entries({QStringLiteral("S|John Smith|  ")}) << added;
        row("same details again") << with(1, QStringLiteral("http://two.example.com/|u|p")) << 1
                                  << u << p
                                  << with(1, QStringLiteral("http://two.example.com/|u|p"))
                                  << added;
        // A separator in a box could not be read back as typed: refused, nothing written.
        row("separator in username") << three << 1 << entry(QStringLiteral("a|b")) << p << three
                                     << QStringList{kSeparatorRefused};
        // The separator stands at the very start of the password here, so a search that took
        // position 0 for "not found" would let it through.
        row("separator in password") << three << 1 << u << entry(QStringLiteral("|p")) << three
                                     << QStringList{kSeparatorRefused};
        // The missing password is reported although the username would be refused too. Together
        // the rows fix the order of the checks: list, username, password, selection, separator.
        row("separator, but no password") << three << 1 << entry(QStringLiteral("a|b")) << none
                                          << three << QStringList{kNoPassword};
        // The separator is checked only once an entry is selected: nothing selected stays
        // silent, whatever the boxes hold.
        row("separator in username, nothing selected")
            << three << -1 << entry(QStringLiteral("a|b")) << p << three << QStringList();
        row("separator in password, nothing selected")
            << three << -1 << u << entry(QStringLiteral("|p")) << three << QStringList();
    }
}

void DetailsEditorTest::addDetails() {
    QFETCH(WorkspaceId, side);
    QFETCH(QStringList, before);
    QFETCH(int, clicked);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QStringList, after);
    QFETCH(QStringList, messages);

    FormFixture fixture;
    Form1& form = openWith(fixture, side, before);
    const WorkspaceControls c = controlsOf(form, side);
    QCOMPARE(c.bundle->Entries(), before);
    if (clicked >= 0)
        selectRow(c.bundle, clicked);
    typeInto(c.username, username);
    typeInto(c.password, password);
    // Confirms that blanks and separators arrived in the boxes unchanged; a box that dropped the
    // separator would turn a refusal row into an ordinary write.
    QCOMPARE(c.username->text(), username);
    QCOMPARE(c.password->text(), password);

    click(c.addDetails);

    QCOMPARE(c.bundle->Entries(), after);
    QCOMPARE(fixture.messages.shown, messages);
    // The boxes keep what was typed, ready for the next entry; the entry keeps its place.
    QCOMPARE(c.username->text(), username);
    QCOMPARE(c.password->text(), password);
    QCOMPARE(firstSelectedIndex(*c.bundle), clicked);
}

// The exchange workspace has two lists, and the button works on the selection in List2. Here the
// selected row is in List1, so the button must behave as with nothing selected: no change in
// either list and no message.
void DetailsEditorTest::catalogueSelectionIsNotABundleSelection() {
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile),
                      crlfLines({QStringLiteral("http://cat.example.com/")}));
    Form1& form = fixture.open();
    const QStringList bundle{QStringLiteral("http://b.example.com/")};
    controlsOf(form).List2->AddItems(bundle);
    selectRow(controlsOf(form).List1, 0);
    // Both boxes are filled so that the empty-box checks pass and the missing selection is what
    // decides.
    typeInto(controlsOf(form).Text1, QStringLiteral("u"));
    typeInto(controlsOf(form).Text2, QStringLiteral("p"));

    click(controlsOf(form).Command3);

    QCOMPARE(controlsOf(form).List2->Entries(), bundle);
    QCOMPARE(controlsOf(form).List1->Entries(),
             QStringList{QStringLiteral("http://cat.example.com/")});
    QVERIFY(fixture.messages.shown.isEmpty());
}

void DetailsEditorTest::workspacesLeaveEachOtherAlone_data() {
    QTest::addColumn<WorkspaceId>("side");
    QTest::addColumn<bool>("ownBoxesFilled");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("exchange") << WorkspaceId::Exchange << true << QStringList{kDetailsAdded};
    QTest::newRow("cash") << WorkspaceId::Cash << true << QStringList{kDetailsAdded};
    // Filled boxes of the other workspace must not stand in for empty ones of its own.
    QTest::newRow("exchange, own boxes empty")
        << WorkspaceId::Exchange << false << QStringList{kNoUsername};
    QTest::newRow("cash, own boxes empty")
        << WorkspaceId::Cash << false << QStringList{kNoUsername};
}

// Gives both workspaces a selection and the other one typed text too, then presses the button of
// the one under test. Entries, selected rows and texts differ between the sides, so a handler that
// reads or writes the wrong control gives a visible difference.
void DetailsEditorTest::workspacesLeaveEachOtherAlone() {
    QFETCH(WorkspaceId, side);
    QFETCH(bool, ownBoxesFilled);
    QFETCH(QStringList, messages);

    const WorkspaceId otherSide =
        side == WorkspaceId::Exchange ? WorkspaceId::Cash : WorkspaceId::Exchange;
    const QStringList own = entries({QStringLiteral("http://own.example.com/")});
    const QStringList other = entries({QStringLiteral("http://other1.example.com/|x|y"),
                                       QStringLiteral("http://other2.example.com/")});
    FormFixture fixture;
    // The other workspace is passed as the side here, because its row and boxes are used first and
    // its controls must be within reach for that.
    Form1& form = openWith(fixture, otherSide, other, own);
    const WorkspaceControls theirs = controlsOf(form, otherSide);
    selectRow(theirs.bundle, 1);
    typeInto(theirs.username, QStringLiteral("theirUser"));
    typeInto(theirs.password, QStringLiteral("theirPass"));
    // Now bring the workspace under test within reach.
    click(side == WorkspaceId::Cash ? controlsOf(form).Command10 : controlsOf(form).Command11);
    const WorkspaceControls mine = controlsOf(form, side);
    selectRow(mine.bundle, 0);
    if (ownBoxesFilled) {
        typeInto(mine.username, QStringLiteral("me"));
        typeInto(mine.password, QStringLiteral("secret"));
    }
    // Taken after the switch of workspace and all the typing, so that the comparison covers the
    // button click alone.
    const Snapshot before = Snapshot::of(theirs);

    click(mine.addDetails);

    QCOMPARE(fixture.messages.shown, messages);
    QVERIFY(Snapshot::of(theirs) == before);
    QCOMPARE(mine.bundle->List(0), ownBoxesFilled
                                       ? entry(QStringLiteral("http://own.example.com/|me|secret"))
                                       : own.at(0));
}

void DetailsEditorTest::listShowsPasswordMasked_data() {
    QTest::addColumn<WorkspaceId>("side");
    QTest::newRow("exchange") << WorkspaceId::Exchange;
    QTest::newRow("cash") << WorkspaceId::Cash;
}

// The mask belongs to what the list displays, not to what it stores: once the details are added,
// the display text hides the password while List() and Text() give it in full, so code that reads
// an entry gets the real one.
void DetailsEditorTest::listShowsPasswordMasked() {
    QFETCH(WorkspaceId, side);
    FormFixture fixture;
    Form1& form = openWith(fixture, side, {QStringLiteral("http://s.example.com/")});
    const WorkspaceControls c = controlsOf(form, side);
    selectRow(c.bundle, 0);
    typeInto(c.username, QStringLiteral("user"));
    typeInto(c.password, QStringLiteral("pw"));

    click(c.addDetails);

    const QString full = entry(QStringLiteral("http://s.example.com/|user|pw"));
    const QModelIndex row = c.bundle->model()->index(0, 0);
    // The two characters of pw come out as two asterisks; site, username and separators stay
    // readable.
    QCOMPARE(c.bundle->model()->data(row, Qt::DisplayRole).toString(),
             entry(QStringLiteral("http://s.example.com/|user|**")));
    QCOMPARE(c.bundle->List(0), full);
    QCOMPARE(c.bundle->Text(), full);
    QCOMPARE(c.bundle->Text(), full);
}

QTEST_MAIN(DetailsEditorTest)
#include "tst_detailseditor.moc"
