#pragma once

#include "bundle/KeyStore.h"
#include "bundle/SecretBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace quellmark {

// A protected bundle file, byte by byte:
//
//   0x00 "Quellmark bundle v1" CR LF   the first line: a NUL byte, which no bundle text starts
//                                      with, the format's name and its version digit
//   0x01                               algorithm: XChaCha20-Poly1305 (IETF)
//   key id                             16 bytes, naming the key that turns the file back
//   nonce                              24 random bytes, fresh for every save
//   ciphertext                         the bundle text, then its 16-byte tag
//
// Everything before the ciphertext is authenticated with it, so a file whose version, algorithm,
// key id or nonce was changed is refused like one whose text was.

// Files larger than this are refused unread; a save whose result would be larger writes nothing.
// Far more than the 32,767 entries a list can hold need.
inline constexpr qint64 kMaxProtectedBundleBytes = 64 * 1024 * 1024;

// How many of a file's first bytes isProtectedBundle() needs to see.
inline constexpr qsizetype kProtectedSignatureBytes = 19;
// Everything before the ciphertext: first line, algorithm, key id, nonce.
inline constexpr std::size_t kProtectedHeaderBytes = 63;
// The tag after the ciphertext.
inline constexpr std::size_t kProtectedTagBytes = 16;

// Whether the file is meant to be in the protected form, from its first bytes: it starts with a NUL
// byte, or with any byte and then the rest of the signature. So a protected file with one byte
// damaged anywhere is still taken for one, and refused, rather than read as plain text full of
// ciphertext. Plain bundle text is anything else, including an empty file.
bool isProtectedBundle(QByteArrayView start);

// Empty when the text cannot be protected (no secure memory, too large).
std::optional<QByteArray> protectBundleText(const SecretBytes& text, const BundleKey& key);

// Turns a protected file back piece by piece, in place, so that reading its text can begin before
// the whole file has been turned back. Nothing turned back may be kept, shown or acted on until
// finish() has found the whole file genuine.
class BundleOpener final {
public:
    // From the file's first kProtectedHeaderBytes bytes and its size. Empty when the header is not
    // one this program writes (version, algorithm), the size cannot hold a text and its tag or is
    // over the limit, or no store holds the key the file names.
    static std::optional<BundleOpener> begin(const unsigned char* header, std::size_t fileSize,
                                             KeyStore& keys);

    // The text's size: the file less its header and tag.
    std::size_t textSize() const;
    // Turns back the text's next `size` bytes in place. Every piece but the last must be a whole
    // number of 64-byte blocks; pieces out of order or past the text make finish() refuse.
    void open(unsigned char* piece, std::size_t size);
    // Whether the whole text has been turned back and the kProtectedTagBytes tag that follows it
    // proves the file genuine. Ends the opener either way.
    bool finish(const unsigned char* tag);

private:
    explicit BundleOpener(SecretBytes state);

    // Empty once finished.
    std::optional<SecretBytes> m_state;
};

// Where the bundle text lies in a protected file turned back in place.
struct BundleTextSpan {
    std::size_t offset;
    std::size_t size;
};

// Turns back the protected file held in the first `size` bytes of `file`, in place, so the text
// never exists outside secure memory. Empty when the file cannot be turned back: another key,
// damage, truncation, an unknown version or algorithm, or a size over the limit; the buffer then
// holds nothing of the text.
std::optional<BundleTextSpan> unprotectBundleInPlace(SecretBytes& file, std::size_t size,
                                                     KeyStore& keys);

// The same for a file already in memory; the text comes back in a buffer of its own.
std::optional<SecretBytes> unprotectBundle(QByteArrayView file, KeyStore& keys);

} // namespace quellmark
