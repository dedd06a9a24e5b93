// SPDX-License-Identifier: GPL-3.0-or-later
// "Load Help": the help page beside the program goes to the desktop as a proper file address.
#include "support/FormFixture.h"
#include "support/MenuInput.h"

#include <QDesktopServices>
#include <QDir>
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

} // namespace

class HelpTest final : public QObject {
    Q_OBJECT
private slots:
    void loadHelpNamesThePageBesideTheProgram_data();
    void loadHelpNamesThePageBesideTheProgram();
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
    QTest::newRow("root folder") << QString() << false;
}

void HelpTest::loadHelpNamesThePageBesideTheProgram() {
    QFETCH(QString, subfolder);
    QFETCH(bool, trailingSeparator);

    FormFixture fixture;
    QString folder = QStringLiteral("/");
    QString expected = QStringLiteral("/index.html");
    if (!subfolder.isEmpty()) {
        folder = QDir(fixture.folder()).filePath(subfolder);
        QVERIFY(QDir().mkpath(folder));
        expected = folder + QStringLiteral("/index.html");
        if (trailingSeparator)
            folder += QLatin1Char('/');
    }
    Form1& form = fixture.openIn(folder);

    chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);

    QCOMPARE(fixture.shell.localFiles, QStringList{expected});
    QVERIFY(fixture.shell.addresses.isEmpty());
    QVERIFY(fixture.messages.shown.isEmpty());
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

    shell.openLocalFile(path);

    QCOMPARE(desktop.opened.size(), 1);
    const QUrl opened = desktop.opened.first();
    QCOMPARE(opened.toEncoded(), address);
    QCOMPARE(opened.toLocalFile(), path);
}

void HelpTest::loadHelpReachesTheDesktopEscaped() {
    FormFixture fixture;
    const QString folder = QDir(fixture.folder()).filePath(QStringLiteral("Quell mark"));
    QVERIFY(QDir().mkpath(folder));
    FileUrlCatcher desktop;
    DesktopShellService shell;
    Form1 form(folder, Services{fixture.messages, fixture.fileDialogs, shell, fixture.clipboard});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    chooseMenuItem(form, form.mnuHelp, form.mnuLoadHelp);

    QCOMPARE(desktop.opened.size(), 1);
    const QUrl opened = desktop.opened.first();
    QVERIFY(opened.toEncoded().endsWith("/Quell%20mark/index.html"));
    QCOMPARE(opened.toLocalFile(), folder + QStringLiteral("/index.html"));
    form.mnuQuit_Click();
}

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
