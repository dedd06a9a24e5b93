// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"
#include "support/UrlRecorder.h"

#include <QTest>

using namespace quellmark;
using quellmark::testing::UrlRecorder;

// The shell service is the one way out to the desktop. It must pass web addresses on and nothing
// else: a catalogue, bundle or referral line that names a local file, a launcher or another
// scheme would otherwise be run by the desktop.
class ShellServiceTest final : public QObject {
    Q_OBJECT
private slots:
    void onlyWebAddressesReachTheDesktop_data();
    void onlyWebAddressesReachTheDesktop();
    void localFileOpensAsEscapedFileAddress();
};

void ShellServiceTest::onlyWebAddressesReachTheDesktop_data() {
    QTest::addColumn<QString>("address");
    // Empty when the address must be passed over.
    QTest::addColumn<QString>("opened");

    QTest::newRow("http") << "http://www.surf.example.com/?ref=q&id=7"
                          << "http://www.surf.example.com/?ref=q&id=7";
    QTest::newRow("https") << "https://www.surf.example.com/join"
                           << "https://www.surf.example.com/join";
    QTest::newRow("scheme and host in capitals") << "HTTP://WWW.SURF.EXAMPLE.COM/Ref"
                                                 << "http://www.surf.example.com/Ref";
    // A catalogue line may lack its scheme; "Join" still has to reach the site.
    QTest::newRow("bare host name") << "www.surf.example.com"
                                    << "http://www.surf.example.com";
    QTest::newRow("bare host name with path") << "www.surf.example.com/?ref=q"
                                              << "http://www.surf.example.com/?ref=q";
    QTest::newRow("bare host name with port") << "localhost:8080/x"
                                              << "http://localhost:8080/x";
    QTest::newRow("port") << "http://www.surf.example.com:8080/"
                          << "http://www.surf.example.com:8080/";
    QTest::newRow("address") << "http://192.0.2.7/"
                             << "http://192.0.2.7/";
    QTest::newRow("address in brackets") << "http://[2001:db8::7]/"
                                         << "http://[2001:db8::7]/";
    // The same host in the form DNS knows it by.
    QTest::newRow("international name") << "http://bücher.example/"
                                        << "http://xn--bcher-kva.example/";

    // Parsing must never turn the host the address names into another one.
    QTest::newRow("blank in the host") << "http://a b.example/" << QString();
    QTest::newRow("user part") << "http://good.example@other.example/" << QString();
    QTest::newRow("empty user part") << "http://@other.example/" << QString();
    QTest::newRow("user part without scheme") << "good.example@other.example" << QString();
    QTest::newRow("encoded host") << "http://%6fther.example/" << QString();
    QTest::newRow("shortened address") << "http://127.1/" << QString();
    QTest::newRow("host of a path") << "http://./x.desktop" << QString();

    QTest::newRow("file address") << "file:///etc/passwd" << QString();
    QTest::newRow("absolute path") << "/etc/passwd" << QString();
    QTest::newRow("desktop launcher path") << "/usr/share/applications/evil.desktop" << QString();
    QTest::newRow("home-relative launcher") << "~/x.desktop" << QString();
    QTest::newRow("relative launcher") << "./x.desktop" << QString();
    QTest::newRow("parent-relative path") << "../etc/passwd" << QString();
    QTest::newRow("windows path") << "c:\\windows\\notepad.exe" << QString();
    QTest::newRow("file scheme without slashes") << "file:x.desktop" << QString();
    QTest::newRow("javascript") << "javascript:alert(1)" << QString();
    QTest::newRow("ftp") << "ftp://ftp.example.com/file" << QString();
    QTest::newRow("mailto") << "mailto:someone@example.com" << QString();
    QTest::newRow("data") << "data:text/html,<b>hi</b>" << QString();
    QTest::newRow("about") << "about:blank" << QString();
    QTest::newRow("smb") << "smb://server.example.com/share" << QString();
    QTest::newRow("empty") << "" << QString();
    QTest::newRow("blanks") << "   " << QString();
    QTest::newRow("scheme without host") << "http://" << QString();
    QTest::newRow("http scheme on a path") << "http:/etc/passwd" << QString();
}

void ShellServiceTest::onlyWebAddressesReachTheDesktop() {
    QFETCH(QString, address);
    QFETCH(QString, opened);

    const std::optional<QUrl> url = webAddressFor(address);
    QCOMPARE(url.has_value(), !opened.isEmpty());
    if (url)
        QCOMPARE(url->toString(), opened);

    UrlRecorder desktop;
    DesktopShellService shell;
    shell.openAddress(address);
    if (opened.isEmpty()) {
        QVERIFY(desktop.opened.isEmpty());
    } else {
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().toString(), opened);
    }
}

void ShellServiceTest::localFileOpensAsEscapedFileAddress() {
    UrlRecorder desktop;
    DesktopShellService shell;
    shell.openLocalFile(QStringLiteral("/opt/my programs/quellmark/index.html"));
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened.first().toString(QUrl::FullyEncoded),
             QStringLiteral("file:///opt/my%20programs/quellmark/index.html"));
}

QTEST_MAIN(ShellServiceTest)
#include "tst_shell_service.moc"
