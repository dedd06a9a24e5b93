// SPDX-License-Identifier: GPL-3.0-or-later
#include "BenchMain.h"
#include "BenchServices.h"
#include "launch/ReferralLookup.h"
#include "launch/SiteLauncher.h"
#include "platform/controls/ListBox.h"
#include "platform/services/ShellService.h"
#include "workspace/Workspace.h"

#include <QLineEdit>
#include <QStringList>
#include <array>

using namespace quellmark;

namespace {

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

class DiscardingShell final : public ShellService {
public:
    OpenOutcome openAddress(const QString& address) override {
        benchmark::DoNotOptimize(address.size());
        return OpenOutcome::Opened;
    }
    bool openLocalFile(const QString&) override { return true; }
};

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
    bench::select(bundle, 0);
    QLineEdit username;
    QLineEdit password;
    Workspace workspace{&bundle, &bundle, &username, &password, [&referrals](const QString& site) {
                            return referralFor(referrals, site);
                        }};
    DiscardingShell shell;
    bench::SilentMessages messages;
    for (auto _ : state) {
        username.setText(QStringLiteral("someone"));
        password.setText(QStringLiteral("secret"));
        openSelectedBundleEntry(workspace, shell, messages);
    }
}
BENCHMARK(DoubleClickWithoutDetails)->Unit(benchmark::kMillisecond);

} // namespace

QUELLMARK_BENCHMARK_MAIN()
