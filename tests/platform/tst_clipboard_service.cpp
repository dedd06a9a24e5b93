// SPDX-License-Identifier: GPL-3.0-or-later
// The system clipboard's secret copy: marked, told apart by its token, and withheld on request.
#include "platform/services/ClipboardService.h"
#include "support/ClipboardMarks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

class ClipboardServiceTest final : public QObject {
    Q_OBJECT
private slots:
    void secretCopyIsRecognisedByItsToken();
    void withheldCopyStaysOnOfferAndHandsOutNothing();
    void withholdingAnotherCopyChangesNothing();
};

void ClipboardServiceTest::secretCopyIsRecognisedByItsToken() {
    QtClipboardService clipboard;
    const QByteArray first = clipboard.SetSecretText(QStringLiteral("s3cret"));
    QVERIFY(clipboard.HoldsSecretText(first));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(kCopyTokenFormat), first);

    const QByteArray second = clipboard.SetSecretText(QStringLiteral("s3cret"));
    QVERIFY(!clipboard.HoldsSecretText(first));
    QVERIFY(clipboard.HoldsSecretText(second));

    // Served by another program with every format, as a clipboard manager that takes the
    // clipboard over serves it: still this copy, and still to be taken away.
    auto* rendering = new QMimeData;
    rendering->setText(QStringLiteral("s3cret"));
    addSecretMarks(*rendering);
    rendering->setData(kCopyTokenFormat, second);
    QGuiApplication::clipboard()->setMimeData(rendering);
    QVERIFY(clipboard.HoldsSecretText(second));

    clipboard.Clear();
    QVERIFY(!clipboard.HoldsSecretText(second));
}

void ClipboardServiceTest::withheldCopyStaysOnOfferAndHandsOutNothing() {
    QtClipboardService clipboard;
    const QByteArray token = clipboard.SetSecretText(QStringLiteral("s3cret"));
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(held->text(), QStringLiteral("s3cret"));

    clipboard.WithholdSecretText(token);

    QCOMPARE(QGuiApplication::clipboard()->mimeData(), held); // not given up
    QCOMPARE(held->formats(), secretCopyFormats());
    for (const QString& format : held->formats())
        QVERIFY2(held->data(format).isEmpty(), qPrintable(format));
    QVERIFY(held->text().isEmpty());
    QVERIFY(clipboard.HoldsSecretText(token));
}

void ClipboardServiceTest::withholdingAnotherCopyChangesNothing() {
    QtClipboardService clipboard;
    const QByteArray earlier = clipboard.SetSecretText(QStringLiteral("earlier"));
    const QByteArray token = clipboard.SetSecretText(QStringLiteral("s3cret"));

    // A token from a replaced copy must not empty the one that followed it.
    clipboard.WithholdSecretText(earlier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("s3cret"));

    // The user's own copy since is theirs.
    QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
    clipboard.WithholdSecretText(token);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("theirs"));
}

// QGuiApplication::clipboard() needs a GUI application object, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(ClipboardServiceTest)
#include "tst_clipboard_service.moc"
