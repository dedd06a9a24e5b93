// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleText.h"

#include "bundle/TextComponent.h"
#include "platform/text/Cp1252.h"
#include "platform/text/LineSpans.h"

#include <cstring>
#include <sodium.h>
#include <vector>

namespace quellmark {
namespace {

// Wipes each entry's encoded bytes once they are copied into the secure buffer.
class WipedBytes final {
public:
    explicit WipedBytes(QByteArray bytes)
        : m_bytes(std::move(bytes)) {}
    ~WipedBytes() {
        // A moved-from array is empty and has nothing to wipe; the object that took its bytes does
        // that.
        if (!m_bytes.isEmpty())
            sodium_memzero(m_bytes.data(), static_cast<std::size_t>(m_bytes.size()));
    }
    WipedBytes(WipedBytes&&) = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// An array and not a string literal, so that sizeof gives 2, with no closing NUL counted.
constexpr char kCrLf[] = {'\r', '\n'};

} // namespace

// Works in two passes: the first encodes the entries and adds up their size, the second copies
// them into one secure buffer of exactly that size. The entries "ab" and "" need 4 + 2 = 6 bytes.
// On an early return the vector's destructor wipes what was already encoded.
EncodedBundleText encodeBundleText(const QStringList& entries) {
    std::vector<WipedBytes> encoded;
    encoded.reserve(static_cast<std::size_t>(entries.size()));
    std::size_t total = 0;
    for (const QString& entry : entries) {
        std::optional<QByteArray> bytes = encodeCp1252(entry);
        if (!bytes)
            return EncodedBundleText{true, std::nullopt};
        total += static_cast<std::size_t>(bytes->size()) + sizeof kCrLf;
        // Moved, because a copy would share the bytes, and data() in the destructor would then
        // detach and wipe a fresh copy instead.
        encoded.emplace_back(std::move(*bytes));
    }
    SecretBytes text(total);
    if (!text.isValid())
        return EncodedBundleText{false, std::nullopt};
    unsigned char* out = text.data();
    for (const WipedBytes& entry : encoded) {
        const QByteArray& bytes = entry.bytes();
        std::memcpy(out, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        out += bytes.size();
        std::memcpy(out, kCrLf, sizeof kCrLf);
        out += sizeof kCrLf;
    }
    return EncodedBundleText{false, std::move(text)};
}

BundleLines readBundleLines(QByteArrayView text, TextComponent& component) {
    static const QString kCharacters = QStringLiteral("\r\n");
    BundleLines result;
    qsizetype pos = 0;
    while (pos < text.size()) {
        QString line = decodeCp1252(nextLine(text, pos));
        QString entry = component.operation(line, kCharacters, 0);
        // Only while no one else holds it: a component may hand the very string back.
        if (!line.isEmpty() && line.isDetached())
            sodium_memzero(line.data(), static_cast<std::size_t>(line.size()) * sizeof(QChar));
        if (!entry.isEmpty())
            result.entries.append(std::move(entry));
        // Tested after the append, so exactly 30,000 entries do not set the flag; the 30,001st
        // does, and is still kept. Lines with an empty result do not count.
        if (result.entries.size() > kBundleReadLimit) {
            result.limitReached = true;
            break;
        }
    }
    return result;
}

} // namespace quellmark
