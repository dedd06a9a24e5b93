// SPDX-License-Identifier: GPL-3.0-or-later
#include "bundle/BundleFiles.h"

#include "bundle/AtomicFile.h"
#include "bundle/BundleFileReader.h"
#include "bundle/BundleMessages.h"
#include "bundle/BundleProtection.h"
#include "bundle/BundleText.h"
#include "bundle/TextComponent.h"
#include "platform/controls/CommonDialog.h"
#include "platform/controls/ListBox.h"
#include "platform/services/MessageService.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace quellmark {
namespace {

SaveFailure saveFailureFor(KeyFailure failure) {
    switch (failure) {
    case KeyFailure::KeyringLocked:
        return SaveFailure::KeyringLocked;
    case KeyFailure::KeyFileRefused:
        return SaveFailure::KeyFileRefused;
    case KeyFailure::NotHeld:
    case KeyFailure::KeyringUnreachable:
    case KeyFailure::CannotKeep:
        break;
    }
    return SaveFailure::CannotKeepKey;
}

// The bytes of the file a save writes, or why there are none.
Expected<QByteArray, SaveFailure> encryptedFileOf(const QStringList& entries, KeyStore& keys) {
    const EncodedBundleText encoded = encodeBundleText(entries);
    if (encoded.unrepresentable)
        return unexpected(SaveFailure::Unrepresentable);
    if (!encoded.text)
        return unexpected(SaveFailure::NoMemory);
    if (encoded.text->size() + kEncryptedOverheadBytes > std::size_t(kMaxBundleFileBytes))
        return unexpected(SaveFailure::TooLarge);
    const KeyResult key = keys.keyForNewSaves();
    if (!key)
        return unexpected(saveFailureFor(key.error()));
    std::optional<QByteArray> file = encryptBundleText(*encoded.text, *key);
    if (!file)
        return unexpected(SaveFailure::NoMemory);
    return std::move(*file);
}

} // namespace

QString bundleDialogFolder(const QString& appPath) {
    const QFileInfo program(appPath);
    if (program.isDir() && program.isWritable())
        return appPath;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void openBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, KeyStore& keys) {
    const std::unique_ptr<TextComponent> component = createTextComponent();
    if (!component) {
        messages.MsgBox(textComponentMissingMessage());
        return;
    }
    dialog.InitDir = bundleDialogFolder(appPath);
    if (!dialog.ShowOpen())
        return;
    const Expected<SecretBytes, OpenError> text = readBundleText(dialog.FileName, keys);
    if (!text) {
        messages.MsgBox(openFailureMessage(dialog.FileName, text.error()));
        return;
    }

    BundleLines lines = readBundleLines(QByteArrayView(reinterpret_cast<const char*>(text->data()),
                                                       static_cast<qsizetype>(text->size())),
                                        *component);
    // One insertion for the whole file: what the list holds now is what was read, and the
    // reading limit lies well inside what a list can take.
    list.Clear();
    list.AddItems(std::move(lines.entries));
    if (lines.limitReached)
        messages.MsgBox(QStringLiteral("Limit reached!"));
}

void saveBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, QWidget& window, KeyStore& keys) {
    if (list.ListCount() == 0) {
        messages.MsgBox(QStringLiteral("Nothing to save!"));
        return;
    }
    dialog.CancelError = true;
    dialog.InitDir = bundleDialogFolder(appPath);
    if (!dialog.ShowSave())
        return;
    window.repaint();

    const Expected<QByteArray, SaveFailure> file = encryptedFileOf(list.Entries(), keys);
    if (!file) {
        messages.MsgBox(saveFailureMessage(dialog.FileName, file.error()));
        return;
    }
    const Expected<Done, WriteFailure> written = writeFileAtomically(dialog.FileName, *file);
    if (!written) {
        messages.MsgBox(saveFailureMessage(dialog.FileName,
                                           written.error().replaced ? SaveFailure::NotConfirmed
                                                                    : SaveFailure::WriteRefused,
                                           written.error().reason));
        return;
    }
    messages.MsgBox(QStringLiteral("File ") + dialog.FileName + QStringLiteral(" saved!"));
}

} // namespace quellmark
