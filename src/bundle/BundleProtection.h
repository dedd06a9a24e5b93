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

// Whether the file is meant to be in the protected form, from its first bytes: it starts with a NUL
// byte, or with any byte and then the rest of the signature. So a protected file with one byte
// damaged anywhere is still taken for one, and refused, rather than read as plain text full of
// ciphertext. Plain bundle text is anything else, including an empty file.
bool isProtectedBundle(QByteArrayView start);

// Empty when the text cannot be protected (no secure memory, too large).
std::optional<QByteArray> protectBundleText(const SecretBytes& text, const BundleKey& key);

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
