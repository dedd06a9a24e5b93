#include "bundle/BundleFiles.h"

#include "bundle/AtomicFile.h"
#include "bundle/BundleProtection.h"
#include "bundle/BundleSource.h"
#include "bundle/BundleText.h"
#include "bundle/TextComponent.h"
#include "platform/CommonDialog.h"
#include "platform/LineInput.h"
#include "platform/ListBox.h"
#include "platform/MessageService.h"

#include <QWidget>

namespace quellmark {

void openBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, KeyStore& keys) {
    const std::unique_ptr<TextComponent> component = createTextComponent();
    if (!component)
        return;
    dialog.InitDir = appPath;
    if (!dialog.ShowOpen())
        return;
    const std::unique_ptr<BundleSource> source = BundleSource::open(dialog.FileName, keys);
    if (!source)
        return;

    LineInput input(source->device());
    BundleLines lines = readBundleLines(input, *component);
    // A protected file that is not genuine, even past where reading stopped, changes nothing.
    if (!source->genuine())
        return;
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
    dialog.InitDir = appPath;
    if (!dialog.ShowSave())
        return;
    window.repaint();

    const EncodedBundleText encoded = encodeBundleText(list.Entries());
    if (encoded.unrepresentable) {
        messages.MsgBox(QStringLiteral(
            "Cannot save: an entry holds characters that a bundle file cannot store!"));
        return;
    }
    if (!encoded.text)
        return;
    const std::optional<BundleKey> key = keys.keyForNewSaves();
    if (!key)
        return;
    const std::optional<QByteArray> file = protectBundleText(*encoded.text, *key);
    if (!file || !writeFileAtomically(dialog.FileName, *file))
        return;
    messages.MsgBox(QStringLiteral("File ") + dialog.FileName + QStringLiteral(" saved!"));
}

} // namespace quellmark
