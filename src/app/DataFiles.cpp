#include "app/DataFiles.h"

#include "platform/Cp1252.h"
#include "platform/LineInput.h"
#include "platform/ListBox.h"

#include <QFile>
#include <QStringList>

namespace quellmark {

void loadDataFile(const QString& path, ListBox& list) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Lines past what the list can hold are not even read.
    const int room = ListBox::kMaxEntries - list.ListCount();
    QStringList lines;
    LineInput input(file);
    while (lines.size() < room && !input.atEnd()) {
        std::optional<QByteArray> line = input.readLine();
        if (!line)
            break;
        lines.append(decodeCp1252(*line));
    }
    // One insertion for the whole file keeps a long list cheap to fill.
    list.AddItems(std::move(lines));
}

} // namespace quellmark
