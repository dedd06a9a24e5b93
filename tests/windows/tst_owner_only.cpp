// SPDX-License-Identifier: GPL-3.0-or-later
// What Windows calls mode 0600: the program gives its private files and folders an access list of
// their own that grants the user alone, as they are made. Read back from the system for a saved
// bundle, a bundle saved over one that others could read, the key file and its folder; a file the
// test writes plainly shows that the reading finds a list that is not so.
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"
#include "support/OwnerOnlyCheck.h"

#include <QDir>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

class OwnerOnlyTest final : public QObject {
    Q_OBJECT
private slots:
    void privateFilesAreTheUsersAlone_data();
    void privateFilesAreTheUsersAlone();
};

void OwnerOnlyTest::privateFilesAreTheUsersAlone_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("usersAlone");
    QTest::newRow("control: a file the test writes itself") << QStringLiteral("plain") << false;
    QTest::newRow("a saved bundle") << QStringLiteral("bundle") << true;
    QTest::newRow("a bundle saved over one that others could read")
        << QStringLiteral("over") << true;
    QTest::newRow("the key file") << QStringLiteral("key file") << true;
    QTest::newRow("the key folder") << QStringLiteral("key folder") << true;
}

void OwnerOnlyTest::privateFilesAreTheUsersAlone() {
    QFETCH(QString, what);
    QFETCH(bool, usersAlone);
    ScopedHome home;
    FormFixture fixture;
    Form1& form = fixture.open();
    const QString plain = QDir(fixture.folder()).filePath(QStringLiteral("plain.bundle"));
    writeBytes(plain, "http://example.com/\r\n");
    const QString bundle = what == QLatin1String("over")
                               ? plain
                               : QDir(fixture.folder()).filePath(QStringLiteral("saved.bundle"));
    controlsOf(form).List2->AddItem(QStringLiteral("http://example.com/") + QChar(0xAC) +
                                    QStringLiteral("me") + QChar(0xAC) + QStringLiteral("pw"));
    fixture.fileDialogs.queueFile(bundle);
    click(controlsOf(form).Command5);
    QCOMPARE(fixture.messages.shown,
             QStringList{QStringLiteral("File ") + bundle + QStringLiteral(" saved!")});

    const QString looked = what == QLatin1String("plain")        ? plain
                           : what == QLatin1String("key file")   ? home.keyFile()
                           : what == QLatin1String("key folder") ? home.keyFolder()
                                                                 : bundle;
    const QString fault = ownerOnlyFault(looked);
    if (usersAlone)
        QCOMPARE(fault, QString());
    else
        // It takes whatever the folder hands on to what is made in it.
        QVERIFY2(!fault.isEmpty(), "a plain file reads as the user's alone");
}

QTEST_MAIN(OwnerOnlyTest)
#include "tst_owner_only.moc"
