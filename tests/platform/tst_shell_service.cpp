// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/services/ShellService.h"
#include "support/StandInOpener.h"
#include "support/UrlRecorder.h"

#include <QTest>

using namespace quellmark;
using quellmark::testing::StandInOpener;
using quellmark::testing::UrlRecorder;

// The shell service is the one way out to the desktop. It must pass web addresses on exactly as
// a browser would load them, and nothing else: a catalogue, bundle or referral line that names a
// local file, a launcher or another scheme would otherwise be run by the desktop. The policy's
// cases are ours; the standard's own cases run in tst_url_conformance.
class ShellServiceTest final : public QObject {
    Q_OBJECT
private slots:
    void onlyWebAddressesReachTheDesktop_data();
    void onlyWebAddressesReachTheDesktop();
    void desktopThatCannotOpenIsToldOnceAfterwards_data();
    void desktopThatCannotOpenIsToldOnceAfterwards();
    void openerInTheForegroundIsWaitedForWithoutBlocking();
    void nothingIsToldOnceTheAskerIsGone();
    void qtsOwnWayGetsTheAddressExactlyOrNotAtAll();
};

void ShellServiceTest::onlyWebAddressesReachTheDesktop_data() {
    QTest::addColumn<QString>("address");
    // What reaches the desktop; empty when the address must be passed over.
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("fault"); // an AddressFault when passed over
    QTest::addColumn<QString>("visitedHost");

    const auto open = [](const char* name, const QString& address, const QString& opened) {
        QTest::newRow(name) << address << opened << -1 << QString();
    };
    const auto refuse = [](const char* name, const QString& address, AddressFault fault,
                           const QString& visitedHost = {}) {
        QTest::newRow(name) << address << QString() << int(fault) << visitedHost;
    };

    open("http", "http://www.surf.example.com/?ref=q&id=7",
         "http://www.surf.example.com/?ref=q&id=7");
    open("https", "https://www.surf.example.com/join", "https://www.surf.example.com/join");
    open("scheme and host in capitals", "HTTP://WWW.SURF.EXAMPLE.COM/Ref",
         "http://www.surf.example.com/Ref");
    // A catalogue line may lack its scheme; "Join" still has to reach the site.
    open("bare host name", "www.surf.example.com", "http://www.surf.example.com/");
    open("bare host name with path", "www.surf.example.com/?ref=q",
         "http://www.surf.example.com/?ref=q");
    open("bare host name with port", "localhost:8080/x", "http://localhost:8080/x");
    open("port", "http://www.surf.example.com:8080/", "http://www.surf.example.com:8080/");
    open("empty port", "http://www.surf.example.com:/", "http://www.surf.example.com/");
    open("default port", "https://www.surf.example.com:0443/", "https://www.surf.example.com/");
    open("address", "http://192.0.2.7/", "http://192.0.2.7/");
    open("address ending in a dot", "http://192.0.2.7./", "http://192.0.2.7/");
    open("address in brackets", "http://[2001:db8::7]/", "http://[2001:db8::7]/");
    // One IPv6 address written another way is still that address.
    open("address in brackets written long", "http://[2001:0db8:0:0:0:0:0:7]/",
         "http://[2001:db8::7]/");
    open("IPv6 ending in zeros", "http://[1:0::]", "http://[1::]/");
    open("IPv4 inside IPv6", "http://[0:0:0:0:0:0:13.1.68.3]", "http://[::d01:4403]/");
    // The same host in the form DNS knows it by; capitals, ASCII or not, are no rewrite.
    open("international name", "http://bücher.example/", "http://xn--bcher-kva.example/");
    open("international name in capitals", "http://BÜCHER.example/",
         "http://xn--bcher-kva.example/");
    open("ASCII form in capitals", "http://XN--BCHER-KVA.example/",
         "http://xn--bcher-kva.example/");
    open("host name ending in a dot", "http://surf.example.com./", "http://surf.example.com./");
    // Forms without the two slashes, and an empty user part, read as browsers read them.
    open("no slashes", "http:site.example", "http://site.example/");
    open("one slash", "https:/site.example/a", "https://site.example/a");
    open("three slashes", "http:///site.example/", "http://site.example/");
    open("empty user part", "http://@www.example.com", "http://www.example.com/");
    open("empty user and password", "http://:@www.example.com", "http://www.example.com/");

    // Blanks and controls around the address are dropped, tabs and line breaks inside it removed,
    // and each character an address cannot hold is encoded on its own.
    open("trailing blank", "http://site.example/ ", "http://site.example/");
    open("leading blanks", "   http://site.example/", "http://site.example/");
    open("controls around", "\t\r\n\x01http://site.example/\x1f ", "http://site.example/");
    open("bare host name with blanks around", "  www.surf.example.com  ",
         "http://www.surf.example.com/");
    open("line break in the path", "http://site.example/p\ta\nth", "http://site.example/path");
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
    open("apostrophe in the query", "http://site.example/?a='b'", "http://site.example/?a=%27b%27");
    open("backslash in the query", "http://site.example/?a\\b", "http://site.example/?a\\b");
    // A stray "%" stays as it is, and a valid escape beside it is not escaped again.
    open("stray percent in the path", "http://example.com/a%20b/%zz",
         "http://example.com/a%20b/%zz");
    open("stray percent in the query", "http://example.com/?a=%20&b=%",
         "http://example.com/?a=%20&b=%");
    open("stray percent in the fragment", "http://example.com/#%2x%41",
         "http://example.com/#%2x%41");
    open("dot segments", "http://site.example/a/./b/../c/%2e%2E/d", "http://site.example/a/d");
    open("longest address", "http://site.example/" + QString(kMaxAddressLength - 20, u'a'),
         "http://site.example/" + QString(kMaxAddressLength - 20, u'a'));

    // Reading must never turn the host the address names into another one.
    refuse("blank in the host", "http://a b.example/", AddressFault::BlankInSiteName);
    refuse("blank before the port", "http://a.example :80/", AddressFault::BlankInSiteName);
    refuse("no-break space in the host", QStringLiteral("http://a\u00A0b.example/"),
           AddressFault::BlankInSiteName);
    // Two lines of a data file that reach the reader as one entry.
    refuse("line break inside the host", "www.a.example\nwww.b.example",
           AddressFault::LineBreakInSiteName);
    refuse("tab inside the host", "http://www.a.exa\tmple/", AddressFault::LineBreakInSiteName);
    // The site name as written lies between the slashes after the scheme and the port: a break at
    // its edges or in the scheme is no break inside it, and a port hides no rewritten host.
    open("line break before the host", "http://\nsite.example/", "http://site.example/");
    open("line break before the port", "http://site.example\n:8080/", "http://site.example:8080/");
    open("tab in the scheme", "ht\ttp://site.example/", "http://site.example/");
    open("IPv6 address and port", "http://[::1]:8080/", "http://[::1]:8080/");
    refuse("line break inside an IPv6 address", "http://[::\n1]/",
           AddressFault::LineBreakInSiteName);
    refuse("line break in a bare site name with a port", "site.exam\nple:8080",
           AddressFault::LineBreakInSiteName);
    refuse("numeric shorthand before a port", "http://127.1:8080/", AddressFault::SiteRewritten,
           "127.0.0.1");
    refuse("encoded host after backslashes", "http:\\\\%6fther.example/",
           AddressFault::SiteRewritten, "other.example");
    refuse("user part", "http://good.example@other.example/", AddressFault::UserPart);
    refuse("user part without scheme", "good.example@other.example", AddressFault::UserPart);
    refuse("user and password", "https://good.example:x@other.example/", AddressFault::UserPart);
    refuse("password only", "https://:x@other.example/", AddressFault::UserPart);
    refuse("password of a colon", "https://::@other.example/", AddressFault::UserPart);
    refuse("two at signs", "http://@@other.example/", AddressFault::UserPart);
    // Named as the standard computes the host a browser would visit.
    refuse("encoded host", "http://%6fther.example/", AddressFault::SiteRewritten, "other.example");
    refuse("encoded numeric host", "http://%30%78%63%30%2e%30%32%35%30.01%2e",
           AddressFault::SiteRewritten, "192.168.0.1");
    refuse("shortened numeric address", "http://127.1/", AddressFault::SiteRewritten, "127.0.0.1");
    refuse("hexadecimal numeric address", "http://0x7f.1/", AddressFault::SiteRewritten,
           "127.0.0.1");
    refuse("octal numeric address", "http://0177.0.0.1/", AddressFault::SiteRewritten, "127.0.0.1");
    refuse("superscript digit", "http://1\u00B27.0.0.1/", AddressFault::SiteRewritten, "127.0.0.1");
    refuse("ordinal letter", "http://ex\u00AAmple.com/", AddressFault::SiteRewritten,
           "example.com");
    refuse("full-width letters", "http://\uFF45xample.com/", AddressFault::SiteRewritten,
           "example.com");
    refuse("Kelvin sign", "http://\u212Aite.example/", AddressFault::SiteRewritten, "kite.example");
    refuse("name ending in a number", "http://surf.example.123/", AddressFault::NumericSiteName);
    refuse("numeric part out of range", "http://1.2.3.256/", AddressFault::NumericSiteName);
    refuse("ASCII form that is no Punycode", "http://a.b.c.xn--pokxncvks",
           AddressFault::BadSiteName);
    refuse("numeric-looking host with a bad ASCII form", "http://10.0.0.XN--pokxncvks",
           AddressFault::BadSiteName);
    refuse("IPvFuture", "http://[v1.x]/", AddressFault::BadSiteName);
    refuse("bad IPv6 address", "http://[1::2::3]/", AddressFault::BadSiteName);
    refuse("joiner where none may stand", "http://a\u200Db.example/", AddressFault::BadSiteName);
    refuse("unclosed bracket", "http://[", AddressFault::BadSiteName);
    refuse("nine IPv6 pieces", "http://[1:2:3:4:5:6:7:8:9]/", AddressFault::BadSiteName);
    refuse("IPv4 tail after seven pieces", "http://[1:2:3:4:5:6:7:1.2.3.4]/",
           AddressFault::BadSiteName);
    refuse("number past 32 bits", "http://4294967296/", AddressFault::NumericSiteName);
    refuse("number of 200 digits", "http://" + QString(200, u'9') + "/",
           AddressFault::NumericSiteName);
    refuse("largest number", "http://4294967295/", AddressFault::SiteRewritten, "255.255.255.255");
    refuse("hexadecimal prefix alone", "http://0x/", AddressFault::SiteRewritten, "0.0.0.0");
    refuse("control in the host", "http://a\x01.example/", AddressFault::BadSiteName);
    refuse("angle bracket in the host", "http://a<b.example/", AddressFault::BadSiteName);
    refuse("backslash before the host", "http:\\\\other.example/", AddressFault::Backslash);
    refuse("backslash ends the host", "http://good.example\\@other.example/",
           AddressFault::Backslash);
    refuse("backslash in the path", "http://site.example/a\\b", AddressFault::Backslash);
    refuse("port out of range", "http://site.example:65536/", AddressFault::BadPort);
    refuse("port not a number", "http://site.example:http/", AddressFault::BadPort);
    refuse("too long", "http://site.example/" + QString(kMaxAddressLength - 19, u'a'),
           AddressFault::TooLong);
    refuse("very long", "http://site.example/" + QString(300000, u'a'), AddressFault::TooLong);
    // Short enough as written, three times as long once its blanks are encoded.
    refuse("too long once encoded", "http://site.example/" + QString(8000, u' ') + "x",
           AddressFault::TooLongWhenSent);

    refuse("file address", "file:///etc/passwd", AddressFault::NotWeb);
    refuse("absolute path", "/etc/passwd", AddressFault::NotWeb);
    refuse("desktop launcher path", "/usr/share/applications/evil.desktop", AddressFault::NotWeb);
    refuse("home-relative launcher", "~/x.desktop", AddressFault::NotWeb);
    refuse("relative launcher", "./x.desktop", AddressFault::NotWeb);
    refuse("parent-relative path", "../etc/passwd", AddressFault::NotWeb);
    refuse("single word", "surf", AddressFault::NotWeb);
    refuse("windows path", "c:\\windows\\notepad.exe", AddressFault::NotWeb);
    refuse("file scheme without slashes", "file:x.desktop", AddressFault::NotWeb);
    refuse("file address with blanks around", "  file:///etc/passwd ", AddressFault::NotWeb);
    refuse("javascript", "javascript:alert(1)", AddressFault::NotWeb);
    refuse("ftp", "ftp://ftp.example.com/file", AddressFault::NotWeb);
    refuse("ftp without slashes", "ftp:ftp.example.com/file", AddressFault::NotWeb);
    refuse("mailto", "mailto:someone@example.com", AddressFault::NotWeb);
    refuse("data", "data:text/html,<b>hi</b>", AddressFault::NotWeb);
    refuse("about", "about:blank", AddressFault::NotWeb);
    refuse("smb", "smb://server.example.com/share", AddressFault::NotWeb);
    refuse("empty", "", AddressFault::Empty);
    refuse("blanks", "   ", AddressFault::Empty);
    refuse("controls only", "\t\r\n", AddressFault::Empty);
    refuse("scheme without host", "http://", AddressFault::NoSite);
    refuse("port without host", "http://:80/", AddressFault::NoSite);
    refuse("user part without host", "http://user@/x", AddressFault::NoSite);
}

void ShellServiceTest::onlyWebAddressesReachTheDesktop() {
    QFETCH(QString, address);
    QFETCH(QString, opened);
    QFETCH(int, fault);
    QFETCH(QString, visitedHost);

    const Expected<QString, AddressRefusal> href = readWebAddress(address);
    QCOMPARE(href.hasValue(), !opened.isEmpty());
    if (href) {
        QCOMPARE(*href, opened);
    } else {
        QCOMPARE(int(href.error().fault), fault);
        QCOMPARE(href.error().visitedHost, visitedHost);
    }

    StandInOpener desktop;
    DesktopShellService shell(desktop.program());
    const OpenOutcome outcome = shell.openAddress(address, {});
    if (opened.isEmpty()) {
        QCOMPARE(outcome.kind, OpenOutcome::Refused);
        QCOMPARE(int(outcome.refusal->fault), fault);
        QCOMPARE(shell.runningOpeners(), 0);
        QVERIFY(desktop.opened().isEmpty());
    } else {
        QCOMPARE(outcome.kind, OpenOutcome::Opened);
        QTRY_COMPARE(shell.runningOpeners(), 0);
        QCOMPARE(desktop.opened(), QStringList{opened});
    }
}

void ShellServiceTest::desktopThatCannotOpenIsToldOnceAfterwards_data() {
    QTest::addColumn<QStringList>("opener"); // empty: a stand-in that finds no handler
    QTest::newRow("no handler for the address") << QStringList();
    QTest::newRow("no opener installed")
        << QStringList{QStringLiteral("/nonexistent/quellmark-test/xdg-open")};
}

// The opener's verdict comes after the call has returned, and is told once, never synchronously
// inside the handler that asked.
void ShellServiceTest::desktopThatCannotOpenIsToldOnceAfterwards() {
    QFETCH(QStringList, opener);
    StandInOpener failing(StandInOpener::Ending::Fails);
    DesktopShellService shell(opener.isEmpty() ? failing.program() : opener);
    QObject window;
    int told = 0;

    QCOMPARE(shell
                 .openAddress(QStringLiteral("http://site.example/"), {&window,
                                                                       [&told] {
                                                                           ++told;
                                                                       }})
                 .kind,
             OpenOutcome::Opened);
    QCOMPARE(told, 0);
    QTRY_COMPARE(told, 1);
    QCOMPARE(shell.runningOpeners(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(told, 1);
    if (opener.isEmpty())
        QCOMPARE(failing.opened(), QStringList{QStringLiteral("http://site.example/")});
}

// A browser that xdg-open runs in the foreground keeps it running for as long as the user
// browses: the call returns at once, further sites open meanwhile, and its end is no failure.
void ShellServiceTest::openerInTheForegroundIsWaitedForWithoutBlocking() {
    StandInOpener browser(StandInOpener::Ending::NeverEnds);
    DesktopShellService shell(browser.program());
    QObject window;
    int told = 0;
    const WhenNotOpened notice{&window, [&told] {
                                   ++told;
                               }};

    QCOMPARE(shell.openAddress(QStringLiteral("http://a.example/"), notice).kind,
             OpenOutcome::Opened);
    QCOMPARE(shell.openAddress(QStringLiteral("http://b.example/"), notice).kind,
             OpenOutcome::Opened);
    QTRY_COMPARE(browser.opened().size(), 2);
    QCOMPARE(shell.runningOpeners(), 2);

    browser.release();
    QTRY_COMPARE(shell.runningOpeners(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(told, 0);
}

void ShellServiceTest::nothingIsToldOnceTheAskerIsGone() {
    StandInOpener failing(StandInOpener::Ending::Fails);
    DesktopShellService shell(failing.program());
    int told = 0;
    {
        QObject window;
        shell.openAddress(QStringLiteral("http://site.example/"), {&window, [&told] {
                                                                       ++told;
                                                                   }});
    }
    QTRY_COMPARE(shell.runningOpeners(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(told, 0);
}

// Inside a Flatpak sandbox the address goes through Qt to the desktop's portal, and on Windows
// through Qt to the shell.
void ShellServiceTest::qtsOwnWayGetsTheAddressExactlyOrNotAtAll() {
    UrlRecorder desktop;
    DesktopShellService shell{QStringList()};

    QCOMPARE(shell.openAddress(QStringLiteral("http://site.example/a b?q=é"), {}).kind,
             OpenOutcome::Opened);
    QCOMPARE(desktop.opened.size(), 1);
    QCOMPARE(desktop.opened.first().toEncoded(), QByteArray("http://site.example/a%20b?q=%C3%A9"));

    // QUrl cannot carry a stray "%" as it is; sending "%25zz" would be another address.
    QCOMPARE(shell.openAddress(QStringLiteral("http://site.example/%zz"), {}).kind,
             OpenOutcome::NotOpened);
    QCOMPARE(desktop.opened.size(), 1);
}

QTEST_MAIN(ShellServiceTest)
#include "tst_shell_service.moc"
