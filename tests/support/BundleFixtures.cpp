// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BundleFixtures.h"

#include "bundle/BundleProtection.h"
#include "keys/KeyStore.h"
#include "keys/UserKeyStore.h"

#include <QDir>
#include <QFile>

namespace quellmark::testing {

// Gives bundle tests the key file's path, a recorder for text component calls, raw file access and
// decryption. RecordingTextComponent registers a factory, and the components it makes append to
// that object's own list. A failed read or decryption comes back as a value, while a failed write
// ends the test program.
QString ScopedHome::keyFile() const {
    return keyFolder() + QStringLiteral("/bundle.key");
}

namespace {

class RecordingComponent final : public TextComponent {
public:
    explicit RecordingComponent(QStringList& calls)
        : m_calls(calls) {}
    QString operation(const QString& text, const QString& characters, int mode) override {
        m_calls << text + QLatin1Char('|') + characters + QLatin1Char('|') + QString::number(mode);
        return TextComponent::operation(text, characters, mode);
    }

private:
    // Refers to the list inside RecordingTextComponent, so a component must not outlive that
    // object.
    QStringList& m_calls;
};

} // namespace

// The registration is declared last, so the list and counter exist before the factory can run.
RecordingTextComponent::RecordingTextComponent()
    : m_registration([this] {
        ++instancesMade;
        return std::make_unique<RecordingComponent>(calls);
    }) {}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write test file %s", qPrintable(path));
}

// A fresh key store on each call carries nothing over from another home.
QByteArray decryptedText(const QByteArray& file) {
    UserKeyStore keys;
    const Expected<SecretBytes, DecryptError> text = decryptBundle(file, keys);
    if (!text)
        return kNotDecrypted;
    return QByteArray(reinterpret_cast<const char*>(text->data()),
                      static_cast<qsizetype>(text->size()));
}

} // namespace quellmark::testing
