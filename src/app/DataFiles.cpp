#include "app/DataFiles.h"

#include "platform/LineSpans.h"
#include "platform/ListBox.h"

#include <QFile>

namespace quellmark {

void loadDataFile(const QString& path, ListBox& list) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Lines past what the list can hold are not even read; a read that fails keeps the lines
    // before it.
    list.AddLines(readLineBlock(file, ListBox::kMaxEntries - list.ListCount()));
}

} // namespace quellmark
