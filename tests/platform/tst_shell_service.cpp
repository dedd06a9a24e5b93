// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"
#include "support/UrlRecorder.h"

#include <QTest>

using namespace quellmark;
using quellmark::testing::UrlRecorder;

// The shell service is the one way out to the desktop. It must pass web addresses on, read as a
// browser reads them, and nothing else: a catalogue, bundle or referral line that names a local
// file, a launcher or another scheme would otherwise be run by the desktop.
class ShellServiceTest final : public QObject {
    Q_OBJECT
private slots:
    void onlyWebAddressesReachTheDesktop_data();
    void onlyWebAddressesReachTheDesktop();
    void rewrittenHostIsNamed();
    void localFileOpensAsEscapedFileAddress();
};

void ShellServiceTest::onlyWebAddressesReachTheDesktop_data() {
    QTest::addColumn<QString>("address");
    // What reaches the desktop, fully encoded; empty when the address must be passed over.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("fault"); // an AddressFault when passed over

    const auto open = [](const char* name, const QString& address, const char* opened) {
        QTest::newRow(name) << address << QString::fromUtf8(opened) << -1;
    };
    const auto refuse = [](const char* name, const QString& address, AddressFault fault) {
        QTest::newRow(name) << address << QString() << int(fault);
    };

    open("http", "http://www.surf.example.com/?ref=q&id=7",
         "http://www.surf.example.com/?ref=q&id=7");
    open("https", "https://www.surf.example.com/join", "https://www.surf.example.com/join");
    open("scheme and host in capitals", "HTTP://WWW.SURF.EXAMPLE.COM/Ref",
         "http://www.surf.example.com/Ref");
    // A catalogue line may lack its scheme; "Join" still has to reach the site.
    open("bare host name", "www.surf.example.com", "http://www.surf.example.com");
    open("bare host name with path", "www.surf.example.com/?ref=q",
         "http://www.surf.example.com/?ref=q");
    open("bare host name with port", "localhost:8080/x", "http://localhost:8080/x");
    open("port", "http://www.surf.example.com:8080/", "http://www.surf.example.com:8080/");
    open("empty port", "http://www.surf.example.com:/", "http://www.surf.example.com/");
    open("address", "http://192.0.2.7/", "http://192.0.2.7/");
    open("address in brackets", "http://[2001:db8::7]/", "http://[2001:db8::7]/");
    // The same host in the form DNS knows it by.
    open("international name", "http://bücher.example/", "http://xn--bcher-kva.example/");
    open("host name ending in a dot", "http://surf.example.com./", "http://surf.example.com./");

    // Read as the address bar reads it: blanks and controls around the address are dropped,
    // tabs and line breaks inside it removed, blanks inside the path, query and fragment encoded.
    open("trailing blank", "http://site.example/ ", "http://site.example/");
    open("leading blanks", "   http://site.example/", "http://site.example/");
    open("controls around", "\t\r\n\x01http://site.example/\x1f ", "http://site.example/");
    open("bare host name with blanks around", "  www.surf.example.com  ",
         "http://www.surf.example.com");
    open("line break inside", "http://site.exa\nmple/p\tath", "http://site.example/path");
    open("blank in the path", "http://site.example/a b", "http://site.example/a%20b");
    open("blank in the query", "http://site.example/?ref=q  my note",
         "http://site.example/?ref=q%20%20my%20note");
    open("blank in the fragment", "http://site.example/#a b", "http://site.example/#a%20b");
    open("control in the path",
         "http://site.example/a\x01"
         "b",
         "http://site.example/a%01b");
    open("separator in the path", "http://site.example/a¬b", "http://site.example/a%C2%ACb");
    open("quotes and brackets in the path", "http://site.example/\"<x>\"",
         "http://site.example/%22%3Cx%3E%22");
    open("backslash in the query", "http://site.example/?a\\b", "http://site.example/?a%5Cb");
    open("longest address", "http://site.example/" + QString(kMaxAddressLength - 20, u'a'),
         qPrintable("http://site.example/" + QString(kMaxAddressLength - 20, u'a')));

    // Parsing must never turn the host the address names into another one.
    refuse("blank in the host", "http://a b.example/", AddressFault::BlankInSiteName);
    refuse("blank before the port", "http://a.example :80/", AddressFault::BlankInSiteName);
    refuse("no-break space in the host", QStringLiteral("http://a\u00A0b.example/"),
           AddressFault::BlankInSiteName);
    refuse("user part", "http://good.example@other.example/", AddressFault::UserPart);
    refuse("empty user part", "http://@other.example/", AddressFault::UserPart);
    refuse("user part without scheme", "good.example@other.example", AddressFault::UserPart);
    refuse("user and password", "https://good.example:x@other.example/", AddressFault::UserPart);
    refuse("encoded host", "http://%6fther.example/", AddressFault::SiteRewritten);
    refuse("shortened numeric address", "http://127.1/", AddressFault::NumericSiteName);
    refuse("hexadecimal numeric address", "http://0x7f.1/", AddressFault::NumericSiteName);
    refuse("octal numeric address", "http://0177.0.0.1/", AddressFault::NumericSiteName);
    refuse("name ending in a number", "http://surf.example.123/", AddressFault::NumericSiteName);
    refuse("numeric address ending in a dot", "http://192.0.2.7./", AddressFault::NumericSiteName);
    refuse("address in brackets rewritten", "http://[2001:0db8::7]/", AddressFault::SiteRewritten);
    refuse("host of a path", "http://./x.desktop", AddressFault::BadSiteName);
    refuse("control in the host", "http://a\x01.example/", AddressFault::BadSiteName);
    refuse("odd character in the host", "http://a!b.example/", AddressFault::BadSiteName);
    refuse("backslash before the host", "http:\\\\other.example/", AddressFault::Backslash);
    refuse("backslash ends the host", "http://good.example\\@other.example/",
           AddressFault::Backslash);
    refuse("backslash in the path", "http://site.example/a\\b", AddressFault::Backslash);
    refuse("port out of range", "http://site.example:65536/", AddressFault::BadPort);
    refuse("port not a number", "http://site.example:http/", AddressFault::BadPort);
    refuse("too long", "http://site.example/" + QString(kMaxAddressLength - 19, u'a'),
           AddressFault::TooLong);
    refuse("very long", "http://site.example/" + QString(300000, u'a'), AddressFault::TooLong);

    refuse("file address", "file:///etc/passwd", AddressFault::NotWeb);
    refuse("absolute path", "/etc/passwd", AddressFault::NoSite);
    refuse("desktop launcher path", "/usr/share/applications/evil.desktop", AddressFault::NoSite);
    refuse("home-relative launcher", "~/x.desktop", AddressFault::BadSiteName);
    refuse("relative launcher", "./x.desktop", AddressFault::BadSiteName);
    refuse("parent-relative path", "../etc/passwd", AddressFault::BadSiteName);
    refuse("windows path", "c:\\windows\\notepad.exe", AddressFault::NotWeb);
    refuse("file scheme without slashes", "file:x.desktop", AddressFault::NotWeb);
    refuse("file address with blanks around", "  file:///etc/passwd ", AddressFault::NotWeb);
    refuse("javascript", "javascript:alert(1)", AddressFault::NotWeb);
    refuse("ftp", "ftp://ftp.example.com/file", AddressFault::NotWeb);
    refuse("mailto", "mailto:someone@example.com", AddressFault::NotWeb);
    refuse("data", "data:text/html,<b>hi</b>", AddressFault::NotWeb);
    refuse("about", "about:blank", AddressFault::NotWeb);
    refuse("smb", "smb://server.example.com/share", AddressFault::NotWeb);
    refuse("empty", "", AddressFault::Empty);
    refuse("blanks", "   ", AddressFault::Empty);
    refuse("controls only", "\t\r\n", AddressFault::Empty);
    refuse("scheme without host", "http://", AddressFault::NoSite);
    refuse("http scheme on a path", "http:/etc/passwd", AddressFault::NoSite);
    refuse("http scheme without slashes", "http:site.example", AddressFault::NoSite);
    refuse("three slashes", "http:///site.example/", AddressFault::NoSite);
    refuse("port without host", "http://:80/", AddressFault::NoSite);
}

void ShellServiceTest::onlyWebAddressesReachTheDesktop() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QFETCH(int, fault);

    const Expected<QUrl, AddressRefusal> url = readWebAddress(address);
    QCOMPARE(url.hasValue(), !opened.isEmpty());
    if (url)
        QCOMPARE(url->toString(QUrl::FullyEncoded), opened);
    else
        QCOMPARE(int(url.error().fault), fault);

    UrlRecorder desktop;
    DesktopShellService shell;
    const OpenOutcome outcome = shell.openAddress(address);
    if (opened.isEmpty()) {
        QCOMPARE(outcome.kind, OpenOutcome::Refused);
        QCOMPARE(int(outcome.refusal->fault), fault);
        QVERIFY(desktop.opened.isEmpty());
    } else {
        QCOMPARE(outcome.kind, OpenOutcome::Opened);
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().toString(QUrl::FullyEncoded), opened);
    }
}

// A host that reading would rewrite is named as a browser would visit it.
void ShellServiceTest::rewrittenHostIsNamed() {
    const Expected<QUrl, AddressRefusal> url =
        readWebAddress(QStringLiteral("http://%6fther.example/"));
    QVERIFY(!url);
    QCOMPARE(url.error().visitedHost, QStringLiteral("other.example"));
}

void ShellServiceTest::localFileOpensAsEscapedFileAddress() {
    UrlRecorder desktop;
    DesktopShellService shell;
    QVERIFY(shell.openLocalFile(QStringLiteral("/opt/my programs/quellmark/index.html")));
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened.first().toString(QUrl::FullyEncoded),
             QStringLiteral("file:///opt/my%20programs/quellmark/index.html"));
}

QTEST_MAIN(ShellServiceTest)
#include "tst_shell_service.moc"
