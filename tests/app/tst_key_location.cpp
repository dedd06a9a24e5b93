// SPDX-License-Identifier: GPL-3.0-or-later
// Where the key file lives when the program runs for real (not in Qt's test mode): the XDG data
// folder, and only an absolute one, so that the key never depends on the working folder.
#include "keys/KeyFileStore.h"
#include "support/BundleFixtures.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

class KeyLocationTest final : public QObject {
    Q_OBJECT
private slots:
    void keyFollowsAnAbsoluteDataHomeOnly_data();
    void keyFollowsAnAbsoluteDataHomeOnly();
};

void KeyLocationTest::keyFollowsAnAbsoluteDataHomeOnly_data() {
    QTest::addColumn<QString>("dataHome"); // "<home>" stands for the temporary home; null: unset
    QTest::addColumn<QString>("keyFolder");

    const QString fallback = QStringLiteral("<home>/.local/share/quellmark");
    QTest::newRow("absolute") << "<home>/data"
                              << "<home>/data/quellmark";
    QTest::newRow("relative") << "data" << fallback;
    QTest::newRow("relative, dotted") << "./data" << fallback;
    QTest::newRow("empty") << "" << fallback;
    QTest::newRow("unset") << QString() << fallback;
}

void KeyLocationTest::keyFollowsAnAbsoluteDataHomeOnly() {
    QFETCH(QString, dataHome);
    QFETCH(QString, keyFolder);

    ScopedHome home; // a home of its own and no keyring, so the real key is never touched
    QStandardPaths::setTestModeEnabled(false);
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QString previousFolder = QDir::currentPath();
    auto restore = qScopeGuard([&] {
        QDir::setCurrent(previousFolder);
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", previousDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        QStandardPaths::setTestModeEnabled(true);
    });
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.replace("<home>", home.path())));
    keyFolder.replace(QStringLiteral("<home>"), home.path());
    // Started from a folder of its own, where a relative data folder would land.
    const QString working = home.path() + QStringLiteral("/working");
    QVERIFY(QDir().mkpath(working));
    QVERIFY(QDir::setCurrent(working));

    QCOMPARE(KeyFileStore::keyFilePath(), keyFolder + QStringLiteral("/bundle.key"));

    FormFixture fixture;
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItem(QStringLiteral("http://example.com/"));
    const QString saved = QDir(fixture.folder()).filePath(QStringLiteral("k.bundle"));
    fixture.fileDialogs.queueFile(saved);
    click(controlsOf(form).Command5);

    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(QFileInfo(keyFolder + QStringLiteral("/bundle.key")).size(), 32);
    QCOMPARE(QDir(working).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

QTEST_MAIN(KeyLocationTest)
#include "tst_key_location.moc"
