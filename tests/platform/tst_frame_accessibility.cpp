// SPDX-License-Identifier: GPL-3.0-or-later
// Frames as assistive technology reads them, through Qt's accessibility interfaces in the
// process (the window's tree over the AT-SPI bus is tested in tests/app/screen_reader.cpp).
#include "platform/controls/FrameAccessibility.h"

#include <QAccessible>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace quellmark;

// Queries Qt's accessibility interface for group boxes, first for the name and role it reports,
// then for the children it lists. The installation runs once before the other slots, so the
// interfaces they query are created with it in place. The boxes are never shown on screen: the
// interfaces answer from the widgets alone.
class FrameAccessibilityTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installFrameAccessibility(); }

    void nameIsTheFramesOwnCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accessibleName");
        QTest::addColumn<QString>("read");
        QTest::newRow("caption") << "Bundle:" << QString() << "Bundle:";
        // Qt's own interface would read the outer frame's caption here.
        QTest::newRow("no caption") << QString() << QString() << QString();
        QTest::newRow("access key marker") << "&Files" << QString() << "Files";
        QTest::newRow("ampersand shown") << "Save && open" << QString() << "Save & open";
        // With no caption to read, the name set on the widget is what comes out.
        QTest::newRow("name given") << QString() << "Bundle files"
                                    << "Bundle files";
    }

    void nameIsTheFramesOwnCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, accessibleName);
        QFETCH(QString, read);
        QGroupBox outer(QStringLiteral("Outer:"));
        // The captioned parent is there to be the wrong answer: a name taken from it would read
        // "Outer:". It also owns the inner box and deletes it.
        auto* inner = new QGroupBox(caption, &outer);
        inner->setAccessibleName(accessibleName);
        QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(inner);
        QVERIFY(frame);
        QCOMPARE(frame->text(QAccessible::Name), read);
        QCOMPARE(frame->role(), QAccessible::Grouping);
    }

    void neverShownControlIsNotAChild() {
        QGroupBox frame(QStringLiteral("Bundle:"));
        new QPushButton(QStringLiteral("Open"), &frame);
        auto* unseen = new QPushButton(QStringLiteral("Referrals"), &frame);
        new QPushButton(QStringLiteral("Save"), &frame);
        // Hidden for a while only: still offered, as not showing.
        auto* hidden = new QPushButton(QStringLiteral("Clear"), &frame);
        hidden->hide();
        // Both this button and "Clear" are hidden; only this call sets them apart, so hiding alone
        // must not drop a child.
        neverShownToReaders(unseen);
        unseen->hide();

        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(&frame);
        QStringList children;
        for (int i = 0; i < box->childCount(); ++i) {
            QAccessibleInterface* child = box->child(i);
            // Indexes count the listed children without a gap: "Save" is the third button made but
            // child 1, and both directions of the lookup must agree on that.
            QCOMPARE(box->indexOfChild(child), i);
            QCOMPARE(child->parent(), box);
            children << child->text(QAccessible::Name);
        }
        QCOMPARE(children, QStringList({"Open", "Save", "Clear"}));
        QCOMPARE(box->indexOfChild(QAccessible::queryAccessibleInterface(unseen)), -1);
        // One past the last child, here index 3, gives null and not the button left out.
        QVERIFY(box->child(box->childCount()) == nullptr);
    }
};

QTEST_MAIN(FrameAccessibilityTest)
#include "tst_frame_accessibility.moc"
