// SPDX-License-Identifier: GPL-3.0-or-later
// The session's end is Quit: Windows asks every window whether the session may end
// (WM_QUERYENDSESSION), and the program answers by quitting as Quit does. The clipboard holds
// nothing of a copied password by the time the answer comes, before Windows may end the process,
// and the program then ends by itself.
#include "SystemClipboard.h"
#include "support/ClipboardMarks.h"
#include "support/ProbeClient.h"

#include <QProcessEnvironment>
#include <QTest>
#include <windows.h>

using namespace quellmark::testing;

namespace {

const QString kPassword = QStringLiteral("pa55-at-the-session-end");

} // namespace

class SessionEndTest final : public QObject {
    Q_OBJECT
private slots:
    void sessionEndIsQuit_data();
    void sessionEndIsQuit();
};

void SessionEndTest::sessionEndIsQuit_data() {
    QTest::addColumn<quintptr>("how"); // WM_QUERYENDSESSION's lParam
    QTest::newRow("shutting down") << quintptr(0);
    QTest::newRow("logging off") << quintptr(ENDSESSION_LOGOFF);
    QTest::newRow("an installer replacing the program") << quintptr(ENDSESSION_CLOSEAPP);
}

void SessionEndTest::sessionEndIsQuit() {
    QFETCH(quintptr, how);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUELLMARK_PROBE_PASSWORD"), kPassword);
    // Never by itself within the test.
    environment.insert(QStringLiteral("QUELLMARK_PROBE_LIFETIME_MS"), QStringLiteral("3600000"));
    ProbeClient probe(QStringLiteral(QUELLMARK_DESKTOP_PROBE), environment);
    const std::optional<QByteArray> shown = probe.waitFor("window ");
    QVERIFY(shown);
    const HWND window = reinterpret_cast<HWND>(shown->mid(7).toULongLong());
    QVERIFY(IsWindow(window));
    QVERIFY(probe.waitFor("copied"));
    std::optional<ClipboardContents> held = readSystemClipboard();
    QVERIFY(held);
    QCOMPARE(held->text, kPassword);

    DWORD_PTR answer = FALSE;
    QVERIFY(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, LPARAM(how), SMTO_NORMAL,
                                kProbePatience, &answer));
    // The program never holds the session up.
    QCOMPARE(answer, DWORD_PTR(TRUE));
    QVERIFY(probe.waitFor("session end"));
    QVERIFY(probe.waitFor("window closed"));
    // Cleared while the window answered: Windows may end the process as soon as every program
    // has said yes, and nothing of the password may outlive it.
    held = readSystemClipboard();
    QVERIFY(held);
    QVERIFY2(!held->text || !held->text->contains(kPassword), "the password is still there");
    for (const ExpectedMark& mark : expectedSecretMarks())
        QVERIFY2(!held->formats.contains(mark.format), qPrintable(mark.format));

    // The session ends; the program, its window gone, has ended by itself by then.
    if (IsWindow(window))
        SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, LPARAM(how), SMTO_NORMAL, kProbePatience,
                            nullptr);
    QVERIFY(probe.waitForExit());
    QCOMPARE(probe.exitStatus(), 0);
    const QByteArrayList lines = probe.lines();
    QCOMPARE(lines.mid(lines.indexOf("session end")),
             QByteArrayList({"session end", "window closed", "quit"}));
}

QTEST_GUILESS_MAIN(SessionEndTest)
#include "tst_session_end.moc"
