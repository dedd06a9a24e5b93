/*
 * Presses the window's four copy buttons and checks what ends up on the clipboard and which
 * messages appear. Two tests read the system clipboard through DesktopFormFixture, as it stands
 * after each press. The last takes FormFixture instead, whose clipboard records its calls, because
 * the system clipboard shows only the end state and not the clear before it.
 */
#include "support/DesktopFormFixture.h"
#include "support/FormFixture.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

const QString kCopied = QStringLiteral("Added to clipboard!");

struct CopyButton {
    QPushButton* button;
    QLineEdit* box;
};

// Pairs a button with the box whose text it copies. An unknown name ends the whole run through
// qFatal, so a misspelt data row can't pass unnoticed.
CopyButton copyButton(Form1& form, const QString& name) {
    // The cash panel starts hidden; the user shows it before using its buttons.
    form.Frame1->show();
    if (name == QLatin1String("Command7"))
        return {form.Command7, form.Text1};
    if (name == QLatin1String("Command8"))
        return {form.Command8, form.Text2};
    if (name == QLatin1String("Command13"))
        return {form.Command13, form.Text4};
    if (name == QLatin1String("Command14"))
        return {form.Command14, form.Text5};
    qFatal("no copy button %s", qPrintable(name));
}

// What another program might have left: rich text with a plain-text twin.
void putRichTextOnClipboard() {
    // The clipboard takes ownership of this object in setMimeData, so it isn't deleted here.
    auto* earlier = new QMimeData;
    earlier->setHtml(QStringLiteral("<b>earlier</b>"));
    earlier->setText(QStringLiteral("earlier"));
    QGuiApplication::clipboard()->setMimeData(earlier);
    // Without HTML on the clipboard beforehand, the later check that it is gone would prove
    // nothing.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

} // namespace

class ClipboardCopyTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void copy_data();
    void copy();
    void usernameThenPasswordLeavesOnlyThePassword();
    void everyPressEmptiesFirstAndReports();
};

void ClipboardCopyTest::copy_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");

    for (const char* button : {"Command7", "Command8", "Command13", "Command14"}) {
        QTest::addRow("%s: plain", button) << QString::fromLatin1(button) << "alice";
        // Leading and trailing blanks must arrive too: a copy that trimmed or split the text would
        // fail here.
        QTest::addRow("%s: blanks and separator", button)
            << QString::fromLatin1(button) << " al ¬ ice ¬ ";
        // An empty box still replaces what was there: "earlier" must give way to an empty text,
        // with the same message.
        QTest::addRow("%s: empty box", button) << QString::fromLatin1(button) << "";
    }
}

// The system clipboard itself, as another program would read it.
void ClipboardCopyTest::copy() {
    QFETCH(QString, button);
    QFETCH(QString, typed);

    DesktopFormFixture fixture;
    Form1& form = fixture.open();
    const CopyButton copy = copyButton(form, button);
    typeInto(copy.box, typed);
    QCOMPARE(copy.box->text(), typed);
    if (copy.box->echoMode() == QLineEdit::Password && !typed.isEmpty())
        QVERIFY(copy.box->displayText() != typed); // the box shows a mask, not what was typed
    putRichTextOnClipboard();

    click(copy.button);

    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    QVERIFY(held);
    QCOMPARE(QGuiApplication::clipboard()->text(), typed);
    QVERIFY(!held->hasHtml());
    // The list is compared whole, so one more format beside the plain text fails, for the password
    // box as well.
    QCOMPARE(held->formats(), QStringList{QStringLiteral("text/plain")});
    QCOMPARE(fixture.messages().shown, QStringList{kCopied});
    QCOMPARE(copy.box->text(), typed);
}

void ClipboardCopyTest::usernameThenPasswordLeavesOnlyThePassword() {
    DesktopFormFixture fixture;
    Form1& form = fixture.open();
    typeInto(form.Text1, QStringLiteral("alice"));
    typeInto(form.Text2, QStringLiteral("s3cret"));

    click(form.Command7);
    // Shows that the username really was there, so the next press has something to replace.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alice"));
    click(form.Command8);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(),
             QStringList{QStringLiteral("text/plain")});
    QCOMPARE(fixture.messages().shown, QStringList({kCopied, kCopied}));
}

void ClipboardCopyTest::everyPressEmptiesFirstAndReports() {
    FormFixture fixture;
    Form1& form = fixture.open();
    typeInto(form.Text1, QStringLiteral("alice"));

    click(form.Command7);
    click(form.Command7);

    // The second press repeats both steps although the text is the same: no press is skipped as
    // already done.
    QCOMPARE(fixture.clipboard.calls, QStringList({"clear", "set:alice", "clear", "set:alice"}));
    QCOMPARE(fixture.messages.shown, QStringList({kCopied, kCopied}));
}

QTEST_MAIN(ClipboardCopyTest)
#include "tst_clipboard_copy.moc"
