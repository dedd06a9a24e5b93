// SPDX-License-Identifier: GPL-3.0-or-later
// The cash workspace and the disclaimer, shown and hidden by real clicks on their buttons and on
// the menu bar.
#include "app/DataFiles.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"
#include "workspace/Selection.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

QStringList sites(const char* prefix, int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("http://%1%2.example.com/").arg(QLatin1String(prefix)).arg(i);
    return out;
}

// A point of a list row that the cash workspace's frame lies over, in window coordinates.
QPoint coveredPointOfRow(Form1& form, ListBox* list, int row) {
    QWidget* viewport = list->viewport();
    // The list and Frame1 need not be nested in each other, so the frame's corner goes through the
    // form, their common ancestor, to reach viewport coordinates. This reads the frame's position
    // and size, not its visibility, so it can be called while the workspace is still hidden.
    const QRect frameInViewport(
        viewport->mapFrom(&form, controlsOf(form).Frame1->mapTo(&form, QPoint())),
        controlsOf(form).Frame1->size());
    // The row is cut to the viewport as well as to the frame, so a part scrolled out of sight
    // can't be chosen as the point to click.
    const QRect covered =
        list->visualRect(list->model()->index(row, 0)) & viewport->rect() & frameInViewport;
    // QVERIFY returns without a value, which a function that must return a QPoint can't do. Ending
    // the run also keeps a changed layout from letting the click test pass at a meaningless point.
    if (covered.isEmpty())
        qFatal("the cash workspace covers no part of that row");
    return viewport->mapTo(&form, covered.center());
}

using Step = std::function<void(Form1&)>;

} // namespace

class PanelsTest final : public QObject {
    Q_OBJECT
private slots:
    void buttonsShowAndHide_data();
    void buttonsShowAndHide();
    void cashWorkspaceCoversWhatLiesUnder_data();
    void cashWorkspaceCoversWhatLiesUnder();
    void cashWorkspaceLiesInFrontOfDisclaimer();
    void hiddenPanelsKeepTheirContent();
};

// Each row lists clicks to perform in order and the visibility expected once the last is done;
// states in between are not checked.
void PanelsTest::buttonsShowAndHide_data() {
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<bool>("cashShown");
    QTest::addColumn<bool>("disclaimerShown");

    const Step earnCash = [](Form1& f) {
        click(controlsOf(f).Command10);
    };
    const Step hideCash = [](Form1& f) {
        click(controlsOf(f).Command11);
    };
    const Step disclaimer = [](Form1& f) {
        clickMenuBarCommand(f, controlsOf(f).mnuDisclaimer);
    };
    const Step hideDisclaimer = [](Form1& f) {
        click(controlsOf(f).Command29);
    };

    QTest::newRow("at start") << QList<Step>{} << false << false;
    QTest::newRow("Earn Cash!") << QList<Step>{earnCash} << true << false;
    // The second click finds the workspace already shown. A button that toggled would end with it
    // hidden, so this row pins down that it only shows.
    QTest::newRow("Earn Cash! twice") << QList<Step>{earnCash, earnCash} << true << false;
    QTest::newRow("Earn Cash!, Hide") << QList<Step>{earnCash, hideCash} << false << false;
    QTest::newRow("shown again") << QList<Step>{earnCash, hideCash, earnCash} << true << false;
    QTest::newRow("Disclaimer") << QList<Step>{disclaimer} << false << true;
    QTest::newRow("Disclaimer twice") << QList<Step>{disclaimer, disclaimer} << false << true;
    QTest::newRow("Disclaimer, Hide") << QList<Step>{disclaimer, hideDisclaimer} << false << false;
    QTest::newRow("both shown") << QList<Step>{disclaimer, earnCash} << true << true;
    QTest::newRow("cash hidden, disclaimer stays")
        << QList<Step>{disclaimer, earnCash, hideCash} << false << true;
    // The disclaimer's "Hide" lies under the cash workspace, so it is hidden first.
    QTest::newRow("disclaimer hidden, cash stays")
        << QList<Step>{disclaimer, hideDisclaimer, earnCash} << true << false;
}

void PanelsTest::buttonsShowAndHide() {
    QFETCH(QList<Step>, steps);
    QFETCH(bool, cashShown);
    QFETCH(bool, disclaimerShown);

    FormFixture fixture;
    Form1& form = fixture.open();
    for (const Step& step : steps)
        step(form);

    // isVisible() also needs every ancestor to be shown, so the true cases hold only because the
    // form itself is open on screen.
    QCOMPARE(controlsOf(form).Frame1->isVisible(), cashShown);
    QCOMPARE(controlsOf(form).Frame3->isVisible(), disclaimerShown);
    QVERIFY(fixture.messages.shown.isEmpty());
}

void PanelsTest::cashWorkspaceCoversWhatLiesUnder_data() {
    QTest::addColumn<bool>("cashShown");
    // This row is the control: it proves that the chosen point does hit the list row, so a missing
    // selection in the other row can only come from the workspace lying over it.
    QTest::newRow("cash workspace hidden: the row takes the click") << false;
    QTest::newRow("cash workspace shown: the row is out of reach") << true;
}

void PanelsTest::cashWorkspaceCoversWhatLiesUnder() {
    QFETCH(bool, cashShown);
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines(sites("cat", 12)));
    Form1& form = fixture.open();
    const int row = 3;
    // The point is worked out before the workspace is shown, so both data rows click exactly the
    // same place.
    const QPoint at = coveredPointOfRow(form, controlsOf(form).List1, row);
    if (cashShown)
        click(controlsOf(form).Command10);

    // Clicked on the window, so the click lands on whatever is topmost at that point.
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);

    // An index of -1 means that no row is selected. With the workspace hidden the click selects
    // index 3; with it shown the list must not notice the click at all.
    QCOMPARE(firstSelectedIndex(*controlsOf(form).List1), cashShown ? -1 : row);
}

void PanelsTest::cashWorkspaceLiesInFrontOfDisclaimer() {
    FormFixture fixture;
    Form1& form = fixture.open();
    clickMenuBarCommand(form, controlsOf(form).mnuDisclaimer);
    click(controlsOf(form).Command10);

    // geometry() is relative to the parent, so this intersection, and the childAt() call on the
    // central widget below, fit together only while both frames are direct children of that
    // widget.
    const QRect overlap(controlsOf(form).Frame1->geometry() & controlsOf(form).Frame3->geometry());
    QVERIFY(!overlap.isEmpty());
    QWidget* client = form.centralWidget();
    QWidget* topmost = client->childAt(overlap.center());
    QVERIFY(topmost);
    // childAt() returns the deepest visible child, which may be a control inside Frame1 rather
    // than the frame, so both count as the workspace being in front.
    QVERIFY(topmost == controlsOf(form).Frame1 || controlsOf(form).Frame1->isAncestorOf(topmost));
}

// Fills both panels, hides them, shows them again and compares. The disclaimer's text is captured
// before hiding, so the comparison does not depend on its full wording.
void PanelsTest::hiddenPanelsKeepTheirContent() {
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(sites("cash", 4)));
    Form1& form = fixture.open();
    click(controlsOf(form).Command10);
    selectRow(controlsOf(form).List4, 2);
    typeInto(controlsOf(form).Text4, QStringLiteral("cash user"));
    typeInto(controlsOf(form).Text5, QStringLiteral("cash pass"));
    clickMenuBarCommand(form, controlsOf(form).mnuDisclaimer);
    const QString disclaimer = controlsOf(form).Text3->toPlainText();
    QVERIFY(disclaimer.startsWith(QStringLiteral("DISCLAIMER")));

    // The workspace goes first because it covers the disclaimer's own Hide button, which a real
    // click could not reach otherwise.
    click(controlsOf(form).Command11);
    click(controlsOf(form).Command29);
    // Without these checks the comparisons below would also pass if the Hide buttons did nothing.
    QVERIFY(!controlsOf(form).Frame1->isVisible());
    QVERIFY(!controlsOf(form).Frame3->isVisible());
    click(controlsOf(form).Command10);
    clickMenuBarCommand(form, controlsOf(form).mnuDisclaimer);

    QCOMPARE(controlsOf(form).List4->Entries(), sites("cash", 4));
    QCOMPARE(firstSelectedIndex(*controlsOf(form).List4), 2);
    QCOMPARE(controlsOf(form).Text4->text(), QStringLiteral("cash user"));
    QCOMPARE(controlsOf(form).Text5->text(), QStringLiteral("cash pass"));
    QCOMPARE(controlsOf(form).Text3->toPlainText(), disclaimer);
    QVERIFY(controlsOf(form).List4->isVisible());
    QVERIFY(controlsOf(form).Text4->isVisible());
}

QTEST_MAIN(PanelsTest)
#include "tst_panels.moc"
