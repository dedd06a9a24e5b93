// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchMain.h"
#include "BenchServices.h"
#include "launch/ReferralLookup.h"
#include "launch/SiteLauncher.h"
#include "platform/controls/ListBox.h"
#include "platform/services/ShellService.h"
#include "platform/services/WebAddress.h"
#include "workspace/LoginBoxes.h"
#include "workspace/Workspace.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QStringList>
#include <array>
#include <string>

using namespace quellmark;

namespace {

// The login boxes as the window binds them: the text lives in the line edits.
class LineEditLogin final : public LoginBoxes {
public:
    QString username() const override { return m_username.text(); }
    QString password() const override { return m_password.text(); }
    void setUsername(const QString& text) override { m_username.setText(text); }
    void setPassword(const QString& text) override { m_password.setText(text); }

private:
    QLineEdit m_username;
    QLineEdit m_password;
};

constexpr int kLines = ListBox::kMaxEntries;
constexpr int kLineLength = 60;

// What the lines hold besides ASCII; the lookup takes a different way for each.
enum LineKind { kAscii, kBeyondLatin1, kSurrogatePairs, kLineKinds };
const char* const kLineKindNames[] = {"ASCII lines", "lines beyond Latin-1",
                                      "lines with surrogate pairs"};

// Referral links as the files hold them: one scheme and host after another, so every line shares
// a long prefix with the address and a scan cannot dismiss a line at its first character.
QStringList referralLines(LineKind kind) {
    const QString ending = kind == kAscii          ? QString()
                           : kind == kBeyondLatin1 ? QString::fromUtf16(u"\u2122")
                                                   : QString::fromUtf16(u"\U0001F517");
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        QString line = QStringLiteral("http://www.site%1.example.com/?ref=quellmark&id=")
                           .arg(i, 5, 10, QLatin1Char('0'));
        while (line.size() < kLineLength - ending.size())
            line += QLatin1Char('a' + line.size() % 26);
        lines << line + ending;
    }
    return lines;
}

ListBox& referralList(LineKind kind) {
    static std::array<ListBox*, kLineKinds> lists{};
    if (!lists[kind]) {
        lists[kind] = new ListBox;
        lists[kind]->AddItems(referralLines(kind));
    }
    return *lists[kind];
}

// Found in no line, so every lookup reads the whole list: the worst case.
const QString kUnlistedAddress = QStringLiteral("http://www.site12345.example.org/");

void ReferralLookupNoMatch(benchmark::State& state) {
    const auto kind = static_cast<LineKind>(state.range(0));
    const ListBox& referrals = referralList(kind);
    for (auto _ : state) {
        QString result = referralFor(referrals, kUnlistedAddress);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(kLineKindNames[kind]);
}
BENCHMARK(ReferralLookupNoMatch)->DenseRange(0, kLineKinds - 1)->Unit(benchmark::kMillisecond);

// What the lookup is measured against: the same lines searched with case counting.
void CaseSensitiveScanNoMatch(benchmark::State& state) {
    const auto kind = static_cast<LineKind>(state.range(0));
    const QStringList& lines = referralList(kind).Entries();
    for (auto _ : state) {
        bool found = false;
        for (const QString& line : lines) {
            if (line.contains(kUnlistedAddress, Qt::CaseSensitive)) {
                found = true;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(kLineKindNames[kind]);
}
BENCHMARK(CaseSensitiveScanNoMatch)->DenseRange(0, kLineKinds - 1)->Unit(benchmark::kMillisecond);

// An address beyond ASCII is folded beyond ASCII and still compared unit by unit. One with a
// letter beyond the basic plane takes Qt's general search; the data files are Windows-1252, so
// neither the lists nor the addresses taken from them can hold such a letter.
void ReferralLookupNoMatchAddressBeyondAscii(benchmark::State& state) {
    const ListBox& referrals = referralList(kAscii);
    const QString address = state.range(0) == 0
                                ? QString::fromUtf16(u"http://www.s\u00E4te12345.example.org/")
                                : QString::fromUtf16(u"http://www.s\U0001F517te12345.example.org/");
    for (auto _ : state) {
        QString result = referralFor(referrals, address);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(state.range(0) == 0 ? "Latin-1 letter" : "letter beyond the basic plane");
}
BENCHMARK(ReferralLookupNoMatchAddressBeyondAscii)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The whole handler on an entry without details: waiting events, both boxes, the lookup.
void DoubleClickWithoutDetails(benchmark::State& state) {
    ListBox& referrals = referralList(kAscii);
    ListBox bundle;
    bundle.AddItem(kUnlistedAddress);
    testing::selectEntry(bundle, 0);
    LineEditLogin login;
    Workspace workspace{&bundle.entries(), &bundle.entries(), &login,
                        [&referrals](const QString& site) {
                            return referralFor(referrals, site);
                        }};
    testing::RecordingShell shell;
    testing::RecordingMessages messages;
    for (auto _ : state) {
        login.setUsername(QStringLiteral("someone"));
        login.setPassword(QStringLiteral("secret"));
        openSelectedBundleEntry(workspace, shell, messages);
    }
}
BENCHMARK(DoubleClickWithoutDetails)->Unit(benchmark::kMillisecond);

// Addresses of every shape a list can hold, from a plain referral link to a line far longer than
// any address.
enum AddressKind {
    kPlainLink,
    kQuarterPath,
    kLongestPath,
    kLongestHost,
    kLongestInternationalHost,
    kHugeLine,
    kHugeBlankLine,
    kAddressKinds
};
const char* const kAddressKindNames[] = {"plain referral link",
                                         "2,048 characters, blanks in the path to encode",
                                         "8,192 characters, blanks in the path to encode",
                                         "8,192 characters, all host name",
                                         "8,192 characters, all international host name",
                                         "300,000 characters",
                                         "300,000 blanks around a link"};

// Blanks in the path, so that each one is encoded; refused once encoded, since three bytes
// stand for each blank, but read whole first.
QString pathOfBlanks(qsizetype length) {
    QString address = QStringLiteral("http://www.site12345.example.com/");
    while (address.size() < length)
        address += QStringLiteral("a b ");
    return address.left(length);
}

QString addressOf(AddressKind kind) {
    const QString link = QStringLiteral("http://www.site12345.example.com/?ref=quellmark&id=7");
    switch (kind) {
    case kPlainLink:
        break;
    case kQuarterPath:
        return pathOfBlanks(kMaxAddressLength / 4);
    case kLongestPath:
        return pathOfBlanks(kMaxAddressLength);
    case kLongestHost:
    case kLongestInternationalHost: {
        // Labels of eight characters; the international one goes through the IDNA tables.
        const QString label =
            kind == kLongestHost ? QStringLiteral("abcdefg.") : QStringLiteral("bücherz.");
        const QString end = QStringLiteral("example.com/");
        QString address = QStringLiteral("http://");
        while (address.size() + 8 + end.size() <= kMaxAddressLength)
            address += label;
        return address + end;
    }
    case kHugeLine:
        return link + QString(300000, QLatin1Char('a'));
    case kHugeBlankLine:
        return QString(150000, QLatin1Char(' ')) + link + QString(150000, QLatin1Char(' '));
    case kAddressKinds:
        break;
    }
    return link;
}

// Reading an address as a browser does and holding it to the policy, as every opened site is.
void ReadWebAddress(benchmark::State& state) {
    const auto kind = static_cast<AddressKind>(state.range(0));
    const QString address = addressOf(kind);
    bool read = false;
    for (auto _ : state) {
        auto url = readWebAddress(address);
        read = url.hasValue();
        benchmark::DoNotOptimize(url);
    }
    state.SetLabel(std::string(kAddressKindNames[kind]) + (read ? ": read" : ": refused"));
}
BENCHMARK(ReadWebAddress)->DenseRange(0, kAddressKinds - 1)->Unit(benchmark::kMillisecond);

// "Join" on a catalogue line of 300,000 characters, the whole handler with the shell the program
// ships with: the referral lookup through the full list, the refusal and its message.
void JoinOnHugeLine(benchmark::State& state) {
    ListBox& referrals = referralList(kAscii);
    ListBox catalogue;
    catalogue.AddItem(addressOf(kHugeLine));
    testing::selectEntry(catalogue, 0);
    LineEditLogin login;
    Workspace workspace{&catalogue.entries(), &catalogue.entries(), &login,
                        [&referrals](const QString& site) {
                            return referralFor(referrals, site);
                        }};
    DesktopShellService shell;
    testing::RecordingMessages messages;
    for (auto _ : state)
        joinSelectedSites(workspace, shell, messages);
    state.counters["message characters"] = double(messages.shown.constLast().size());
}
BENCHMARK(JoinOnHugeLine)->Unit(benchmark::kMillisecond);

// What the user then waits for: that message's box, laid out and shown as the program shows it.
void MessageBoxForHugeLine(benchmark::State& state) {
    ListBox catalogue;
    catalogue.AddItem(addressOf(kHugeLine));
    testing::selectEntry(catalogue, 0);
    LineEditLogin login;
    Workspace workspace{&catalogue.entries(), &catalogue.entries(), &login,
                        [](const QString& site) {
                            return site;
                        }};
    DesktopShellService shell;
    testing::RecordingMessages messages;
    joinSelectedSites(workspace, shell, messages);
    for (auto _ : state) {
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Quellmark"),
                        messages.shown.constLast(), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.show();
        QCoreApplication::processEvents();
        box.hide();
    }
}
BENCHMARK(MessageBoxForHugeLine)->Unit(benchmark::kMillisecond);

} // namespace

QUELLMARK_BENCHMARK_MAIN()
