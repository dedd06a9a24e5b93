// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"
#include "keys/SecretBytes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace quellmark {

// An encrypted bundle file, byte by byte:
//
//   0x00 "Quellmark bundle v1" CR LF   the first line: a NUL byte, which no bundle text starts
//                                      with, the format's name and its version digit
//   0x01                               algorithm: XChaCha20-Poly1305 (IETF)
//   key id                             16 bytes, naming the key the file was encrypted with
//   nonce                              24 random bytes, fresh for every save
//   ciphertext                         the bundle text, then its 16-byte tag
//
// Everything before the ciphertext is authenticated with it as associated data, so a file whose
// version, algorithm, key id or nonce was changed is refused like one whose text was. A streamed
// form, should one ever be needed, would be a new version built on
// crypto_secretstream_xchacha20poly1305.

// Files larger than this are refused from their size, unread, plain or encrypted; a save whose
// result would be larger writes nothing. Far more than the 32,767 entries a list can hold need.
inline constexpr qint64 kMaxBundleFileBytes = 64 * 1024 * 1024;

// How many of a file's first bytes isEncryptedBundle() needs to see.
inline constexpr qsizetype kEncryptedSignatureBytes = 19;
// Everything before the ciphertext: first line, algorithm, key id, nonce.
inline constexpr std::size_t kEncryptedHeaderBytes = 63;
// What encryption adds to a text: the header and the tag after the ciphertext.
inline constexpr std::size_t kEncryptedOverheadBytes = kEncryptedHeaderBytes + 16;

// Whether the file is meant to be in the encrypted form, from its first bytes: it starts with a NUL
// byte, or with any byte and then the rest of the signature. So an encrypted file with one byte
// damaged anywhere is still taken for one, and refused, rather than read as plain text full of
// ciphertext. Plain bundle text is anything else, including an empty file.
bool isEncryptedBundle(QByteArrayView start);

// Empty when the text cannot be encrypted (libsodium unusable, too large).
std::optional<QByteArray> encryptBundleText(const SecretBytes& text, const BundleKey& key);

enum class DecryptFailure {
    // Not a file this program writes (version, algorithm, size), or not authentic: damaged,
    // truncated, or changed.
    NotAuthentic,
    // The key the file names cannot be had; why is in the KeyFailure.
    NoKey,
    // No secure memory for the text.
    NoMemory,
};

struct DecryptError {
    DecryptFailure failure;
    KeyFailure key = KeyFailure::NotHeld; // with NoKey
};

// The bundle text of an encrypted file held whole in memory, by libsodium's one-shot decryption:
// the tag is checked before any byte of text exists, so nothing of a refused file reaches anyone.
Expected<SecretBytes, DecryptError> decryptBundle(QByteArrayView file, KeyStore& keys);

} // namespace quellmark
