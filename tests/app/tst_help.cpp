// SPDX-License-Identifier: GPL-3.0-or-later
// "Load Help": the help page beside the program goes to the desktop as a proper file address, and
// a page that cannot be shown is told.
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/MenuInput.h"
#include "support/StandInOpener.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// A page that cannot be written ends the whole program through qFatal, so no test goes on to judge
// the window against a page that was never there. The file is closed, and its text flushed, when
// the QFile goes out of scope on return.
void writePage(const QString& path) {
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly) || page.write("<html></html>\n") < 0)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

// The tests that open the window through the fixture read what its shell was handed. The last two
// use a DesktopShellService with a StandInOpener as its program, first on its own and then under a
// window, to see the address that leaves the program.
class HelpTest final : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once for
    // each row, so the two names must change together.
    void loadHelpNamesThePageBesideTheProgram_data();
    void loadHelpNamesThePageBesideTheProgram();
    void pageThatCannotBeShownIsTold_data();
    void pageThatCannotBeShownIsTold();
    void rootFolderWithoutPageIsTold();
    void shellServiceEscapesTheFileAddress_data();
    void shellServiceEscapesTheFileAddress();
    void loadHelpReachesTheDesktopEscaped_data();
    void loadHelpReachesTheDesktopEscaped();
};

void HelpTest::loadHelpNamesThePageBesideTheProgram_data() {
    QTest::addColumn<QString>("subfolder"); // under a temporary folder; empty for the root
    QTest::addColumn<bool>("trailingSeparator");
    QTest::newRow("plain folder") << QStringLiteral("quellmark") << false;
    QTest::newRow("blanks in the folder name") << QStringLiteral("My Programs/Quell mark") << false;
    QTest::newRow("folder given with a separator") << QStringLiteral("quellmark") << true;
}

void HelpTest::loadHelpNamesThePageBesideTheProgram() {
    QFETCH(QString, subfolder);
    QFETCH(bool, trailingSeparator);

    FormFixture fixture;
    QString folder = QDir(fixture.folder()).filePath(subfolder);
    // mkpath also makes the parents, which the row "My Programs/Quell mark" needs.
    QVERIFY(QDir().mkpath(folder));
    // Built before the separator is added below, so a folder given as ".../quellmark/" must still
    // lead to ".../quellmark/index.html", with no doubled separator.
    const QString expected = folder + QStringLiteral("/index.html");
    writePage(expected);
    if (trailingSeparator)
        folder += QLatin1Char('/');
    Form1& form = fixture.openIn(folder);

    chooseMenuItem(form, controlsOf(form).mnuHelp, controlsOf(form).mnuLoadHelp);

    // Named as the system names files, since the window builds it on AppPath.
    QCOMPARE(fixture.shell.localFiles, QStringList{QDir::toNativeSeparators(expected)});
    QVERIFY(fixture.shell.addresses.isEmpty());
    QVERIFY(fixture.messages.shown.isEmpty());
}

void HelpTest::pageThatCannotBeShownIsTold_data() {
    QTest::addColumn<QString>("page"); // "file", "folder" or "none" at the page's place
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<bool>("handedOn");
    const QString reinstall = QStringLiteral("Install Quellmark again.");
    // In the first two rows the desktop would open whatever it got, so the message can only come
    // from the window's own look at the page. The folder row shows that something existing under
    // that name is not enough: it must be a file.
    QTest::newRow("no page beside the program") << "none" << true << reinstall << false;
    QTest::newRow("a folder in the page's place") << "folder" << true << reinstall << false;
    QTest::newRow("the desktop cannot open the page")
        << "file" << false << QStringLiteral("Make sure a default web browser is set") << true;
}

void HelpTest::pageThatCannotBeShownIsTold() {
    QFETCH(QString, page);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, advice);
    QFETCH(bool, handedOn);

    FormFixture fixture;
    // In the system's own separators, because it is compared with both the name handed to the
    // shell and the name in the message.
    const QString path =
        QDir::toNativeSeparators(QDir(fixture.folder()).filePath(QStringLiteral("index.html")));
    if (page == QLatin1String("file"))
        writePage(path);
    else if (page == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    fixture.shell.localFileOpens = desktopOpens;
    Form1& form = fixture.open();

    chooseMenuItem(form, controlsOf(form).mnuHelp, controlsOf(form).mnuLoadHelp);

    QCOMPARE(fixture.shell.localFiles, handedOn ? QStringList{path} : QStringList());
    // Checked before first() is called, which must not be used on an empty list; a failed QCOMPARE
    // leaves the function here.
    QCOMPARE(fixture.messages.shown.size(), 1);
    const QString told = fixture.messages.shown.first();
    QVERIFY2(
        told.startsWith(QStringLiteral("Cannot show the help page ") + path + QLatin1Char(':')),
        qPrintable(told));
    QVERIFY2(told.contains(advice), qPrintable(told));
    // The window goes on as before.
    QVERIFY(form.isVisible());
}

// At a drive's root the page's name still has exactly one separator before it.
void HelpTest::rootFolderWithoutPageIsTold() {
    // With a real page at the root the window would have something to show and no message would
    // come.
    if (QFileInfo::exists(QStringLiteral("/index.html")))
        QSKIP("this machine has an /index.html");
    FormFixture fixture;
    Form1& form = fixture.openIn(QStringLiteral("/"));

    chooseMenuItem(form, controlsOf(form).mnuHelp, controlsOf(form).mnuLoadHelp);

    QVERIFY(fixture.shell.localFiles.isEmpty());
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY2(fixture.messages.shown.first().startsWith(
                 QStringLiteral("Cannot show the help page ") +
                 QDir::toNativeSeparators(QStringLiteral("/index.html: "))),
             qPrintable(fixture.messages.shown.first()));
}

void HelpTest::shellServiceEscapesTheFileAddress_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("address");
    QTest::newRow("root") << QStringLiteral("/index.html") << QStringLiteral("file:///index.html");
    QTest::newRow("blanks") << QStringLiteral("/opt/My Programs/Quell mark/index.html")
                            << QStringLiteral("file:///opt/My%20Programs/Quell%20mark/index.html");
    // Characters that would otherwise start a fragment or an escape of their own.
    QTest::newRow("hash") << QStringLiteral("/opt/a#b/index.html")
                          << QStringLiteral("file:///opt/a%23b/index.html");
    // The percent sign itself becomes %25; left alone, "%/i" would stand where an escape is
    // expected.
    QTest::newRow("percent") << QStringLiteral("/opt/100%/index.html")
                             << QStringLiteral("file:///opt/100%25/index.html");
    // U+00E9 is two bytes in UTF-8, C3 and A9, and each is escaped by itself.
    QTest::newRow("non-ASCII") << QStringLiteral("/opt/caf\u00e9/index.html")
                               << QStringLiteral("file:///opt/caf%C3%A9/index.html");
}

void HelpTest::shellServiceEscapesTheFileAddress() {
    QFETCH(QString, path);
    QFETCH(QString, address);
    StandInOpener desktop;
    DesktopShellService shell(desktop.program());

    QVERIFY(shell.openLocalFile(path, {}));

    // The opener is a process of its own, so what it was given is read only after it has ended.
    // QTRY_COMPARE keeps the event loop running while it waits.
    QTRY_COMPARE(shell.runningOpeners(), 0);
    QCOMPARE(desktop.opened(), QStringList{address});
    // Decoding the address must give back the path it came from, which also checks the row's two
    // columns against each other.
    QCOMPARE(QUrl(address).toLocalFile(), path);
}

void HelpTest::loadHelpReachesTheDesktopEscaped_data() {
    // Carried as an int and cast back where the opener is made.
    QTest::addColumn<int>("opening"); // a StandInOpener::Ending
    QTest::addColumn<bool>("told");
    QTest::newRow("the desktop opens it") << int(StandInOpener::Ending::Succeeds) << false;
    // xdg-open finds no handler for files, as on a desktop without a browser: only its exit
    // status says so, after the handler has returned, and the user hears it then.
    QTest::newRow("the desktop cannot open it") << int(StandInOpener::Ending::Fails) << true;
}

void HelpTest::loadHelpReachesTheDesktopEscaped() {
    QFETCH(int, opening);
    QFETCH(bool, told);
    FormFixture fixture;
    const QString folder = QDir(fixture.folder()).filePath(QStringLiteral("Quell mark"));
    QVERIFY(QDir().mkpath(folder));
    writePage(folder + QStringLiteral("/index.html"));
    StandInOpener desktop{StandInOpener::Ending(opening)};
    DesktopShellService shell(desktop.program());
    // Built directly rather than by the fixture, to put the DesktopShellService in place of the
    // fixture's shell while the other services stay the fixture's. Declared after the shell and
    // the opener, the window is destroyed before them.
    Form1 form(folder, Services{fixture.messages, fixture.fileDialogs, shell, fixture.clipboard,
                                fixture.keys});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    chooseMenuItem(form, controlsOf(form).mnuHelp, controlsOf(form).mnuLoadHelp);

    QTRY_COMPARE(shell.runningOpeners(), 0);
    QCOMPARE(desktop.opened().size(), 1);
    const QUrl opened(desktop.opened().first());
    // Only the end is compared in encoded form, since the temporary folder before it differs from
    // run to run; the decoded path below is compared whole.
    QVERIFY(opened.toEncoded().endsWith("/Quell%20mark/index.html"));
    QCOMPARE(opened.toLocalFile(), folder + QStringLiteral("/index.html"));
    if (told) {
        // Retried, so the test does not depend on the message being there the moment the count of
        // running openers falls to 0.
        QTRY_COMPARE(fixture.messages.shown.size(), 1);
        QVERIFY2(fixture.messages.shown.first().contains(
                     QStringLiteral("the desktop could not open it. Make sure a default web "
                                    "browser is set")),
                 qPrintable(fixture.messages.shown.first()));
    }
    // Gives events still waiting a chance to run before the final count, so a message in the row
    // that succeeds, or a second one in the row that fails, would be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.messages.shown.size(), told ? 1 : 0);
    controlsOf(form).mnuQuit->trigger();
}

// Supplies main(), which creates the application object before the tests run. The moc output is
// included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(HelpTest)
#include "tst_help.moc"
