// SPDX-License-Identifier: GPL-3.0-or-later
// A copied password, as another program reads it from the Windows clipboard: beside its text it
// carries the registered formats that keep it from clipboard monitors, the clipboard history and
// the cloud clipboard, under their exact names and values, and its time up, nothing of it is left.
#include "SystemClipboard.h"
#include "support/ClipboardMarks.h"
#include "support/ProbeClient.h"

#include <QProcessEnvironment>
#include <QTest>

using namespace quellmark::testing;

namespace {

const QString kPassword = QStringLiteral("pa55-for-another-program");

QProcessEnvironment probeEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUELLMARK_PROBE_PASSWORD"), kPassword);
    return environment;
}

// What of `contents` says the password is still there; empty when nothing does.
QString leftOfThePassword(const ClipboardContents& contents) {
    QStringList left;
    if (contents.text && contents.text->contains(kPassword))
        left << QStringLiteral("its text");
    for (const ExpectedMark& mark : expectedSecretMarks()) {
        if (contents.formats.contains(mark.format))
            left << mark.format;
    }
    if (contents.formats.contains(kCopyTokenFormat))
        left << kCopyTokenFormat;
    return left.join(QStringLiteral(", "));
}

} // namespace

class ClipboardFormatsTest final : public QObject {
    Q_OBJECT
private slots:
    void copiedPasswordIsMarkedAndLeavesWithItsTime();
};

// The program's own lifetime: the password is gone 30 seconds after the copy.
void ClipboardFormatsTest::copiedPasswordIsMarkedAndLeavesWithItsTime() {
    ProbeClient window(QStringLiteral(QUELLMARK_DESKTOP_PROBE), probeEnvironment());
    QVERIFY(window.waitFor("copied"));

    const std::optional<ClipboardContents> copied = readSystemClipboard();
    QVERIFY(copied);
    QCOMPARE(copied->text, kPassword);
    for (const ExpectedMark& mark : expectedSecretMarks()) {
        QVERIFY2(copied->formats.contains(mark.format),
                 qPrintable(mark.format + QStringLiteral(" is not among ") +
                            copied->formats.join(QStringLiteral(", "))));
        if (mark.value)
            QCOMPARE(copied->registered.value(mark.format), *mark.value);
    }
    // Windows reads a mark by its exact name: one with a blank too many, or in other letters,
    // would be a format of its own that nothing reads.
    for (const QString& format : copied->formats) {
        for (const ExpectedMark& mark : expectedSecretMarks()) {
            QVERIFY2(format == mark.format ||
                         format.simplified().compare(mark.format, Qt::CaseInsensitive) != 0,
                     qPrintable(QStringLiteral("a near miss: [%1]").arg(format)));
        }
    }

    QVERIFY(window.waitFor("expired", 60'000));
    const std::optional<ClipboardContents> expired = readSystemClipboard();
    QVERIFY(expired);
    QCOMPARE(leftOfThePassword(*expired), QString());
}

QTEST_GUILESS_MAIN(ClipboardFormatsTest)
#include "tst_clipboard_formats.moc"
