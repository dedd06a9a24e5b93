// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message box as the user sees it: its title, one OK button, no icon, and wide
// enough that the window manager never cuts the title short.
#include "platform/services/MessageService.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace quellmark;

class MessageBoxTest final : public QObject {
    Q_OBJECT
private slots:
    void titleIsNeverCutShort_data();
    void titleIsNeverCutShort();
};

void MessageBoxTest::titleIsNeverCutShort_data() {
    QTest::addColumn<QString>("prompt");
    QTest::newRow("shortest prompt") << "List empty!";
    QTest::newRow("one word") << "OK";
    QTest::newRow("long prompt")
        << "Please highlight entry then click 'Join' button! Please highlight entry then click "
           "'Join' button!";
}

void MessageBoxTest::titleIsNeverCutShort() {
    QFETCH(QString, prompt);
    QWidget parent;
    parent.show();
    QtMessageService messages(&parent);

    QString title;
    QString text;
    int width = 0;
    int buttons = 0;
    QMessageBox::Icon icon = QMessageBox::Information;
    // Runs inside the box's own event loop, once it is shown, and closes it as a user would.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        width = box->width();
        buttons = int(box->buttons().size());
        icon = box->icon();
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    messages.MsgBox(prompt);

    QCOMPARE(title, QStringLiteral("Quellmark"));
    QCOMPARE(text, prompt);
    QCOMPARE(buttons, 1);
    QCOMPARE(icon, QMessageBox::NoIcon);
    // The title in a bold title-bar font half again as large as the text, beside an icon and
    // three buttons the size of that font's line.
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    const QFontMetrics metrics(titleFont);
    QVERIFY2(width >= metrics.horizontalAdvance(title) + 4 * metrics.height(),
             qPrintable(QString::number(width)));
}

QTEST_MAIN(MessageBoxTest)
#include "tst_message_box.moc"
