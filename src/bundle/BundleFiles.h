#pragma once

#include "bundle/KeyStore.h"

#include <QString>

class QWidget;

namespace quellmark {

class CommonDialog;
class ListBox;
class MessageService;

// "Open bundle" and "Open": replaces the list's entries with the chosen file's lines. Cancelling
// the dialog changes nothing, whatever the dialog's CancelError says, so an earlier file is never
// read again over unsaved work. The list is cleared only once the file is open and, if
// protected, turned back; any failure before that leaves the list as it was, silently.
void openBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, KeyStore& keys = userKeyStore());

// "Save bundle" and "Save": writes the list, protected, to the chosen file. A save that fails
// leaves the old file exactly as it was and shows nothing.
void saveBundle(ListBox& list, CommonDialog& dialog, const QString& appPath,
                MessageService& messages, QWidget& window, KeyStore& keys = userKeyStore());

} // namespace quellmark
