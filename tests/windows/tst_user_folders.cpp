// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program keeps the user's own things when it runs for real (not in Qt's test mode):
// the bundle key in the user's local data (%LOCALAPPDATA%\Quellmark), which stays on this
// computer, and the user's own copies of the data files in the roaming data
// (%APPDATA%\Quellmark), which follows the user from computer to computer.
#include "app/DataFiles.h"
#include "keys/KeyFileLocation.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/OwnerOnlyCheck.h"
#include "support/windows/WindowsHost.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

QString folderIn(const char* variable) {
    return QDir::fromNativeSeparators(qEnvironmentVariable(variable)) +
           QStringLiteral("/Quellmark");
}

} // namespace

class UserFoldersTest final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keyIsKeptInTheLocalData();
    void ownListsAreReadFromTheRoamingData();
};

void UserFoldersTest::initTestCase() {
    // Wine gives each run a Windows of its own; on a Windows itself this would make, and then
    // take away, the user's real key.
    if (!runsUnderWine())
        QSKIP("only in a Windows of the test's own");
    QStandardPaths::setTestModeEnabled(false);
}

void UserFoldersTest::cleanupTestCase() {
    QStandardPaths::setTestModeEnabled(true);
}

void UserFoldersTest::keyIsKeptInTheLocalData() {
    const QString folder = folderIn("LOCALAPPDATA");
    QCOMPARE(keyFilePath(), folder + QStringLiteral("/bundle.key"));
    FormFixture fixture;
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItem(QStringLiteral("http://example.com/"));
    const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("k.bundle"));
    fixture.fileDialogs.queueFile(saved);
    click(controlsOf(form).Command5);

    QCOMPARE(fixture.messages.shown,
             QStringList{QStringLiteral("File ") + saved + QStringLiteral(" saved!")});
    QCOMPARE(ownerOnlyFault(folder), QString());
    QCOMPARE(ownerOnlyFault(folder + QStringLiteral("/bundle.key")), QString());
    QCOMPARE(decryptedText(readBytes(saved)), QByteArray("http://example.com/\r\n"));
}

void UserFoldersTest::ownListsAreReadFromTheRoamingData() {
    const QString folder = folderIn("APPDATA");
    QVERIFY(QDir().mkpath(folder));
    writeBytes(folder + QLatin1Char('/') + QLatin1String(kExchangeCatalogueFile),
               "http://mine.example.org/\r\n");
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), "http://shipped.example.com/\r\n");
    fixture.writeFile(QLatin1String(kCashCatalogueFile), "http://cash.example.com/\r\n");
    Form1& form = fixture.open();
    QCOMPARE(controlsOf(form).List1->Entries(),
             QStringList{QStringLiteral("http://mine.example.org/")});
    QCOMPARE(controlsOf(form).List4->Entries(),
             QStringList{QStringLiteral("http://cash.example.com/")});
    QVERIFY(QDir(folder).removeRecursively());
}

QTEST_MAIN(UserFoldersTest)
#include "tst_user_folders.moc"
