// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFiles.h"
#include "support/DesktopFormFixture.h"
#include "support/FormControls.h"
#include "support/FormFixture.h"

#include <QAction>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

const QString kJoinPrompt = QStringLiteral("Please highlight entry then click 'Join' button!");
// Typed into the boxes before an action, so a test can tell a box that was left alone from one
// that was overwritten or emptied.
const QString kEarlierUser = QStringLiteral("earlier user");
const QString kEarlierPass = QStringLiteral("earlier pass");

// Builds the window with the given bundle entries and referral lines in one workspace; the other
// workspace's referral list holds a link for every site, so a lookup in the wrong list shows.
WorkspaceControls openWithBundle(FormFixture& fixture, const QString& workspace,
                                 const QStringList& entries, const QStringList& referrals) {
    // Any name other than "cash" selects the exchange workspace.
    const bool cash = workspace == QLatin1String("cash");
    QStringList otherReferrals;
    for (const QString& entry : entries)
        otherReferrals << entry.section(QChar(0xAC), 0, 0) + QStringLiteral("?ref=other-workspace");
    // Both referral files are written in either case. The caller's lines go to the workspace under
    // test and the decoy links to the other one.
    fixture.writeFile(QLatin1String(kExchangeReferralsFile),
                      crlfLines(cash ? otherReferrals : referrals));
    fixture.writeFile(QLatin1String(kCashReferralsFile),
                      crlfLines(cash ? referrals : otherReferrals));
    // The cash bundle list is filled from its catalogue file, so the entries have to be on disk
    // before the window opens. The exchange bundle gets them directly, further down.
    if (cash)
        fixture.writeFile(QLatin1String(kCashCatalogueFile), crlfLines(entries));

    Form1& form = fixture.open();
    // The exchange bundle list starts empty; its entries come from the assembly and bundle
    // handlers.
    if (!cash)
        controlsOf(form).List2->AddItems(entries);
    // The result holds pointers to controls of the window obtained from the fixture, so callers
    // keep the fixture alive for as long as they use it.
    return showWorkspace(form, cash ? WorkspaceId::Cash : WorkspaceId::Exchange);
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration, with initTestCase once
// before them. A slot whose name ends in _data is not a test: it fills the table for the slot of
// the same name, which then runs once per row. A new test therefore has to be declared here to run
// at all.
class OpeningSitesTest final : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at separate test locations, so a run neither reads nor
    // changes the settings and data of the user's own account.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void doubleClick_data();
    void doubleClick();
    void boxesAreOverwrittenFieldByField();
    void doubleClickRunsWaitingEventsFirst();
    void doubleClickWithNothingSelectedDoesNothing();
    void join_data();
    void join();
    void throughTheDesktopShell_data();
    void throughTheDesktopShell();
    void browserInTheForegroundNeverBlocksTheWindow();
    void desktopFailureAfterQuitIsNotTold();
    void desktopFailureIsARequestOfItsOwn();
};

void OpeningSitesTest::doubleClick_data() {
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");

    const QString surf = QStringLiteral("http://www.surf.example.com/");
    const QStringList nothing;
    // One case without its workspace, which the loop below adds. An empty username or password
    // means that the box must end up empty, while kEarlierUser and kEarlierPass mean that it must
    // be untouched.
    struct Row {
        const char* name;
        QString entry;
        QStringList opened;
        QString username;
        QString password;
    };
    // The first row expects the referral line just as the file spells it, capitals included,
    // although the entry is in small letters: the lookup ignores case but does not rewrite what it
    // finds.
    const Row rows[] = {
        {"without details opens the referral line",
         surf,
         {"http://WWW.SURF.example.com/?ref=q"},
         "",
         ""},
        {"without details and without referral line opens the site itself",
         "http://www.lone.example.com/",
         {"http://www.lone.example.com/"},
         "",
         ""},
        {"with details opens the plain site", surf + "¬alice¬s3cret", {surf}, "alice", "s3cret"},
        {"empty username field", surf + "¬¬s3cret", {surf}, kEarlierUser, "s3cret"},
        {"trailing separator after the username", surf + "¬alice¬", {surf}, "alice", kEarlierPass},
        {"username without password", surf + "¬alice", {surf}, "alice", kEarlierPass},
        {"both fields empty", surf + "¬¬", {surf}, kEarlierUser, kEarlierPass},
        {"four or more fields", surf + "¬alice¬s3cret¬extra¬more", {surf}, "alice", "s3cret"},
        {"blanks are kept", surf + "¬ al ice ¬ s3 cret ", {surf}, " al ice ", " s3 cret "},
        {"scheme in capitals", "HTTP://www.surf.example.com/¬alice¬s3cret", nothing, kEarlierUser,
         kEarlierPass},
        {"scheme in mixed case", "Http://www.surf.example.com/", nothing, kEarlierUser,
         kEarlierPass},
        {"secure scheme", "https://www.surf.example.com/¬alice¬s3cret", nothing, kEarlierUser,
         kEarlierPass},
        {"bare host name", "www.surf.example.com", nothing, kEarlierUser, kEarlierPass},
        {"leading blank", " http://www.surf.example.com/", nothing, kEarlierUser, kEarlierPass},
        {"empty site", "¬alice¬s3cret", nothing, kEarlierUser, kEarlierPass},
    };
    // Both workspaces must behave alike, so the 15 cases make 30 runs.
    for (const char* workspace : {"exchange", "cash"}) {
        for (const Row& row : rows) {
            // The workspace is part of the row name, as in "cash: secure scheme", so that a
            // failure tells which side broke.
            QTest::addRow("%s: %s", workspace, row.name)
                << QString::fromLatin1(workspace) << row.entry << row.opened << row.username
                << row.password;
        }
    }
}

// Runs one case through a real double-click and checks all its effects: the address, both boxes,
// the list itself and the absence of a message.
void OpeningSitesTest::doubleClick() {
    QFETCH(QString, workspace);
    QFETCH(QString, entry);
    QFETCH(QStringList, opened);
    QFETCH(QString, username);
    QFETCH(QString, password);

    FormFixture fixture;
    // The entry under test sits in row 1 behind another site, so a handler that took the first row
    // would open the wrong address. Two referral lines fit the surf site and the one with ?ref=q
    // comes first, so ?ref=second showing up would mean that the first match no longer wins.
    const WorkspaceControls side =
        openWithBundle(fixture, workspace, {QStringLiteral("http://www.first.example.com/"), entry},
                       {"http://www.click.example.net/?ref=q", "http://WWW.SURF.example.com/?ref=q",
                        "http://www.surf.example.com/?ref=second"});
    // Without earlier text, a box that was emptied and one that was not touched would look the
    // same.
    typeInto(side.username, kEarlierUser);
    typeInto(side.password, kEarlierPass);

    doubleClickRow(side.bundle, 1);

    QCOMPARE(fixture.shell.addresses, opened);
    QCOMPARE(side.username->text(), username);
    QCOMPARE(side.password->text(), password);
    // Splitting the entry into its fields must not change the text in the list.
    QCOMPARE(side.bundle->List(1), entry);
    // This holds for the ignored entries too: the handler passes over an https address or a bare
    // host name without telling the user.
    QVERIFY(fixture.messages.shown.isEmpty());
}

// Uses one window for four double-clicks, so that each starts from the boxes the previous one
// left. That shows what a single run cannot: a missing field keeps the value of an earlier entry,
// not just typed text.
void OpeningSitesTest::boxesAreOverwrittenFieldByField() {
    FormFixture fixture;
    const WorkspaceControls side =
        openWithBundle(fixture, QStringLiteral("exchange"),
                       {"http://a.example.com/¬ua¬pa", "http://b.example.com/¬ub",
                        "http://c.example.com/¬¬pc", "http://d.example.com/"},
                       {"http://d.example.com/?ref=q"});
    // Reads the boxes anew at each call, so the same lambda serves after every double-click.
    const auto boxes = [&side] {
        return QStringList{side.username->text(), side.password->text()};
    };

    doubleClickRow(side.bundle, 0);
    QCOMPARE(boxes(), QStringList({"ua", "pa"}));
    // "¬ub" has no password field, so "pa" from the first entry stays.
    doubleClickRow(side.bundle, 1);
    QCOMPARE(boxes(), QStringList({"ub", "pa"}));
    // "¬¬pc" has an empty username field, so "ub" stays and just the password changes.
    doubleClickRow(side.bundle, 2);
    QCOMPARE(boxes(), QStringList({"ub", "pc"}));
    // No separator at all is a different case from empty fields: both boxes are emptied and the
    // referral line is opened in place of the site.
    doubleClickRow(side.bundle, 3);
    QCOMPARE(boxes(), QStringList({"", ""}));
    QCOMPARE(fixture.shell.addresses,
             QStringList({"http://a.example.com/", "http://b.example.com/", "http://c.example.com/",
                          "http://d.example.com/?ref=q"}));
}

// A selection change still waiting in the queue belongs to what the user did before the
// double-click, so the handler must see it.
void OpeningSitesTest::doubleClickRunsWaitingEventsFirst() {
    FormFixture fixture;
    const WorkspaceControls side =
        openWithBundle(fixture, QStringLiteral("exchange"),
                       {"http://first.example.com/", "http://second.example.com/"}, {});
    // Row 0 is what a handler would find if it read the selection at once.
    selectRow(side.bundle, 0);
    ListBox* bundle = side.bundle;
    // The queued call waits until events are next processed, and the test does not process any
    // before it presses the key. The handler therefore starts with row 0 selected and has to run
    // the queue itself before reading the selection; otherwise first.example.com would be opened.
    QMetaObject::invokeMethod(
        bundle, [bundle] { selectEntry(*bundle, 1); }, Qt::QueuedConnection);

    // Enter on the selected row, which the list box takes as a double-click.
    QTest::keyClick(bundle, Qt::Key_Return);

    QCOMPARE(fixture.shell.addresses, QStringList({"http://second.example.com/"}));
}

void OpeningSitesTest::doubleClickWithNothingSelectedDoesNothing() {
    // A new fixture for each workspace keeps addresses and messages of the first round out of the
    // second.
    for (const QString& workspace : {QStringLiteral("exchange"), QStringLiteral("cash")}) {
        FormFixture fixture;
        const WorkspaceControls side =
            openWithBundle(fixture, workspace, {"http://first.example.com/"}, {});
        typeInto(side.username, kEarlierUser);
        typeInto(side.password, kEarlierPass);

        // No input reaches the handler with nothing selected; the list box's signal does, as
        // the window hears it.
        emit side.bundle->DblClick();

        QVERIFY(fixture.shell.addresses.isEmpty());
        QCOMPARE(side.username->text(), kEarlierUser);
        QCOMPARE(side.password->text(), kEarlierPass);
        QVERIFY(fixture.messages.shown.isEmpty());
    }
}

// Expected results of Join, which is looser than a double-click: it hands on the selected line
// whatever its scheme, and does not split it at ¬. The referral line opened is the first that
// contains the whole entry, ignoring case.
void OpeningSitesTest::join_data() {
    QTest::addColumn<QStringList>("catalogue");
    QTest::addColumn<int>("selectedRow"); // -1: none
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("prompts");

    // The expected addresses refer to these lines by row number, counted from 0, so a line added
    // in the middle shifts the rows after it.
    const QStringList catalogue{"http://www.click.example.net/",
                                "http://www.surf.example.com/",
                                "HTTP://WWW.SURF.EXAMPLE.COM/",
                                "https://www.secure.example.org/",
                                "www.surf.example.com",
                                "http://www.lone.example.com/",
                                "http://www.surf.example.com/¬alice¬s3cret"};
    const QStringList none;
    QTest::newRow("referral line")
        << catalogue << 1 << QStringList{"http://www.surf.example.com/?ref=q"} << none;
    QTest::newRow("first entry") << catalogue << 0
                                 << QStringList{"http://www.click.example.net/?ref=q"} << none;
    QTest::newRow("scheme in capitals still goes to the shell")
        << catalogue << 2 << QStringList{"http://www.surf.example.com/?ref=q"} << none;
    // The cash referral file does have a line for this site and for the lone one below. Expecting
    // the plain address proves that the exchange workspace does not look there.
    QTest::newRow("secure scheme goes to the shell")
        << catalogue << 3 << QStringList{"https://www.secure.example.org/"} << none;
    QTest::newRow("bare host name goes to the shell")
        << catalogue << 4 << QStringList{"http://www.surf.example.com/?ref=q"} << none;
    QTest::newRow("no referral line opens the site itself")
        << catalogue << 5 << QStringList{"http://www.lone.example.com/"} << none;
    // No referral line contains the text with its ¬ parts, so the lookup finds nothing and the
    // entry goes to the shell uncut. A double-click would have opened the plain site.
    QTest::newRow("text with separators goes whole")
        << catalogue << 6 << QStringList{"http://www.surf.example.com/¬alice¬s3cret"} << none;
    // Without a selection the prompt takes the place of opening: one message and no address.
    QTest::newRow("nothing selected") << catalogue << -1 << none << QStringList{kJoinPrompt};
    // An empty list cannot have a selection, so it must end in the same prompt.
    QTest::newRow("empty catalogue") << QStringList() << -1 << none << QStringList{kJoinPrompt};
}

void OpeningSitesTest::join() {
    QFETCH(QStringList, catalogue);
    QFETCH(int, selectedRow);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, prompts);

    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines(catalogue));
    fixture.writeFile(
        QLatin1String(kExchangeReferralsFile),
        crlfLines({"http://www.click.example.net/?ref=q", "http://www.surf.example.com/?ref=q",
                   "http://www.surf.example.com/?ref=second"}));
    // Links that only the cash workspace may use.
    fixture.writeFile(QLatin1String(kCashReferralsFile),
                      crlfLines({"http://www.lone.example.com/?ref=cash",
                                 "https://www.secure.example.org/?ref=cash"}));
    Form1& form = fixture.open();
    // With -1 the list is left as the window opened it, which also proves that no line is selected
    // at the start.
    if (selectedRow >= 0)
        selectRow(controlsOf(form).List1, selectedRow);

    click(controlsOf(form).Command2);

    QCOMPARE(fixture.shell.addresses, opened);
    QCOMPARE(fixture.messages.shown, prompts);
    // Checks that the file's lines reached the list unchanged and that Join did not alter them.
    QCOMPARE(controlsOf(form).List1->Entries(), catalogue);
}

// With the shell the program ships with: only web addresses reach the desktop, read as a browser
// reads them and then held to the program's policy. Whatever is refused, and a web address the
// desktop cannot open, is told in one message that names it (shortened when long) and says why;
// the handlers otherwise carry on as they would after an opened site.
void OpeningSitesTest::throughTheDesktopShell_data() {
    QTest::addColumn<bool>("join");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("referral");
    QTest::addColumn<bool>("desktopOpens");  // else the opener finds no handler for web addresses
    QTest::addColumn<QStringList>("opened"); // what the opener was handed
    // What the one message must say, in this order (the address, why); empty: no message.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");

    // Contains none of the entries it is paired with, so the lookup fails and the entry itself
    // goes to the shell.
    const QString unrelated = QStringLiteral("http://www.unrelated.example.org/?ref=q");
    const QString surf = QStringLiteral("http://www.surf.example.com/");
    const QString site = QStringLiteral("http://site.example/");
    const QStringList none;
    const QString notWeb = QStringLiteral("It is not a web address");
    const QString userPart = QStringLiteral("user name or password and an @ before the site name");
    const QString checkEntry = QStringLiteral("Check the entry.");
    const QString checkReferral = QStringLiteral("check that line in the referral file");
    // A catalogue line far longer than any address: refused at once, and named in a few words.
    const QString huge = site + QString(300000, u'a') + QStringLiteral("-end");
    // The expected boxes are not part of the row, as they follow from join for all the cases in
    // this table.
    struct Row {
        const char* name;
        bool join;
        QString entry;
        QString referral;
        bool desktopOpens;
        QStringList opened;
        QStringList told;
    };
    const Row rows[] = {
        {"join: web address", true, surf, unrelated, true, {surf}, none},
        {"join: bare host name becomes a web address",
         true,
         "www.surf.example.com",
         unrelated,
         true,
         {"http://www.surf.example.com/"},
         none},
        {"join: host with port and no scheme",
         true,
         "www.surf.example.com:8080/x",
         unrelated,
         true,
         {"http://www.surf.example.com:8080/x"},
         none},
        // Blanks and controls around an address are dropped, as the address bar drops them.
        {"join: trailing blank", true, site + " ", unrelated, true, {site}, none},
        {"join: leading blanks", true, "  " + site, unrelated, true, {site}, none},
        {"join: tab and blanks around a bare host name",
         true,
         "\t www.surf.example.com ",
         unrelated,
         true,
         {"http://www.surf.example.com/"},
         none},
        {"join: blank in the path is encoded",
         true,
         site + "my page",
         unrelated,
         true,
         {site + "my%20page"},
         none},
        {"join: referral line with a note after the address",
         true,
         surf,
         surf + "?ref=q  my note ",
         true,
         {surf + "?ref=q%20%20my%20note"},
         none},
        // Refused, each with its reason.
        {"join: empty line", true, "", "", true, none, {"Not opened: the entry is empty."}},
        {"join: blanks only",
         true,
         "   ",
         unrelated,
         true,
         none,
         {"Not opened: the entry is empty."}},
        {"join: file address",
         true,
         "file:///etc/passwd",
         unrelated,
         true,
         none,
         {"file:///etc/passwd", notWeb, checkEntry}},
        {"join: desktop launcher",
         true,
         "/usr/share/applications/evil.desktop",
         unrelated,
         true,
         none,
         {"/usr/share/applications/evil.desktop", notWeb}},
        {"join: other scheme",
         true,
         "ftp://ftp.example.com/",
         unrelated,
         true,
         none,
         {"ftp://ftp.example.com/", notWeb}},
        {"join: script",
         true,
         "javascript:alert(1)",
         unrelated,
         true,
         none,
         {"javascript:alert(1)", notWeb}},
        {"join: blank in the host",
         true,
         "http://a b.example/",
         unrelated,
         true,
         none,
         {"http://a b.example/", "The site name contains a blank."}},
        {"join: user part before the host",
         true,
         "http://good.example@other.example/",
         unrelated,
         true,
         none,
         {"http://good.example@other.example/", userPart}},
        {"join: user and password part",
         true,
         "https://good.example:x@other.example/",
         unrelated,
         true,
         none,
         {"https://good.example:x@other.example/", userPart}},
        {"join: backslash before the host",
         true,
         "http://good.example\\@other.example/",
         unrelated,
         true,
         none,
         {"http://good.example\\@other.example/", "backslash"}},
        {"join: encoded host",
         true,
         "http://%6fther.example/",
         unrelated,
         true,
         none,
         {"http://%6fther.example/", "a browser would go to other.example."}},
        {"join: short numeric host",
         true,
         "http://127.1/",
         unrelated,
         true,
         none,
         {"http://127.1/", "a browser would go to 127.0.0.1."}},
        {"join: encoded numeric host named as the browser reads it",
         true,
         "http://%30%78%63%30%2e%30%32%35%30.01%2e",
         unrelated,
         true,
         none,
         {"http://%30%78%63%30%2e%30%32%35%30.01%2e", "a browser would go to 192.168.0.1."}},
        {"join: superscript digit in the host",
         true,
         "http://1\u00b27.0.0.1/",
         unrelated,
         true,
         none,
         {"a browser would go to 127.0.0.1."}},
        {"join: two lines read as one",
         true,
         "www.a.example\nwww.b.example",
         unrelated,
         true,
         none,
         {"two lines are not one site"}},
        {"join: scheme without host",
         true,
         "https://",
         unrelated,
         true,
         none,
         {"https://", "It names no site"}},
        {"join: scheme and one slash, read as browsers read it",
         true,
         "http:/site.example/a%20b/%zz",
         unrelated,
         true,
         {"http://site.example/a%20b/%zz"},
         none},
        {"join: port out of range",
         true,
         "http://site.example:99999/",
         unrelated,
         true,
         none,
         {"http://site.example:99999/", "The port"}},
        {"join: a line of 300,000 characters",
         true,
         huge,
         unrelated,
         true,
         none,
         {"Not opened: " + huge.first(99) + QChar(0x2026) + huge.last(100) + "\n\n",
          "longer than 8,192 characters"}},
        {"join: referral line is a launcher",
         true,
         "www.surf.example.com",
         "/tmp/www.surf.example.com.desktop",
         true,
         none,
         {"/tmp/www.surf.example.com.desktop", checkReferral}},
        {"join: referral line with user part",
         true,
         "www.surf.example.com",
         "http://www.surf.example.com@other.example/",
         true,
         none,
         {"http://www.surf.example.com@other.example/", userPart, checkReferral}},
        {"join: desktop cannot open",
         true,
         surf,
         unrelated,
         false,
         {surf},
         {"The desktop could not open: " + surf, "default web browser"}},
        {"double-click: web referral line",
         false,
         surf,
         surf + "?ref=q",
         true,
         {surf + "?ref=q"},
         none},
        {"double-click: trailing blank", false, site + " ", unrelated, true, {site}, none},
        {"double-click: referral line is a launcher",
         false,
         surf,
         "/tmp/http://www.surf.example.com/x.desktop",
         true,
         none,
         {"/tmp/http://www.surf.example.com/x.desktop", checkReferral}},
        {"double-click: referral line is script",
         false,
         surf,
         "javascript:open('http://www.surf.example.com/')",
         true,
         none,
         {"javascript:open('http://www.surf.example.com/')", notWeb}},
        {"double-click: desktop cannot open",
         false,
         surf,
         unrelated,
         false,
         {surf},
         {"The desktop could not open: " + surf}},
    };
    // None of these entries contains ¬, so the boxes depend on the action alone. They are emptied
    // by a double-click even when the referral line is then refused or the desktop fails.
    for (const Row& row : rows) {
        // "Join" leaves the boxes alone; a double-click on an entry without details empties them.
        QTest::newRow(row.name) << row.join << row.entry << row.referral << row.desktopOpens
                                << row.opened << row.told << (row.join ? kEarlierUser : "")
                                << (row.join ? kEarlierPass : "");
    }
    // An entry with details opens its plain site and fills the boxes whether or not it opens.
    const QString withDetails = surf + QStringLiteral("¬alice¬s3cret");
    // The referral line contains the site but is no web address. If an entry with details were
    // looked up, this would end in a refusal; the opened plain site and the missing message show
    // that it is not.
    QTest::newRow("double-click: entry with details")
        << false << withDetails << "/tmp/http://www.surf.example.com/x.desktop" << true
        << QStringList{surf} << none << "alice"
        << "s3cret";
    // The blank belongs to the site field and is dropped when the address is read. The username
    // after the separator is not affected.
    QTest::newRow("double-click: entry with details, blank before the separator")
        << false << surf + QStringLiteral(" ¬alice¬s3cret") << unrelated << true
        << QStringList{surf} << none << "alice"
        << "s3cret";
    // The address is refused, so the opener gets nothing, yet the boxes are filled. The message
    // names just the site part and not the username or password.
    QTest::newRow("double-click: entry with details, blank in the host")
        << false << QStringLiteral("http://www.surf example.com/¬alice¬s3cret") << unrelated << true
        << none
        << QStringList{"http://www.surf example.com/", "The site name contains a blank.",
                       checkEntry}
        << "alice"
        << "s3cret";
    // A failing desktop differs from a refusal: the opener was handed the address, so opened is
    // not empty although a message follows.
    QTest::newRow("double-click: entry with details, desktop cannot open")
        << false << withDetails << unrelated << false << QStringList{surf}
        << QStringList{"The desktop could not open: " + surf} << "alice"
        << "s3cret";
}

void OpeningSitesTest::throughTheDesktopShell() {
    QFETCH(bool, join);
    QFETCH(QString, entry);
    QFETCH(QString, referral);
    QFETCH(bool, desktopOpens);
    QFETCH(QStringList, opened);
    QFETCH(QStringList, told);
    QFETCH(QString, username);
    QFETCH(QString, password);

    // Decides how the opener ends before any address is handed to it. A refused address does not
    // reach it, so the refusal rows leave this at success.
    DesktopFormFixture fixture(desktopOpens ? StandInOpener::Ending::Succeeds
                                            : StandInOpener::Ending::Fails);
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines({entry}));
    fixture.writeFile(QLatin1String(kExchangeReferralsFile), crlfLines({referral}));
    Form1& form = fixture.open();
    typeInto(controlsOf(form).Text1, kEarlierUser);
    typeInto(controlsOf(form).Text2, kEarlierPass);

    if (join) {
        // Makes sure that the line came through loading as a single entry. This matters for the
        // empty line and for the row with a bare line feed inside, which the CRLF-separated file
        // must not split.
        QCOMPARE(controlsOf(form).List1->Entries(), QStringList{entry});
        selectRow(controlsOf(form).List1, 0);
        click(controlsOf(form).Command2);
    } else {
        // The exchange bundle starts empty, so the added entry is row 0.
        controlsOf(form).List2->AddItem(entry);
        doubleClickRow(controlsOf(form).List2, 0);
    }

    // The handler has returned; what it handed on is told, if at all, once the opener has ended.
    QCOMPARE(controlsOf(form).Text1->text(), username);
    QCOMPARE(controlsOf(form).Text2->text(), password);
    // The opener notes its address while it runs, so the list of opened addresses is complete once
    // none is running. If the address was refused, the count is already 0.
    QTRY_COMPARE(fixture.shell.runningOpeners(), 0);
    QCOMPARE(fixture.opener.opened(), opened);
    if (told.isEmpty()) {
        QCoreApplication::processEvents(); // a failure's message, had one been queued
        QVERIFY(fixture.messages().shown.isEmpty());
        return;
    }
    QTRY_COMPARE(fixture.messages().shown.size(), 1);
    // Waiting for one message would not notice a second that is still queued. This pass lets it
    // arrive before the count is checked again.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.messages().shown.size(), 1);
    const QString message = fixture.messages().shown.first();
    // Never a wall of text, however long the address.
    QVERIFY2(message.size() < 600, qPrintable(message.left(600)));
    // Each search starts behind the previous part, which is what enforces the order: a
    // 22-character address found at position 12 makes the next search start at 34, so a reason
    // placed before the address fails.
    qsizetype from = 0;
    for (const QString& part : told) {
        const qsizetype at = message.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("<%1> not in <%2>").arg(part, message)));
        from = at + part.size();
    }
}

// xdg-open runs some browsers in the foreground and ends only when the user closes them: the
// window goes on meanwhile, opens further sites, and a browser that ends well is no failure.
void OpeningSitesTest::browserInTheForegroundNeverBlocksTheWindow() {
    // These openers stay running until release() is called, like a browser that the user has not
    // closed yet.
    DesktopFormFixture fixture(StandInOpener::Ending::NeverEnds);
    const QString surf = QStringLiteral("http://www.surf.example.com/");
    const QString lone = QStringLiteral("http://www.lone.example.com/");
    // No referral file is written, so Join opens the catalogue line itself.
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines({surf}));
    Form1& form = fixture.open();
    controlsOf(form).List2->AddItem(lone + QStringLiteral("¬alice¬s3cret"));

    selectRow(controlsOf(form).List1, 0);
    click(controlsOf(form).Command2);
    // The second site is opened while the first opener is still running, with no wait in between.
    doubleClickRow(controlsOf(form).List2, 0);

    // The filled box shows that the double-click handler ran on without waiting for its opener.
    QCOMPARE(controlsOf(form).Text1->text(), QStringLiteral("alice"));
    // The two openers run side by side, and either may note its address first.
    const auto openedInAnyOrder = [&fixture] {
        QStringList opened = fixture.opener.opened();
        opened.sort();
        return opened;
    };
    QTRY_COMPARE(openedInAnyOrder(), QStringList({lone, surf}));
    // Both must still be running here; otherwise the checks so far would say nothing about a
    // browser in the foreground.
    QCOMPARE(fixture.shell.runningOpeners(), 2);
    QVERIFY(fixture.messages().shown.isEmpty());

    // Lets both openers end well. The event pass after the wait would deliver a failure message,
    // had one been queued.
    fixture.opener.release();
    QTRY_COMPARE(fixture.shell.runningOpeners(), 0);
    QCoreApplication::processEvents();
    QVERIFY(fixture.messages().shown.isEmpty());
}

// A failure that the desktop reports after Quit has no window left to be told in.
void OpeningSitesTest::desktopFailureAfterQuitIsNotTold() {
    const QString surf = QStringLiteral("http://www.surf.example.com/");
    // The opener and the shell are declared outside the block of the form, so they outlive it and
    // the failure can come in after the window is gone.
    StandInOpener desktop(StandInOpener::Ending::FailsOnceReleased);
    DesktopShellService shell(desktop.program());
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines({surf}));
    {
        // Built directly, not through fixture.open(), so that the form uses the desktop shell and
        // is destroyed at the end of this block.
        Form1 form(fixture.folder(), Services{fixture.messages, fixture.fileDialogs, shell,
                                              fixture.clipboard, fixture.keys});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        selectRow(controlsOf(form).List1, 0);
        click(controlsOf(form).Command2);
        // Quit must come while the opener is at work. Waiting for the noted address proves that it
        // has started.
        QTRY_COMPARE(desktop.opened(), QStringList{surf});
        controlsOf(form).mnuQuit->trigger();
    }

    // The opener fails at this point, when the form no longer exists. A report still aimed at the
    // form would touch a destroyed object.
    desktop.release();
    QTRY_COMPARE(shell.runningOpeners(), 0);
    // Gives a message queued by the failure the chance to show up before its absence is checked.
    QCoreApplication::processEvents();
    QVERIFY(fixture.messages.shown.isEmpty());
}

namespace {

// A message box that, while it is up, is pressed on: the bundle's "Clear bundle" and then "Quit",
// as assistive technology presses them, straight through their actions, past any modal box.
class PressedDuringTheBox final : public MessageService {
public:
    // The prompt is recorded first, so the test can see it whatever the presses do. Both presses
    // run before this returns, which for the caller means that the box is still up.
    void MsgBox(const QString& prompt) override {
        shown << prompt;
        if (form) {
            controlsOf(*form).Command6->click();
            controlsOf(*form).mnuQuit->trigger();
        }
    }
    QStringList shown;
    // Not owned. While it is null a box is just recorded; the test sets it when the presses are to
    // begin.
    Form1* form = nullptr;
};

} // namespace

// The desktop tells of a failure only once its opener has ended, when no handler runs: its box
// is a request of its own, so nothing starts inside it, and Quit waits until it is closed.
void OpeningSitesTest::desktopFailureIsARequestOfItsOwn() {
    const QString surf = QStringLiteral("http://www.surf.example.com/");
    StandInOpener desktop(StandInOpener::Ending::FailsOnceReleased);
    DesktopShellService shell(desktop.program());
    FormFixture fixture;
    fixture.writeFile(QLatin1String(kExchangeCatalogueFile), crlfLines({surf}));
    // Declared before the form, which is given a reference to it, so it is destroyed after the
    // form.
    PressedDuringTheBox messages;
    Form1 form(fixture.folder(),
               Services{messages, fixture.fileDialogs, shell, fixture.clipboard, fixture.keys});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Gives "Clear bundle" something to remove: if the press inside the box took effect, this
    // entry would be gone.
    controlsOf(form).List2->AddItem(surf);
    selectRow(controlsOf(form).List1, 0);
    click(controlsOf(form).Command2);
    QTRY_COMPARE(desktop.opened(), QStringList{surf});
    // Set after the Join handler has returned and the opener is running, so the presses can happen
    // just in the box that reports the failure.
    messages.form = &form;

    desktop.release();
    QTRY_COMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown.constFirst().contains(surf), qPrintable(messages.shown.constFirst()));
    // The entry is still there, so the press on "Clear bundle" did not start a handler inside the
    // box.
    QCOMPARE(controlsOf(form).List2->Entries(), QStringList{surf});
    // The window is still up, so Quit pressed during the box did not close it from within.
    QVERIFY(form.isVisible());
    controlsOf(form).mnuQuit->trigger();
}

QTEST_MAIN(OpeningSitesTest)
#include "tst_opening_sites.moc"
