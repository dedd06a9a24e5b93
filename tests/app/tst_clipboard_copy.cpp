// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/PasswordClipboard.h"
#include "support/ClipboardMarks.h"
#include "support/DesktopFormFixture.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

const QString kCopied = QStringLiteral("Added to clipboard!");

const QStringList kSecretFormats = secretCopyFormats();

struct CopyButton {
    QPushButton* button;
    QLineEdit* box;
    bool password;
};

// The copy button of that name, with the box it copies, brought on screen as a user would.
CopyButton copyButton(Form1& form, const QString& name) {
    for (const WorkspaceId workspace : {WorkspaceId::Exchange, WorkspaceId::Cash}) {
        const WorkspaceControls controls = showWorkspace(form, workspace);
        if (controls.copyUsername->objectName() == name)
            return {controls.copyUsername, controls.username, false};
        if (controls.copyPassword->objectName() == name)
            return {controls.copyPassword, controls.password, true};
    }
    qFatal("no copy button %s", qPrintable(name));
}

// What another program might have left: rich text with a plain-text twin.
void putRichTextOnClipboard() {
    auto* earlier = new QMimeData;
    earlier->setHtml(QStringLiteral("<b>earlier</b>"));
    earlier->setText(QStringLiteral("earlier"));
    QGuiApplication::clipboard()->setMimeData(earlier);
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasHtml());
}

// The timer that takes a copied password away again.
QTimer* expiry(Form1& form) {
    auto* timer = form.findChild<QTimer*>(QStringLiteral("passwordExpiry"));
    if (!timer)
        qFatal("no password expiry timer");
    return timer;
}

} // namespace

class ClipboardCopyTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void copy_data();
    void copy();
    void passwordLeaves_data();
    void passwordLeaves();
    void everyCopyHasItsOwnToken();
    void clearWaitsForInputWhereTheDesktopAsks_data();
    void clearWaitsForInputWhereTheDesktopAsks();
    void usernameThenPasswordLeavesOnlyThePassword();
    void everyPressEmptiesFirstAndReports();
};

void ClipboardCopyTest::copy_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("typed");

    for (const char* button : {"Command7", "Command8", "Command13", "Command14"}) {
        QTest::addRow("%s: plain", button) << QString::fromLatin1(button) << "alice";
        QTest::addRow("%s: blanks and separator", button)
            << QString::fromLatin1(button) << " al ¬ ice ¬ ";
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
    if (copy.password) {
        // Marked for clipboard managers, told apart by a random token, and on its way out again.
        QCOMPARE(held->formats(), kSecretFormats);
        QCOMPARE(missingSecretMark(*held), QString());
        QCOMPARE(held->data(kCopyTokenFormat).size(), 32);
        QVERIFY(expiry(form)->isActive());
        QCOMPARE(expiry(form)->intervalAsDuration(), std::chrono::seconds(30));
    } else {
        QCOMPARE(held->formats(), QStringList{QStringLiteral("text/plain")});
        QVERIFY(!expiry(form)->isActive());
    }
    QCOMPARE(fixture.messages().shown, QStringList{kCopied});
    QCOMPARE(copy.box->text(), typed);
}

// What happens after the copy: a password leaves the clipboard when its time is up or the
// program quits, but only while the clipboard still holds that copy.
void ClipboardCopyTest::passwordLeaves_data() {
    QTest::addColumn<QString>("button");
    // "" | "username" | "other program" | "same text" | "another secret"
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("quit");    // else the password's time runs out
    QTest::addColumn<QString>("kept"); // what the clipboard holds at the end; empty: nothing

    for (const char* button : {"Command8", "Command14"}) {
        const QString b = QString::fromLatin1(button);
        for (const bool quit : {false, true}) {
            const char* when = quit ? "quit" : "time up";
            QTest::addRow("%s, %s: password alone", button, when) << b << "" << quit << "";
            QTest::addRow("%s, %s: username copied since", button, when)
                << b << "username" << quit << "alice";
            QTest::addRow("%s, %s: another program copied since", button, when)
                << b << "other program" << quit << "theirs";
            // Unmarked, so it is the user's own copy even though the text is the same.
            QTest::addRow("%s, %s: same text copied by another program", button, when)
                << b << "same text" << quit << "s3cret";
            // Marked too, as another window of the program marks it, but not this copy.
            QTest::addRow("%s, %s: same text marked secret by another copy", button, when)
                << b << "another secret" << quit << "s3cret";
        }
    }
}

void ClipboardCopyTest::passwordLeaves() {
    QFETCH(QString, button);
    QFETCH(QString, after);
    QFETCH(bool, quit);
    QFETCH(QString, kept);

    DesktopFormFixture fixture;
    if (!quit)
        fixture.passwordLifetime = std::chrono::milliseconds(50);
    Form1& form = fixture.open();
    const CopyButton copy = copyButton(form, button);
    const CopyButton username =
        copyButton(form, button == QLatin1String("Command8") ? QStringLiteral("Command7")
                                                             : QStringLiteral("Command13"));
    typeInto(copy.box, QStringLiteral("s3cret"));
    typeInto(username.box, QStringLiteral("alice"));
    QClipboard* clipboard = QGuiApplication::clipboard();

    click(copy.button);
    QCOMPARE(clipboard->text(), QStringLiteral("s3cret"));
    if (after == QLatin1String("username"))
        click(username.button);
    else if (after == QLatin1String("other program"))
        clipboard->setText(QStringLiteral("theirs"));
    else if (after == QLatin1String("same text"))
        clipboard->setText(QStringLiteral("s3cret"));
    else if (after == QLatin1String("another secret")) {
        auto* other = new QMimeData;
        other->setText(QStringLiteral("s3cret"));
        addSecretMarks(*other);
        other->setData(kCopyTokenFormat, QByteArray(32, 'a'));
        clipboard->setMimeData(other);
    }

    if (quit)
        controlsOf(form).mnuQuit->trigger();
    else
        QTRY_VERIFY(!expiry(form)->isActive());

    QVERIFY(!expiry(form)->isActive());
    QCOMPARE(clipboard->text(), kept);
    if (kept.isEmpty())
        QVERIFY(!clipboard->mimeData() || clipboard->mimeData()->formats().isEmpty());
}

// The token tells this copy from any other, also of the same password, and says nothing of it.
void ClipboardCopyTest::everyCopyHasItsOwnToken() {
    DesktopFormFixture fixture;
    Form1& form = fixture.open();
    typeInto(controlsOf(form).Text2, QStringLiteral("s3cret"));
    QClipboard* clipboard = QGuiApplication::clipboard();

    click(controlsOf(form).Command8);
    const QByteArray first = clipboard->mimeData()->data(kCopyTokenFormat);
    click(controlsOf(form).Command8);
    const QByteArray second = clipboard->mimeData()->data(kCopyTokenFormat);

    QCOMPARE(first.size(), 32);
    QVERIFY(first != second);
    QVERIFY(!first.contains("s3cret") && !first.contains(QByteArray("s3cret").toHex()));
}

// Where the desktop refuses a clear from a window that has had no input since the copy (GNOME on
// Wayland), the expired copy is withheld and cleared at the next key or button press, or at
// Quit. The window is the active one throughout.
void ClipboardCopyTest::clearWaitsForInputWhereTheDesktopAsks_data() {
    QTest::addColumn<QString>("before"); // input between the copy and its expiry: none|key|click
    QTest::addColumn<QString>("after");  // what comes once the copy is withheld: key|click|quit
    QTest::addColumn<QStringList>("atExpiry");

    const QStringList clear{QStringLiteral("clear")};
    const QStringList withhold{QStringLiteral("withhold")};
    QTest::newRow("no input, then a key") << "none"
                                          << "key" << withhold;
    QTest::newRow("no input, then a click") << "none"
                                            << "click" << withhold;
    QTest::newRow("no input, then Quit") << "none"
                                         << "quit" << withhold;
    QTest::newRow("a key since the copy") << "key"
                                          << "" << clear;
    QTest::newRow("a click since the copy") << "click"
                                            << "" << clear;
}

void ClipboardCopyTest::clearWaitsForInputWhereTheDesktopAsks() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, atExpiry);

    FormFixture fixture;
    fixture.clipboard.clearNeedsFreshInput = true;
    fixture.passwordLifetime = std::chrono::milliseconds(50);
    Form1& form = fixture.open();
    QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
    typeInto(controlsOf(form).Text2, QStringLiteral("s3cret"));
    const auto input = [&](const QString& kind) {
        if (kind == QLatin1String("key"))
            QTest::keyClick(controlsOf(form).Text1, Qt::Key_Shift);
        else if (kind == QLatin1String("click"))
            QTest::mouseClick(controlsOf(form).Text1, Qt::LeftButton);
        else if (kind == QLatin1String("quit"))
            controlsOf(form).mnuQuit->trigger();
    };
    const QStringList copied{QStringLiteral("clear"), QStringLiteral("secret:s3cret")};

    click(controlsOf(form).Command8);
    QCOMPARE(fixture.clipboard.calls, copied);
    input(before);
    QTRY_VERIFY(!expiry(form)->isActive());
    QCOMPARE(fixture.clipboard.calls, copied + atExpiry);
    if (after.isEmpty())
        return;

    input(after);
    QCOMPARE(fixture.clipboard.calls, copied + atExpiry + QStringList{QStringLiteral("clear")});
}

void ClipboardCopyTest::usernameThenPasswordLeavesOnlyThePassword() {
    DesktopFormFixture fixture;
    Form1& form = fixture.open();
    typeInto(controlsOf(form).Text1, QStringLiteral("alice"));
    typeInto(controlsOf(form).Text2, QStringLiteral("s3cret"));

    click(controlsOf(form).Command7);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alice"));
    click(controlsOf(form).Command8);

    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), kSecretFormats);
    QCOMPARE(fixture.messages().shown, QStringList({kCopied, kCopied}));
}

void ClipboardCopyTest::everyPressEmptiesFirstAndReports() {
    FormFixture fixture;
    Form1& form = fixture.open();
    typeInto(controlsOf(form).Text1, QStringLiteral("alice"));

    click(controlsOf(form).Command7);
    click(controlsOf(form).Command7);

    QCOMPARE(fixture.clipboard.calls, QStringList({"clear", "set:alice", "clear", "set:alice"}));
    QCOMPARE(fixture.messages.shown, QStringList({kCopied, kCopied}));
}

QTEST_MAIN(ClipboardCopyTest)
#include "tst_clipboard_copy.moc"
