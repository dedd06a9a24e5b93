// SPDX-License-Identifier: GPL-3.0-or-later
// Opening sites and copying details over the workspace model alone, with no window and no
// widget: what reaches the shell, the login boxes and the messages, and in which order.
#include "launch/ClipboardCopy.h"
#include "launch/PasswordClipboard.h"
#include "launch/ReferralLookup.h"
#include "launch/SiteLauncher.h"
#include "platform/models/EntryList.h"
#include "platform/services/MessageService.h"
#include "platform/services/ShellService.h"
#include "support/Recorders.h"
#include "workspace/LoginBoxes.h"
#include "workspace/SiteEntry.h"
#include "workspace/Workspace.h"

#include <QTest>
#include <chrono>

using namespace quellmark;
using namespace quellmark::testing;

namespace {

// Joins address, username and password into one entry, as in kSite + kSep + "alice" + kSep + "pw".
const QString kSep(kEntrySeparator);

// Login boxes without widgets. Each set is written to the log shared with the shell and the
// messages, so one list shows the order across all three. The log is held by reference and must
// outlive the boxes.
class LoggedBoxes final : public LoginBoxes {
public:
    explicit LoggedBoxes(EffectLog& log)
        : m_log(log) {}
    QString username() const override { return m_user; }
    QString password() const override { return m_pass; }
    void setUsername(const QString& text) override {
        m_user = text;
        m_log.events << QStringLiteral("username:") + text;
    }
    void setPassword(const QString& text) override {
        m_pass = text;
        m_log.events << QStringLiteral("password:") + text;
    }

private:
    EffectLog& m_log;
    QString m_user = QStringLiteral("before");
    QString m_pass = QStringLiteral("before");
};

// Answers every address with `outcome` and keeps what the desktop would tell later.
class LoggedShell final : public ShellService {
public:
    explicit LoggedShell(EffectLog& log)
        : m_log(log) {}
    // The address is logged whatever the outcome, so a refused opening shows in the events too.
    // The notice is kept in `later`, where a test can tell it by hand after the call has returned.
    OpenOutcome openAddress(const QString& address, const WhenNotOpened& notOpened) override {
        m_log.events << QStringLiteral("open:") + address;
        later = notOpened;
        return outcome;
    }
    bool openLocalFile(const QString&, const WhenNotOpened&) override { return false; }
    OpenOutcome outcome = OpenOutcome::Opened;
    WhenNotOpened later;

private:
    EffectLog& m_log;
};

const QString kSite = QStringLiteral("http://shop.example/");
const QString kReferral = QStringLiteral("http://shop.example/?ref=42");
// Only the start of the logged message: the address follows, and then the hint about the browser.
const QString kNotOpened = QStringLiteral("say:The desktop could not open: ");

} // namespace

// Each launching test sets up its lists, boxes, shell and messages around one EffectLog, makes a
// single call and compares the log. The log is declared first because the others keep references
// to it.
class LaunchModelTest final : public QObject {
    Q_OBJECT
private slots:
    void doubleClick_data();
    void doubleClick();
    void lateNoticeIsTheBundleListsOwn();
    void join_data();
    void join();
    void referralLookup_data();
    void referralLookup();
    void copies();
};

void LaunchModelTest::doubleClick_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("referrals");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("events");
    // The matching line is second, so the lookup has to pass over a line for another site to find
    // it.
    const QStringList referrals{QStringLiteral("http://other.example/?ref=1"), kReferral};
    const QString hint = QStringLiteral("\n\nMake sure a default web browser is set, then try "
                                        "again.");

    // The referral list holds a line for this site, yet the plain address is expected: an entry
    // with details is opened without the lookup.
    QTest::newRow("details: the plain site, then the boxes")
        << kSite + kSep + QStringLiteral("alice") + kSep + QStringLiteral("pw") << referrals << true
        << QStringList{QStringLiteral("open:") + kSite, QStringLiteral("username:alice"),
                       QStringLiteral("password:pw")};
    QTest::newRow("details not opened: the boxes are filled before the message")
        << kSite + kSep + QStringLiteral("alice") + kSep + QStringLiteral("pw") << referrals
        << false
        << QStringList{QStringLiteral("open:") + kSite, QStringLiteral("username:alice"),
                       QStringLiteral("password:pw"), kNotOpened + kSite + hint};
    // Two separators with nothing between or after them give an empty username and an empty
    // password. Neither box is set, so the opening is the only event.
    QTest::newRow("empty pieces leave their boxes alone")
        << kSite + kSep + kSep << referrals << true << QStringList{QStringLiteral("open:") + kSite};
    QTest::newRow("no details: boxes emptied, then the referral line")
        << kSite << referrals << true
        << QStringList{QStringLiteral("username:"), QStringLiteral("password:"),
                       QStringLiteral("open:") + kReferral};
    // With no line to find, the lookup gives back the address it was asked for, and the message
    // about the failed opening names that address.
    QTest::newRow("no details, no referral: the entry itself")
        << kSite << QStringList{} << false
        << QStringList{QStringLiteral("username:"), QStringLiteral("password:"),
                       QStringLiteral("open:") + kSite, kNotOpened + kSite + hint};
    // The capitals alone rule the entry out. An empty event list means that the boxes stay
    // untouched as well.
    QTest::newRow("only http:// in these letters")
        << QStringLiteral("HTTP://shop.example/") << referrals << true << QStringList{};
    QTest::newRow("secure addresses stay")
        << QStringLiteral("https://shop.example/") << referrals << true << QStringList{};
    // A null string, not merely an empty one: doubleClick() takes null to mean that no row is
    // added or selected.
    QTest::newRow("nothing selected") << QString() << referrals << true << QStringList{};
}

void LaunchModelTest::doubleClick() {
    QFETCH(QString, entry);
    QFETCH(QStringList, referrals);
    QFETCH(bool, opens);
    QFETCH(QStringList, events);

    EffectLog log;
    EntryList referralList;
    referralList.AddItems(referrals);
    EntryList bundle;
    bundle.AddItem(QStringLiteral("http://first.example/"));
    if (!entry.isNull()) {
        // The entry goes in at row 1, below another site, so code that took the first row instead
        // of the selected one would open first.example.
        bundle.AddItem(entry);
        bundle.SelectOnly(1);
    }
    LoggedBoxes boxes(log);
    LoggedShell shell(log);
    if (!opens)
        shell.outcome = OpenOutcome::NotOpened;
    LoggedMessages messages(log);
    // The bundle serves as both lists of the workspace. The lookup captures the referral list by
    // reference, so that list must live as long as the workspace.
    const Workspace workspace{&bundle, &bundle, &boxes, [&referralList](const QString& address) {
                                  return referralFor(referralList, address);
                              }};
    openSelectedBundleEntry(workspace, shell, messages);
    // Comparing the whole list checks the order and also that nothing else happened.
    QCOMPARE(log.events, events);
}

void LaunchModelTest::lateNoticeIsTheBundleListsOwn() {
    // What the desktop tells once its opener has ended is tied to the bundle list: gone with its
    // window, it is never told.
    EffectLog log;
    // Held by pointer so that the test can destroy the list while the shell still keeps the
    // notice.
    auto bundle = std::make_unique<EntryList>();
    bundle->AddItem(kSite);
    bundle->SelectOnly(0);
    LoggedBoxes boxes(log);
    LoggedShell shell(log);
    LoggedMessages messages(log);
    openSelectedBundleEntry(Workspace{bundle.get(), bundle.get(), &boxes,
                                      [](const QString& address) {
                                          // Gives each address back unchanged, so kSite itself is
                                          // opened and named in the notice.
                                          return address;
                                      }},
                            shell, messages);
    QCOMPARE(shell.later.context.data(), bundle.get());
    // Plays the desktop reporting a failure after the shell had already answered Opened. This must
    // come before the list is destroyed.
    shell.later.tell();
    // Cut to the length of the two known parts, so the wording of the hint after the address is
    // left open here.
    QCOMPARE(log.events.constLast().left(kNotOpened.size() + kSite.size()), kNotOpened + kSite);
    bundle.reset();
    // The context must turn null by itself once the list is gone; that is how a late caller can
    // tell that the notice no longer applies.
    QVERIFY(shell.later.context.isNull());
}

void LaunchModelTest::join_data() {
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("events");
    // Row -1 selects nothing, and the message is then the only event: no address reaches the
    // shell.
    QTest::newRow("nothing selected")
        << -1
        << QStringList{QStringLiteral("say:Please highlight entry then click 'Join' button!")};
    QTest::newRow("through the referral list")
        << 1 << QStringList{QStringLiteral("open:") + kReferral};
    QTest::newRow("no referral line: as it stands")
        << 0 << QStringList{QStringLiteral("open:http://plain.example/")};
}

void LaunchModelTest::join() {
    QFETCH(int, selected);
    QFETCH(QStringList, events);

    EffectLog log;
    EntryList referrals;
    referrals.AddItem(kReferral);
    EntryList catalogue;
    catalogue.AddItems({QStringLiteral("http://plain.example/"), kSite});
    // Row 0 is plain.example, which the referral list doesn't know; row 1 is kSite, which it does.
    catalogue.SelectOnly(selected);
    LoggedBoxes boxes(log);
    LoggedShell shell(log);
    LoggedMessages messages(log);
    joinSelectedSites(Workspace{&catalogue, &catalogue, &boxes,
                                [&referrals](const QString& address) {
                                    return referralFor(referrals, address);
                                }},
                      shell, messages);
    QCOMPARE(log.events, events);
}

void LaunchModelTest::referralLookup_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("found");
    const QString address = QStringLiteral("http://shop.example/");
    QTest::newRow("none: the address itself")
        << QStringList{QStringLiteral("http://other.example/")} << address << address;
    // Two lines match. Row 1 wins over row 2 although its letters differ in case and its address
    // starts only after "go ", and it comes back with that prefix.
    QTest::newRow("the lowest line wins, whole and in its own case")
        << QStringList{QStringLiteral("x"), QStringLiteral("go HTTP://Shop.Example/?r=1"),
                       QStringLiteral("http://shop.example/?r=2")}
        << address << QStringLiteral("go HTTP://Shop.Example/?r=1");
    // An empty address is contained in every line, so the blank row 0 would match too if it
    // weren't passed over; row 1 is the answer.
    QTest::newRow("an empty address finds no blank line")
        << QStringList{QString(), QStringLiteral("first")} << QString() << QStringLiteral("first");
}

void LaunchModelTest::referralLookup() {
    QFETCH(QStringList, lines);
    QFETCH(QString, address);
    QFETCH(QString, found);
    EntryList referrals;
    referrals.AddItems(lines);
    QCOMPARE(referralFor(referrals, address), found);
    // Read afresh at each call: a line changed in the list is the line found.
    if (found != address) {
        const int row = int(lines.indexOf(found));
        referrals.SetList(row, found + QStringLiteral("&changed"));
        QCOMPARE(referralFor(referrals, address), found + QStringLiteral("&changed"));
    }
}

void LaunchModelTest::copies() {
    EffectLog log;
    LoggedMessages messages(log);
    testing::RecordingClipboard clipboard;
    // Even an empty text is set after the clear, and it gets its message like the others.
    copyBoxToClipboard(QString(), clipboard, messages);
    copyBoxToClipboard(QStringLiteral(" alice "), clipboard, messages);
    PasswordClipboard passwords(clipboard, std::chrono::minutes(1));
    copyPasswordToClipboard(QStringLiteral("pw"), passwords, messages);
    // The blanks around alice survive, and the password alone goes in as "secret:" instead of
    // "set:". Each copy begins with its own clear.
    QCOMPARE(clipboard.calls, (QStringList{QStringLiteral("clear"), QStringLiteral("set:"),
                                           QStringLiteral("clear"), QStringLiteral("set: alice "),
                                           QStringLiteral("clear"), QStringLiteral("secret:pw")}));
    QCOMPARE(log.events, QStringList(3, QStringLiteral("say:Added to clipboard!")));
}

// Starts only a core application, without a GUI, so the code under test has to manage without
// widgets or a system clipboard.
QTEST_GUILESS_MAIN(LaunchModelTest)
#include "tst_launch_model.moc"
