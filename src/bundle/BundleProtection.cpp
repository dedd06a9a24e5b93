#include "bundle/BundleProtection.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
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
static_assert(kHeaderBytes == kProtectedHeaderBytes);
static_assert(kTagBytes == kProtectedTagBytes);

// XChaCha20-Poly1305 (IETF) opened step by step, as libsodium's one-shot call does it: a subkey
// from HChaCha20 and the nonce's first 16 bytes; ChaCha20 (IETF) under that subkey with the
// nonce's last 8 bytes, whose block 0 keys Poly1305 and whose blocks from 1 on cover the text;
// Poly1305 over the header, the ciphertext, each padded to 16 bytes, and both lengths.
constexpr std::size_t kBlockBytes = 64;

struct OpenerState {
    crypto_onetimeauth_poly1305_state mac;
    unsigned char subkey[crypto_stream_chacha20_ietf_KEYBYTES];
    unsigned char nonce[crypto_stream_chacha20_ietf_NONCEBYTES];
    std::uint64_t textSize;
    std::uint64_t opened;
    bool broken;
};

OpenerState& stateIn(SecretBytes& bytes) {
    return *std::launder(reinterpret_cast<OpenerState*>(bytes.data()));
}

void macPadding(crypto_onetimeauth_poly1305_state& mac, std::uint64_t length) {
    static const unsigned char zeros[16] = {};
    crypto_onetimeauth_poly1305_update(&mac, zeros, (16 - length % 16) % 16);
}

void macLength(crypto_onetimeauth_poly1305_state& mac, std::uint64_t length) {
    unsigned char bytes[8];
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(length & 0xFF);
        length >>= 8;
    }
    crypto_onetimeauth_poly1305_update(&mac, bytes, sizeof bytes);
}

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

BundleOpener::BundleOpener(SecretBytes state)
    : m_state(std::move(state)) {}

std::optional<BundleOpener> BundleOpener::begin(const unsigned char* header, std::size_t fileSize,
                                                KeyStore& keys) {
    if (!sodiumReady() || fileSize > static_cast<std::size_t>(kMaxProtectedBundleBytes) ||
        fileSize < kHeaderBytes + kTagBytes)
        return std::nullopt;
    if (std::memcmp(header, kSignature.data(), kSignature.size()) != 0 ||
        header[kSignature.size()] != static_cast<unsigned char>(kVersion) ||
        std::memcmp(header + kSignature.size() + 1, kLineEnd.data(), kLineEnd.size()) != 0 ||
        header[kAlgorithmOffset] != kXChaCha20Poly1305)
        return std::nullopt;

    KeyId id{};
    std::copy_n(header + kKeyIdOffset, kKeyIdBytes, id.begin());
    const std::optional<BundleKey> key = keys.findKey(id);
    if (!key)
        return std::nullopt;

    // Locked and wiped like the key: the subkey and the MAC state would turn the file back too.
    SecretBytes stateBytes(sizeof(OpenerState));
    if (!stateBytes.isValid())
        return std::nullopt;
    OpenerState& state = *new (stateBytes.data()) OpenerState{};
    const unsigned char* nonce = header + kNonceOffset;
    crypto_core_hchacha20(state.subkey, nonce, key->bytes(), nullptr);
    std::memcpy(state.nonce + 4, nonce + crypto_core_hchacha20_INPUTBYTES, sizeof state.nonce - 4);
    unsigned char block0[kBlockBytes] = {};
    crypto_stream_chacha20_ietf(block0, sizeof block0, state.nonce, state.subkey);
    crypto_onetimeauth_poly1305_init(&state.mac, block0);
    sodium_memzero(block0, sizeof block0);
    crypto_onetimeauth_poly1305_update(&state.mac, header, kHeaderBytes);
    macPadding(state.mac, kHeaderBytes);
    state.textSize = fileSize - kHeaderBytes - kTagBytes;
    return BundleOpener(std::move(stateBytes));
}

std::size_t BundleOpener::textSize() const {
    if (!m_state)
        return 0;
    return static_cast<std::size_t>(
        std::launder(reinterpret_cast<const OpenerState*>(m_state->data()))->textSize);
}

void BundleOpener::open(unsigned char* piece, std::size_t size) {
    if (!m_state || size == 0)
        return;
    OpenerState& state = stateIn(*m_state);
    if (state.broken || state.opened % kBlockBytes != 0 || size > state.textSize - state.opened) {
        state.broken = true;
        return;
    }
    // The tag covers the ciphertext, so it is taken in before the piece is turned back.
    crypto_onetimeauth_poly1305_update(&state.mac, piece, size);
    const auto firstBlock = static_cast<std::uint32_t>(1 + state.opened / kBlockBytes);
    crypto_stream_chacha20_ietf_xor_ic(piece, piece, size, state.nonce, firstBlock, state.subkey);
    state.opened += size;
}

bool BundleOpener::finish(const unsigned char* tag) {
    if (!m_state)
        return false;
    OpenerState& state = stateIn(*m_state);
    bool genuine = false;
    if (!state.broken && state.opened == state.textSize) {
        macPadding(state.mac, state.textSize);
        macLength(state.mac, kHeaderBytes);
        macLength(state.mac, state.textSize);
        unsigned char computed[kTagBytes];
        crypto_onetimeauth_poly1305_final(&state.mac, computed);
        genuine = crypto_verify_16(computed, tag) == 0;
        sodium_memzero(computed, sizeof computed);
    }
    m_state.reset(); // wipes the subkey and the MAC state
    return genuine;
}

std::optional<BundleTextSpan> unprotectBundleInPlace(SecretBytes& file, std::size_t size,
                                                     KeyStore& keys) {
    if (!file.isValid() || size > file.size() || size < kHeaderBytes)
        return std::nullopt;
    unsigned char* in = file.data();
    std::optional<BundleOpener> opener = BundleOpener::begin(in, size, keys);
    if (!opener)
        return std::nullopt;
    const std::size_t textSize = opener->textSize();
    opener->open(in + kHeaderBytes, textSize);
    if (!opener->finish(in + kHeaderBytes + textSize)) {
        sodium_memzero(in + kHeaderBytes, textSize);
        return std::nullopt;
    }
    return BundleTextSpan{kHeaderBytes, textSize};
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
