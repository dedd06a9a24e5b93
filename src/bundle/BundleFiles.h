// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keys/KeyStore.h"

#include <QString>

class QWidget;

namespace quellmark {

class CommonDialog;
class ListBox;
class MessageService;

// Where the open and save dialogs start: the program folder when the user may write there (a
// build folder, a portable copy), otherwise the user's documents folder, or home without one. An
// installed program folder is read-only, and every save there would fail.
QString bundleDialogFolder(const QString& appPath);

// "Open bundle" and "Open": replaces the list's entries with the chosen file's lines. Cancelling
// the dialog changes nothing, whatever the dialog's CancelError says, so an earlier file is never
// read again over unsaved work. The list changes only once the whole file has been read and, if
// encrypted, found authentic; any failure is told and leaves the list as it was.
void openBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, KeyStore& keys);

// "Save bundle" and "Save": writes the list, encrypted, to the chosen file. A save that fails is
// told and leaves the old file exactly as it was; one whose file was replaced but could not be
// confirmed on the disk says just that.
void saveBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, QWidget& window, KeyStore& keys);

} // namespace quellmark
