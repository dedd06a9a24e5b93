// SPDX-License-Identifier: GPL-3.0-or-later
// The window as laid out: every control's container, place, size, caption and state at start, the
// looks, the menu bar and the keyboard order.
#include "app/Twips.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

// Opens one window in initTestCase and lets each test function read that same window, so a test
// that shows a panel or moves the focus has to put things back for those after it. Qt Test runs
// the private slots in the order they are declared, and keyboardOrder, the last, relies on the
// hidden panels and the starting focus being as they were at first. The controls table compares
// each listed control with its container, rectangle, caption and shown state; the other tests
// cover what a rectangle cannot say, such as fonts, colours, stacking, mouse hits, menus and the
// Tab order.
class LayoutTest final : public QObject {
    Q_OBJECT

private:
    // Kept as a member, not a local of one test, because the window it opens is used by all of the
    // test functions.
    FormFixture m_fixture;
    // Null until initTestCase has run. It points at the window that the fixture hands out by
    // reference, and nothing here deletes it.
    Form1* m_form = nullptr;

    // Tries one widget class after another, because QWidget has no common caption property: a box
    // has a title, while buttons, labels and line edits each have their own text().
    static QString captionOf(QWidget* widget) {
        if (auto* box = qobject_cast<QGroupBox*>(widget))
            return box->title();
        if (auto* push = qobject_cast<QPushButton*>(widget))
            return push->text();
        if (auto* caption = qobject_cast<QLabel*>(widget))
            return caption->text();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->text();
        // Lists and the multi-line Text3 end up here, so their rows in the table expect an empty
        // caption even when the control holds text. Text3, for one, is full of the disclaimer,
        // which boxesAndDisclaimer checks instead.
        return {};
    }

private slots:
    // The data files are copied before the window is opened, so that they are already in place
    // when it starts.
    void initTestCase() {
        m_fixture.copyShippedData();
        m_form = &m_fixture.open();
    }

    // Qt Test calls this after initTestCase, so m_form may already be used here, as the Label22
    // row does.
    void controls_data() {
        QTest::addColumn<QString>("container");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("shownAtStart");

        // The row's name does double duty: it labels the result and is also the object name that
        // controls() searches for, so it must match the control exactly and appear only once.
        const auto row = [](const char* name, const char* container, QRect twips,
                            const QString& caption, bool shown) {
            QTest::newRow(name) << QString::fromLatin1(container) << twips << caption << shown;
        };
        const QString highlightFirst = QStringLiteral("Highlight entry first!");
        const QString detailsHint = QStringLiteral(
            "Highlight entry first then click 'Add' to add username and password details.");
        const QString doubleClick = QStringLiteral("Double click entry to load in browser:");
        // The last value tells whether the control itself has been hidden, not whether it can be
        // seen. Frame1 starts hidden, yet most of its children are listed as true, since they
        // appear as soon as the frame does.
        row("Frame1", "client", {1800, 240, 6015, 4095}, QStringLiteral("Earn Cash:"), false);
        // Hidden in its own right: showing Frame1 does not bring this list into view. List3 in
        // Frame7 is the same.
        row("List5", "Frame1", {600, 3120, 4815, 255}, {}, false);
        row("Frame2", "Frame1", {600, 3240, 4815, 615}, {}, true);
        row("Command18", "Frame2", {3360, 240, 1215, 255}, QStringLiteral("Clear"), true);
        row("Command17", "Frame2", {1800, 240, 1215, 255}, QStringLiteral("Save"), true);
        row("Command16", "Frame2", {360, 240, 1215, 255}, QStringLiteral("Open"), true);
        row("Command15", "Frame1", {4200, 1005, 1215, 195}, QStringLiteral("Delete entry"), true);
        row("Command14", "Frame1", {4320, 2520, 255, 225}, QStringLiteral("c"), true);
        row("Command13", "Frame1", {2280, 2520, 255, 225}, QStringLiteral("c"), true);
        row("Command12", "Frame1", {4680, 2520, 735, 255}, QStringLiteral("Add"), true);
        row("Text5", "Frame1", {2640, 2520, 1575, 285}, {}, true);
        row("Text4", "Frame1", {600, 2520, 1575, 285}, {}, true);
        row("List4", "Frame1", {600, 1200, 4815, 1035}, {}, true);
        row("Command11", "Frame1", {5280, 120, 615, 220}, QStringLiteral("Hide"), true);
        row("Label14", "Frame1", {4200, 840, 1215, 165}, highlightFirst, true);
        row("Label13", "Frame1", {600, 975, 3375, 255}, doubleClick, true);
        row("Label12", "Frame1", {720, 2880, 4575, 255}, detailsHint, true);
        row("Label11", "Frame1", {2640, 2280, 735, 255}, QStringLiteral("Password:"), true);
        row("Label10", "Frame1", {600, 2280, 855, 255}, QStringLiteral("Username:"), true);
        row("Label9", "Frame1", {840, 360, 4335, 375},
            QStringLiteral("Why not join these 'Paid To Click' sites? Turbo charging your efforts "
                           "on a daily basis WILL add up to a fair bit of money at the end of each "
                           "month!"),
            true);
        row("Frame3", "client", {600, 0, 3975, 2055}, {}, false);
        row("Command29", "Frame3", {3360, 1800, 495, 195}, QStringLiteral("Hide"), true);
        row("Text3", "Frame3", {120, 240, 3615, 1455}, {}, true);
        row("Frame6", "client", {120, 240, 4455, 5895}, QStringLiteral("Master list:"), true);
        row("Command10", "Frame6", {240, 240, 855, 255}, QStringLiteral("Earn Cash!"), true);
        row("List1", "Frame6", {240, 600, 3975, 4740}, {}, true);
        row("Command1", "Frame6", {3240, 5420, 975, 255}, QStringLiteral("Add -->"), true);
        row("Command2", "Frame6", {3240, 240, 975, 255}, QStringLiteral("Join"), true);
        row("Label1", "Frame6", {1200, 5350, 1815, 375},
            QStringLiteral("Highlight list entry and click 'Add' button to add to bundle:"), true);
        row("Label2", "Frame6", {1200, 200, 1935, 310},
            QStringLiteral("Highlight entry and click 'Join' button to load in default browser:"),
            true);
        row("Frame7", "client", {5040, 240, 5295, 5895}, QStringLiteral("Bundle:"), true);
        row("List3", "Frame7", {240, 5160, 4815, 645}, {}, false);
        row("List2", "Frame7", {240, 1680, 4815, 1035}, {}, true);
        row("Text1", "Frame7", {240, 3000, 1575, 285}, {}, true);
        row("Text2", "Frame7", {2280, 3000, 1575, 285}, {}, true);
        row("Command3", "Frame7", {4320, 3000, 735, 255}, QStringLiteral("Add"), true);
        row("Frame8", "Frame7", {240, 4200, 4815, 855}, {}, true);
        row("Command4", "Frame8", {360, 360, 1215, 255}, QStringLiteral("Open bundle"), true);
        row("Command5", "Frame8", {1800, 360, 1215, 255}, QStringLiteral("Save bundle"), true);
        row("Command6", "Frame8", {3360, 360, 1215, 255}, QStringLiteral("Clear bundle"), true);
        row("Command7", "Frame7", {1920, 3000, 255, 225}, QStringLiteral("c"), true);
        row("Command8", "Frame7", {3960, 3000, 255, 225}, QStringLiteral("c"), true);
        row("Command9", "Frame7", {3840, 1470, 1215, 195}, QStringLiteral("Delete entry"), true);
        row("Label3", "Frame7", {600, 600, 4095, 615},
            QStringLiteral("Create a 'bundle' of five traffic exchange sites. Add a username and "
                           "password to each.Then save the bundle for use whenever you want."),
            true);
        row("Label4", "Frame7", {240, 2760, 855, 255}, QStringLiteral("Username:"), true);
        row("Label5", "Frame7", {2280, 2760, 735, 255}, QStringLiteral("Password:"), true);
        row("Label6", "Frame7", {240, 1440, 3375, 255}, doubleClick, true);
        row("Label7", "Frame7", {360, 3360, 4575, 255}, detailsHint, true);
        row("Label8", "Frame7", {3840, 1300, 1215, 165}, highlightFirst, true);
        // The expected caption is read from the window itself, so this row really tests container,
        // place and state. That the text is not empty is checked in windowIsFixedCentredAndTitled.
        row("Label22", "client", {2160, 6240, 6255, 210}, controlsOf(*m_form).Label22->text(),
            true);
    }

    // Runs once for each row of controls_data.
    void controls() {
        QFETCH(QString, container);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        QFETCH(bool, shownAtStart);

        // The search goes through all levels of the window, so a control is found inside nested
        // frames too; its direct parent is compared separately below.
        auto* widget = m_form->findChild<QWidget*>(QLatin1String(QTest::currentDataTag()));
        QVERIFY(widget);
        QCOMPARE(widget->parentWidget()->objectName(), container);
        // geometry() is relative to the parent, as are the table's figures, so no mapping is
        // needed. twipsRect turns the table's twips into the pixels the widget uses.
        QCOMPARE(widget->geometry(),
                 twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        QCOMPARE(captionOf(widget), caption);
        // isHidden() looks at the widget's own state, where isVisible() would also be false for
        // each child of a hidden frame. Command18 inside the hidden Frame1 thus still counts as
        // shown.
        QCOMPARE(!widget->isHidden(), shownAtStart);
    }

    void windowIsFixedCentredAndTitled() {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Quellmark"));
        QCOMPARE(m_form->centralWidget()->size(), QSize(709, 440));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(m_form->minimumSize(), m_form->maximumSize());
        QVERIFY(!m_form->windowIcon().isNull());
        QVERIFY(!(m_form->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!(m_form->windowFlags() & Qt::WindowMaximizeButtonHint));
        const QRect screen = m_form->screen()->availableGeometry();
        // Centring is checked across the screen only, with 4 pixels of slack: with the screen's
        // centre at 960, a frame centre from 956 to 964 passes. The frame's geometry is used, so
        // the window's borders count as well.
        QVERIFY2(qAbs(m_form->frameGeometry().center().x() - screen.center().x()) <= 4,
                 qPrintable(QString("%1 %2 %3")
                                .arg(m_form->frameGeometry().center().x())
                                .arg(screen.center().x())
                                .arg(m_form->width())));
        QVERIFY(!controlsOf(*m_form).Label22->text().isEmpty());
    }

    void fontsAndColours() {
        for (QWidget* small : std::initializer_list<QWidget*>{
                 controlsOf(*m_form).Command15, controlsOf(*m_form).Label14,
                 controlsOf(*m_form).Label12, controlsOf(*m_form).Label9,
                 controlsOf(*m_form).Command29, controlsOf(*m_form).Text3,
                 controlsOf(*m_form).Command10, controlsOf(*m_form).Label1,
                 controlsOf(*m_form).Label2, controlsOf(*m_form).Label7, controlsOf(*m_form).Label8,
                 controlsOf(*m_form).Label22, controlsOf(*m_form).Command9}) {
            // family() gives the name that was asked for, not the font the system found for it, so
            // this holds on a machine without MS Serif.
            QCOMPARE(small->font().family(), QStringLiteral("MS Serif"));
            QCOMPARE(small->font().pointSizeF(), 6.75);
        }
        for (QWidget* large : {controlsOf(*m_form).Label13, controlsOf(*m_form).Label6}) {
            QCOMPARE(large->font().family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(large->font().pointSizeF(), 9.75);
        }
        for (QLabel* blue :
             {controlsOf(*m_form).Label13, controlsOf(*m_form).Label12, controlsOf(*m_form).Label6,
              controlsOf(*m_form).Label7, controlsOf(*m_form).Label22})
            QCOMPARE(blue->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        // The grey notice is a neutral grey, a shade darker than mid-grey (128) so that its
        // small font still reads on the light window (tst_contrast measures it).
        const QColor grey = controlsOf(*m_form).Label9->palette().color(QPalette::WindowText);
        // Equal channels make the colour neutral, and the range runs from 96 to 128 inclusive:
        // #707070 (112) passes, while #828282 (130) is too light and #505050 (80) too dark.
        QVERIFY2(grey.red() == grey.green() && grey.green() == grey.blue() && grey.red() <= 128 &&
                     grey.red() >= 96,
                 qPrintable(grey.name()));
        // The light cyan face is fixed, and so is the dark text that goes with it.
        for (QPushButton* cyan : {controlsOf(*m_form).Command10, controlsOf(*m_form).Command11}) {
            // A palette holds separate colours for each group, so both are read: the face must not
            // change when the window loses the focus.
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
                QCOMPARE(cyan->palette().color(group, QPalette::Button), QColor(192, 255, 255));
                QCOMPARE(cyan->palette().color(group, QPalette::ButtonText), QColor(0, 0, 0));
            }
        }
        // The flag is tested with & because alignment() also carries the vertical part, which may
        // be anything here.
        for (QLabel* centred :
             {controlsOf(*m_form).Label14, controlsOf(*m_form).Label12, controlsOf(*m_form).Label9,
              controlsOf(*m_form).Label1, controlsOf(*m_form).Label2, controlsOf(*m_form).Label7,
              controlsOf(*m_form).Label8, controlsOf(*m_form).Label22})
            QVERIFY(centred->alignment() & Qt::AlignHCenter);
    }

    void boxesAndDisclaimer() {
        QCOMPARE(controlsOf(*m_form).Text2->echoMode(), QLineEdit::Password);
        QCOMPARE(controlsOf(*m_form).Text5->echoMode(), QLineEdit::Password);
        QCOMPARE(controlsOf(*m_form).Text1->echoMode(), QLineEdit::Normal);
        // The masking character comes from the style, not from the line edit. The box is passed
        // along because a style may answer differently for different widgets.
        for (QLineEdit* box : {controlsOf(*m_form).Text2, controlsOf(*m_form).Text5})
            QCOMPARE(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box),
                     int('*'));
        QCOMPARE(controlsOf(*m_form).Text4->echoMode(), QLineEdit::Normal);
        for (QLineEdit* box : {controlsOf(*m_form).Text1, controlsOf(*m_form).Text2,
                               controlsOf(*m_form).Text4, controlsOf(*m_form).Text5})
            QVERIFY(box->text().isEmpty());
        // Only the two ends of the long text are compared, which shows that it was neither cut
        // short nor stripped of its final line break.
        QVERIFY(controlsOf(*m_form).Text3->toPlainText().startsWith(
            QStringLiteral("DISCLAIMER: Use of Quellmark is entirely at your own risk. I, "
                           "Kestrivane, will not be held responsible")));
        QVERIFY(controlsOf(*m_form).Text3->toPlainText().endsWith(
            QStringLiteral("as sometimes viruses and trojans can be picked up.\n")));
        QVERIFY(!controlsOf(*m_form).Text3->isEnabled());
        QVERIFY(controlsOf(*m_form).Text3->isReadOnly());
        QCOMPARE(controlsOf(*m_form).Text3->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    void accessibleNamesFollowTheLabels() {
        QCOMPARE(controlsOf(*m_form).Text1->accessibleName(), QStringLiteral("Username:"));
        QCOMPARE(controlsOf(*m_form).Text2->accessibleName(), QStringLiteral("Password:"));
        QCOMPARE(controlsOf(*m_form).Text4->accessibleName(), QStringLiteral("Username:"));
        QCOMPARE(controlsOf(*m_form).Text5->accessibleName(), QStringLiteral("Password:"));
        // The buddy link ties a label to its box in Qt itself, apart from the accessible name, so
        // it is checked on its own for one pair in each frame.
        QCOMPARE(controlsOf(*m_form).Label4->buddy(), controlsOf(*m_form).Text1);
        QCOMPARE(controlsOf(*m_form).Label11->buddy(), controlsOf(*m_form).Text5);
        for (QWidget* list : {static_cast<QWidget*>(controlsOf(*m_form).List1),
                              static_cast<QWidget*>(controlsOf(*m_form).List2),
                              static_cast<QWidget*>(controlsOf(*m_form).List4)})
            QVERIFY(!list->accessibleName().isEmpty());
    }

    void stacking() {
        // The cash workspace lies in front of everything, the disclaimer in front of the two
        // exchange frames: later siblings are drawn on top.
        const QObjectList order = m_form->centralWidget()->children();
        // The index in children() is the stacking position, as raise() and lower() reorder that
        // list. A higher index is nearer the user.
        const auto at = [&](QWidget* widget) {
            return order.indexOf(widget);
        };
        QVERIFY(at(controlsOf(*m_form).Frame1) > at(controlsOf(*m_form).Frame3));
        QVERIFY(at(controlsOf(*m_form).Frame3) > at(controlsOf(*m_form).Frame6));
        QVERIFY(at(controlsOf(*m_form).Frame3) > at(controlsOf(*m_form).Frame7));
        // Being in front is not enough: a group box that does not fill its background would let
        // the frames behind show through.
        QVERIFY(controlsOf(*m_form).Frame1->autoFillBackground());
        QVERIFY(controlsOf(*m_form).Frame3->autoFillBackground());
    }

    // A label that reaches into the box or list beside it lies beneath it: a click anywhere on
    // the shared pixels reaches the box or list, such as the top row of List2 and List4.
    void overlappingLabelsLieBeneath() {
        controlsOf(*m_form)
            .Frame1->show(); // the cash panel's controls are hit only while it is shown
        int overlaps = 0;
        // Collects labels at every depth, then compares each with its siblings alone, since only
        // widgets with the same parent have geometries in the same coordinates.
        for (QLabel* caption : m_form->findChildren<QLabel*>()) {
            QWidget* parent = caption->parentWidget();
            for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Hidden siblings cannot be hit and are left out. Label12, for instance, ends at
                // 2880 + 255 = 3135 twips and List5 starts at 3120, but List5 stays hidden and so
                // is not counted.
                if (sibling == caption || qobject_cast<QLabel*>(sibling) || !sibling->isVisible())
                    continue;
                // The intersection is empty when two rectangles merely touch. Label14 ends at 840
                // + 165 = 1005 twips, just where Command15 begins, so that pair is not an overlap.
                const QRect shared = caption->geometry() & sibling->geometry();
                if (shared.isEmpty())
                    continue;
                ++overlaps;
                // Opposite corners of the shared area stand for the whole of it.
                for (const QPoint at : {shared.topLeft(), shared.bottomRight()}) {
                    QWidget* hit = parent->childAt(at);
                    // childAt() returns the innermost widget, which for a list is its viewport and
                    // not the list, so a descendant of the sibling counts as a hit too. If the
                    // label lay on top, it would be returned itself and fail both conditions.
                    QVERIFY2(hit == sibling || sibling->isAncestorOf(hit),
                             qPrintable(caption->objectName() + " over " + sibling->objectName()));
                }
            }
        }
        // Frame1 starts hidden and has to be so again, or its controls would join the Tab order
        // that keyboardOrder expects.
        controlsOf(*m_form).Frame1->hide();
        // Label4, Label5, Label10 and Label11 reach into their boxes, Label6 and Label13 into
        // their lists.
        QCOMPARE(overlaps, 6);
    }

    void disclaimerShowsNoScrollBars() {
        controlsOf(*m_form).mnuDisclaimer->trigger();
        // Must hold before the scroll bars are looked at: inside a hidden panel they would count
        // as not visible whatever the length of the text.
        QVERIFY(controlsOf(*m_form).Text3->isVisible());
        QVERIFY(!controlsOf(*m_form).Text3->verticalScrollBar()->isVisible());
        QVERIFY(!controlsOf(*m_form).Text3->horizontalScrollBar()->isVisible());
        // Its Hide gives the focus back where it was.
        controlsOf(*m_form).Command29->click();
    }

    void menuBar() {
        const QList<QAction*> titles = m_form->menuBar()->actions();
        QCOMPARE(titles.size(), 3);
        // text() would include any & that marks an access key, so these exact comparisons also
        // show that the titles have none.
        QCOMPARE(titles[0]->text(), QStringLiteral("Help"));
        QCOMPARE(titles[1]->text(), QStringLiteral("Disclaimer"));
        QCOMPARE(titles[2]->text(), QStringLiteral("Exit"));
        QVERIFY(titles[0]->menu());
        QVERIFY(!titles[1]->menu()); // a command on the bar itself
        QVERIFY(titles[2]->menu());
        QCOMPARE(titles[0]->menu()->actions().size(), 1);
        QCOMPARE(titles[0]->menu()->actions().first()->text(), QStringLiteral("Load Help"));
        QCOMPARE(titles[2]->menu()->actions().size(), 1);
        QCOMPARE(titles[2]->menu()->actions().first()->text(), QStringLiteral("Quit"));
        for (QAction* title : titles)
            QVERIFY(title->shortcut().isEmpty());
    }

    // Presses Tab from the first control until the focus has come full circle, recording each
    // stop. It needs the focus on Command9 at the start, so the tests before it must leave it
    // there.
    void keyboardOrder() {
        // Only shown, enabled controls take part; the hidden panels and lists are passed over.
        const QList<QWidget*> expected = {
            controlsOf(*m_form).Command9, controlsOf(*m_form).Command8,
            controlsOf(*m_form).Command7, controlsOf(*m_form).Command6,
            controlsOf(*m_form).Command5, controlsOf(*m_form).Command4,
            controlsOf(*m_form).Command3, controlsOf(*m_form).Text2,
            controlsOf(*m_form).Text1,    controlsOf(*m_form).List2,
            controlsOf(*m_form).Command2, controlsOf(*m_form).Command1,
            controlsOf(*m_form).List1,    controlsOf(*m_form).Command10};
        QCOMPARE(QApplication::focusWidget(), controlsOf(*m_form).Command9);
        QList<QWidget*> visited{controlsOf(*m_form).Command9};
        // Fourteen controls are expected and Tab is pressed fourteen times, which with the
        // starting control makes fifteen entries: the first fourteen are the order, the fifteenth
        // proves that it wraps.
        for (int step = 1; step < expected.size() + 1; ++step) {
            // The key goes to whichever widget has the focus at that moment, so each press carries
            // on from where the last one led.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited.mid(0, expected.size()), expected);
        QCOMPARE(visited.last(), controlsOf(*m_form).Command9); // and round again
        controlsOf(*m_form).Command9->setFocus();
    }
};

// Supplies main(), which creates the QApplication before the test object, as widgets need one. The
// .moc file is included below because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(LayoutTest)
#include "tst_layout.moc"
