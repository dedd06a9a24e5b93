// SPDX-License-Identifier: GPL-3.0-or-later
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
// The 1 is the version digit. With a signature of 19 bytes and a line end of 2, the algorithm
// stands at 22, the key id at 23, the nonce at 39 and the ciphertext at 63.
constexpr std::size_t kAlgorithmOffset = kSignature.size() + 1 + kLineEnd.size();
constexpr std::size_t kKeyIdOffset = kAlgorithmOffset + 1;
constexpr std::size_t kNonceOffset = kKeyIdOffset + kKeyIdBytes;
constexpr std::size_t kHeaderBytes = kNonceOffset + kNonceBytes;

// These tie libsodium's sizes and the offsets above to the numbers in the header, so a changed
// field stops the build instead of silently shifting the file format.
static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == kBundleKeyBytes);
static_assert(kSignature.size() == kEncryptedSignatureBytes);
static_assert(kHeaderBytes == kEncryptedHeaderBytes);
static_assert(kHeaderBytes + kTagBytes == kEncryptedOverheadBytes);

bool isHeaderWeWrite(const unsigned char* header) {
    return std::memcmp(header, kSignature.data(), kSignature.size()) == 0 &&
           header[kSignature.size()] == static_cast<unsigned char>(kVersion) &&
           std::memcmp(header + kSignature.size() + 1, kLineEnd.data(), kLineEnd.size()) == 0 &&
           header[kAlgorithmOffset] == kXChaCha20Poly1305;
}

} // namespace

bool isEncryptedBundle(QByteArrayView start) {
    if (start.isEmpty())
        return false;
    // sliced(1) needs at least one byte, which the check above ensures. Fewer than 19 bytes
    // without a leading NUL cannot match and count as plain text.
    return start.front() == '\0' ||
           start.sliced(1).startsWith(QByteArrayView(
               kSignature.substr(1).data(), static_cast<qsizetype>(kSignature.size() - 1)));
}

std::optional<QByteArray> encryptBundleText(const SecretBytes& text, const BundleKey& key) {
    if (!sodiumReady() || !text.isValid())
        return std::nullopt;
    const std::size_t total = kHeaderBytes + text.size() + kTagBytes;
    // The limit applies to the finished file: a text of 67,108,785 bytes plus the 79 added ones
    // just fits.
    if (total > static_cast<std::size_t>(kMaxBundleFileBytes))
        return std::nullopt;

    QByteArray file(static_cast<qsizetype>(total), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(file.data());
    std::memcpy(out, kSignature.data(), kSignature.size());
    out[kSignature.size()] = static_cast<unsigned char>(kVersion);
    std::memcpy(out + kSignature.size() + 1, kLineEnd.data(), kLineEnd.size());
    out[kAlgorithmOffset] = kXChaCha20Poly1305;
    std::copy(key.id().begin(), key.id().end(), out + kKeyIdOffset);
    // The nonce must be new for each file, since a repeat under the same key would break the
    // cipher's secrecy and its tag. It also has to be in place before the encryption, which
    // authenticates the whole header.
    randombytes_buf(out + kNonceOffset, kNonceBytes);

    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(out + kHeaderBytes, &written, text.data(),
                                                   text.size(), out, kHeaderBytes, nullptr,
                                                   out + kNonceOffset, key.bytes()) != 0 ||
        written != text.size() + kTagBytes)
        return std::nullopt;
    return file;
}

Expected<SecretBytes, DecryptError> decryptBundle(QByteArrayView file, KeyStore& keys) {
    const auto* in = reinterpret_cast<const unsigned char*>(file.data());
    const auto size = static_cast<std::size_t>(file.size());
    if (!sodiumReady())
        return unexpected(DecryptError{DecryptFailure::NoMemory});
    // The size tests come first: they keep isHeaderWeWrite() inside the file and the subtraction
    // below from wrapping round. The smallest size that passes is 79, which leaves an empty text.
    if (size < kHeaderBytes + kTagBytes || size > static_cast<std::size_t>(kMaxBundleFileBytes) ||
        !isHeaderWeWrite(in))
        return unexpected(DecryptError{DecryptFailure::NotAuthentic});

    // The id is not authenticated yet and only selects the key. If it was altered, either no key
    // is found or the tag check fails.
    KeyId id{};
    std::copy_n(in + kKeyIdOffset, kKeyIdBytes, id.begin());
    const KeyResult key = keys.findKey(id);
    if (!key)
        return unexpected(DecryptError{DecryptFailure::NoKey, key.error()});

    SecretBytes text(size - kHeaderBytes - kTagBytes);
    if (!text.isValid())
        return unexpected(DecryptError{DecryptFailure::NoMemory});
    unsigned long long decrypted = 0;
    // Takes the file's own first 63 bytes as associated data, just as encryptBundleText() did, so
    // a changed header or a wrong key ends here as NotAuthentic.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            text.data(), &decrypted, nullptr, in + kHeaderBytes, size - kHeaderBytes, in,
            kHeaderBytes, in + kNonceOffset, key->bytes()) != 0 ||
        decrypted != text.size())
        return unexpected(DecryptError{DecryptFailure::NotAuthentic});
    return text;
}

} // namespace quellmark
