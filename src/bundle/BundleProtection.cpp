#include "bundle/BundleProtection.h"

#include <algorithm>
#include <cstring>
#include <sodium.h>
#include <string_view>

namespace quellmark {
namespace {

// The first line without its version digit, and what follows it.
constexpr std::string_view kSignature{"\0Quellmark bundle v", 19};
constexpr char kVersion = '1';
constexpr std::string_view kLineEnd = "\r\n";
constexpr unsigned char kXChaCha20Poly1305 = 0x01;

constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr std::size_t kAlgorithmOffset = kSignature.size() + 1 + kLineEnd.size();
constexpr std::size_t kKeyIdOffset = kAlgorithmOffset + 1;
constexpr std::size_t kNonceOffset = kKeyIdOffset + kKeyIdBytes;
constexpr std::size_t kHeaderBytes = kNonceOffset + kNonceBytes;

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kBundleKeyBytes);
static_assert(kSignature.size() == kProtectedSignatureBytes);

} // namespace

bool isProtectedBundle(QByteArrayView start) {
    if (start.isEmpty())
        return false;
    return start.front() == '\0' ||
           start.sliced(1).startsWith(QByteArrayView(
               kSignature.substr(1).data(), static_cast<qsizetype>(kSignature.size() - 1)));
}

std::optional<QByteArray> protectBundleText(const SecretBytes& text, const BundleKey& key) {
    if (!sodiumReady() || !text.isValid())
        return std::nullopt;
    const std::size_t total = kHeaderBytes + text.size() + kTagBytes;
    if (total > static_cast<std::size_t>(kMaxProtectedBundleBytes))
        return std::nullopt;

    QByteArray file(static_cast<qsizetype>(total), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(out, kSignature.data(), kSignature.size());
    out[kSignature.size()] = static_cast<unsigned char>(kVersion);
    std::memcpy(out + kSignature.size() + 1, kLineEnd.data(), kLineEnd.size());
    out[kAlgorithmOffset] = kXChaCha20Poly1305;
    std::copy(key.id().begin(), key.id().end(), out + kKeyIdOffset);
    randombytes_buf(out + kNonceOffset, kNonceBytes);

    unsigned long long sealed = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(out + kHeaderBytes, &sealed, text.data(),
                                                   text.size(), out, kHeaderBytes, nullptr,
                                                   out + kNonceOffset, key.bytes()) != 0 ||
        sealed != text.size() + kTagBytes)
        return std::nullopt;
    return file;
}

std::optional<BundleTextSpan> unprotectBundleInPlace(SecretBytes& file, std::size_t size,
                                                     KeyStore& keys) {
    if (!sodiumReady() || !file.isValid() || size > file.size() ||
        size > static_cast<std::size_t>(kMaxProtectedBundleBytes) ||
        size < kHeaderBytes + kTagBytes)
        return std::nullopt;
    unsigned char* in = file.data();
    if (std::memcmp(in, kSignature.data(), kSignature.size()) != 0 ||
        in[kSignature.size()] != static_cast<unsigned char>(kVersion) ||
        std::memcmp(in + kSignature.size() + 1, kLineEnd.data(), kLineEnd.size()) != 0 ||
        in[kAlgorithmOffset] != kXChaCha20Poly1305)
        return std::nullopt;

    KeyId id{};
    std::copy_n(in + kKeyIdOffset, kKeyIdBytes, id.begin());
    const std::optional<BundleKey> key = keys.findKey(id);
    if (!key)
        return std::nullopt;

    // The tag is checked before anything is decrypted, so a refused file leaves no text behind.
    const std::size_t sealedBytes = size - kHeaderBytes;
    unsigned long long opened = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(in + kHeaderBytes, &opened, nullptr,
                                                   in + kHeaderBytes, sealedBytes, in, kHeaderBytes,
                                                   in + kNonceOffset, key->bytes()) != 0 ||
        opened != sealedBytes - kTagBytes)
        return std::nullopt;
    return BundleTextSpan{kHeaderBytes, static_cast<std::size_t>(opened)};
}

std::optional<SecretBytes> unprotectBundle(QByteArrayView file, KeyStore& keys) {
    SecretBytes buffer(static_cast<std::size_t>(file.size()));
    if (!buffer.isValid())
        return std::nullopt;
    std::memcpy(buffer.data(), file.data(), static_cast<std::size_t>(file.size()));
    const std::optional<BundleTextSpan> span =
        unprotectBundleInPlace(buffer, static_cast<std::size_t>(file.size()), keys);
    if (!span)
        return std::nullopt;
    SecretBytes text(span->size);
    if (!text.isValid())
        return std::nullopt;
    std::memcpy(text.data(), buffer.data() + span->offset, span->size);
    return text;
}

} // namespace quellmark
