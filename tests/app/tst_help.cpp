// SPDX-License-Identifier: GPL-3.0-or-later
// "Load Help": the help page beside the program goes to the desktop as a proper file address, and
// a page that cannot be shown is told.
#include "support/FormFixture.h"
#include "support/MenuInput.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Stands in for the desktop's file handler, so no browser is ever started.
class FileUrlCatcher final : public QObject {
    Q_OBJECT
public:
    FileUrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~FileUrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

void writePage(const QString& path) {
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly) || page.write("<html></html>\n") < 0)
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class HelpTest final : public QObject {
    Q_OBJECT
private slots:
    void loadHelpNamesThePageBesideTheProgram_data();
    void loadHelpNamesThePageBesideTheProgram();
    void pageThatCannotBeShownIsTold_data();
    void pageThatCannotBeShownIsTold();
    void rootFolderWithoutPageIsTold();
    void shellServiceEscapesTheFileAddress_data();
    void shellServiceEscapesTheFileAddress();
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
    QVERIFY(QDir().mkpath(folder));
    const QString expected = folder + QStringLiteral("/index.html");
    writePage(expected);
    if (trailingSeparator)
        folder += QLatin1Char('/');
    Form1& form = fixture.openIn(folder);

    chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);

    QCOMPARE(fixture.shell.localFiles, QStringList{expected});
    QVERIFY(fixture.shell.addresses.isEmpty());
    QVERIFY(fixture.messages.shown.isEmpty());
}

void HelpTest::pageThatCannotBeShownIsTold_data() {
    QTest::addColumn<QString>("page"); // "file", "folder" or "none" at the page's place
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("advice");
    QTest::addColumn<bool>("handedOn");
    const QString reinstall = QStringLiteral("Install Quellmark again.");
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
    const QString path = QDir(fixture.folder()).filePath(QStringLiteral("index.html"));
    if (page == QLatin1String("file"))
        writePage(path);
    else if (page == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    fixture.shell.localFileOpens = desktopOpens;
    Form1& form = fixture.open();

    chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);

    QCOMPARE(fixture.shell.localFiles, handedOn ? QStringList{path} : QStringList());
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
    if (QFileInfo::exists(QStringLiteral("/index.html")))
        QSKIP("this machine has an /index.html");
    FormFixture fixture;
    Form1& form = fixture.openIn(QStringLiteral("/"));

    chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);

    QVERIFY(fixture.shell.localFiles.isEmpty());
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY2(fixture.messages.shown.first().startsWith(
                 QStringLiteral("Cannot show the help page /index.html: ")),
             qPrintable(fixture.messages.shown.first()));
}

void HelpTest::shellServiceEscapesTheFileAddress_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("root") << QStringLiteral("/index.html") << QByteArray("file:///index.html");
    QTest::newRow("blanks") << QStringLiteral("/opt/My Programs/Quell mark/index.html")
                            << QByteArray("file:///opt/My%20Programs/Quell%20mark/index.html");
    // Characters that would otherwise start a fragment or an escape of their own.
    QTest::newRow("hash") << QStringLiteral("/opt/a#b/index.html")
                          << QByteArray("file:///opt/a%23b/index.html");
    QTest::newRow("percent") << QStringLiteral("/opt/100%/index.html")
                             << QByteArray("file:///opt/100%25/index.html");
    QTest::newRow("non-ASCII") << QStringLiteral("/opt/caf\u00e9/index.html")
                               << QByteArray("file:///opt/caf%C3%A9/index.html");
}

void HelpTest::shellServiceEscapesTheFileAddress() {
    QFETCH(QString, path);
    QFETCH(QByteArray, address);
    FileUrlCatcher desktop;
    DesktopShellService shell;

    QVERIFY(shell.openLocalFile(path));

    QCOMPARE(desktop.opened.size(), 1);
    const QUrl opened = desktop.opened.first();
    QCOMPARE(opened.toEncoded(), address);
    QCOMPARE(opened.toLocalFile(), path);
}

void HelpTest::loadHelpReachesTheDesktopEscaped() {
    FormFixture fixture;
    const QString folder = QDir(fixture.folder()).filePath(QStringLiteral("Quell mark"));
    QVERIFY(QDir().mkpath(folder));
    writePage(folder + QStringLiteral("/index.html"));
    DesktopShellService shell;
    Form1 form(folder, Services{fixture.messages, fixture.fileDialogs, shell, fixture.clipboard,
                                fixture.keys});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    {
        FileUrlCatcher desktop;
        chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);

        QCOMPARE(desktop.opened.size(), 1);
        const QUrl opened = desktop.opened.first();
        QVERIFY(opened.toEncoded().endsWith("/Quell%20mark/index.html"));
        QCOMPARE(opened.toLocalFile(), folder + QStringLiteral("/index.html"));
        QVERIFY(fixture.messages.shown.isEmpty());
    }

    // Nothing on this desktop answers for files: the real shell says so, and the user hears it.
    chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);
    QCOMPARE(fixture.messages.shown.size(), 1);
    QVERIFY2(
        fixture.messages.shown.first().contains(QStringLiteral("the desktop could not open it")),
        qPrintable(fixture.messages.shown.first()));
    form.mnuQuit_Click();
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
