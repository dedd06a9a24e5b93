// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bundle/TextComponent.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace quellmark::testing {

// A home folder of its own with Qt's test mode on, so the bundle key lives in
// <home>/.qttest/share/quellmark (on Windows in Qt's test folder of the user's local data, with
// whatever lay there put aside meanwhile) and no test ever reads or makes the user's real key.
// Changing to another home stands for another user account. The session bus address is empty, a
// session without a bus, so no test reaches the user's real keyring either: the key file is the
// only store (the keyring tests bring a keyring of their own).
class ScopedHome final {
public:
    ScopedHome();
    ~ScopedHome();
    ScopedHome(const ScopedHome&) = delete;
    ScopedHome& operator=(const ScopedHome&) = delete;

    QString path() const { return m_home.path(); }
    QString keyFolder() const;
    QString keyFile() const;

private:
    QTemporaryDir m_home;
    QByteArray m_previousHome;
    std::optional<QByteArray> m_previousBus;
    bool m_putAside = false;
};

// What a save that made the bundle key adds to its "saved!": on Linux, where these tests run
// without a keyring, where the new key is kept and that it must be backed up; nothing on Windows,
// whose data protection keeps every key in the key file.
QString newKeyNote();

// Stands in for the text component while it lives and records every call, in order, as
// "text|characters|mode"; the operation itself is the real stand-in's.
class RecordingTextComponent final {
public:
    RecordingTextComponent();
    QStringList calls;
    int instancesMade = 0;

private:
    TextComponentRegistration m_registration;
};

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

// The bundle text of an encrypted file, decrypted with the key of the current home, or
// kNotDecrypted.
inline const QByteArray kNotDecrypted = "<cannot be decrypted>";
QByteArray decryptedText(const QByteArray& file);

} // namespace quellmark::testing
