// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzEntries.h"

#include "bundle/BundleFileReader.h"
#include "bundle/BundleProtection.h"
#include "bundle/BundleText.h"
#include "bundle/TextComponent.h"
#include "platform/services/WebAddress.h"
#include "platform/text/LineSpans.h"
#include "support/TricklingDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace quellmark::fuzz {
namespace {

// Ends the run through abort(), which a fuzzer records like a crash, with the failed rule on
// stderr. It does not return, so code after a check may rely on the rule.
[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "broken rule: %s\n", rule);
    std::abort();
}

// Not a secret: it only has to be the same in the fuzzer, the seeds and the replay.
std::optional<BundleKey> testKey() {
    unsigned char bytes[kBundleKeyBytes];
    // Bytes count up from 0xA0: 0xA0, 0xA1, 0xA2 and so on.
    for (std::size_t i = 0; i < kBundleKeyBytes; ++i)
        bytes[i] = static_cast<unsigned char>(0xA0 + i);
    return BundleKey::fromBytes(bytes, sizeof bytes);
}

// Keeps no state: each call rebuilds the same key, so a file made by protectWithTestKey() is found
// by its key id, and a file naming another id ends as NotHeld.
class TestKeyStore final : public KeyStore {
public:
    KeyResult findKey(const KeyId& id) override {
        std::optional<BundleKey> key = testKey();
        if (!key || key->id() != id)
            return unexpected(KeyFailure::NotHeld);
        return std::move(*key);
    }
    KeyForSavesResult keyForNewSaves() override {
        std::optional<BundleKey> key = testKey();
        if (!key)
            return unexpected(KeyFailure::CannotKeep);
        return KeyForSaves{std::move(*key)};
    }
};

// The Line Input rule, written as plainly as it reads.
std::vector<QByteArray> referenceLines(QByteArrayView bytes) {
    // A line ends at CR, and one LF right after it is swallowed; an LF elsewhere stays in its
    // line. "A\r\n\r\n\nB\nC\r\nlast" gives "A", "", "\nB\nC" and "last".
    std::vector<QByteArray> lines;
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype cr = at;
        while (cr < bytes.size() && bytes[cr] != '\r')
            ++cr;
        lines.emplace_back(bytes.sliced(at, cr - at).toByteArray());
        // Without a final CR, cr equals the size and this steps past the end, which stops the
        // loop. A text ending in CR or CR LF gets no extra empty line.
        at = cr + 1;
        if (cr < bytes.size() && at < bytes.size() && bytes[at] == '\n')
            ++at;
    }
    return lines;
}

} // namespace

OpenOutcome openBundleBytes(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    OpenOutcome outcome;
    TestKeyStore keys;
    // first() must not be asked for more bytes than there are, hence the min() for inputs shorter
    // than the signature.
    outcome.protectedForm =
        isEncryptedBundle(bytes.first(std::min(bytes.size(), kEncryptedSignatureBytes)));
    const Expected<SecretBytes, OpenError> text = bundleTextOf(bytes, keys);
    // A refusal is a valid result for arbitrary bytes: opened stays false and entries 0, while
    // protectedForm is already set.
    if (!text)
        return outcome;
    // Written as a sum, since subtracting the header from a smaller unsigned size would wrap
    // around.
    if (outcome.protectedForm && text->size() + kEncryptedHeaderBytes >= size)
        broken("decrypted text is shorter than its file by the header and the tag");
    if (!outcome.protectedForm && text->size() != size)
        broken("plain text is the file itself");

    TextComponent component;
    const BundleLines lines =
        readBundleLines(QByteArrayView(reinterpret_cast<const char*>(text->data()),
                                       static_cast<qsizetype>(text->size())),
                        component);
    outcome.opened = true;
    outcome.entries = lines.entries.size();
    if (lines.entries.size() > kBundleReadLimit + 1)
        broken("at most one entry past the limit");
    // Exactly kBundleReadLimit entries must leave limitReached unset; one more must set it.
    if (lines.limitReached != (lines.entries.size() == kBundleReadLimit + 1))
        broken("the limit message comes exactly with the entry past the limit");
    for (const QString& entry : lines.entries) {
        // isEmpty() comes first because front() and back() need a character. An LF inside an entry
        // is allowed.
        if (entry.isEmpty() || entry.contains(QLatin1Char('\r')) ||
            entry.front() == QLatin1Char('\n') || entry.back() == QLatin1Char('\n'))
            broken("entries are non-empty, hold no CR and neither start nor end with LF");
    }
    return outcome;
}

void readLinesFromBytes(const std::uint8_t* data, std::size_t size) {
    // The first byte holds the settings, so there must be one; the content after it may be empty.
    if (size == 0)
        return;
    const QByteArrayView content(reinterpret_cast<const char*>(data + 1),
                                 static_cast<qsizetype>(size - 1));
    // The low seven bits give 1 to 128 bytes per read, never 0. A first byte of 0x83 means 4 bytes
    // per read and a failure at half the content.
    const qint64 step = 1 + (data[0] & 0x7F);
    const qint64 failAt = (data[0] & 0x80) ? content.size() / 2 : -1;
    testing::TricklingDevice device(content, step, failAt);
    if (!device.isOpen())
        broken("the device opens");

    const std::vector<QByteArray> expected = referenceLines(content);
    std::vector<QByteArray> got;
    const LineBlock block = readLineBlock(device, std::numeric_limits<qsizetype>::max());
    for (const LineSpan& span : block.lines)
        got.emplace_back(block.bytes.data() + span.offset, static_cast<qsizetype>(span.length));
    if (failAt < 0 && (block.failed || got != expected))
        broken("a device that does not fail gives exactly the lines of the rule");
    // After a failure the lines must be a prefix of the expected ones, so a line cut short is
    // caught. The size test comes first, as std::equal would otherwise read past the end of
    // expected.
    if (got.size() > expected.size() || !std::equal(got.begin(), got.end(), expected.begin()))
        broken("the lines read before a failure are whole lines of the rule");

    // The same rule on the text whole in memory.
    std::vector<QByteArray> whole;
    // The loop has no step of its own: nextLine() moves pos past each line.
    for (qsizetype pos = 0; pos < content.size();)
        whole.push_back(nextLine(content, pos).toByteArray());
    if (whole != expected)
        broken("a text in memory gives exactly the lines of the rule");
}

void readAddressFromBytes(const std::uint8_t* data, std::size_t size) {
    const QString address =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Expected<QString, AddressRefusal> read = readWebAddress(address);
    // Any refusal is accepted; only addresses let through are checked.
    if (!read)
        return;
    const QString& href = *read;
    if (href.size() > kMaxAddressLength)
        broken("an address over the bound was let through");
    if (!href.startsWith(QLatin1String("http://")) && !href.startsWith(QLatin1String("https://")))
        broken("an address of another scheme was let through");
    for (const QChar c : href) {
        // Leaves 0x21 to 0x7E, so spaces, control characters, DEL and everything outside ASCII
        // must already be encoded.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            broken("an address let through holds a character a browser would encode");
    }
    // What the desktop is handed is itself an address that reads as it stands.
    const Expected<QString, AddressRefusal> again = readWebAddress(href);
    if (!again || *again != href)
        broken("an address let through reads back as another");
}

QByteArray protectWithTestKey(QByteArrayView text) {
    const std::optional<BundleKey> key = testKey();
    SecretBytes secret(static_cast<std::size_t>(text.size()));
    // An empty array means failure here and below. It cannot be mistaken for a protected empty
    // text, which still carries its header; the seed writer relies on that.
    if (!key || !secret.isValid())
        return {};
    std::memcpy(secret.data(), text.data(), static_cast<std::size_t>(text.size()));
    return encryptBundleText(secret, *key).value_or(QByteArray());
}

} // namespace quellmark::fuzz
